// Ravex order sending: 1,000 against 100 ticked orders of new clients, two
// items each; the commits it makes per order; 100 orders against the same
// calls made by a bare QNetworkAccessManager to the same stand-in plus as
// many bare commits. Route retrieval: 500 against 50 routes of 10 orders
// each, and 50 routes against the same rows written by bare statements
// with as many commits. All against a loopback stand-in that answers uncompressed, the
// cases and their floors interleaved (RazaoIntercalada.h). Each call commits
// what it stored, so the run waits for the disk once a call.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <bit>

#include "ApoioBench.h"
#include "RazaoIntercalada.h"
#include "SaidaLogMuda.h"
#include "base/U_RotinasBD.h"
#include "host/pares/ParLocal.h"
#include "host/pares/RavexTeste.h"
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "monitoramento/ravex/IntegracaoRavex.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TField.h"
#include "plataforma/bd/TParam.h"
#include "tests/apoio/CadastroRavex.h"

namespace {

// The module's database with the test builders' Executa(sql, values).
struct Executor {
    void executa(const QString& sql, const std::vector<rtl::Variant>& valores = {}) {
        QString texto = sql;
        for (size_t i = valores.size(); i >= 1; --i)
            texto.replace(QStringLiteral("?%1").arg(i), QStringLiteral(":p%1").arg(i));
        bd::ConsultaModulo q(texto);
        for (size_t i = 0; i < valores.size(); ++i)
            q.ParamByName(QStringLiteral("p%1").arg(i + 1)).SetValue(valores[i]);
        q.ExecSQL();
    }
    // The benchmark's database is its own: the owner's rows go in the same way.
    void executaComoDono(const QString& sql, const std::vector<rtl::Variant>& valores = {}) { executa(sql, valores); }
};

using SaidaMuda = apoio_bench::SaidaLogMuda;

// The schema files of the module's connection, the main one first.
QStringList arquivosDoBanco() { return QStringList{QStringLiteral("main")} + bd::Conexao::esquemas(); }

// The commits made on the module's connection while `f` runs, each as the
// set of schema files it changed (bit i: arquivosDoBanco()[i]), known by
// their rollback journals: a commit over several files costs SQLite a
// super-journal and the syncs of each file.
template <class F>
std::vector<unsigned> comitsDe(F&& f) {
    struct Registro {
        sqlite3* db;
        std::vector<QString> diarios;
        std::vector<unsigned> comits;
    } r{bd::comoSqlite(*bd::bancoDoModulo().conexaoAtual()).nativo(), {}, {}};
    for (const QString& nome : arquivosDoBanco())
        r.diarios.push_back(QString::fromUtf8(sqlite3_db_filename(r.db, nome.toLatin1().constData())) +
                            QStringLiteral("-journal"));
    sqlite3_commit_hook(
        r.db,
        [](void* p) {
            auto& r = *static_cast<Registro*>(p);
            unsigned arquivos = 0;
            for (size_t i = 0; i < r.diarios.size(); ++i)
                if (QFileInfo::exists(r.diarios[i])) arquivos |= 1u << i;
            r.comits.push_back(arquivos);
            return 0;
        },
        &r);
    f();
    sqlite3_commit_hook(r.db, nullptr, nullptr);
    return r.comits;
}

constexpr int PEDIDOS = 1000;

struct Cenario {
    apoio_bench::BancoBench banco;
    apoio::ParLocal par{apoio::ParLocal::Opcoes{.comprime = false}};  // the client's time, not the peer's
    apoio::RavexTeste ravex{par, QStringLiteral("usuario"), QStringLiteral("senha")};
    Executor bd;

    Cenario() {
        bd.executa(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa')"));
        bd.executa(
            QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX, "
                           "ID_EMPRESA_RAVEX) VALUES (1, 'X', 10, 'un-77')"));
        bd.executa(QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                                  "VALUES (10, 'Ravex', ?1, 'usuario', 'senha')"),
                   {rtl::Variant(par.endereco() + QStringLiteral("/ravex/"))});
        apoio::cadastraConsoleRavex(bd, 10, 1);
        apoio::cadastroBaseRavex(bd);
        bd::TDatabase& db = bd::bancoDoModulo();
        db.StartTransaction();
        for (int p = 1; p <= PEDIDOS; ++p) {
            apoio::clienteRavex(bd, p);
            apoio::pedidoRavex(bd, 1, p, p);
            apoio::itemRavex(bd, 2 * p, p, 1, 2.5);
            apoio::itemRavex(bd, 2 * p + 1, p, 2, 3);
        }
        db.Commit();
    }

