#pragma once
#include <QString>
#include <cstdint>

#include "Currency.h"
#include "Exporta.h"
#include "FormatSettings.h"
#include "TDateTime.h"

// Numbers and dates to text and back, as the ERP writes and reads them. Every
// routine uses the module's settings unless it is given others. Text that is
// not what was asked for raises EConvertError with the offending text.
namespace rtl {

// A value quoted in a message: cut to its first 60 characters and "…", so a
// huge field never fills the user's box. The conversions' messages quote so.
KAVRO_API QString valorCitado(QStringView valor);

// ---- integers
// Accepted: leading blanks, an optional sign, decimal digits or hexadecimal
// after "$", "0x" or "x"; nothing after the digits (trailing blanks refused),
// and the value within the type's range.
KAVRO_API QString IntToStr(int64_t valor);
KAVRO_API bool TryStrToInt(const QString& texto, int& valor);
KAVRO_API int StrToInt(const QString& texto);
KAVRO_API int StrToIntDef(const QString& texto, int padrao);
KAVRO_API bool TryStrToInt64(const QString& texto, int64_t& valor);
KAVRO_API int64_t StrToInt64(const QString& texto);
KAVRO_API int64_t StrToInt64Def(const QString& texto, int64_t padrao);

// ---- floating point
// Text: blanks around it allowed, an optional sign, digits with at most one
// decimal separator (the settings' one only; no thousands separators), an
// optional exponent "E"/"e" with sign.
KAVRO_API bool TryStrToFloat(const QString& texto, double& valor, const TFormatSettings& fs = FormatSettings());
KAVRO_API double StrToFloat(const QString& texto, const TFormatSettings& fs = FormatSettings());
KAVRO_API double StrToFloatDef(const QString& texto, double padrao, const TFormatSettings& fs = FormatSettings());
// General format: up to 15 significant digits, no thousands separators, no
// trailing zeros; scientific ("1,5E20", "1E-7") only beyond 15 integer digits
// or below 0.00001.
KAVRO_API QString FloatToStr(double valor, const TFormatSettings& fs = FormatSettings());
// Display masks: "0" a digit always written, "#" a digit written when
// significant, "." the place of the decimal separator, "," anywhere before it
// turns on thousands grouping; text in '' or "" and any other character is
// copied; up to three sections "positive;negative;zero" (a negative section
// prints no minus of its own). Rounding is half away from zero on the
// 15-digit value. An empty mask is the general format.
KAVRO_API QString FormatFloat(const QString& mascara, double valor, const TFormatSettings& fs = FormatSettings());

// ---- money (four decimals, exact)
KAVRO_API bool TryStrToCurr(const QString& texto, Currency& valor, const TFormatSettings& fs = FormatSettings());
KAVRO_API Currency StrToCurr(const QString& texto, const TFormatSettings& fs = FormatSettings());
KAVRO_API Currency StrToCurrDef(const QString& texto, Currency padrao, const TFormatSettings& fs = FormatSettings());
KAVRO_API QString CurrToStr(Currency valor, const TFormatSettings& fs = FormatSettings());
KAVRO_API QString FormatCurr(const QString& mascara, Currency valor, const TFormatSettings& fs = FormatSettings());

// ---- dates and times
// Patterns: d dd (day), ddd dddd (day name), ddddd (short date), m mm (month,
// minutes right after an hour), mmm mmmm (month name), yy yyyy, h hh, n nn,
// s ss, z zzz, am/pm and AM/PM (12-hour clock), c (short date and long time,
// the time left out at midnight), t tt (short and long time), '/' and ':' as
// the separators, text in '' or "" as it is.
KAVRO_API QString FormatDateTime(const QString& mascara, TDateTime valor, const TFormatSettings& fs = FormatSettings());
KAVRO_API QString DateToStr(TDateTime valor, const TFormatSettings& fs = FormatSettings());
KAVRO_API QString TimeToStr(TDateTime valor, const TFormatSettings& fs = FormatSettings());
// Short date, a blank and the long time; the time left out at midnight.
KAVRO_API QString DateTimeToStr(TDateTime valor, const TFormatSettings& fs = FormatSettings());

// Dates are read in the order of the short date pattern (day, month, year for
// "dd/mm/yyyy") split by the date separator; day and month of one or two
// digits, the year of up to four (two digits through the century window,
// left out for the current year). Times: h:n, h:n:s or h:n:s<decimal>zzz,
// optionally followed by AM or PM. Blanks around the text are allowed.
KAVRO_API bool TryStrToDate(const QString& texto, TDateTime& valor, const TFormatSettings& fs = FormatSettings());
KAVRO_API TDateTime StrToDate(const QString& texto, const TFormatSettings& fs = FormatSettings());
KAVRO_API TDateTime StrToDateDef(const QString& texto, TDateTime padrao, const TFormatSettings& fs = FormatSettings());
KAVRO_API bool TryStrToTime(const QString& texto, TDateTime& valor, const TFormatSettings& fs = FormatSettings());
KAVRO_API TDateTime StrToTime(const QString& texto, const TFormatSettings& fs = FormatSettings());
// A date, optionally followed by blanks and a time; or a time alone.
KAVRO_API bool TryStrToDateTime(const QString& texto, TDateTime& valor, const TFormatSettings& fs = FormatSettings());
KAVRO_API TDateTime StrToDateTime(const QString& texto, const TFormatSettings& fs = FormatSettings());

}  // namespace rtl
