// Slip PDF files: GerarPDF for 200 titles of mixed layouts, each file
// written whole into the private folder, against QPainter on a QPdfWriter
// drawing the same pages into files saved the same way. The floor's pages
// are filled and laid out before the clock starts, so the ratio is what
// filling the slip, laying it out and the private folder's checks add to
// drawing and writing the PDF, held to 1.2.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "RazaoIntercalada.h"
#include "TitulosBench.h"
#include "boleto/cbLayoutBoleto.h"
#include "plataforma/relatorio/Desenho.h"
#include "plataforma/relatorio/Saida.h"
#include "plataforma/rtl/GravacaoAtomica.h"

using namespace boleto;

namespace {

constexpr int TITULOS = 200;

void pdfsDeBoletoSobrePdfWriter(benchmark::State& estado) {
    const auto titulos = apoio_bench::Titulos(TITULOS);
    std::vector<relatorio::Documento> documentos;
    for (const auto& t : titulos) documentos.push_back(t->boletoPreenchido()->prepara());
    QTemporaryDir pasta;
    // Origin "A" keeps the report's printer, so the machine's print service is never asked.
    auto caso = [&] {
        return apoio_bench::segundos([&] {
            for (const auto& t : titulos) {
                QStringList linhas;
                if (t->GerarPDF(QString(), QStringLiteral("A"), linhas).isEmpty()) estado.SkipWithError("sem PDF");
            }
        });
    };
    auto piso = [&] {
        return apoio_bench::segundos([&] {
            for (size_t i = 0; i < documentos.size(); ++i) {
                const relatorio::Documento& d = documentos[i];
                const bool gravou = rtl::gravaAtomico(
                    pasta.filePath(QStringLiteral("piso_%1.pdf").arg(i)),
                    [&](QIODevice& arquivo) {
                        QPdfWriter pdf(&arquivo);
                        pdf.setTitle(d.titulo);
                        pdf.setPageLayout(relatorio::layoutSemMargens(d));
                        QPainter pintor(&pdf);
                        const double pixelsPorMm = pdf.logicalDpiX() / 25.4;
                        for (size_t p = 0; p < d.paginas.size(); ++p) {
                            if (p > 0) pdf.newPage();
                            relatorio::desenhaPagina(pintor, d.paginas[p], pixelsPorMm);
                        }
                    },
                    rtl::Substituicao::Substitui, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                if (!gravou) estado.SkipWithError("o piso não gravou");
            }
        });
    };
    caso();  // fonts, logos and the registry loaded before anything is timed
    piso();
    apoio_bench::razaoSobrePiso(estado, 1.2, caso, piso);
    estado.counters["pdfs/s"] = benchmark::Counter(double(TITULOS), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(pdfsDeBoletoSobrePdfWriter)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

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
