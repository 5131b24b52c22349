/*
 * Turns the text fields of a router's answer into integers and reals, and words the refusals of
 * those that cannot be taken. A text that does not convert leaves as ECampoResposta, which carries
 * the field's name until erroNaLinha joins it with the line number. A value that makes no sense
 * leaves as a plain rtl::Exception with the line already in its text. The templates of the header
 * test first and come to the refusal functions in detalhe only for a bad value.
 */
#include "roteirizacao/CamposResposta.h"

#include <algorithm>
#include <cmath>

#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/FormatSettings.h"

namespace roteirizacao {

ECampoResposta::ECampoResposta(QString campo, const QString& mensagem)
    : rtl::EConvertError(mensagem), campo_(std::move(campo)) {}
ECampoResposta::~ECampoResposta() = default;

qint64 inteiroDaResposta(QStringView bruto, const QString& campo, qint64 maximo, NaoNumero naoNumero) {
    const QStringView texto = bruto.trimmed();
    // A lone "-" has size 1 and i = 1, so it counts as no digits and is refused below.
    qsizetype i = texto.startsWith(u'-') ? 1 : 0;
    const bool digitos =
        texto.size() > i && std::all_of(texto.begin() + i, texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digitos) {
        // Added up with the range checked at each digit: no overflow.
        qint64 n = 0;
        // n never exceeds maximo before the next digit, so n * 10 + 9 must fit 64 bits for the
        // largest maximo passed. With maximo 999, "1001" is refused at its fourth digit.
        for (; i < texto.size(); ++i) {
            n = n * 10 + (texto[i].unicode() - u'0');
            if (n > maximo)
                throw ECampoResposta(campo, QStringLiteral("'%1' está fora do intervalo permitido (até %2 em valor "
                                                           "absoluto)")
                                                .arg(valorCitado(texto))
                                                .arg(maximo));
        }
        return texto.startsWith(u'-') ? -n : n;
    }
    double real = 0;
    // Only the wording is chosen here, for both ways throw: "1001.7" converts and is called a
    // wrong integer, "abc" a wrong number.
    if (naoNumero == NaoNumero::Inteiro || rtl::TryStrToFloat(texto.toString(), real))
        throw ECampoResposta(campo, QStringLiteral("'%1' não é um valor inteiro válido").arg(valorCitado(texto)));
    throw ECampoResposta(campo, QStringLiteral("'%1' não é um valor numérico válido").arg(valorCitado(texto)));
}

double realDaResposta(QStringView texto, const QString& campo) {
    double valor = 0;
    if (!rtl::TryStrToFloat(texto.toString(), valor) || !std::isfinite(valor))
        throw ECampoResposta(campo,
                             QStringLiteral("'%1' não é um valor numérico válido").arg(valorCitado(texto.trimmed())));
    return valor;
}

namespace detalhe {

void recusaNegativo(int linha, const QString& quem, const QString& oQue, double valor) {
    throw rtl::Exception(QStringLiteral("Linha %1, %2: valor negativo para %3 (%4).")
                             .arg(linha)
                             .arg(quem, oQue, QString::number(valor, 'g', 15)));
}

bool coordenadaValida(QStringView texto, double limite) {
    if (texto.isEmpty()) return true;
    // The common form first: a sign, whole degrees below the limit and a
    // fraction after the decimal separator is a valid coordinate whatever
    // the fraction, with no conversion.
    const QChar separador = rtl::FormatSettings().DecimalSeparator;
    // At most four digits are read, so graus cannot overflow; a fourth digit sends the text to the
    // full conversion.
    qsizetype i = texto.startsWith(u'-') ? 1 : 0;
    int graus = 0, digitos = 0;
    for (; i < texto.size() && texto[i] >= u'0' && texto[i] <= u'9' && digitos < 4; ++i, ++digitos)
        graus = graus * 10 + (texto[i].unicode() - u'0');
    // Strictly below the limit, since a fraction may follow: with 90, "89" plus any fraction
    // passes here, while "90" is left to the conversion, which accepts exactly 90.
    if (digitos > 0 && digitos < 4 && graus < limite) {
        if (i == texto.size()) return true;
        if (texto[i] == separador && i + 1 < texto.size() &&
            std::all_of(texto.begin() + i + 1, texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return true;
    }
    double valor = 0;
    return rtl::TryStrToFloat(texto.toString(), valor) && std::isfinite(valor) && std::fabs(valor) <= limite;
}

void recusaCoordenada(int linha, const QString& quem, const QString& oQue, QStringView texto, double limite) {
    // One pass: the quoted texts come from the file and are not read again.
    throw rtl::Exception(QStringLiteral("Linha %1, %2: %3 '%4' não é um número entre -%5 e %5.")
                             .arg(QString::number(linha), quem, oQue, valorCitado(texto), QString::number(limite)));
}

}  // namespace detalhe

QString rotaCitada(QStringView placa) { return QStringLiteral("rota da placa \"%1\"").arg(valorCitado(placa)); }

QString pedidoCitado(qint64 pedido) { return QStringLiteral("pedido %1").arg(pedido); }

QString erroNaLinha(int linha, const ECampoResposta& erro) {
    // The field and the message go in by one arg call, so a "%3" inside the field's name is not
    // replaced.
    return QStringLiteral("Linha %1, campo \"%2\": %3").arg(linha).arg(erro.campo(), erro.Message());
}

}  // namespace roteirizacao
