// The PathFind answer import without its list: 2,500, 10,000 and 100,000
// orders in routes of 20, tolls and coordinates on, against its own
// statements run bare and the plain cost of inserting as many rows into one
// table in one transaction with a prepared statement; each on its own, and
// side by side for the ratios it is held to.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <chrono>
#include <memory>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/ConexaoPostgres.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/ui/Dialogos.h"
#include "roteirizacao/ImportadorPathFind.h"

#include "bench/ApoioBench.h"
#include "bench/ComandosGravados.h"
#include "bench/RazaoIntercalada.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/MemoriaProcesso.h"

namespace {

constexpr int PEDIDOS = 10000;
constexpr int GRANDE = 100000;
constexpr int MILHAO = 1000000;
constexpr int POR_ROTA = 20;

QString placa(int rota) { return QStringLiteral("B%1").arg(rota, 6, 10, QLatin1Char('0')); }

struct Banco : apoio_bench::BancoBench {
    // The orders of the largest answer run on this database.
    explicit Banco(int pedidosCadastrados) {
        apoio::CadastroRoteirizacao cadastro(db.conexaoAtual());
        cadastro.empresa(1, {{"RAZAO_SOCIAL", "Empresa"}, {"CNPJ", "11222333000181"}})
            .parametros(1, {{"ATUALIZAR_COORDENADAS_CLIENTE", 1}, {"ID_CATEGORIA_VIAGEM", 7}})
            .linha(QStringLiteral("KAVRO_VEN.ENTIDADE"), {{"ID_ENTIDADE", 50}, {"CPF_CNPJ", "11222333000181"}})
            .linha(QStringLiteral("KAVRO_MAT.FORNECEDOR"), {{"CODIGO_FORNECEDOR", 900}, {"ID_ENTIDADE", 50}})
            .linha(QStringLiteral("KAVRO_FRO.TIPO_DESPESA"),
                   {{"SEQUENCIAL_TIPO_DESPESA", 30}, {"ID_GRUPO_DESPESA", 4}, {"NECESSITA_APROVACAO", 0}})
            .veiculosEmSerie(pedidosCadastrados / POR_ROTA,
                             {{"NUMERO_PLACA", "'B' || substr('000000' || i, -6)"}, {"ATIVO_INATIVO", "'A'"}})
            .clientesEmSerie(500, {{"RAZAO_SOCIAL", "'Cliente ' || i"}})
            .pedidosEmSerie(pedidosCadastrados,
                            {{"CODIGO_EMPRESA", "1"}, {"CODIGO_CLIENTE", "i % 500 + 1"}, {"SITUACAO", "'L'"}});
        db.conexaoAtual()->executaScript(
            QStringLiteral("CREATE TABLE REFERENCIA (A INTEGER, B TEXT, C REAL);"
                           "ANALYZE;"));
    }

    // Everything an import wrote taken back, the orders' load-record columns
    // as an undo leaves them, so each import starts from the same state.
    void desfaz() {
        db.conexaoAtual()->executaScript(QStringLiteral(
            "UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, USUARIO_INCLUSAO_ROMANEIO = NULL,"
            " DATA_INCLUSAO_ROMANEIO = NULL, ORDEM_CARREGAMENTO = NULL WHERE SEQUENCIAL_ROMANEIO IS NOT NULL;"
            "DELETE FROM KAVRO_VEN.ROMANEIO; DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO;"
            "DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR; DELETE FROM KAVRO_FRO.LANCAMENTO_DESPESA;"
            "DELETE FROM KAVRO_FRO.ITEM_LANCAMENTO_DESPESA; DELETE FROM REFERENCIA;"));
    }

