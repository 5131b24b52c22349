/*
 * Turns texts of decimal digits into check digits, and a date into the due-date factor. The sums
 * read their characters through valorDigito, so a stray letter or space throws instead of giving a
 * wrong digit. restoModulo11 supplies the remainder to both modulo-11 routines, which differ when
 * it is 0: DigitoModulo11 then answers 0 and Modulo11Pesos answers 1.
 */
#include "boleto/cbDigitos.h"

#include <cmath>

#include "plataforma/rtl/Excecoes.h"

namespace boleto {

int valorDigito(QChar c) {
    const char16_t u = c.unicode();
    if (u < '0' || u > '9') throw rtl::EConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
    return u - '0';
}

QString DigitoModulo10(const QString& Texto) {
    int soma = 0, peso = 2;
    for (int i = Texto.size() - 1; i >= 0; --i) {
        const int produto = valorDigito(Texto[i]) * peso;
        // A product of 18 (digit 9, weight 2) adds 1 + 8 = 9.
        soma += produto / 10 + produto % 10;
        peso = peso == 2 ? 1 : 2;
    }
    const int resto = soma % 10;
    return QString::number(resto == 0 ? 0 : 10 - resto);
}

int restoModulo11(const QString& Texto, int Base) {
    int soma = 0, peso = 2;
    for (int i = Texto.size() - 1; i >= 0; --i) {
        soma += valorDigito(Texto[i]) * peso;
        peso = peso >= Base ? 2 : peso + 1;
    }
    return soma % 11;
}

QString DigitoModulo11(const QString& Texto, int Base, bool RestoBruto) {
    const int r = restoModulo11(Texto, Base);
    if (RestoBruto) return QString::number(r);
    const int d = 11 - r;
    return QString::number(d > 9 ? 0 : d);
}

QString DigitoModulo11Base9(const QString& Texto) { return DigitoModulo11(Texto, 9, false); }

QString Modulo10Ponderado(const QString& Texto) {
    // 0 for the first digit, then 1, 9, 7, 3 over and over.
    static constexpr int ciclo[] = {1, 9, 7, 3};
    int soma = 0;
    for (int i = 1; i < Texto.size(); ++i) soma += valorDigito(Texto[i]) * ciclo[(i - 1) % 4];
    // The first digit weighs 0 but is still read, so that a non-digit there throws too.
    if (!Texto.isEmpty()) valorDigito(Texto[0]);
    return QString::number(soma % 10);
}

QString Modulo11Pesos(const QString& Texto, int Base, bool RestoBruto) {
    const int r = restoModulo11(Texto, Base);
    if (RestoBruto) return QString::number(r);
    if (r == 0) return QStringLiteral("1");
    if (r == 1) return QStringLiteral("0");
    return QString::number(11 - r);
}

QString FatorVencimento(rtl::TDateTime Data) {
    static const rtl::TDateTime base1997 = rtl::TDateTime::EncodeDate(1997, 10, 7);
    static const rtl::TDateTime base2025 = rtl::TDateTime::EncodeDate(2025, 2, 22);
    // Truncation drops the time of day. The day before the second base gives 9999 and the base day
    // itself 1000.
    const double dias = Data >= base2025 ? std::trunc(Data - base2025) + 1000 : std::trunc(Data - base1997);
    return QString::number(static_cast<long long>(dias));
}

}  // namespace boleto
