#pragma once
#include <QString>

#include "plataforma/rtl/TDateTime.h"

// Check digits shared by the banks and the bar code. Every routine reads a
// text of decimal digits; any other character raises rtl::EConvertError.
namespace boleto {

// Weights 2, 1, 2, ... from the right, the digits of each product added;
// 10 minus the sum modulo 10, or 0.
QString DigitoModulo10(const QString& Texto);

// Weights 2 .. Base from the right, repeated; r = sum modulo 11. Raw: r itself
// ("0" to "10"). Otherwise 11 - r, or 0 when that is above 9.
QString DigitoModulo11(const QString& Texto, int Base, bool RestoBruto);
QString DigitoModulo11Base9(const QString& Texto);

// Weights 0, 1, 9, 7, 3, 1, 9, 7, 3 ... from the left; the sum modulo 10.
QString Modulo10Ponderado(const QString& Texto);

// As DigitoModulo11, but when not raw r = 0 gives 1 and r = 1 gives 0.
QString Modulo11Pesos(const QString& Texto, int Base, bool RestoBruto);

// The due-date factor: days since 1997-10-07, or since 2025-02-22 plus 1000
// from that day on (the factor restarted when it passed 9999).
QString FatorVencimento(rtl::TDateTime Data);

// The weighted sum modulo 11 behind the modulo-11 digits.
int restoModulo11(const QString& Texto, int Base);

// The value of one digit of a check-digit input.
int valorDigito(QChar c);

}  // namespace boleto
