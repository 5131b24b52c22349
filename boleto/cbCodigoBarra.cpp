/*
 * Turns a title into a 44-digit barcode, and that code into its typeable line, its Interleaved 2
 * of 5 pattern and a bitmap. TcbTitulo::CodigoBarra gathers bank, due-date factor, value and the
 * bank's own free field, checks them and inserts the general digit. The TcbCobCodBar methods then
 * read Codigo alone: Imagem draws what CodificaI25 returns. Bad input to the code raises an
 * exception, whereas a code that is not numeric is drawn as a word.
 */
#include "boleto/cbCodigoBarra.h"

#include <QFontMetrics>
#include <QPainter>

#include "boleto/cbDigitos.h"
#include "boleto/cbRegistro.h"
#include "boleto/cbTexto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

namespace boleto {

namespace {

// Accepts ASCII digits only, because CodificaI25 uses the distance from '0' as a table index. An
// empty string passes.
bool soDigitos(const QString& s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString fatorDoTitulo(const TcbTitulo& t) {
    // A title without due date carries the standard's "no due date" factor.
    if (t.DataVencimento.vazio()) return QStringLiteral("0000");
    static const rtl::TDateTime inicioFator = rtl::TDateTime::EncodeDate(1997, 10, 7);
    // The factor counts days from this start date, so an earlier due date has none and is refused.
    if (t.DataVencimento < inicioFator)
        throw rtl::Exception(
            QStringLiteral("A data de vencimento %1 é anterior ao início do fator de vencimento (07/10/1997)")
                .arg(rtl::DateToStr(t.DataVencimento)));
    return AjustaTexto(FatorVencimento(t.DataVencimento), 4, false, u'0');
}

QString valorDoTitulo(const TcbTitulo& t) {
    const int64_t centavos = t.ValorDocumento.centavos();
    // The value has ten places in cents, so 99,999,999.99 is the largest that fits. A negative
    // value would bring a sign into the digits.
    if (centavos < 0 || centavos > 9'999'999'999LL)
        throw rtl::Exception(QStringLiteral("O valor do documento (%1) não cabe no código de barras")
                                 .arg(rtl::FormatCurr(QStringLiteral("#,##0.00"), t.ValorDocumento)));
    // 1,234.56 is 123456 cents and becomes "0000123456".
    return QStringLiteral("%1").arg(centavos, 10, 10, QChar(u'0'));
}

}  // namespace

std::unique_ptr<TcbCobCodBar> TcbTitulo::CodigoBarra() {
    const QString codigoBanco = codigoBancoDoTitulo(*this);
    const QString fator = fatorDoTitulo(*this);
    const QString valor = valorDoTitulo(*this);

    const auto campoLivreDoBanco =
        operacaoDoBanco(std::as_const(Cedente)->ContaBancaria->Banco.Codigo(),
                        &TcbClasseBanco::GetCampoLivreCodigoBarra, "Os boletos para o banco %1 não estão disponíveis",
                        "A geração de código de barras para títulos do banco %1 não está disponível", codigoBanco);
    const QString campoLivre = campoLivreDoBanco(*this);
    // The positions read by LinhaDigitavel depend on this length, and the pattern table on digits
    // alone. Each bank's layout is checked here, before anything is stored in the title.
    if (campoLivre.size() != 25 || !soDigitos(campoLivre))
        throw rtl::Exception(QStringLiteral("O campo livre do código de barras do banco %1 deve ter 25 dígitos (%2)")
                                 .arg(codigoBanco, campoLivre));

    // Bank, currency digit 9, factor, value and free field: 3 + 1 + 4 + 10 + 25 = 43 digits, still
    // without the general digit.
    const QString semDigito = codigoBanco + u'9' + fator + valor + campoLivre;
    // Only bank 021 keeps its free field in the title; for the others the key is emptied, so no
    // earlier value stays behind.
    ChaveASBACE = codigoBanco == "021" ? campoLivre : QString();

    QString digitoGeral = DigitoModulo11(semDigito, 9, false);
    // The general digit of a boleto barcode is never 0, so 1 takes its place.
    if (digitoGeral == "0") digitoGeral = QStringLiteral("1");

    auto codBar = std::make_unique<TcbCobCodBar>();
    // The general digit covers the other 43 and goes in as the fifth, giving 44.
    codBar->Codigo = semDigito.left(4) + digitoGeral + semDigito.mid(4);
    return codBar;
}

// Rearranges the 44 digits for typing. The free field is split 5 + 10 + 10 over three groups, each
// with its own modulo 10 digit; the general digit, the factor and the value follow unchecked by
// group. For bank 001 with a free field starting "00000", the first group is "00190.0000" and its
// digit.
QString TcbCobCodBar::LinhaDigitavel() const {
    auto grupo = [](const QString& campo, int antesDoPonto) {
        const QString comDigito = campo + DigitoModulo10(campo);
        return comDigito.left(antesDoPonto) + u'.' + comDigito.mid(antesDoPonto);
    };
    return grupo(Codigo.mid(0, 4) + Codigo.mid(19, 5), 5) + u' ' + grupo(Codigo.mid(24, 10), 5) + u' ' +
           grupo(Codigo.mid(34, 10), 5) + u' ' + Codigo.mid(4, 1) + u' ' + Codigo.mid(5, 14);
}

// Returns one character per element, 1 for wide and 0 for narrow, bars and spaces taking turns.
// Each digit has five elements, two of them wide.
QString TcbCobCodBar::CodificaI25() const {
    static const char* const padroes[10] = {"00110", "10001", "01001", "11000", "00101",
                                            "10100", "01100", "00011", "10010", "01010"};
    if (!soDigitos(Codigo)) return QStringLiteral("Erro");
    QByteArray digitos;
    // Digits are encoded in pairs, so an odd count gets a leading zero.
    if (Codigo.size() % 2 != 0) digitos += padroes[0];
    for (QChar c : Codigo) digitos += padroes[c.unicode() - '0'];

    QString resultado = QStringLiteral("0000");
    // The pair "05" mixes 00110 and 10100 into 0100111000. A code of 44 digits gives 4 + 220 + 3 =
    // 227 elements.
    for (int par = 0; par + 10 <= digitos.size(); par += 10) {
        for (int i = 0; i < 5; ++i) {
            resultado += QLatin1Char(digitos[par + i]);      // bar of the first digit
            resultado += QLatin1Char(digitos[par + 5 + i]);  // space of the second
        }
    }
    return resultado + QStringLiteral("100");
}

QImage TcbCobCodBar::Imagem() const {
    const QString padrao = CodificaI25();
    // The word cannot be mistaken for a pattern, which holds only zeros and ones.
    if (padrao == "Erro") {
        // Wide enough for the word to be seen.
        QFont fonte;
        const int largura = std::max(1, QFontMetrics(fonte).horizontalAdvance(padrao) + 2);
        QImage erro(largura, Altura, QImage::Format_RGB32);
        erro.fill(Qt::white);
        QPainter p(&erro);
        p.setFont(fonte);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, largura, Altura), Qt::AlignLeft | Qt::AlignTop, padrao);
        return erro;
    }
    // The width is summed by the same rule that paints below, so x + k stays inside the row. For
    // 44 digits that is 138 narrow and 89 wide elements.
    int largura = 0;
    for (QChar e : padrao) largura += e == u'1' ? LarguraLarga : LarguraFina;
    QImage imagem(largura, Altura, QImage::Format_RGB32);
    int x = 0;
    for (int i = 0; i < padrao.size(); ++i) {
        const int w = padrao[i] == u'1' ? LarguraLarga : LarguraFina;
        // Even positions are bars. The start has four elements and each pair ten, so the first
        // digit of a pair falls on black.
        const QRgb cor = i % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        for (int y = 0; y < Altura; ++y) {
            // Format_RGB32 stores each pixel in 32 bits, which is what lets a row be written as
            // QRgb values.
            QRgb* linha = reinterpret_cast<QRgb*>(imagem.scanLine(y));
            for (int k = 0; k < w; ++k) linha[x + k] = cor;
        }
        x += w;
    }
    return imagem;
}

}  // namespace boleto
