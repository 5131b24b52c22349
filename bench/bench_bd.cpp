// Opening and walking a large query through TQuery, against the same
// statement stepped with the raw SQLite API in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"

namespace {

constexpr int LINHAS = 100000;
const QString CONSULTA = QStringLiteral(
    "SELECT SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, PESO, VALOR, NOME_CLIENTE, CIDADE, DATA_EMISSAO "
    "FROM KAVRO_VEN.PEDIDO_BENCH ORDER BY SEQUENCIAL_PEDIDO");

// One database for the whole run, 100,000 orders of a few column kinds.
struct Banco {
    QTemporaryDir dir;
    bd::TDatabase db;

    Banco() {
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.AdotaHandle(bd::Sessao::Default().AbreConexao(dir.path()));
        auto c = db.ConexaoAtual();
        c->ExecutaScript(QStringLiteral(
            "CREATE TABLE KAVRO_VEN.PEDIDO_BENCH (SEQUENCIAL_PEDIDO INTEGER PRIMARY KEY, CODIGO_CLIENTE INTEGER, "
            "  PESO NUMBER, VALOR NUMBER, NOME_CLIENTE VARCHAR2(60), CIDADE VARCHAR2(40), DATA_EMISSAO DATE);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO KAVRO_VEN.PEDIDO_BENCH SELECT i, i % 977, i * 0.25 + 0.5, (i % 1000) * 1.1 + 0.01, "
            "  'Cliente número ' || i, CASE i % 3 WHEN 0 THEN 'São Paulo' WHEN 1 THEN 'Curitiba' ELSE 'Recife' END, "
            "  strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (i % 400) || ' days', '+' || (i % 86400) || ' seconds') "
            "FROM n;"));
    }
};

Banco& banco() {
    static Banco b;
    return b;
}

// Reads every field of every row; the sum keeps the reads from being dropped.
void percorre(bd::TQuery& q, benchmark::State& estado) {
    bd::TField& pedido = q.Fields(0);
    bd::TField& cliente = q.Fields(1);
    bd::TField& peso = q.Fields(2);
    bd::TField& valor = q.Fields(3);
    bd::TField& nome = q.Fields(4);
    bd::TField& cidade = q.Fields(5);
    bd::TField& emissao = q.Fields(6);
    int64_t soma = 0;
    double total = 0;
    for (; !q.Eof(); q.Next()) {
        soma += pedido.AsInteger() + cliente.AsInteger();
        total += peso.AsFloat() + valor.AsFloat() + emissao.AsDateTime().dias();
        soma += nome.AsString().size() + cidade.AsString().size();
    }
    benchmark::DoNotOptimize(soma);
    benchmark::DoNotOptimize(total);
    if (q.RecordCount() != LINHAS) estado.SkipWithError("contagem errada");
}

// A list reopened again and again (the forms' refresh): the query keeps the
// memory of its rows between openings.
void TQueryReabreEPercorre(benchmark::State& estado) {
    banco();
    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(CONSULTA);
    for (auto _ : estado) {
        q.Close();
        q.Open();
        percorre(q, estado);
    }
    estado.SetItemsProcessed(estado.iterations() * LINHAS);
}

// A query created for one reading and freed (the shared routines' way).
void TQueryNovaAbreEPercorre(benchmark::State& estado) {
    banco();
    for (auto _ : estado) {
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(CONSULTA);
        q.Open();
        percorre(q, estado);
    }
    estado.SetItemsProcessed(estado.iterations() * LINHAS);
}

void SqliteBrutoPercorre(benchmark::State& estado) {
    sqlite3* db = banco().db.ConexaoAtual()->Nativo();
    const QByteArray sql = CONSULTA.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    for (auto _ : estado) {
        int64_t soma = 0;
        double total = 0;
        int linhas = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            soma += sqlite3_column_int64(stmt, 0) + sqlite3_column_int64(stmt, 1);
            total += sqlite3_column_double(stmt, 2) + sqlite3_column_double(stmt, 3);
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 4));
            soma += sqlite3_column_bytes(stmt, 4);
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 5));
            soma += sqlite3_column_bytes(stmt, 5);
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 6));
            soma += sqlite3_column_bytes(stmt, 6);
            ++linhas;
        }
        sqlite3_reset(stmt);
        benchmark::DoNotOptimize(soma);
        benchmark::DoNotOptimize(total);
        if (linhas != LINHAS) estado.SkipWithError("contagem errada");
    }
    sqlite3_finalize(stmt);
    estado.SetItemsProcessed(estado.iterations() * LINHAS);
}

}  // namespace

BENCHMARK(SqliteBrutoPercorre)->Unit(benchmark::kMillisecond);
BENCHMARK(TQueryReabreEPercorre)->Unit(benchmark::kMillisecond);
BENCHMARK(TQueryNovaAbreEPercorre)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
