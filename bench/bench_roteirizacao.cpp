// Opening the routing window's pending list: with the same 1,000 orders in
// the period, a table of 10,000 orders against one of 200,000. The cost must
// follow what the period holds.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <map>
#include <memory>

#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/TDateTime.h"
#include "roteirizacao/ConsultasRoteirizacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"

namespace {

constexpr int NO_PERIODO = 1000;
const QString SENHA = QStringLiteral("bench-papel");

// A host database with `total` orders of company 1: NO_PERIODO of them in the
// last 30 days, the others years older; two items each.
struct Banco {
    QTemporaryDir dir;
    bd::TDatabase db;

    explicit Banco(int total) {
        const QString pasta = dir.filePath(QStringLiteral("banco"));
        host::criaBanco(pasta);
        host::EstadoHost::instancia().defineSenhaPapel(SENHA);
        db.SetDatabaseName(QStringLiteral("Data_Base_%1").arg(total));
        db.AdotaHandle(host::abreSessaoHost(pasta, 1, SENHA).handle);
        apoio::CadastroRoteirizacao cadastro(db.ConexaoAtual());
        const QString antigo = QStringLiteral("DATETIME('now', 'localtime', '-' || (400 + i % 1500) || ' days')");
        cadastro.empresa(1, {{"RAZAO_SOCIAL", "Empresa"}})
            .parametros(1, {{"LAYOUT_EXPORTACAO_DADOS", 3}, {"ROTEIRIZAR_PEDIDOS", "L"},
                            {"ROTEIRIZAR_PEDIDOS_FILTRO", "E"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "SP"}, {"NOME", "São Paulo"}})
            .linha(QStringLiteral("KAVRO_FIN.REPRESENTANTE"),
                   {{"CODIGO_REPRESENTANTE", 1}, {"NOME_FANTASIA", "Carlos"}})
            .linha(QStringLiteral("KAVRO_VEN.CATEGORIA_PEDIDO"), {{"CODIGO_CATEGORIA_PEDIDO", 1}})
            .produto(1, {{"PESO_LIQUIDO", 2.5}, {"TIPO_UNIDADE_MEDIDA", "U"}})
            .clientesEmSerie(500, {{"RAZAO_SOCIAL", "'Cliente ' || i"}, {"ENDERECO", "'Rua ' || i"}, {"NUMERO", "i"},
                                   {"BAIRRO", "'Centro'"}, {"CIDADE", "'Campinas'"}, {"UF", "'SP'"},
                                   {"CEP", "'13000-' || i"}})
            .pedidosEmSerie(total, {{"CODIGO_EMPRESA", "1"}, {"CODIGO_CLIENTE", "i % 500 + 1"},
                                    {"CODIGO_CATEGORIA_PEDIDO", "1"}, {"CODIGO_REPRESENTANTE", "1"}, {"FECHADO", "1"},
                                    {"SITUACAO", "'L'"},
                                    {"DATA_EMISSAO",
                                     QStringLiteral("CASE WHEN i <= %1 THEN DATETIME('now', 'localtime', "
                                                    "'-' || (i % 20) || ' days') ELSE %2 END")
                                         .arg(QString::number(NO_PERIODO), antigo)},
                                    {"DATA_ENTREGA", antigo}, {"DATA_FATURAMENTO", antigo}})
            .itensDosPedidos(2, {{"SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PEDIDO * 2 + k"}, {"SEQUENCIAL_PRODUTO", "1"},
                                 {"QUANTIDADE", "3 + k"}, {"VALOR_UNITARIO", "9.9"}});
        db.ConexaoAtual()->ExecutaScript(QStringLiteral("ANALYZE;"));
    }
};

Banco& banco(int total) {
    static std::map<int, std::unique_ptr<Banco>> bancos;
    auto& b = bancos[total];
    if (!b) b = std::make_unique<Banco>(total);
    return *b;
}

void AbrePendentes(benchmark::State& estado) {
    Banco& b = banco(static_cast<int>(estado.range(0)));
    bd::TQuery q;
    q.SetDatabaseName(b.db.DatabaseName());
    q.SQL().SetText(roteirizacao::SqlListaPedidos(roteirizacao::ListaPedidos::Pendentes));
    q.DeclaraCampoMemoria(QStringLiteral("SELECIONADO"), bd::TFieldType::ftInteger, rtl::Variant(0));
    const rtl::TDateTime hoje = rtl::TDateTime::Date();
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(1);
    q.ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDateTime(hoje - 30);
    q.ParamByName(QStringLiteral("DATA_FINAL")).SetAsDateTime(roteirizacao::FimDoDia(hoje));
    q.ParamByName(QStringLiteral("ID_JANELA_ENTREGA")).SetAsInteger(0);
    for (auto _ : estado) {
        q.Close();
        q.Open();
        if (q.RecordCount() != NO_PERIODO) estado.SkipWithError("a lista não tem os pedidos do período");
    }
    estado.counters["linhas"] = q.RecordCount();
}

}  // namespace

BENCHMARK(AbrePendentes)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
