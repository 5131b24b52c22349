#pragma once
#include <QImage>
#include <QString>

class QPagedPaintDevice;

#include "plataforma/relatorio/Desenho.h"

namespace relatorio {

// The prepared pages of a report, to a file or a picture. Every failure is an
// rtl::Exception with a text for the user.

// A PDF file with one page per page; text stays text. The file appears under
// its name only once it is complete, replacing a file of that name.
void gravaPdf(const Documento& documento, const QString& caminho);

// One page as a picture at the given resolution, on white (an A4 page at
// 96 dpi is 794 by 1123 pixels).
QImage imagemDaPagina(const Documento& documento, int pagina, double dpi = 96);

// Every page onto a paged device whose origin is the paper's corner (no
// margins, full page); `falha` is the error text when the device refuses.
// Printers and the preview (plataforma/ui/Impressao) draw through it.
void desenhaPaginas(const Documento& documento, QPagedPaintDevice& dispositivo, const QString& falha);

// The document's page with no margins, as the devices are set up.
QPageLayout layoutSemMargens(const Documento& documento);

}  // namespace relatorio
