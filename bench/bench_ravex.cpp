// Ravex order sending: 1,000 against 100 ticked orders of new clients, two
// items each, and route retrieval: 500 against 50 routes of 10 orders each,
// against a loopback stand-in, large and small interleaved (RazaoIntercalada.h).
// Every id is committed as it comes, so the run waits for the disk at each
// statement: a repetition takes minutes.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "ApoioBench.h"
#include "RazaoIntercalada.h"
#include "SaidaLogMuda.h"
#include "base/U_RotinasBD.h"
#include "host/pares/ParLocal.h"
#include "host/pares/RavexTeste.h"
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "monitoramento/ravex/IntegracaoRavex.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TField.h"
#include "plataforma/bd/TParam.h"
#include "tests/apoio/CadastroRavex.h"

namespace {

// The module's database with the test builders' Executa(sql, values).
struct Executor {
    void Executa(const QString& sql, const std::vector<rtl::Variant>& valores = {}) {
        QString texto = sql;
        for (size_t i = valores.size(); i >= 1; --i)
            texto.replace(QStringLiteral("?%1").arg(i), QStringLiteral(":p%1").arg(i));
        bd::ConsultaModulo q(texto);
        for (size_t i = 0; i < valores.size(); ++i) q.ParamByName(QStringLiteral("p%1").arg(i + 1)).SetValue(valores[i]);
        q.ExecSQL();
    }
};

using SaidaMuda = apoio_bench::SaidaLogMuda;

constexpr int PEDIDOS = 1000;

struct Cenario {
    apoio_bench::BancoBench banco;
    apoio::ParLocal par{apoio::ParLocal::Opcoes{.comprime = false}};  // the client's time, not the peer's
    apoio::RavexTeste ravex{par};
    Executor bd;

    Cenario() {
        bd.Executa(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa')"));
        bd.Executa(QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX, "
                                  "ID_EMPRESA_RAVEX) VALUES (1, 'X', 10, 'un-77')"));
        bd.Executa(QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                                  "VALUES (10, 'Ravex', ?1, 'usuario', 'senha')"),
                   {rtl::Variant(par.endereco() + QStringLiteral("/ravex/"))});
        apoio::cadastraConsoleRavex(bd, 10, 1);
        apoio::cadastroBaseRavex(bd);
        bd::TDatabase& db = bd::BancoDoModulo();
        db.StartTransaction();
        for (int p = 1; p <= PEDIDOS; ++p) {
            apoio::clienteRavex(bd, p);
            apoio::pedidoRavex(bd, 1, p, p);
            apoio::itemRavex(bd, 2 * p, p, 1, 2.5);
            apoio::itemRavex(bd, 2 * p + 1, p, 2, 3);
        }
        db.Commit();
    }

