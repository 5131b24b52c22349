/*
 * Sends a report's pages to a printer, directly or through a preview. Both paths set up the
 * printer with preparaImpressora and draw with desenhaNaImpressora. imprime lets a failure go
 * straight to its caller, while the preview stores it and visualiza raises it after the dialog has
 * closed.
 */
#include "plataforma/ui/Impressao.h"

#include <QPrinterInfo>

#include "plataforma/relatorio/Saida.h"
#include "plataforma/rtl/Excecoes.h"

namespace ui {

namespace {

void preparaImpressora(QPrinter& impressora, const relatorio::Documento& documento) {
    impressora.setDocName(documento.titulo);
    impressora.setFullPage(true);
    impressora.setPageLayout(relatorio::layoutSemMargens(documento));
    impressora.setCopyCount(1);
}

}  // namespace

void desenhaNaImpressora(const relatorio::Documento& documento, QPrinter& impressora) {
    relatorio::desenhaPaginas(documento, impressora,
                              QStringLiteral("Não foi possível imprimir em \"%1\".").arg(impressora.printerName()));
}

void imprime(const relatorio::Documento& documento, const QString& nomeImpressora) {
    const QList<QPrinterInfo> instaladas = QPrinterInfo::availablePrinters();
    if (instaladas.isEmpty()) throw rtl::Exception(QStringLiteral("Nenhuma impressora instalada."));
    // A name that is given must match an installed printer. Without a name the default is used, or
    // the first installed one when the system has no default.
    QPrinterInfo destino =
        nomeImpressora.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(nomeImpressora);
    if (destino.isNull() && nomeImpressora.isEmpty()) destino = instaladas.first();
    if (destino.isNull()) throw rtl::Exception(QStringLiteral("Impressora \"%1\" não encontrada.").arg(nomeImpressora));
    QPrinter impressora(destino, QPrinter::HighResolution);
    preparaImpressora(impressora, documento);
    desenhaNaImpressora(documento, impressora);
}

detalhe::ImpressoraDaPrevia::ImpressoraDaPrevia(const relatorio::Documento& documento) {
    preparaImpressora(impressora, documento);
}

// The printer's base reads the document before the last initialiser moves it into documento_, so
// the order of the bases matters.
PreviaRelatorio::PreviaRelatorio(relatorio::Documento documento, QWidget* pai)
    : ImpressoraDaPrevia(documento), QPrintPreviewDialog(&impressora, pai), documento_(std::move(documento)) {
    setWindowTitle(documento_.titulo);
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* destino) {
        // The preview may ask for its pages again; after a first failure nothing more is drawn and
        // the first error is kept.
        if (erro_) return;
        try {
            desenhaNaImpressora(documento_, *destino);
        } catch (...) {
            erro_ = std::current_exception();
            // Queued, so the dialog closes after this drawing call has returned and not in the
            // midst of it.
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        }
    });
}

void PreviaRelatorio::relancaErro() const {
    if (erro_) std::rethrow_exception(erro_);
}

void visualiza(const relatorio::Documento& documento, QWidget* pai) {
    PreviaRelatorio previa(documento, pai);
    previa.exec();
    previa.relancaErro();
}

}  // namespace ui
