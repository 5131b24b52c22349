// Opening and walking a large query through TQuery, against the same
// statement stepped with the raw SQLite API in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QTemporaryDir>

#include "RazaoIntercalada.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"

namespace {

constexpr int LINHAS = 100000;
constexpr int MAIOR = 1000000;
const QString CONSULTA = QStringLiteral(
    "SELECT SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, PESO, VALOR, NOME_CLIENTE, CIDADE, DATA_EMISSAO "
    "FROM KAVRO_VEN.PEDIDO_BENCH ORDER BY SEQUENCIAL_PEDIDO");
// The first `linhas` rows of the same query.
QString Consulta(int linhas) { return CONSULTA + QStringLiteral(" LIMIT %1").arg(linhas); }

// One database for the whole run, 100,000 orders of a few column kinds.
struct Banco {
    QTemporaryDir dir;
    bd::TDatabase db;

    Banco() {
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.adotaHandle(bd::Sessao::Default().abreConexao(dir.path()));
        auto c = db.conexaoAtual();
        c->executaScript(QStringLiteral(
            "CREATE TABLE KAVRO_VEN.PEDIDO_BENCH (SEQUENCIAL_PEDIDO INTEGER PRIMARY KEY, CODIGO_CLIENTE INTEGER, "
            "  PESO NUMBER, VALOR NUMBER, NOME_CLIENTE VARCHAR2(60), CIDADE VARCHAR2(40), DATA_EMISSAO DATE);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
            "INSERT INTO KAVRO_VEN.PEDIDO_BENCH SELECT i, i % 977, i * 0.25 + 0.5, (i % 1000) * 1.1 + 0.01, "
            "  'Cliente número ' || i, CASE i % 3 WHEN 0 THEN 'São Paulo' WHEN 1 THEN 'Curitiba' ELSE 'Recife' END, "
            "  strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (i % 400) || ' days', '+' || (i % 86400) || ' "
            "seconds') "
            "FROM n;"));
    }
};

Banco& banco() {
    static Banco b;
    return b;
}

// Reads every field of every row; the sum keeps the reads from being dropped.
// The sum of the two integer columns, which the floor must also find.
int64_t percorre(bd::TQuery& q, benchmark::State& estado, int linhas = LINHAS) {
    bd::TField& pedido = q.Fields(0);
    bd::TField& cliente = q.Fields(1);
    bd::TField& peso = q.Fields(2);
    bd::TField& valor = q.Fields(3);
    bd::TField& nome = q.Fields(4);
    bd::TField& cidade = q.Fields(5);
    bd::TField& emissao = q.Fields(6);
    int64_t soma = 0, chaves = 0;
    double total = 0;
    for (; !q.Eof(); q.Next()) {
        chaves += pedido.AsInteger() + cliente.AsInteger();
        total += peso.AsFloat() + valor.AsFloat() + emissao.AsDateTime().dias();
        soma += nome.AsString().size() + cidade.AsString().size();
    }
    benchmark::DoNotOptimize(soma);
    benchmark::DoNotOptimize(total);
    if (q.RecordCount() != linhas) estado.SkipWithError("contagem errada");
    return chaves;
}

// A list reopened again and again (the forms' refresh): the query keeps the
// memory of its rows between openings. A time alone, held to no target:
// tQueryContraBruto holds the same walk to its floor.
void tQueryReabreEPercorre(benchmark::State& estado) {
    banco();
    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(Consulta(LINHAS));
    for (auto _ : estado) {
        q.Close();
        q.Open();
        percorre(q, estado);
    }
    estado.SetItemsProcessed(estado.iterations() * LINHAS);
}

// A query created for one reading and freed (the shared routines' way). A
// time alone; tQueryContraBruto holds it to its floor.
void tQueryNovaAbreEPercorre(benchmark::State& estado) {
    banco();
    for (auto _ : estado) {
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(Consulta(LINHAS));
        q.Open();
        percorre(q, estado);
    }
    estado.SetItemsProcessed(estado.iterations() * LINHAS);
}

// The floor: the statement stepped with the raw API, every value of every
// row taken as its column's kind, nothing kept. A dataset must also keep the
// rows (it walks back and forth, counts and filters them), so the ratio says
// what keeping them costs over reading them.
int brutoPercorre(sqlite3_stmt* stmt, int64_t* chaves = nullptr) {
    int64_t soma = 0, somaChaves = 0;
    double total = 0;
    int linhas = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        somaChaves += sqlite3_column_int64(stmt, 0) + sqlite3_column_int64(stmt, 1);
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
    if (chaves) *chaves = somaChaves;
    benchmark::DoNotOptimize(somaChaves);
    benchmark::DoNotOptimize(soma);
    benchmark::DoNotOptimize(total);
    return linhas;
}

// The floor's time alone, to read beside the two above.
void sqliteBrutoPercorre(benchmark::State& estado) {
    sqlite3* db = bd::comoSqlite(*banco().db.conexaoAtual()).nativo();
    const QByteArray sql = Consulta(LINHAS).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    for (auto _ : estado)
        if (brutoPercorre(stmt) != LINHAS) estado.SkipWithError("contagem errada");
    sqlite3_finalize(stmt);
    estado.SetItemsProcessed(estado.iterations() * LINHAS);
}

long faltasDePagina() {
    rusage uso;
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_minflt + uso.ru_majflt;
}

// A query opened for one reading, walked and freed, against the floor, at
// 100,000 and 1,000,000 rows; razao is time over floor, held to 1 / 0.6.
// Both sides wait on nothing (the database is in the system's cache), so
// their processor time is measured.
// The page faults of the dataset's side are counted per row.
void tQueryContraBruto(benchmark::State& estado) {
    const int linhas = int(estado.range(0));
    sqlite3* db = bd::comoSqlite(*banco().db.conexaoAtual()).nativo();
    const QByteArray sql = Consulta(linhas).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    int64_t chavesBruto = 0;
    brutoPercorre(stmt, &chavesBruto);  // the pages of the database in the cache for both
    long faltas = 0;
    apoio_bench::razaoSobrePiso(
        estado, 1 / 0.6,
        [&] {
            const long antes = faltasDePagina();
            const double t = apoio_bench::segundosProcessador([&] {
                bd::TQuery q;
                q.SetDatabaseName(QStringLiteral("Data_Base"));
                q.SQL().SetText(Consulta(linhas));
                q.Open();
                if (percorre(q, estado, linhas) != chavesBruto) estado.SkipWithError("valores diferentes");
            });
            faltas += faltasDePagina() - antes;
            return t;
        },
        [&] {
            return apoio_bench::segundosProcessador([&] {
                if (brutoPercorre(stmt) != linhas) estado.SkipWithError("contagem errada");
            });
        });
    sqlite3_finalize(stmt);
    estado.counters["faltas/linha"] = double(faltas) / double(estado.iterations()) / linhas;
    estado.SetItemsProcessed(estado.iterations() * linhas);
}

}  // namespace

BENCHMARK(sqliteBrutoPercorre)->Unit(benchmark::kMillisecond);
BENCHMARK(tQueryReabreEPercorre)->Unit(benchmark::kMillisecond);
BENCHMARK(tQueryNovaAbreEPercorre)->Unit(benchmark::kMillisecond);
BENCHMARK(tQueryContraBruto)->Arg(LINHAS)->Arg(MAIOR)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
