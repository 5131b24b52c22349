/*
 * Replays a prepared page on a QPainter. desenhaPagina walks the page's drawings in list order and
 * hands each one to the desenha overload for its type, together with the scale from millimetres to
 * device pixels. Rules, frames and images pass through caixaEmPixels and land on whole pixels,
 * while text keeps fractional boxes. The paper size, the band lookup and the font conversion that
 * layout shares with drawing are here too.
 */
#include "plataforma/relatorio/Desenho.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace relatorio {

QSizeF Documento::tamanhoMm() const {
    const QSizeF retrato = tamanho.size(QPageSize::Millimeter);
    return orientacao == QPageLayout::Landscape ? retrato.transposed() : retrato;
}

const FaixaColocada* Documento::faixa(const QString& nome) const {
    for (const FaixaColocada& f : faixas)
        if (f.nome == nome) return &f;
    return nullptr;
}

QFont fonteQt(const Fonte& fonte) {
    QFont f(fonte.familia);
    f.setPointSizeF(fonte.tamanho);
    f.setBold(fonte.negrito);
    f.setItalic(fonte.italico);
    f.setUnderline(fonte.sublinhado);
    // Unhinted glyphs keep their advances at every resolution, so a line
    // measured once fits its box on screen, paper and PDF alike.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Position and size are rounded apart, so boxes of one size cover the same number of pixels
// wherever they stand. At 96 dpi (about 3.78 pixels per mm) a rule 0.1 mm high comes to 0.38,
// rounds to 0 and is raised to 1.
QRect caixaEmPixels(const QRectF& mm, double pixelsPorMm) {
    const auto px = [pixelsPorMm](double v) { return static_cast<int>(std::lround(v * pixelsPorMm)); };
    const int largura = std::max(1, px(mm.width()));
    const int altura = std::max(1, px(mm.height()));
    return {px(mm.left()), px(mm.top()), largura, altura};
}

namespace {

Qt::Alignment alinhamentoQt(Alinhamento a) {
    switch (a) {
        case Alinhamento::Centro: return Qt::AlignHCenter;
        case Alinhamento::Direita: return Qt::AlignRight;
        case Alinhamento::Esquerda: break;
    }
    return Qt::AlignLeft;
}

void desenha(QPainter& p, const DesenhoTexto& t, double f) {
    const QRectF caixa(t.caixa.left() * f, t.caixa.top() * f, t.caixa.width() * f, t.caixa.height() * f);
    p.save();
    p.setClipRect(caixa);
    if (t.fundo.isValid()) p.fillRect(caixa, t.fundo);
    p.setFont(fonteQt(t.fonte));
    p.setPen(t.fonte.cor);
    const double alturaLinha = t.alturaLinha * f;
    // TextDontClip lets glyphs pass the edge of their own line; the clip rectangle set above still
    // holds them to the box.
    const int bandeiras = int(alinhamentoQt(t.alinhamento)) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    for (qsizetype i = 0; i < t.linhas.size(); ++i) {
        const QRectF linha(caixa.left(), caixa.top() + double(i) * alturaLinha, caixa.width(), alturaLinha);
        if (linha.top() >= caixa.bottom()) break;
        p.drawText(linha, bandeiras, t.linhas[i]);
    }
    p.restore();
}

void desenha(QPainter& p, const DesenhoLinha& l, double f) {
    const QRect caixa = caixaEmPixels(l.caixa, f);
    if (!l.pontilhada) {
        p.fillRect(caixa, l.cor);
        return;
    }
    const bool horizontal = caixa.width() >= caixa.height();
    QPen caneta(l.cor, horizontal ? caixa.height() : caixa.width(), Qt::DotLine, Qt::FlatCap);
    p.save();
    p.setPen(caneta);
    const QRectF r(caixa);
    if (horizontal)
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    else
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.restore();
}

void desenha(QPainter& p, const DesenhoRetangulo& r, double f) {
    const QRect caixa = caixaEmPixels(r.caixa, f);
    if (r.preenchimento.isValid()) p.fillRect(caixa, r.preenchimento);
    if (r.borda <= 0) return;
    const int e = std::min({std::max(1, int(std::lround(r.borda * f))), caixa.width(), caixa.height()});
    p.fillRect(QRect(caixa.left(), caixa.top(), caixa.width(), e), r.corBorda);
    // QRect's bottom is its last row, hence the + 1: with top 10, height 5 and e = 2, bottom is 14
    // and the strip covers rows 13 and 14.
    p.fillRect(QRect(caixa.left(), caixa.bottom() - e + 1, caixa.width(), e), r.corBorda);
    p.fillRect(QRect(caixa.left(), caixa.top(), e, caixa.height()), r.corBorda);
    p.fillRect(QRect(caixa.right() - e + 1, caixa.top(), e, caixa.height()), r.corBorda);
}

void desenha(QPainter& p, const DesenhoImagem& i, double f) {
    if (i.imagem.isNull()) return;
    p.drawImage(caixaEmPixels(i.caixa, f), i.imagem);
}

}  // namespace

void desenhaPagina(QPainter& pintor, const Pagina& pagina, double pixelsPorMm) {
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing, false);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform, false);
    pintor.setRenderHint(QPainter::TextAntialiasing, true);
    // Later drawings cover earlier ones. A new type in the variant needs its own desenha overload,
    // or this does not compile.
    for (const Desenho& d : pagina.desenhos)
        std::visit([&](const auto& item) { desenha(pintor, item, pixelsPorMm); }, d);
    pintor.restore();
}

}  // namespace relatorio
