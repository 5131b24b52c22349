// The spreadsheet router's order workbook: 10,000 against 1,000 orders
// written and saved in the same run. The writer must stay linear: the large
// case may cost at most 12 times the small one.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>

#include "bench/ApoioBench.h"
#include "bench/RazaoIntercalada.h"
#include "roteirizacao/U_ExportacaoVisilog.h"

namespace {

constexpr double ALVO = 12.0;

// Each field depends only on the index, so the 1,000 orders equal the first 1,000 of the 10,000
// and the two cases differ in size alone. n must not be negative, since it is cast to an unsigned
// size.
std::vector<TPedidoRastreador> pedidos(int n) {
    std::vector<TPedidoRastreador> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        TPedidoRastreador& p = r[static_cast<size_t>(i)];
        p.Documento = QString::number(100000 + i);
        p.CNPJCliente = QString::number(i % 700 + 1);
        p.Nome = QStringLiteral("Mercearia São José %1").arg(i % 700);
        // Whole days, 46370 to 46399, repeating every 30 orders.
        p.DTPrevistaOperacao = rtl::TDateTime(46370.0 + i % 30);
        p.Peso = 12.5 + i;
        p.Volume = i % 40;
        p.Valor = 99.9 * (i % 13);
        p.TempoServico = 20;
        p.Endereco = QStringLiteral("Rua das Palmeiras, %1").arg(i);
        p.Numero = QString::number(i % 900);
        p.Bairro = QStringLiteral("Centro");
        p.Cidade = QStringLiteral("Campinas");
        p.EstadoUF = QStringLiteral("SP");
        // The suffix is padded to three digits, keeping the code at eight: order 7 gives 13000007,
        // and so does order 1007.
        p.CEP = QStringLiteral("13000%1").arg(i % 1000, 3, 10, QChar(u'0'));
    }
    return r;
}

// Only the writer's call is timed; the progress object is built before the clock starts.
double grava(const std::vector<TPedidoRastreador>& registros, const QString& pasta) {
    apoio_bench::ProgressoMudo progresso;
    const auto inicio = std::chrono::steady_clock::now();
    GravaArquivoRemessa(registros, pasta, progresso);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// Built on the first call and kept until the process ends, so both benchmarks share one database.
// Callers drop the reference and call it just to have the database in place.
apoio_bench::BancoBench& banco() {
    static apoio_bench::BancoBench b;
    return b;
}

void gravaPlanilhaPedidos(benchmark::State& estado) {
    banco();
    const auto registros = pedidos(int(estado.range(0)));
    QTemporaryDir saida;
    for (auto _ : estado) estado.SetIterationTime(grava(registros, saida.path()));
    estado.SetItemsProcessed(estado.iterations() * estado.range(0));
}
BENCHMARK(gravaPlanilhaPedidos)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();

void razaoPlanilhaPedidos(benchmark::State& estado) {
    banco();
    const auto grande = pedidos(10000), pequeno = pedidos(1000);
    QTemporaryDir saida;
    // Ten times the orders would cost 10 times as much if strictly linear. With the small case at
    // 10 ms, the large one may take 120 ms rather than 100.
    apoio_bench::razaoIntercalada(
        estado, ALVO, [&] { return grava(grande, saida.path()); }, [&] { return grava(pequeno, saida.path()); });
}
BENCHMARK(razaoPlanilhaPedidos)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return apoio_bench::executaBenchmarks(argc, argv); }