    // An answer of `pedidos` orders in routes of 20, loading order reversed.
    QString resposta(int pedidos) {
        QStringList linhas;
        for (int rota = 0; rota < pedidos / POR_ROTA; ++rota) {
            linhas << QStringLiteral("HEADER ") + placa(rota + 1).leftJustified(8) + QString(9, u' ') +
                          QStringLiteral("20") + QString(49, u' ') + QStringLiteral("123.4").rightJustified(8) +
                          QStringLiteral("9.90").rightJustified(7);
            linhas << QStringLiteral("POLY            abc~def~ghi");
            for (int i = 0; i < POR_ROTA; ++i) {
                const int pedido = rota * POR_ROTA + i + 1;
                linhas << QString(7, u' ') + placa(rota + 1).leftJustified(8) + u' ' +
                              QString::number(POR_ROTA - i).rightJustified(3) +
                              QString::number(pedido % 500 + 1).rightJustified(15) + QString(9, u' ') +
                              QString::number(pedido).rightJustified(15) + QString(3, u' ') +
                              QStringLiteral("-23.55052 ") + u' ' + QStringLiteral("-46.63331 ");
            }
        }
        const QString caminho = dir.filePath(QStringLiteral("resposta_%1.txt").arg(pedidos));
        rtl::gravaArquivoTexto(caminho, linhas);
        return caminho;
    }
};

// The 10,000-order database as it always was; the 100,000-order answer on
// one of its own, seeded when a benchmark first asks for it, so the smaller
// answers meet tables of the size they always met. One is open at a time (the
// module knows one database by its name).
apoio_bench::BancoPorTamanho<Banco> bancos;

Banco& banco(int pedidos = PEDIDOS) {
    return bancos(pedidos <= PEDIDOS ? PEDIDOS : pedidos <= GRANDE ? GRANDE : MILHAO);
}

// One import of the answer (the orders in no load record), as the form runs
// it, timed without the importer's creation.
double importa(const QString& arquivo, benchmark::State& estado) {
    ImportadorPathFind importador;
    importador.idTipoDespesaPedagio = rtl::Variant(30);
    const auto inicio = std::chrono::steady_clock::now();
    if (importador.importa(arquivo, 1, false).desfecho != DesfechoImportacao::Importada)
        estado.SkipWithError("a importação não gravou o retorno");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// The yardstick: as many rows as the answer has orders, one table, one
// transaction, one prepared statement.
double insereReferencia(Banco& b, int linhas = PEDIDOS) {
    sqlite3* nativo = bd::comoSqlite(*b.db.conexaoAtual()).nativo();
    const auto inicio = std::chrono::steady_clock::now();
    sqlite3_exec(nativo, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(nativo, "INSERT INTO REFERENCIA (A, B, C) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
    for (int i = 0; i < linhas; ++i) {
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, "ABC1234", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, i * 0.5);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(nativo, "COMMIT", nullptr, nullptr, nullptr);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void importaRespostaPathFind(benchmark::State& estado) {
    Banco& b = banco();
    const int pedidos = static_cast<int>(estado.range(0));
    const QString arquivo = b.resposta(pedidos);
    for (auto _ : estado) {
        b.desfaz();
        estado.SetIterationTime(importa(arquivo, estado));
    }
    estado.SetItemsProcessed(estado.iterations() * pedidos);
}
BENCHMARK(importaRespostaPathFind)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

void insercoesReferencia(benchmark::State& estado) {
    Banco& b = banco();
    for (auto _ : estado) {
        b.desfaz();
        estado.SetIterationTime(insereReferencia(b));
    }
    estado.SetItemsProcessed(estado.iterations() * PEDIDOS);
}
BENCHMARK(insercoesReferencia)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

// The ratio the import is held to: the answer of N orders against its floor,
// the import's own statements, recorded as it ran and run again bare on the
// same connection with the same values (ComandosGravados), so the ratio is
// what the layer and the importer add to the engine's work. A ratio that
// stays the same from 10,000 to 100,000 orders says the cost follows the
// orders. Beside them, without a target, razaoInsercoes is the import
// against N prepared inserts of three columns into one table without an
// index, in one transaction committed to disk: the least that storing one
// row per order costs on this engine and this disk, so that ratio is what
// the import's statements spend per order above it (checking the order, its
// return row with two index entries, the order rewritten twice with one
// index entry, the route's rows and the answer's bytes, in several schema
// files committed together). Case and floors run in every iteration, the
// order alternating; the ratios are the medians of the iterations'.
void razaoImportacao(benchmark::State& estado) {
    const int pedidos = static_cast<int>(estado.range(0));
    Banco& b = banco(pedidos);
    const QString arquivo = b.resposta(pedidos);
    b.desfaz();
    apoio_bench::ComandosGravados comandos(bd::comoSqlite(*b.db.conexaoAtual()));
    importa(arquivo, estado);
    comandos.para();
    apoio_bench::razaoSobrePiso(
        estado, 1.3,
        [&] {
            b.desfaz();
            return importa(arquivo, estado);
        },
        [&] {
            b.desfaz();
            return apoio_bench::segundos([&] {
                if (!comandos.repete()) estado.SkipWithError("o piso não repetiu os comandos da importação");
            });
        },
        "razaoInsercoes",
        [&] {
            b.desfaz();
            return insereReferencia(b, pedidos);
        });
    estado.counters["comandos"] = double(comandos.execucoes());
    estado.SetItemsProcessed(estado.iterations() * pedidos);
}
BENCHMARK(razaoImportacao)->Arg(PEDIDOS)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();
BENCHMARK(razaoImportacao)->Arg(GRANDE)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// The import's peak memory above where it started, per order of the answer:
// the answer's bytes, its lines, the orders' state and the rows waiting for
// the commit. The same figure at 100,000 and 1,000,000 orders says it grows
// with the orders and nothing else. Held to 600 bytes per order (alvo).
void memoriaImportacao(benchmark::State& estado) {
    const int pedidos = static_cast<int>(estado.range(0));
    Banco& b = banco(pedidos);
    const QString arquivo = b.resposta(pedidos);
    for (auto _ : estado) {
        b.desfaz();
        if (!apoio::reiniciaPico()) {
            estado.SkipWithError("o pico de memória não pode ser reiniciado");
            break;
        }
        const double inicio = apoio::residente();
        importa(arquivo, estado);
        estado.counters["bytes_por_pedido"] = (apoio::pico() - inicio) / pedidos;
        estado.counters["alvo"] = 600;
    }
}
BENCHMARK(memoriaImportacao)->Arg(GRANDE)->Arg(MILHAO)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same import on a PostgreSQL server (the 10,000-order database copied
// there) against the same count of rows inserted over libpq with one
// prepared statement in one transaction: what a client of the server cannot
// do with less. Round trips are the server's cost; the import sends its
// rows in batches. Held to 10.
void importacaoNoServidorSobrePiso(benchmark::State& estado) {
    Banco& b = banco();
    static apoio_bench::ServidorBench servidor(b.pasta());
    const QString arquivo = b.resposta(PEDIDOS);
    auto conexao = servidor.conexao();
    PGconn* pg = static_cast<bd::ConexaoPostgres&>(*conexao).nativo();
    servidor.conexaoDono()->executaScript(
        QStringLiteral("CREATE TABLE IF NOT EXISTS REFERENCIA (A INTEGER, B VARCHAR2(10), C REAL); "
                       "GRANT SELECT, INSERT, DELETE ON REFERENCIA TO KAVRO_USUARIOS"));
    PQclear(PQprepare(pg, "referencia", "INSERT INTO REFERENCIA (A, B, C) VALUES ($1, $2, $3)", 3, nullptr));
    const auto piso = [&] {
        conexao->executaScript(QStringLiteral("DELETE FROM REFERENCIA"));
        return apoio_bench::segundos([&] {
            PQclear(PQexec(pg, "BEGIN"));
            for (int i = 0; i < PEDIDOS; ++i) {
                const QByteArray a = QByteArray::number(i), c = QByteArray::number(i * 0.5);
                const char* valores[] = {a.constData(), "ABC1234", c.constData()};
                PGresult* r = PQexecPrepared(pg, "referencia", 3, valores, nullptr, nullptr, 0);
                if (PQresultStatus(r) != PGRES_COMMAND_OK) estado.SkipWithError("o piso não inseriu");
                PQclear(r);
            }
            PQclear(PQexec(pg, "COMMIT"));
        });
    };
    b.db.adotaHandle(servidor.handle);
    apoio_bench::razaoSobrePiso(
        estado, 10.0,
        [&] {
            b.desfaz();
            return importa(arquivo, estado);
        },
        piso);
    b.db.adotaHandle(b.handle);
    estado.SetItemsProcessed(estado.iterations() * PEDIDOS);
}
BENCHMARK(importacaoNoServidorSobrePiso)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bancos.fecha();
    return 0;
}
