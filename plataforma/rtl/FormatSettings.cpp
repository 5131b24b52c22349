/*
 * Fills one shared set of number and date settings from the system locale, translating Qt's
 * pattern letters into the ERP's on the way. FormatSettings() hands out that set by reference, so
 * a change made through it reaches every later reader. SeparadorDecimalTemporario relies on this:
 * it overwrites the shared decimal separator and writes one back when its scope ends.
 */
#include "plataforma/rtl/FormatSettings.h"

#include <QLocale>

namespace rtl {

namespace {

// The first punctuation of a Qt pattern, e.g. "/" of "dd/MM/yyyy".
QChar separadorDe(const QString& padraoQt, QChar padrao) {
    for (QChar c : padraoQt)
        if (!c.isLetter() && !c.isSpace() && c != u'\'') return c;
    return padrao;
}

// A Qt time pattern in the ERP's letters; the zone ("t") has no counterpart.
QString padraoHora(const QString& padraoQt) {
    QString r;
    for (qsizetype i = 0; i < padraoQt.size(); ++i) {
        const QChar c = padraoQt[i];
        if (c == u'H' || c == u'h')
            r += u'h';
        else if (c == u'm')
            r += u'n';
        else if (c == u's')
            r += u's';
        else if (c == u'z')
            r += u'z';
        else if (c == u'A' || c == u'a') {
            // One marker stands for the whole Qt mark, so the P of "AP" is skipped too: "h:mm AP"
            // becomes "h:nn AM/PM".
            r += QStringLiteral("AM/PM");
            if (i + 1 < padraoQt.size() && padraoQt[i + 1].toUpper() == u'P') ++i;
        } else if (c == u't') {
            while (i + 1 < padraoQt.size() && padraoQt[i + 1] == u't') ++i;
        } else
            r += c;
    }
    // Dropping the zone can leave a blank at the end: "HH:mm:ss t" becomes "hh:nn:ss".
    return r.trimmed();
}

QString padraoData(const QString& padraoQt) {
    QString r = padraoQt;
    r.replace(u'M', u'm');
    return r;
}

}  // namespace

TFormatSettings TFormatSettings::doSistema() {
    const QLocale l = QLocale::system();
    TFormatSettings s;
    // An empty locale value keeps the default from the struct; of a longer one only the first
    // character is used.
    if (!l.decimalPoint().isEmpty()) s.DecimalSeparator = l.decimalPoint().at(0);
    if (!l.groupSeparator().isEmpty()) s.ThousandSeparator = l.groupSeparator().at(0);
    const QString data = l.dateFormat(QLocale::ShortFormat);
    s.DateSeparator = separadorDe(data, u'/');
    s.TimeSeparator = separadorDe(l.timeFormat(QLocale::ShortFormat), u':');
    s.ShortDateFormat = padraoData(data);
    s.ShortTimeFormat = padraoHora(l.timeFormat(QLocale::ShortFormat));
    s.LongTimeFormat = padraoHora(l.timeFormat(QLocale::LongFormat));
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames << l.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames << l.monthName(m, QLocale::LongFormat);
    }
    // Qt counts days from Monday as 1 to Sunday as 7, so 7 goes first to put Sunday at index 0.
    for (int d : {7, 1, 2, 3, 4, 5, 6}) {
        s.ShortDayNames << l.dayName(d, QLocale::ShortFormat);
        s.LongDayNames << l.dayName(d, QLocale::LongFormat);
    }
    return s;
}

TFormatSettings& FormatSettings() {
    // Built on the first call, so other static initialisers may call this whatever order they run
    // in.
    static TFormatSettings s = TFormatSettings::doSistema();
    return s;
}

// Read while the library loads, as the module's settings are.
[[maybe_unused]] static const bool lidoNaCarga = (FormatSettings(), true);

// The current separator is read as an argument, before the other constructor overwrites it.
SeparadorDecimalTemporario::SeparadorDecimalTemporario(QChar novo)
    : SeparadorDecimalTemporario(novo, FormatSettings().DecimalSeparator) {}

SeparadorDecimalTemporario::SeparadorDecimalTemporario(QChar novo, QChar aoSair) : aoSair_(aoSair) {
    FormatSettings().DecimalSeparator = novo;
}

// Nested scopes must end in reverse order, or an outer value is put back too early.
SeparadorDecimalTemporario::~SeparadorDecimalTemporario() { FormatSettings().DecimalSeparator = aoSair_; }

}  // namespace rtl
