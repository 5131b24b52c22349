#pragma once
#include <QString>

#include "plataforma/rtl/Variant.h"

// Small routines over text and variants that the file writers and readers use.

// The digits "0" to "9" of the text, in their order.
QString SomenteNumeros(const QString& Texto);
// Folds the accented letters the router files cannot carry; with
// RemoveSimbolos also drops the symbols they refuse.
QString RemoveAcentos(const QString& Texto, bool RemoveSimbolos);
// Quantidade blanks; empty for zero or less.
QString Espacos(int Quantidade);
// Texto with every De replaced by Para.
QString TrocaCaractere(const QString& Texto, QChar De, QChar Para);
// Valor, or Padrao when Valor is Null (an Empty value is kept).
rtl::Variant Nvl(const rtl::Variant& Valor, const rtl::Variant& Padrao);
