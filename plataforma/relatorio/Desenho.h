#pragma once
#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

class QPainter;

namespace relatorio {

// Printed layouts name Arial; Liberation Sans has the same metrics.
inline constexpr const char* FamiliaArial = "Liberation Sans";

struct Fonte {
    QString familia = QString::fromLatin1(FamiliaArial);
    double tamanho = 8;  // points
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;
    QColor cor = Qt::black;
};

enum class Alinhamento { Esquerda, Centro, Direita };

// A prepared page is a list of drawings in millimetres from the paper's top
// left corner. Text is already broken into lines and every value resolved, so
// the same page replays identically on a preview, a printer, a PDF or an image.
struct DesenhoTexto {
    QRectF caixa;  // text outside it is clipped
    QStringList linhas;
    double alturaLinha = 0;
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    QColor fundo;  // invalid: transparent
};

struct DesenhoLinha {
    QRectF caixa;  // a solid rule fills its box; a dotted one runs along it
    bool pontilhada = false;
    QColor cor = Qt::black;
};

struct DesenhoRetangulo {
    QRectF caixa;
    double borda = 0;  // thickness of the frame, drawn inside the box; 0: none
    QColor corBorda = Qt::black;
    QColor preenchimento;  // invalid: not filled
};

struct DesenhoImagem {
    QRectF caixa;  // the image fills it
    QImage imagem;
};

using Desenho = std::variant<DesenhoTexto, DesenhoLinha, DesenhoRetangulo, DesenhoImagem>;

struct Pagina {
    std::vector<Desenho> desenhos;
};

// Where a named band went when the pages were laid out, for a reader that
// cuts one part out of a page picture.
struct FaixaColocada {
    QString nome;
    int pagina = 0;     // from 0
    double topoMm = 0;  // from the paper's top edge
    double alturaMm = 0;
};

struct Documento {
    QString titulo;  // name of the preview window and of the print job
    QPageSize tamanho{QPageSize::A4};
    QPageLayout::Orientation orientacao = QPageLayout::Portrait;
    std::vector<Pagina> paginas;
    std::vector<FaixaColocada> faixas;  // the named bands, in the order laid out

    QSizeF tamanhoMm() const;  // as oriented
    // The first placement of the band of that name; null when it never printed.
    const FaixaColocada* faixa(const QString& nome) const;
};

// The font as Qt draws it; measurement and drawing use the same one.
QFont fonteQt(const Fonte& fonte);

// Draws one page on a painter whose origin is the paper's top left corner.
// Boxes are snapped to whole device pixels, so at 96 dpi a picture drawn at
// its own size lands pixel for pixel.
void desenhaPagina(QPainter& pintor, const Pagina& pagina, double pixelsPorMm);
// The whole device pixels a box in millimetres is drawn on; a box of any
// size keeps at least one pixel.
QRect caixaEmPixels(const QRectF& mm, double pixelsPorMm);

}  // namespace relatorio