    // Seconds to send the first n orders, all of them unknown to Ravex; the
    // commits the sending made.
    double envia(int n, std::vector<unsigned>* comits = nullptr) {
        bd::TDatabase& db = bd::bancoDoModulo();
        db.StartTransaction();
        bd.executa(QStringLiteral("UPDATE KAVRO_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = NULL"));
        bd.executa(
            QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = NULL, ID_UF_RAVEX = NULL, "
                           "ID_CIDADE_RAVEX = NULL"));
        for (const char* t : {"PRODUTO", "PEDIDO", "ITEM_PEDIDO"})
            bd.executa(QStringLiteral("UPDATE KAVRO_VEN.%1 SET ID_INTEGRACAO_RAVEX = NULL").arg(QLatin1String(t)));
        bd.executa(QStringLiteral("DELETE FROM KAVRO_VEN.PEDIDO_INTEGRACAO"));
        bd.executa(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG"));
        db.Commit();
        LimpaClausulaIn(1);
        QList<qint64> pedidos;
        for (int p = 1; p <= n; ++p) pedidos << p;
        insereClausulaInNumeros(1, pedidos);
        ravex.limpa();

        SaidaMuda saida;
        monitoramento::IntegracaoMonitoramentoViagens form(saida);
        form.vCodigoEmpresa = 1;
        form.abreParametros();
        QElapsedTimer relogio;
        relogio.start();
        auto feitos = comitsDe([&] { form.btnEnviaPedidosClick(); });
        const double segundos = relogio.nsecsElapsed() / 1e9;
        if (comits) *comits = std::move(feitos);
        bd::ConsultaModulo enviados(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO"));
        enviados.Open();
        if (enviados.Fields(0).AsInteger() != n) throw std::runtime_error("pedidos não enviados");
        return segundos;
    }
};

// One scenario at a time: each opens the module's database of its own.
std::unique_ptr<Cenario> envio;
void liberaCenarioRotas();

Cenario& cenario() {
    liberaCenarioRotas();
    if (!envio) envio = std::make_unique<Cenario>();
    return *envio;
}

// The commits per order of a sending of `pedidos` orders, against the
// service calls it makes per order (alvo); the schema files a commit writes.
void comitsPorPedidoRavex(benchmark::State& estado) {
    const int pedidos = int(estado.range(0));
    std::vector<unsigned> comits;
    for (auto _ : estado) estado.SetIterationTime(cenario().envia(pedidos, &comits));
    double arquivos = 0;
    for (unsigned c : comits) arquivos += std::popcount(c);
    const double chamadas = double(cenario().ravex.chamadas().size());
    estado.counters["comits_por_pedido"] = double(comits.size()) / pedidos;
    estado.counters["chamadas_por_pedido"] = chamadas / pedidos;
    estado.counters["alvo"] = chamadas / pedidos;
    estado.counters["arquivos_por_comit"] = comits.empty() ? 0 : arquivos / double(comits.size());
}
BENCHMARK(comitsPorPedidoRavex)->Arg(100)->Arg(PEDIDOS)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The floor of a sending: the calls the stand-in received, made again in
// turn by a bare QNetworkAccessManager with the headers and bodies they came
// with, and as many bare commits as the sending made. A bare commit writes
// one row into each of the files the sending's commit wrote, the least an
// atomic commit of those files costs.
struct PisoEnvio {
    std::vector<apoio::RequisicaoRecebida> chamadas;
    std::vector<unsigned> comits;

