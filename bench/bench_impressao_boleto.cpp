// Printed slips: 500 and 50 titles of mixed layouts filled and laid out into
// pages, and one page of each drawn at 96 dpi, side by side in the same run.
// The large run is held to 12 times the small one.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "TitulosBench.h"
#include "boleto/cbLayoutBoleto.h"
#include "plataforma/relatorio/Saida.h"

using namespace boleto;

namespace {

void boletosImpressos500Contra50(benchmark::State& state) {
    // Filled, laid out into pages, and the first page drawn at 96 dpi.
    apoio_bench::muitosContraPoucos(state, 500, 50, "boletos_por_segundo", [](TcbTitulo& t) {
        QImage pagina = relatorio::imagemDaPagina(t.boletoPreenchido()->prepara(), 0);
        benchmark::DoNotOptimize(pagina);
    });
}
BENCHMARK(boletosImpressos500Contra50)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Pages are drawn with fonts, which need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
