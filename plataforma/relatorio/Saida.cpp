#include "plataforma/relatorio/Saida.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/GravacaoAtomica.h"

namespace relatorio {

QPageLayout layoutSemMargens(const Documento& documento) {
    return QPageLayout(documento.tamanho, documento.orientacao, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void desenhaPaginas(const Documento& documento, QPagedPaintDevice& dispositivo, const QString& falha) {
    QPainter pintor;
    if (!pintor.begin(&dispositivo)) throw rtl::Exception(falha);
    const double pixelsPorMm = dispositivo.logicalDpiX() / 25.4;
    for (size_t i = 0; i < documento.paginas.size(); ++i) {
        if (i > 0 && !dispositivo.newPage()) throw rtl::Exception(falha);
        desenhaPagina(pintor, documento.paginas[i], pixelsPorMm);
    }
    if (!pintor.end()) throw rtl::Exception(falha);
}

void gravaPdf(const Documento& documento, const QString& caminho) {
    // Slips carry the payer's data: readable by the user alone.
    rtl::gravaAtomico(
        caminho,
        [&](QIODevice& arquivo) {
            QPdfWriter pdf(&arquivo);
            pdf.setTitle(documento.titulo);
            pdf.setCreator(QStringLiteral("Kavro"));
            pdf.setPageLayout(layoutSemMargens(documento));
            desenhaPaginas(documento, pdf, QStringLiteral("Não foi possível gerar o PDF \"%1\".").arg(caminho));
        },
        rtl::Substituicao::Substitui, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QImage imagemDaPagina(const Documento& documento, int pagina, double dpi) {
    if (pagina < 0 || size_t(pagina) >= documento.paginas.size())
        throw rtl::Exception(QStringLiteral("O relatório não tem a página %1.").arg(pagina + 1));
    const QSizeF mm = documento.tamanhoMm();
    const double pixelsPorMm = dpi / 25.4;
    QImage imagem(int(std::lround(mm.width() * pixelsPorMm)), int(std::lround(mm.height() * pixelsPorMm)),
                  QImage::Format_RGB32);
    // Fonts take their size in points from the picture's resolution.
    const int pontosPorMetro = int(std::lround(dpi / 0.0254));
    imagem.setDotsPerMeterX(pontosPorMetro);
    imagem.setDotsPerMeterY(pontosPorMetro);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    desenhaPagina(pintor, documento.paginas[size_t(pagina)], pixelsPorMm);
    return imagem;
}

}  // namespace relatorio