    double executa(QNetworkAccessManager& gerente, const QString& base) {
        sqlite3* db = bd::comoSqlite(*bd::bancoDoModulo().conexaoAtual()).nativo();
        std::vector<sqlite3_stmt*> insere;
        for (const QString& arquivo : arquivosDoBanco()) {
            const QByteArray tabela = arquivo.toLatin1() + ".PISO_BENCH";
            sqlite3_exec(db, QByteArray("CREATE TABLE IF NOT EXISTS " + tabela + " (N INTEGER)").constData(), nullptr,
                         nullptr, nullptr);
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, QByteArray("INSERT INTO " + tabela + " VALUES (?1)").constData(), -1, &s, nullptr);
            insere.push_back(s);
        }
        const double segundos = apoio_bench::segundos([&] {
            for (const apoio::RequisicaoRecebida& r : chamadas) {
                QUrl url(base + QString::fromLatin1(r.caminho));
                if (!r.consulta.isEmpty()) url.setQuery(QString::fromLatin1(r.consulta));
                QNetworkRequest nr(url);
                for (const auto& [nome, valor] : r.cabecalhos) {
                    const QByteArray n = nome.toLower();
                    if (n != "host" && n != "content-length" && n != "connection" && n != "accept-encoding")
                        nr.setRawHeader(nome, valor);
                }
                QNetworkReply* reply = gerente.sendCustomRequest(nr, r.metodo, r.corpo);
                QEventLoop laco;
                QObject::connect(reply, &QNetworkReply::finished, &laco, &QEventLoop::quit);
                if (!reply->isFinished()) laco.exec(QEventLoop::ExcludeUserInputEvents);
                reply->readAll();
                delete reply;
            }
            int n = 0;
            for (const unsigned arquivos : comits) {
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                for (size_t i = 0; i < insere.size(); ++i)
                    if (arquivos >> i & 1u) {
                        sqlite3_bind_int(insere[i], 1, ++n);
                        sqlite3_step(insere[i]);
                        sqlite3_reset(insere[i]);
                    }
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
        });
        for (size_t i = 0; i < insere.size(); ++i) {
            sqlite3_finalize(insere[i]);
            const QByteArray limpa = "DELETE FROM " + arquivosDoBanco()[int(i)].toLatin1() + ".PISO_BENCH";
            sqlite3_exec(db, limpa.constData(), nullptr, nullptr, nullptr);
        }
        return segundos;
    }
};

// 100 orders over their floor.
void envioRavexSobrePiso(benchmark::State& estado) {
    constexpr int pedidos = 100;
    Cenario& c = cenario();
    PisoEnvio piso;
    QNetworkAccessManager gerente;
    const auto envia = [&] {
        const double segundos = c.envia(pedidos, &piso.comits);
        piso.chamadas.clear();
        for (const auto& chamada : c.ravex.chamadas()) piso.chamadas.push_back(chamada.requisicao);
        return segundos;
    };
    apoio_bench::razaoSobrePiso(estado, 1.5, envia, [&] {
        if (piso.chamadas.empty()) envia();
        return piso.executa(gerente, c.par.endereco());
    });
    estado.counters["comits"] = double(piso.comits.size());
    estado.counters["chamadas"] = double(piso.chamadas.size());
}
BENCHMARK(envioRavexSobrePiso)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// A sending of 1,000 orders against one of 100, held to 12 times it.
void razaoEnvioPedidosRavex(benchmark::State& estado) {
    apoio_bench::razaoIntercalada(
        estado, 12, [] { return cenario().envia(1000); }, [] { return cenario().envia(100); });
}
BENCHMARK(razaoEnvioPedidosRavex)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Route retrieval: 500 against 50 routes of 10 orders each.
constexpr int ROTAS = 500, PEDIDOS_POR_ROTA = 10;

struct CenarioRotas {
    apoio_bench::BancoBench banco;
    apoio::ParLocal par{apoio::ParLocal::Opcoes{.comprime = false}};  // the client's time, not the peer's
    apoio::RavexTeste ravex{par, QStringLiteral("usuario"), QStringLiteral("senha")};
    Executor bd;

