// A title's slip as a PDF file for the user's eyes (printed or previewed in
// the same call), and as black-and-white pictures of its page and of its
// compensation slip.
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QPainter>
#include <cmath>
#include <stdexcept>
#include <variant>

#include "boleto/cbLayoutBoleto.h"
#include "boleto/cbSaida.h"
#include "boleto/cbTitulo.h"
#include "plataforma/relatorio/Saida.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/PastaPrivada.h"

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

// The one place a slip's PDF meets the user's private folder. The file is
// complete or absent (gravaPdf writes a temporary name and renames it), 0600,
// and a link or anything else planted under its name is refused: the save
// would write through a link to its target.
QString gravaPdfPrivado(const relatorio::Documento& paginas, const QString& nome) {
    const QString caminho = rtl::pastaPrivada() + u'/' + nome;
    struct stat st;
    if (::lstat(QFile::encodeName(caminho).constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()))
        throw rtl::Exception(
            QStringLiteral("O arquivo \"%1\" não é um arquivo comum do usuário e não será substituído.").arg(caminho));
    relatorio::gravaPdf(paginas, caminho);
    return caminho;
}

}  // namespace

void TcbTitulo::SelecionaImpressoraPDF(relatorio::Relatorio& ARelatorio) {
    for (const QString& nome : saidaBoleto().impressoras())
        if (nome.toUpper().contains(QLatin1String("PDF"))) {
            ARelatorio.impressora = nome;
            return;
        }
}

QString TcbTitulo::ExportaPDF(relatorio::Relatorio& ARelatorio, const QString& NomeArquivo,
                              const QString& OrigemGeracao, relatorio::Documento& paginas) {
    if (OrigemGeracao != QLatin1String("A")) SelecionaImpressoraPDF(ARelatorio);
    paginas = ARelatorio.prepara();
    return gravaPdfPrivado(paginas, NomeArquivo);
}

QString TcbTitulo::GerarPDF(const QString& Operacao, const QString& OrigemGeracao, QStringList& MensagemInstrucao) {
    const QString nome = NomeArquivoPDF();
    const std::unique_ptr<LayoutBoleto> boleto = boletoPreenchido();
    MensagemInstrucao = boleto->texto(QStringLiteral("txtInstrucoes")).linhas();
    relatorio::Documento paginas;
    const QString caminho = ExportaPDF(*boleto, nome, OrigemGeracao, paginas);
    if (Operacao.startsWith(u'I'))
        saidaBoleto().imprime(paginas, boleto->impressora);
    else if (Operacao.startsWith(u'V'))
        saidaBoleto().visualiza(std::move(paginas));
    return caminho;
}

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
    const int esquerda = 35, direita = 762;
    const int topo = int(std::lround(ficha->topoMm * PixelsPorMm)) - 5;
    const QImage recorte = pagina.copy(esquerda, topo, direita - esquerda, altura - topo);
    QImage esticada = recorte.scaled(largura, altura - topo + 1, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                          .convertToFormat(QImage::Format_RGB32);

    // The stretch widens some bars by a pixel and not others, which no reader
    // decodes: the bar code goes back in unstretched, every bar at its own
    // whole pixels, where the stretch put its left edge.
    const QImage& barras = boleto.imagem(QStringLiteral("imgCodigoBarras3")).imagem;
    const relatorio::DesenhoImagem* desenho = nullptr;
    for (const relatorio::Desenho& d : paginas.paginas[size_t(ficha->pagina)].desenhos)
        if (const auto* i = std::get_if<relatorio::DesenhoImagem>(&d);
            i && i->caixa.top() >= ficha->topoMm && i->caixa.top() < ficha->topoMm + ficha->alturaMm &&
            i->imagem == barras)
            desenho = i;
    if (desenho) {
        const QRect naPagina = relatorio::caixaEmPixels(desenho->caixa, PixelsPorMm);
        const double fx = double(largura) / (direita - esquerda);
        const double fy = double(altura - topo + 1) / (altura - topo);
        const int x = int(std::lround((naPagina.left() - esquerda) * fx));
        const int y = int(std::lround((naPagina.top() - topo) * fy));
        const QRect esticado(QPoint(int(std::floor((naPagina.left() - esquerda) * fx)) - 1,
                                    int(std::floor((naPagina.top() - topo) * fy)) - 1),
                             QPoint(int(std::ceil((naPagina.right() + 1 - esquerda) * fx)),
                                    int(std::ceil((naPagina.bottom() + 1 - topo) * fy))));
        QPainter p(&esticada);
        p.fillRect(esticado, Qt::white);
        p.drawImage(QPoint(x, y), pagina.copy(naPagina));
    }
    return monocromatica(esticada);
}

}  // namespace boleto
