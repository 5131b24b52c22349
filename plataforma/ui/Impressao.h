#pragma once
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QString>
#include <exception>

#include "plataforma/relatorio/Desenho.h"

// A report's pages on paper and on screen. The report engine itself
// (plataforma/relatorio) draws without widgets; the printer and the preview
// window are the user interface's. Every failure is an rtl::Exception with a
// text for the user.
namespace ui {

// The pages onto a printer the caller has set up (the preview's own, or a
// printer writing a file).
void desenhaNaImpressora(const relatorio::Documento& documento, QPrinter& impressora);

// Prints one copy without a dialog, on the system's default printer or on the
// printer named. With no printer installed it refuses with an error instead of
// pretending to have printed.
void imprime(const relatorio::Documento& documento, const QString& impressora = {});

namespace detalhe {
// Built before the dialog, which takes the printer in its constructor.
struct ImpressoraDaPrevia {
    explicit ImpressoraDaPrevia(const relatorio::Documento& documento);
    QPrinter impressora{QPrinter::HighResolution};
};
}  // namespace detalhe

// The preview window of a document, for the dialog service to show. Its pages
// are drawn from inside the dialog's event loop; an error there closes the
// preview, and relancaErro raises it once the dialog is closed.
class PreviaRelatorio : private detalhe::ImpressoraDaPrevia, public QPrintPreviewDialog {
public:
    explicit PreviaRelatorio(relatorio::Documento documento, QWidget* pai = nullptr);
    void relancaErro() const;

private:
    relatorio::Documento documento_;
    std::exception_ptr erro_;
};

// The modal print preview, shown here; returns when the user closes it.
void visualiza(const relatorio::Documento& documento, QWidget* pai = nullptr);

}  // namespace ui