    CenarioRotas() {
        bd.executa(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa')"));
        bd.executa(
            QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX) "
                           "VALUES (1, 'X', 10)"));
        bd.executa(QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                                  "VALUES (10, 'Ravex', ?1, 'usuario', 'senha')"),
                   {rtl::Variant(par.endereco() + QStringLiteral("/ravex/"))});
        apoio::cadastraConsoleRavex(bd, 10, 1);
        apoio::frotaRavex(bd);
        apoio::veiculoRavex(bd, 501, QStringLiteral("ABC-1D23"), 1500);
        apoio::cadastroBaseRavex(bd);
        apoio::clienteRavex(bd, 1);
        bd::TDatabase& db = bd::bancoDoModulo();
        db.StartTransaction();
        for (int r = 1; r <= ROTAS; ++r) {
            QByteArrayList itens;
            for (int i = 1; i <= PEDIDOS_POR_ROTA; ++i) {
                const int pedido = (r - 1) * PEDIDOS_POR_ROTA + i;
                apoio::pedidoRavex(bd, 1, pedido, 1);
                itens << "{\"pedido\":{\"numero\":" + QByteArray::number(pedido) +
                             "},\"sequencia\":" + QByteArray::number(i) + "}";
            }
            ravex.respondeItensRota(
                QStringLiteral("r-%1").arg(r),
                apoio::RespostaRoteiro::texto(200, "{\"success\":true,\"data\":[" + itens.join(',') + "]}"));
        }
        db.Commit();
    }

    // Empty load-record tables and call log, the route window where it began.
    void esvazia() {
        bd::TDatabase& db = bd::bancoDoModulo();
        db.StartTransaction();
        for (const char* t : {"ROMANEIO", "RETORNO_ROTEIRIZADOR", "RETORNO_ROTEIRIZADOR_PEDIDO"})
            bd.executa(QStringLiteral("DELETE FROM KAVRO_VEN.%1").arg(QLatin1String(t)));
        bd.executa(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL"));
        bd.executa(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG"));
        bd.executa(
            QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '01/12/2026 08:00:00' "
                           "WHERE NOME_RECURSO = 'obterRotas'"));
        db.Commit();
    }

    // Seconds to retrieve the first n routes into empty load-record tables;
    // the commits the retrieval made.
    double busca(int n, std::vector<unsigned>* comits = nullptr) {
        esvazia();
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
        auto feitos = comitsDe([&] { form.btnProcessaRetornoClick(); });
        const double segundos = relogio.nsecsElapsed() / 1e9;
        if (comits) *comits = std::move(feitos);
        bd::ConsultaModulo pedidos(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"));
        pedidos.Open();
        if (pedidos.Fields(0).AsInteger() != n * PEDIDOS_POR_ROTA) throw std::runtime_error("rotas não gravadas");
        return segundos;
    }
};

std::unique_ptr<CenarioRotas> rotas;
void liberaCenarioRotas() { rotas.reset(); }

CenarioRotas& cenarioRotas() {
    envio.reset();
    if (!rotas) rotas = std::make_unique<CenarioRotas>();
    return *rotas;
}

// The 500 routes against the 50, held to 11 times them.
void razaoBuscaRotasRavex(benchmark::State& estado) {
    CenarioRotas& c = cenarioRotas();
    apoio_bench::razaoIntercalada(
        estado, 11, [&] { return c.busca(ROTAS); }, [&] { return c.busca(ROTAS / 10); });
}
BENCHMARK(razaoBuscaRotasRavex)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor of a retrieval: the rows it wrote (returns, load records, the
// orders' return rows and assignments, the call log), written again by bare
// prepared statements, each route's in one commit over the schema files
// its commit wrote, and the retrieval's other commits as bare commits of
// one row.
struct PisoRotas {
    struct Tabela {
        QByteArray insere;
        std::vector<std::vector<sqlite3_value*>> linhas;
    };
    Tabela retornos, romaneios, pedidosRetorno, atribuicoes, log;
    std::vector<unsigned> comits;

    ~PisoRotas() { limpa(); }

    void limpa() {
        for (Tabela* t : {&retornos, &romaneios, &pedidosRetorno, &atribuicoes, &log}) {
            for (auto& l : t->linhas)
                for (sqlite3_value* v : l) sqlite3_value_free(v);
            t->linhas.clear();
        }
    }

    // The rows of `consulta`, in its order; `insere` writes one of them (an
    // INSERT of every column when none is given).
    static void le(sqlite3* db, Tabela& t, const char* consulta, const char* insere) {
        t.insere = insere;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, consulta, -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<sqlite3_value*> linha;
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                linha.push_back(sqlite3_value_dup(sqlite3_column_value(s, i)));
            t.linhas.push_back(std::move(linha));
        }
        sqlite3_finalize(s);
    }

    // What the retrieval that just ran wrote.
    void captura() {
        limpa();
        sqlite3* db = bd::comoSqlite(*bd::bancoDoModulo().conexaoAtual()).nativo();
        le(db, retornos, "SELECT * FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR ORDER BY ID_RETORNO_ROTEIRIZADOR", nullptr);
        le(db, romaneios, "SELECT * FROM KAVRO_VEN.ROMANEIO ORDER BY ID_RETORNO_ROTEIRIZADOR", nullptr);
        le(db, pedidosRetorno,
           "SELECT * FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO ORDER BY ID_RETORNO_ROTEIRIZADOR_PEDIDO", nullptr);
        le(db, atribuicoes,
           "SELECT SEQUENCIAL_ROMANEIO, USUARIO_INCLUSAO_ROMANEIO, DATA_INCLUSAO_ROMANEIO, ORDEM_CARREGAMENTO, "
           "SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO IS NOT NULL ORDER BY SEQUENCIAL_PEDIDO",
           "UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = ?1, USUARIO_INCLUSAO_ROMANEIO = ?2, "
           "DATA_INCLUSAO_ROMANEIO = ?3, ORDEM_CARREGAMENTO = ?4 WHERE SEQUENCIAL_PEDIDO = ?5");
        le(db, log, "SELECT * FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG", nullptr);
    }

    // An INSERT of every column of `tabela`, as many as a row of t has.
    static QByteArray insercao(const char* tabela, const Tabela& t) {
        QByteArrayList marcas;
        for (size_t i = 1; i <= (t.linhas.empty() ? 0 : t.linhas.front().size()); ++i)
            marcas << "?" + QByteArray::number(qulonglong(i));
        return QByteArray("INSERT INTO ") + tabela + " VALUES (" + marcas.join(", ") + ")";
    }

    double executa() {
        sqlite3* db = bd::comoSqlite(*bd::bancoDoModulo().conexaoAtual()).nativo();
        const QByteArray sqlRomaneio = insercao("KAVRO_VEN.ROMANEIO", romaneios);
        const QByteArray sqlPedidos = insercao("KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO", pedidosRetorno);
        const QByteArray sqlLog = insercao("KAVRO_MAT.INTEGRACAO_LOG", log);
        const QByteArray sqlRetorno = insercao("KAVRO_VEN.RETORNO_ROTEIRIZADOR", retornos);
        struct Passo {
            const Tabela* t;
            const QByteArray* sql;
            sqlite3_stmt* s = nullptr;
            size_t proxima = 0;
        };
        std::vector<Passo> passos{{&retornos, &sqlRetorno},
                                  {&romaneios, &sqlRomaneio},
                                  {&pedidosRetorno, &sqlPedidos},
                                  {&atribuicoes, &atribuicoes.insere},
                                  {&log, &sqlLog}};
        for (Passo& p : passos) sqlite3_prepare_v2(db, p.sql->constData(), -1, &p.s, nullptr);
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS main.PISO_BENCH (N INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_stmt* umaLinha = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO main.PISO_BENCH VALUES (1)", -1, &umaLinha, nullptr);
        const size_t rotas = retornos.linhas.size();
        const auto escreve = [](Passo& p, size_t ate) {
            for (; p.proxima < ate; ++p.proxima) {
                const auto& linha = p.t->linhas[p.proxima];
                for (size_t i = 0; i < linha.size(); ++i) sqlite3_bind_value(p.s, int(i + 1), linha[i]);
                sqlite3_step(p.s);
                sqlite3_reset(p.s);
            }
        };
        const double segundos = apoio_bench::segundos([&] {
            // Route r's share of each table's rows, in order.
            for (size_t r = 1; r <= rotas; ++r) {
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                for (Passo& p : passos) escreve(p, p.t->linhas.size() * r / rotas);
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            for (size_t k = rotas; k < comits.size(); ++k) {
                sqlite3_step(umaLinha);
                sqlite3_reset(umaLinha);
            }
        });
        for (Passo& p : passos) sqlite3_finalize(p.s);
        sqlite3_finalize(umaLinha);
        sqlite3_exec(db, "DELETE FROM main.PISO_BENCH", nullptr, nullptr, nullptr);
        return segundos;
    }
};

// 50 routes of 10 orders over their floor, held to 3.
void buscaRotasRavexSobrePiso(benchmark::State& estado) {
    CenarioRotas& c = cenarioRotas();
    PisoRotas piso;
    bool capturado = false;
    const auto busca = [&] {
        const double segundos = c.busca(ROTAS / 10, &piso.comits);
        piso.captura();
        capturado = true;
        return segundos;
    };
    apoio_bench::razaoSobrePiso(estado, 3, busca, [&] {
        if (!capturado) busca();
        c.esvazia();
        return piso.executa();
    });
    estado.counters["comits"] = double(piso.comits.size());
}
BENCHMARK(buscaRotasRavexSobrePiso)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
    return apoio_bench::executaBenchmarks(argc, argv, [] {
        envio.reset();
        liberaCenarioRotas();
    });
}
