#pragma once
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QString>
#include <exception>

#include "plataforma/relatorio/Desenho.h"

namespace relatorio {

// The prepared pages of a report, to where they are read. Every failure is an
// rtl::Exception with a text for the user.

// A PDF file with one page per page; text stays text. The file appears under
// its name only once it is complete, replacing a file of that name.
void gravaPdf(const Documento& documento, const QString& caminho);

// One page as a picture at the given resolution, on white (an A4 page at
// 96 dpi is 794 by 1123 pixels).
QImage imagemDaPagina(const Documento& documento, int pagina, double dpi = 96);

// The pages onto a printer the caller has set up (the preview's own, or a
// printer writing a file).
void desenhaNaImpressora(const Documento& documento, QPrinter& impressora);

// Prints one copy without a dialog, on the system's default printer or on the
// printer named. With no printer installed it refuses with an error instead of
// pretending to have printed.
void imprime(const Documento& documento, const QString& impressora = {});

namespace detalhe {
// Built before the dialog, which takes the printer in its constructor.
struct ImpressoraDaPrevia {
    explicit ImpressoraDaPrevia(const Documento& documento);
    QPrinter impressora{QPrinter::HighResolution};
};
}  // namespace detalhe

// The preview window of a document, for the dialog service to show. Its pages
// are drawn from inside the dialog's event loop; an error there closes the
// preview, and relancaErro raises it once the dialog is closed.
class PreviaRelatorio : private detalhe::ImpressoraDaPrevia, public QPrintPreviewDialog {
public:
    explicit PreviaRelatorio(Documento documento, QWidget* pai = nullptr);
    void relancaErro() const;

private:
    Documento documento_;
    std::exception_ptr erro_;
};

// The modal print preview, shown here; returns when the user closes it.
void visualiza(const Documento& documento, QWidget* pai = nullptr);

}  // namespace relatorio