    // Seconds to send the first n orders, all of them unknown to Ravex.
    double envia(int n) {
        bd::TDatabase& db = bd::BancoDoModulo();
        db.StartTransaction();
        bd.Executa(QStringLiteral("UPDATE KAVRO_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = NULL"));
        bd.Executa(QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = NULL, ID_UF_RAVEX = NULL, "
                                  "ID_CIDADE_RAVEX = NULL"));
        for (const char* t : {"PRODUTO", "PEDIDO", "ITEM_PEDIDO"})
            bd.Executa(QStringLiteral("UPDATE KAVRO_VEN.%1 SET ID_INTEGRACAO_RAVEX = NULL").arg(QLatin1String(t)));
        bd.Executa(QStringLiteral("DELETE FROM KAVRO_VEN.PEDIDO_INTEGRACAO"));
        bd.Executa(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG"));
        db.Commit();
        LimpaClausulaIn(1);
        QList<qint64> pedidos;
        for (int p = 1; p <= n; ++p) pedidos << p;
        InsereClausulaInNumeros(1, pedidos);
        ravex.limpa();

        SaidaMuda saida;
        monitoramento::IntegracaoMonitoramentoViagens form(saida);
        form.vCodigoEmpresa = 1;
        form.abreParametros();
        QElapsedTimer relogio;
        relogio.start();
        form.btnEnviaPedidosClick();
        const double segundos = relogio.nsecsElapsed() / 1e9;
        bd::ConsultaModulo enviados(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO"));
        enviados.Open();
        if (enviados.Fields(0).AsInteger() != n) throw std::runtime_error("pedidos não enviados");
        return segundos;
    }
};

Cenario& cenario() {
    static Cenario c;
    return c;
}

void RazaoEnvioPedidosRavex(benchmark::State& estado) {
    apoio_bench::razaoIntercalada(
        estado, 12, [] { return cenario().envia(1000); }, [] { return cenario().envia(100); });
}
BENCHMARK(RazaoEnvioPedidosRavex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Route retrieval: 500 against 50 routes of 10 orders each.
constexpr int ROTAS = 500, PEDIDOS_POR_ROTA = 10;

struct CenarioRotas {
    apoio_bench::BancoBench banco;
    apoio::ParLocal par{apoio::ParLocal::Opcoes{.comprime = false}};  // the client's time, not the peer's
    apoio::RavexTeste ravex{par};
    Executor bd;

    CenarioRotas() {
        bd.Executa(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa')"));
        bd.Executa(QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX) "
                                  "VALUES (1, 'X', 10)"));
        bd.Executa(QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                                  "VALUES (10, 'Ravex', ?1, 'usuario', 'senha')"),
                   {rtl::Variant(par.endereco() + QStringLiteral("/ravex/"))});
        apoio::cadastraConsoleRavex(bd, 10, 1);
        apoio::frotaRavex(bd);
        apoio::veiculoRavex(bd, 501, QStringLiteral("ABC-1D23"), 1500);
        apoio::cadastroBaseRavex(bd);
        apoio::clienteRavex(bd, 1);
        bd::TDatabase& db = bd::BancoDoModulo();
        db.StartTransaction();
        for (int r = 1; r <= ROTAS; ++r) {
            QByteArrayList itens;
            for (int i = 1; i <= PEDIDOS_POR_ROTA; ++i) {
                const int pedido = (r - 1) * PEDIDOS_POR_ROTA + i;
                apoio::pedidoRavex(bd, 1, pedido, 1);
                itens << "{\"pedido\":{\"numero\":" + QByteArray::number(pedido) + "},\"sequencia\":" +
                             QByteArray::number(i) + "}";
            }
            ravex.respondeItensRota(QStringLiteral("r-%1").arg(r),
                                    apoio::RespostaRoteiro::texto(200, "{\"success\":true,\"data\":[" + itens.join(',') + "]}"));
        }
        db.Commit();
    }

    // Seconds to retrieve the first n routes into empty load-record tables.
    double busca(int n) {
        bd::TDatabase& db = bd::BancoDoModulo();
        db.StartTransaction();
        for (const char* t : {"ROMANEIO", "RETORNO_ROTEIRIZADOR", "RETORNO_ROTEIRIZADOR_PEDIDO"})
            bd.Executa(QStringLiteral("DELETE FROM KAVRO_VEN.%1").arg(QLatin1String(t)));
        bd.Executa(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL"));
        bd.Executa(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG"));
        bd.Executa(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '01/12/2026 08:00:00' "
                                  "WHERE NOME_RECURSO = 'obterRotas'"));
        db.Commit();
        QByteArrayList rotas;
        for (int r = 1; r <= n; ++r)
            rotas << "{\"id\":\"r-" + QByteArray::number(r) +
                         "\",\"distanciaAjustadaemMetros\":\"12500\",\"veiculo\":{\"Placa\":\"ABC-1D23\"}}";
        ravex.responde(QStringLiteral("obterRotas"),
                       apoio::RespostaRoteiro::texto(200, "{\"success\":true,\"data\":[" + rotas.join(',') + "]}"));
        ravex.limpa();

        SaidaMuda saida;
        monitoramento::IntegracaoMonitoramentoViagens form(saida);
        form.vCodigoEmpresa = 1;
        form.abreParametros();
        QElapsedTimer relogio;
        relogio.start();
        form.btnProcessaRetornoClick();
        const double segundos = relogio.nsecsElapsed() / 1e9;
        bd::ConsultaModulo pedidos(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"));
        pedidos.Open();
        if (pedidos.Fields(0).AsInteger() != n * PEDIDOS_POR_ROTA) throw std::runtime_error("rotas não gravadas");
        return segundos;
    }
};

void RazaoBuscaRotasRavex(benchmark::State& estado) {
    static CenarioRotas c;
    apoio_bench::razaoIntercalada(
        estado, 12, [] { return c.busca(ROTAS); }, [] { return c.busca(ROTAS / 10); });
}
BENCHMARK(RazaoBuscaRotasRavex)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return apoio_bench::executaBenchmarks(argc, argv); }
