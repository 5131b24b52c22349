// A title's slip as a PDF file for the user's eyes, and as black-and-white
// pictures of its page and of its compensation slip.
#include <QFile>
#include <cmath>
#include <stdexcept>

#include "boleto/cbLayoutBoleto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/relatorio/Saida.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

namespace boleto {

namespace {

constexpr double PixelsPorMm = 96 / 25.4;

// Characters a file name may not hold anywhere the file may travel: path
// separators, the drive colon, the other reserved ones, control characters.
QString semReservados(const QString& texto) {
    static const QString reservados = QStringLiteral("<>:\"/\\|?*");
    QString nome;
    for (const QChar c : texto)
        if (!reservados.contains(c) && c.category() != QChar::Other_Control) nome += c;
    return nome;
}

// Black where the page is darker than middle grey, white elsewhere: the
// bars and text stay solid, without dither noise.
QImage monocromatica(const QImage& imagem) {
    return imagem.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
}

}  // namespace

QString TcbTitulo::NomeArquivoPDF() const {
    QString digitos;
    for (const QChar c : rtl::DateTimeToStr(rtl::TDateTime::Now()))
        if (c >= u'0' && c <= u'9') digitos += c;
    return QStringLiteral("Tit") + semReservados(NossoNumero) + semReservados(NumeroDocumento) + digitos +
           QStringLiteral(".pdf");
}

QImage TcbTitulo::ImagemBoleto() {
    TBoleto boleto;
    PreencheBoleto(boleto);
    return monocromatica(relatorio::imagemDaPagina(boleto.prepara(), 0));
}

QImage TcbTitulo::ImagemFichaCompensacao() {
    TBoleto boleto;
    PreencheBoleto(boleto);
    const relatorio::Documento paginas = boleto.prepara();
    const relatorio::FaixaColocada* ficha = paginas.faixa(boleto.bandDetalhe.nome());
    if (!ficha) throw std::logic_error("a ficha de compensação sempre é impressa");
    const QImage pagina = monocromatica(relatorio::imagemDaPagina(paginas, ficha->pagina));
    const int largura = pagina.width(), altura = pagina.height();
    // From 5 pixels above the band, between the slip's printed edges, stretched
    // to the page's width (and one row taller) as the slip images have always been.
    const int topo = int(std::lround(ficha->topoMm * PixelsPorMm)) - 5;
    const QImage recorte = pagina.copy(35, topo, 762 - 35, altura - topo);
    return monocromatica(recorte.scaled(largura, altura - topo + 1, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

}  // namespace boleto
