/*
 * Turns a PIX charge's location, receiver and amount into the text a QR code carries.
 * payloadCobrancaDinamica cleans and checks its inputs, appends each field through campo in rising
 * id order, and ends with the CRC of all the text before it. textoValorPix stands apart from that
 * path because the PIX client writes its request amounts with it too.
 */
#include "boleto/BrCode.h"

#include <algorithm>
#include <cmath>

#include "plataforma/rtl/Excecoes.h"

namespace boleto {

namespace {

// Lengths the payment-initiation standard sets for the receiver's fields and
// the EMV limit of a merchant account's URL.
constexpr int tamanhoNome = 25;
constexpr int tamanhoCidade = 15;
// The limit makes the merchant account fill its two-digit length exactly: 18 characters for the
// nested "br.gov.bcb.pix" field, 4 for the URL's id and length, and 77 for the URL give 99.
constexpr int tamanhoUrl = 77;

// "53" with "986" gives "5303986". The padding sets only a minimum width, so callers must keep
// values within 99 characters.
QString campo(const char* id, const QString& valor) {
    return QLatin1String(id) + QStringLiteral("%1").arg(valor.size(), 2, 10, QLatin1Char('0')) + valor;
}

// EMV's common character set is printable ASCII: accents go, their letters
// stay, anything else becomes a blank; then the field's length.
QString textoEmv(const QString& texto, int tamanho) {
    QString s;
    // Form D splits an accented letter into its base and a combining mark, and the mark is
    // dropped: "São" becomes "Sao".
    for (const QChar c : texto.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        s += (c.unicode() >= 0x20 && c.unicode() < 0x7F) ? c : QLatin1Char(' ');
    }
    // The cut can fall just after a word and leave a blank at the end, hence the second trim.
    return s.simplified().left(tamanho).trimmed();
}

}  // namespace

QString textoValorPix(double valor) {
    // The BR Code's amount field, as the PIX API's amounts, holds at most 13
    // characters ("9999999999.99"); the bound first keeps the cents in range.
    constexpr int tamanhoValor = 13;
    const auto recusa = [valor] {
        return rtl::Exception(
            QStringLiteral("O valor %1 não cabe no campo de valor do PIX (até %2 caracteres, como 9999999999.99).")
                .arg(QString::number(valor, 'f', 2))
                .arg(tamanhoValor));
    };
    if (!std::isfinite(valor) || std::fabs(valor) >= 1e12) throw recusa();
    // From here the amount is whole cents, so no binary fraction reaches the text: 1234.5 becomes
    // 123450 and then "1234.50".
    const qint64 centavos = std::llround(valor * 100);
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    // The sign is written apart because the whole part of -0.50 is 0 and would lose it.
    const QString texto = QStringLiteral("%1%2.%3")
                              .arg(centavos < 0 ? QStringLiteral("-") : QString())
                              .arg(absoluto / 100)
                              .arg(absoluto % 100, 2, 10, QLatin1Char('0'));
    if (texto.size() > tamanhoValor) throw recusa();
    return texto;
}

quint16 crc16CcittFalse(const QByteArray& dados) {
    quint16 crc = 0xFFFF;
    for (const char byte : dados) {
        // The cast to quint8 keeps bytes above 0x7F from being sign-extended into the upper bits.
        crc ^= quint16(quint8(byte)) << 8;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QString payloadCobrancaDinamica(const QString& location, const QString& nomeRecebedor, const QString& cidadeRecebedor,
                                double valor) {
    QString url = location.trimmed();
    if (url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) url = url.mid(8);
    const QString nome = textoEmv(nomeRecebedor, tamanhoNome);
    const QString cidade = textoEmv(cidadeRecebedor, tamanhoCidade);
    if (url.isEmpty()) throw rtl::Exception(QStringLiteral("A cobrança PIX não tem location para o QR Code."));
    // With printable ASCII only, the character count in the length equals the bytes the CRC reads.
    const bool urlImprimivel =
        std::all_of(url.cbegin(), url.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
    if (url.size() > tamanhoUrl || !urlImprimivel)
        throw rtl::Exception(QStringLiteral("A location da cobrança PIX não cabe no QR Code: %1").arg(url));
    if (nome.isEmpty()) throw rtl::Exception(QStringLiteral("Informe o nome do recebedor do PIX."));
    if (cidade.isEmpty()) throw rtl::Exception(QStringLiteral("Informe a cidade do recebedor do PIX."));

    QString p = campo("00", QStringLiteral("01"));
    p += campo("01", QStringLiteral("12"));  // the payer's app starts no second payment from it
    // The inner fields are built first, so the outer length counts their ids and lengths too.
    p += campo("26", campo("00", QStringLiteral("br.gov.bcb.pix")) + campo("25", url));
    p += campo("52", QStringLiteral("0000"));
    p += campo("53", QStringLiteral("986"));
    const QString textoValor = textoValorPix(valor);
    if (textoValor.startsWith(u'-'))
        throw rtl::Exception(QStringLiteral("O valor %1 da cobrança PIX é negativo.").arg(textoValor));
    // The rounded text is compared, so 0.004 also leaves the amount out.
    if (textoValor != QLatin1String("0.00")) p += campo("54", textoValor);
    p += campo("58", QStringLiteral("BR"));
    p += campo("59", nome);
    p += campo("60", cidade);
    p += campo("62", campo("05", QStringLiteral("***")));
    p += QLatin1String("6304");
    // Four padded digits keep the declared length true: 0x1D3 ends as "01D3". Only the CRC is put
    // in upper case, not the location.
    return p + QStringLiteral("%1").arg(crc16CcittFalse(p.toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace boleto
