#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

#include "Exporta.h"

namespace rtl {

// How numbers and dates become text and back. The patterns use the ERP's
// letters: d m y for the date, h n s z for the time ("m" right after an hour
// means minutes); "/" and ":" in a pattern print as the separators below.
struct KAVRO_API TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QStringList ShortMonthNames, LongMonthNames;  // January first
    QStringList ShortDayNames, LongDayNames;      // Sunday first
    // Two-digit years go to the century that puts them within 50 years of today.
    int TwoDigitYearCenturyWindow = 50;

    // The settings of the system locale (QLocale::system()).
    static TFormatSettings doSistema();
};

// The module's one set of settings: the system locale's, read when the
// library loads. Changing it touches nothing outside the module (no setlocale,
// no QLocale::setDefault). Everything runs on the user-interface thread.
KAVRO_API TFormatSettings& FormatSettings();

// Switches the module's decimal separator for a scope (the route imports read
// numbers with a point) and, on every exit, puts back the previous one, or
// `aoSair` when given (the imports leave a comma whatever was there before).
class KAVRO_API SeparadorDecimalTemporario {
public:
    explicit SeparadorDecimalTemporario(QChar novo);
    SeparadorDecimalTemporario(QChar novo, QChar aoSair);
    ~SeparadorDecimalTemporario();
    SeparadorDecimalTemporario(const SeparadorDecimalTemporario&) = delete;
    SeparadorDecimalTemporario& operator=(const SeparadorDecimalTemporario&) = delete;

private:
    QChar aoSair_;
};

}  // namespace rtl
