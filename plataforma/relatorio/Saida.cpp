#include "plataforma/relatorio/Saida.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <cmath>

#include "plataforma/rtl/Excecoes.h"

namespace relatorio {

namespace {

QPageLayout layoutSemMargens(const Documento& documento) {
    return QPageLayout(documento.tamanho, documento.orientacao, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Both devices put their origin at the paper's corner (no margins, full page).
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

void preparaImpressora(QPrinter& impressora, const Documento& documento) {
    impressora.setDocName(documento.titulo);
    impressora.setFullPage(true);
    impressora.setPageLayout(layoutSemMargens(documento));
    impressora.setCopyCount(1);
}

}  // namespace

void gravaPdf(const Documento& documento, const QString& caminho) {
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw rtl::Exception(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\" (%2).").arg(caminho, arquivo.errorString()));
    // Slips carry the payer's data: readable by the user alone.
    arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QPdfWriter pdf(&arquivo);
        pdf.setTitle(documento.titulo);
        pdf.setCreator(QStringLiteral("Kavro"));
        pdf.setPageLayout(layoutSemMargens(documento));
        desenhaPaginas(documento, pdf, QStringLiteral("Não foi possível gerar o PDF \"%1\".").arg(caminho));
    }
    if (!arquivo.commit())
        throw rtl::Exception(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\" (%2).").arg(caminho, arquivo.errorString()));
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

void desenhaNaImpressora(const Documento& documento, QPrinter& impressora) {
    desenhaPaginas(documento, impressora,
                   QStringLiteral("Não foi possível imprimir em \"%1\".").arg(impressora.printerName()));
}

void imprime(const Documento& documento, const QString& nomeImpressora) {
    const QList<QPrinterInfo> instaladas = QPrinterInfo::availablePrinters();
    if (instaladas.isEmpty()) throw rtl::Exception(QStringLiteral("Nenhuma impressora instalada."));
    QPrinterInfo destino = nomeImpressora.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                    : QPrinterInfo::printerInfo(nomeImpressora);
    if (destino.isNull() && nomeImpressora.isEmpty()) destino = instaladas.first();
    if (destino.isNull())
        throw rtl::Exception(QStringLiteral("Impressora \"%1\" não encontrada.").arg(nomeImpressora));
    QPrinter impressora(destino, QPrinter::HighResolution);
    preparaImpressora(impressora, documento);
    desenhaNaImpressora(documento, impressora);
}

detalhe::ImpressoraDaPrevia::ImpressoraDaPrevia(const Documento& documento) {
    preparaImpressora(impressora, documento);
}

PreviaRelatorio::PreviaRelatorio(Documento documento, QWidget* pai)
    : ImpressoraDaPrevia(documento), QPrintPreviewDialog(&impressora, pai), documento_(std::move(documento)) {
    setWindowTitle(documento_.titulo);
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* destino) {
        if (erro_) return;
        try {
            desenhaNaImpressora(documento_, *destino);
        } catch (...) {
            erro_ = std::current_exception();
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        }
    });
}

void PreviaRelatorio::relancaErro() const {
    if (erro_) std::rethrow_exception(erro_);
}

void visualiza(const Documento& documento, QWidget* pai) {
    PreviaRelatorio previa(documento, pai);
    previa.exec();
    previa.relancaErro();
}

}  // namespace relatorio
