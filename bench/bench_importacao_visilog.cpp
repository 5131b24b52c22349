// The Visilog routes import: 10,000 orders in 500 routes against 2,500 in
// 125, interleaved in one run, the service's answer prepared before timing.
// The import must stay linear: the large case may cost at most 5 times the
// small one.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/ApoioBench.h"
#include "bench/RazaoIntercalada.h"
#include "roteirizacao/ImportadorVisilog.h"

namespace {

// Times how long ImportadorVisilog takes to store a JSON answer of routes, once for each size and
// once as a ratio between the two. resposta builds the text; importa clears what the previous
// import left, runs a new importer over the text and returns the seconds of that one call. Both
// benchmarks share the database held by banco(), so desfaz has to run before an import or it would
// meet orders already tied to a load record.
constexpr double ALVO = 5.0;
constexpr int POR_ROTA = 20;
constexpr int GRANDE = 10000, PEQUENO = 2500;

struct Banco : apoio_bench::BancoBench {
    Banco() {
        // Plates run from ABC-0001 to ABC-0040 and orders from 1 to 12,500 (GRANDE + PEQUENO),
        // ranges that must stay in step with the numbers resposta writes. ANALYZE comes last so
        // that its statistics cover the rows just inserted.
        db.conexaoAtual()->executaScript(
            QStringLiteral(
                "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa');"
                "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_EXPORTACAO_DADOS, FRETE_PADRAO) VALUES (1, "
                "2, 3);"
                "INSERT INTO KAVRO_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, CNPJ_CPF) VALUES (1, '1');"
                "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (1, 'Transportadora', '1');"
                "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE) VALUES (1, 1);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
                " INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, CODIGO_PROPRIETARIO, "
                "ATIVO_INATIVO)"
                " SELECT i, printf('ABC-%04d', i), 1, 'A' FROM n;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                " INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO)"
                " SELECT i, 1, 1, 'L' FROM n;"
                "ANALYZE;")
                .arg(GRANDE + PEQUENO));
    }
    // What an import leaves, taken away again outside the timing.
    void desfaz() {
        // The orders themselves stay; emptying their load record and loading order frees them for
        // the next import without seeding again.
        db.conexaoAtual()->executaScript(QStringLiteral(
            "DELETE FROM KAVRO_VEN.ROMANEIO; DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR;"
            "DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO; DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS;"
            "UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, ORDEM_CARREGAMENTO = NULL"
            " WHERE SEQUENCIAL_ROMANEIO IS NOT NULL;"));
    }
};

Banco& banco() {
    static Banco b;
    return b;
}

// Routes of 20 orders from `primeiro` on, every tenth plate not registered.
QString resposta(int primeiro, int pedidos) {
    QStringList rotas;
    // Routes are always full, so a count that is not a multiple of 20 rounds up: 2,510 orders
    // would give 126 routes and 2,520 orders.
    for (int r = 0; r * POR_ROTA < pedidos; ++r) {
        QStringList lista;
        for (int s = 1; s <= POR_ROTA; ++s)
            lista << QStringLiteral(R"({"PED_DOC":%1,"PED_ROTA_SEQ":%2,"PED_ROTA":%3})")
                         .arg(primeiro + r * POR_ROTA + s - 1)
                         .arg(s)
                         .arg(r + 1);
        // Route index 0 gets ABC-0001 and index 40 gets it again, as 40 plates are registered;
        // index 9 gets XYZ-9, which matches none of them.
        const QString placa = r % 10 == 9 ? QStringLiteral("XYZ-%1").arg(r)
                                          : QStringLiteral("ABC-%1").arg(r % 40 + 1, 4, 10, QChar(u'0'));
        rotas << QStringLiteral(R"({"ROT_PLACA":"%1","ROT_CODROTA":"R%2","ROT_LISTPED":[%3]})")
                     .arg(placa)
                     .arg(r + 1)
                     .arg(lista.join(u','));
    }
    return u'[' + rotas.join(u',') + u']';
}

double importa(const QString& json, benchmark::State& estado) {
    // Cleaning comes before the clock starts and the outcome is checked after it stops, so neither
    // enters the time.
    banco().desfaz();
    ImportadorVisilog importador;
    importador.fretePadrao = QStringLiteral("3");
    const auto inicio = std::chrono::steady_clock::now();
    const ResultadoImportacao r = importador.importa(json, 1);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    if (r.desfecho != DesfechoImportacao::Importada) estado.SkipWithError("a importação não gravou as rotas");
    return t;
}

void importaRotasVisilog(benchmark::State& estado) {
    banco();
    const QString json = resposta(1, int(estado.range(0)));
    for (auto _ : estado) estado.SetIterationTime(importa(json, estado));
    estado.SetItemsProcessed(estado.iterations() * estado.range(0));
}
BENCHMARK(importaRotasVisilog)->Arg(PEQUENO)->Arg(GRANDE)->Unit(benchmark::kMillisecond)->UseManualTime();

void razaoImportacaoVisilog(benchmark::State& estado) {
    banco();
    // The large answer takes orders 1 to 10,000 and the small one 10,001 to 12,500. Four times the
    // orders should cost about four times as much, which leaves a quarter of slack below ALVO.
    const QString grande = resposta(1, GRANDE), pequeno = resposta(GRANDE + 1, PEQUENO);
    apoio_bench::razaoIntercalada(
        estado, ALVO, [&] { return importa(grande, estado); }, [&] { return importa(pequeno, estado); });
}
BENCHMARK(razaoImportacaoVisilog)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return apoio_bench::executaBenchmarks(argc, argv); }
