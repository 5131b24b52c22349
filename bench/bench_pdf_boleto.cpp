// Slip PDF files: GerarPDF for 200 and 20 titles of mixed layouts, side by
// side in the same run, each file written whole into the private folder.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "TitulosBench.h"

using namespace boleto;

namespace {

void PdfsDeBoleto200Contra20(benchmark::State& state) {
    // Origin "A" keeps the report's printer, so the machine's print service is
    // never asked.
    apoio_bench::MuitosContraPoucos(state, 200, 20, "pdfs_por_segundo", [](TcbTitulo& t) {
        QStringList linhas;
        QString caminho = t.GerarPDF(QString(), QStringLiteral("A"), linhas);
        benchmark::DoNotOptimize(caminho);
    });
}
BENCHMARK(PdfsDeBoleto200Contra20)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Pages are drawn with fonts, which need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacao(argc, argv);
    // The files go into a private folder of the run's own, removed at the end.
    QTemporaryDir execucao;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(execucao.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
