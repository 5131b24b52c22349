// Opening the routing window's pending list: with the same 1,000 orders in
// the period, a table of 10,000 orders against one of 200,000. The cost must
// follow what the period holds.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <memory>

#include "bench/ApoioBench.h"
#include "bench/RazaoIntercalada.h"
#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/ConexaoPostgres.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/SqlPostgres.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/TDateTime.h"
#include "roteirizacao/ConsultasRoteirizacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/ServidorTeste.h"

namespace {

// Used both by the CASE that dates the orders and by the checks on the answer, so the two agree.
// It must not exceed the smallest total passed to banco, or fewer orders than this would exist to
// be found.
constexpr int NO_PERIODO = 1000;

// A host database with `total` orders of company 1: NO_PERIODO of them in the
// last 30 days, the others years older; two items each.
struct Banco {
    // Declared before db because members are destroyed in reverse order: the connection goes
    // first, and only then is the folder removed.
    QTemporaryDir dir;
    bd::TDatabase db;

    QString pasta() const { return dir.filePath(QStringLiteral("banco")); }

    explicit Banco(int total) {
        // The local name hides the method, so this-> is what makes the initializer call it.
        const QString pasta = this->pasta();
        host::criaBanco(pasta);
        host::EstadoHost::instancia().defineSenhaPapel(apoio_bench::SENHA_PAPEL);
        // The total makes the name distinct (Data_Base_10000, Data_Base_200000), so databases of
        // different sizes can be open together and a query picks one by name.
        db.SetDatabaseName(QStringLiteral("Data_Base_%1").arg(total));
        db.adotaHandle(host::abreSessaoHost(pasta, 1, apoio_bench::SENHA_PAPEL).handle);
        apoio::CadastroRoteirizacao cadastro(db.conexaoAtual());
        // SQL evaluated per row: 400 + i % 1500 runs from 400 to 1899 days ago, far outside the
        // 30-day period. The space after each % keeps the modulo from being read as a QString
        // place marker in the arg calls below.
        const QString antigo = QStringLiteral("DATETIME('now', 'localtime', '-' || (400 + i % 1500) || ' days')");
        // Orders with i up to 1000 are issued i % 20 days ago, 0 to 19, inside the period; for the
        // rest, and for delivery and invoicing dates, the old expression applies. Customers cycle
        // through i % 500 + 1, so they stay within 1 to 500. Doubling the order number leaves room
        // for two consecutive item numbers per order.
        cadastro.empresa(1, {{"RAZAO_SOCIAL", "Empresa"}})
            .parametros(
                1, {{"LAYOUT_EXPORTACAO_DADOS", 3}, {"ROTEIRIZAR_PEDIDOS", "L"}, {"ROTEIRIZAR_PEDIDOS_FILTRO", "E"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "SP"}, {"NOME", "São Paulo"}})
            .linha(QStringLiteral("KAVRO_FIN.REPRESENTANTE"),
                   {{"CODIGO_REPRESENTANTE", 1}, {"NOME_FANTASIA", "Carlos"}})
            .linha(QStringLiteral("KAVRO_VEN.CATEGORIA_PEDIDO"), {{"CODIGO_CATEGORIA_PEDIDO", 1}})
            .produto(1, {{"PESO_LIQUIDO", 2.5}, {"TIPO_UNIDADE_MEDIDA", "U"}})
            .clientesEmSerie(500, {{"RAZAO_SOCIAL", "'Cliente ' || i"},
                                   {"ENDERECO", "'Rua ' || i"},
                                   {"NUMERO", "i"},
                                   {"BAIRRO", "'Centro'"},
                                   {"CIDADE", "'Campinas'"},
                                   {"UF", "'SP'"},
                                   {"CEP", "'13000-' || i"}})
            .pedidosEmSerie(total,
                            {{"CODIGO_EMPRESA", "1"},
                             {"CODIGO_CLIENTE", "i % 500 + 1"},
                             {"CODIGO_CATEGORIA_PEDIDO", "1"},
                             {"CODIGO_REPRESENTANTE", "1"},
                             {"FECHADO", "1"},
                             {"SITUACAO", "'L'"},
                             {"DATA_EMISSAO", QStringLiteral("CASE WHEN i <= %1 THEN DATETIME('now', 'localtime', "
                                                             "'-' || (i % 20) || ' days') ELSE %2 END")
                                                  .arg(QString::number(NO_PERIODO), antigo)},
                             {"DATA_ENTREGA", antigo},
                             {"DATA_FATURAMENTO", antigo}})
            .itensDosPedidos(2, {{"SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PEDIDO * 2 + k"},
                                 {"SEQUENCIAL_PRODUTO", "1"},
                                 {"QUANTIDADE", "3 + k"},
                                 {"VALOR_UNITARIO", "9.9"}});
        // Run after the rows are in, so the planner's statistics describe the filled tables.
        db.conexaoAtual()->executaScript(QStringLiteral("ANALYZE;"));
    }
};

// Builds each size on first request and keeps it until the process ends, so repeated entries into
// a benchmark, and the server benchmark's 200,000 orders, reuse one database.
Banco& banco(int total) {
    static std::map<int, std::unique_ptr<Banco>> bancos;
    // A reference to the map's slot, which starts null for a new total; assigning through it
    // stores the database. If construction throws, the slot stays null and the next call tries
    // again.
    auto& b = bancos[total];
    if (!b) b = std::make_unique<Banco>(total);
    return *b;
}

// The pending list as the routing window opens it, on the database of `db`.
void preparaPendentes(bd::TQuery& q, const QString& db) {
    q.SetDatabaseName(db);
    q.SQL().SetText(roteirizacao::sqlListaPedidos(roteirizacao::ListaPedidos::Pendentes));
    q.declaraCampoMemoria(QStringLiteral("SELECIONADO"), bd::TFieldType::ftInteger, rtl::Variant(0));
    const rtl::TDateTime hoje = rtl::TDateTime::Date();
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(1);
    // Leaves eleven days of slack beyond the oldest recent order, 19 days back.
    q.ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDateTime(hoje - 30);
    // Today's orders carry the current time, later than the midnight in hoje, so the range has to
    // reach the end of the day.
    q.ParamByName(QStringLiteral("DATA_FINAL")).SetAsDateTime(roteirizacao::fimDoDia(hoje));
    q.ParamByName(QStringLiteral("ID_JANELA_ENTREGA")).SetAsInteger(0);
}

// The two tables' times alone, held to no target until they run side by
// side as the initial client load's list does.
void abrePendentes(benchmark::State& estado) {
    Banco& b = banco(static_cast<int>(estado.range(0)));
    bd::TQuery q;
    preparaPendentes(q, b.db.DatabaseName());
    for (auto _ : estado) {
        // Each pass starts from a closed query, so the time includes discarding the previous
        // result as well as opening the list.
        q.Close();
        q.Open();
        if (q.RecordCount() != NO_PERIODO) estado.SkipWithError("a lista não tem os pedidos do período");
    }
    estado.counters["linhas"] = q.RecordCount();
}

// The list's text with its named values as the layer's positions (?1...),
// in the order they first appear, and their names in that order.
QString comPosicoes(const QString& sql, QStringList& nomes) {
    QString r;
    // No increment here: each branch moves i past what it consumed.
    for (qsizetype i = 0; i < sql.size();) {
        // Quoted text is copied whole, so a colon inside it is not taken for a name. A doubled
        // quote simply reads as two adjacent literals.
        if (sql[i] == u'\'') {
            const qsizetype fim = sql.indexOf(u'\'', i + 1);
            r += sql.mid(i, fim - i + 1);
            i = fim + 1;
        } else if (sql[i] == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_')) ++j;
            // Upper case makes spellings of one name share a position: ":a + :B + :A" becomes "?1
            // + ?2 + ?1", with A and B in nomes. The list must arrive empty for numbering to start
            // at 1.
            const QString nome = sql.mid(i + 1, j - i - 1).toUpper();
            if (!nomes.contains(nome)) nomes << nome;
            r += u'?' + QString::number(nomes.indexOf(nome) + 1);
            i = j;
        } else {
            r += sql[i++];
        }
    }
    return r;
}

// The same list on a PostgreSQL server (the 200,000 orders copied there),
// against its query sent bare over libpq with the same values, every cell
// of the answer read: what the layer adds on a server, held to 1.5.
void abrePendentesNoServidor(benchmark::State& estado) {
    Banco& b = banco(200000);
    // Static, so a repetition reuses the copy. It is constructed after the map inside banco and
    // therefore destroyed before it, while the source folder still exists.
    static apoio_bench::ServidorBench servidor(b.pasta());
    bd::TDatabase db;
    db.SetDatabaseName(QStringLiteral("Data_Base_servidor"));
    db.adotaHandle(servidor.handle);
    bd::TQuery q;
    preparaPendentes(q, db.DatabaseName());

    QStringList nomes;
    const QString texto = bd::detalhe::traduzComando(
                              comPosicoes(roteirizacao::sqlListaPedidos(roteirizacao::ListaPedidos::Pendentes), nomes))
                              .Texto({});
    const QByteArray utf8 = texto.toUtf8();
    // Filled in the order of nomes, so valores[0] belongs to ?1. The values are read back from q,
    // which makes both sides ask for the same period.
    std::vector<QByteArray> valores;
    for (const QString& nome : nomes) {
        const rtl::Variant& v = q.ParamByName(nome).Value();
        valores.push_back((v.tipo() == rtl::VarType::Date ? bd::textoDataSql(v.toDateTime()) : v.toString()).toUtf8());
    }
    // These point into valores, which must stay unchanged for as long as piso can run.
    std::vector<const char*> ponteiros;
    for (const QByteArray& v : valores) ponteiros.push_back(v.constData());
    // The layer's own connection, so both sides share one session. The cast is unchecked and
    // relies on the handle being a PostgreSQL one.
    PGconn* pg = static_cast<bd::ConexaoPostgres&>(*db.conexaoAtual()).nativo();

    const auto modulo = [&] {
        return apoio_bench::segundos([&] {
            q.Close();
            q.Open();
            if (q.RecordCount() != NO_PERIODO) estado.SkipWithError("a lista não tem os pedidos do período");
        });
    };
    const auto piso = [&] {
        return apoio_bench::segundos([&] {
            // No types are given, so the server infers them; the values go as NUL-terminated text,
            // and the final 0 asks for text results.
            PGresult* r = PQexecParams(pg, utf8.constData(), static_cast<int>(ponteiros.size()), nullptr,
                                       ponteiros.data(), nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != NO_PERIODO)
                estado.SkipWithError(PQresultErrorMessage(r));
            size_t bytes = 0;
            for (int l = 0; l < PQntuples(r); ++l)
                for (int c = 0; c < PQnfields(r); ++c) bytes += std::strlen(PQgetvalue(r, l, c));
            // Keeps the compiler from dropping the loops that read the cells.
            benchmark::DoNotOptimize(bytes);
            // Freed inside the timed part, as the module's side also pays for closing its result.
            PQclear(r);
        });
    };
    apoio_bench::razaoSobrePiso(estado, 1.5, modulo, piso);
    q.Close();
    // The handle is a member of the static servidor, so the local db gives it up before being
    // destroyed, once the query is closed.
    db.liberaHandle();
}

}  // namespace

BENCHMARK(abrePendentes)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
// Manual time, because each iteration runs both sides and the lambdas measure themselves.
BENCHMARK(abrePendentesNoServidor)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

BENCHMARK_MAIN();
