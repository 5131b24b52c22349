/*
 * Pins down the conversions between text and numbers, money, dates and times, mostly through
 * tables of input and expected result. Most tests pass the fixed settings of brasil(), so their
 * results do not depend on the global settings; the ones on Configuracoes exercise the system
 * locale and the global settings themselves. Error texts are checked through mensagemDe. Two
 * things are shared by the whole process, the global FormatSettings() and the clock of TDateTime,
 * and a test that changes either has to restore it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

using namespace rtl;

namespace {

// Brazilian settings, fixed here so the tables do not hang on the machine.
TFormatSettings brasil() {
    // Fields not assigned here keep the defaults of TFormatSettings. A test that needs other
    // separators changes its own copy.
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.LongMonthNames = QStringList{"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                    "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    return fs;
}

QDateTime dia16() { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); }

// A fixed "today" for the two-digit year and the missing year.
struct RelogioFixo {
    // trocaRelogio installs the new clock and returns the one before it, so this initialiser both
    // saves and replaces. The destructor puts the old one back even when a test leaves early.
    TDateTime::Relogio anterior = TDateTime::trocaRelogio(&dia16);
    ~RelogioFixo() { TDateTime::trocaRelogio(anterior); }
};

// Catches only EConvertError: another kind of exception escapes and fails the test. When nothing
// is thrown, the marker text makes the comparison fail with a readable result.
QString mensagemDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return QStringLiteral("(nenhum erro)");
}

}  // namespace

TEST(Configuracoes, LidasDoLocalDoSistema) {
    // Stops the test here under another locale, where the checks below would fail for reasons that
    // have nothing to do with the code.
    ASSERT_EQ(QLocale::system().name(), QStringLiteral("pt_BR")) << "os testes rodam com LC_ALL=pt_BR.UTF-8";
    const TFormatSettings fs = TFormatSettings::doSistema();
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.ThousandSeparator, u'.');
    EXPECT_EQ(fs.DateSeparator, u'/');
    EXPECT_EQ(fs.TimeSeparator, u':');
    EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(fs.LongTimeFormat, QStringLiteral("hh:nn:ss"));
    // The list counts from zero, so 11 is December. value() gives an empty string if the list is
    // too short, where an index would be out of range.
    EXPECT_EQ(fs.LongMonthNames.value(11), QStringLiteral("dezembro"));
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
}

TEST(Configuracoes, SeparadorDecimalVoltaEmQualquerSaida) {
    TFormatSettings& fs = FormatSettings();
    // The global settings outlive this test, so the separator found here is put back on the last
    // line.
    const QChar original = fs.DecimalSeparator;
    fs.DecimalSeparator = u',';
    try {
        SeparadorDecimalTemporario ponto(u'.');
        // Neither call is given settings, so both must pick up the point from the global ones
        // while the temporary object lives.
        EXPECT_EQ(StrToFloat(QStringLiteral("1.5")), 1.5);
        EXPECT_EQ(FloatToStr(2.25), QStringLiteral("2.25"));
        // Leaves the block by an exception, so only the destructor of the temporary object can
        // restore the comma.
        throw Exception(QStringLiteral("falha no meio da importação"));
    } catch (const Exception&) {
    }
    EXPECT_EQ(fs.DecimalSeparator, u',');

    // The imports leave a comma whatever was there before.
    fs.DecimalSeparator = u'.';
    { SeparadorDecimalTemporario ponto(u'.', u','); }
    // With a second argument, the object leaves that separator behind and not the one it found,
    // which here was a point.
    EXPECT_EQ(fs.DecimalSeparator, u',');
    fs.DecimalSeparator = original;
}

// In a mask, "0" prints a digit or a zero and "#" prints a digit only if there is one. A comma
// turns on grouping wherever it stands among the digits. Integer digits beyond the mask are kept,
// so "000" with 1234 gives "1234". Up to three sections split by semicolons serve positive,
// negative and zero values.
TEST(Conversoes, FormatFloatComMascaras) {
    struct Caso {
        const char* mascara;
        double valor;
        const char* esperado;
    };
    // Halves round away from zero on the decimal value: 2.675 gives "2,68" although the nearest
    // double lies slightly below it. The section is chosen after rounding, so 0.2 under
    // "0;-0;'nada'" counts as zero and prints "nada", and -0.001 under "0.00" loses its sign. An
    // empty negative section falls back to the first one with a minus, as "-1,50" shows. A literal
    // among the digits keeps its place counted from the right: 1234567 in "00000-000" gives
    // "01234-567".
    const Caso casos[] = {
        {"##,##0.00", 1234567.891, "1.234.567,89"},
        {"##,##0.00", 0, "0,00"},
        {"##,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 999.999, "1.000,00"},
        {"0.00", 2.675, "2,68"},
        {"0.00", 1.005, "1,01"},
        {"0.00", -0.001, "0,00"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {",0.000", 1234.5, "1.234,500"},
        {",0.000", 0.5, "0,500"},
        {",0.000", -1234567.0, "-1.234.567,000"},
        {"#,##0", 1234567, "1.234.567"},
        {"#,##0", 0, "0"},
        {"##,##0", 12, "12"},
        {"#.##", 0, ""},
        {"#.##", 0.5, ",5"},
        {"0.##", 1, "1"},
        {"0.0#", 1.2, "1,2"},
        {"000000000.000000", 1234.5, "000001234,500000"},
        {"000000000.000000", 12345678901.5, "12345678901,500000"},
        {"0000000000000", 12345, "0000000012345"},
        {"000", 1234, "1234"},
        {"00000-000", 1234567, "01234-567"},
        {"R$ #,##0.00", 1234.5, "R$ 1.234,50"},
        {"'#'0 \"kg\"", 5, "#5 kg"},
        {"0.00;(0.00)", -5, "(5,00)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0;-0;'nada'", 0.2, "nada"},
        {"0.00;;zero", -1.5, "-1,50"},
        {"", 1234.5, "1234,5"},
    };
    const TFormatSettings fs = brasil();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.mascara) + " / " + std::to_string(c.valor));
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.mascara), c.valor, fs), QString::fromUtf8(c.esperado));
    }
    TFormatSettings ponto = fs;
    ponto.DecimalSeparator = u'.';
    ponto.ThousandSeparator = u',';
    // The comma and point of the mask are only symbols; the settings decide what is printed. The
    // same mask and value give "1.234,50" with the Brazilian separators.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, ponto), QStringLiteral("1,234.50"));
}

TEST(Conversoes, FloatToStrFormatoGeral) {
    struct Caso {
        double valor;
        const char* esperado;
    };
    // Values are rounded to 15 significant digits, which hides the binary residue of 0.1 + 0.2.
    // Exponent form starts when the integer part needs a sixteenth digit (1e15), and on the small
    // side between 0.00001, still written in full, and 0.000001, written "1E-6".
    const Caso casos[] = {
        {1234.5, "1234,5"},
        {0, "0"},
        {-0.1, "-0,1"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {123456789012345678.0, "1,23456789012346E17"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1,5E-7"},
        {NAN, "NAN"},
        {-INFINITY, "-INF"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(FloatToStr(c.valor, brasil()), QString::fromUtf8(c.esperado));
    }
}

TEST(Conversoes, TextoParaNumero) {
    struct Caso {
        const char* texto;
        bool valido;
        double valor;
    };
    // Spaces around the number are accepted, and digits may be absent on one side of the comma, as
    // in "-,5" and "7,". The thousands separator is refused on reading, even where it is well
    // placed as in "1.234,5", so text from FormatFloat may not read back. An exponent without
    // digits and a value too large for a double, 1E400, are refused too.
    const Caso casos[] = {
        {"1234,5", true, 1234.5}, {"  12,5  ", true, 12.5}, {"-,5", true, -0.5}, {"+3", true, 3},
        {"1,5E3", true, 1500},    {"2e-2", true, 0.02},     {"7,", true, 7},     {"1.234,5", false, 0},
        {"1.5", false, 0},        {"1,2,3", false, 0},      {"", false, 0},      {"abc", false, 0},
        {"1e", false, 0},         {"1E400", false, 0},      {"12a", false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        double v = -99;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.texto), v, brasil()), c.valido);
        if (c.valido) {
            EXPECT_DOUBLE_EQ(v, c.valor);
        }
        // The same table drives the variant with a default: each refused text must give -1 instead
        // of an exception.
        EXPECT_DOUBLE_EQ(StrToFloatDef(QString::fromUtf8(c.texto), -1, brasil()), c.valido ? c.valor : -1);
    }
    EXPECT_EQ(mensagemDe([] { StrToFloat(QStringLiteral("abc"), brasil()); }),
              QStringLiteral("'abc' não é um valor numérico válido"));
}

TEST(Conversoes, TextoParaInteiro) {
    struct Caso {
        const char* texto;
        bool valido;
        int valor;
    };
    // Leading spaces are accepted but trailing ones are not, unlike in the conversion to a
    // floating number. Both "$" and "0x" introduce hexadecimal: "$1F" is 1 x 16 + 15 = 31. The
    // limits of a 32-bit int are read exactly, and one past the upper limit is refused rather than
    // wrapped.
    const Caso casos[] = {
        {"12", true, 12},
        {"  12", true, 12},
        {"-12", true, -12},
        {"+12", true, 12},
        {"$1F", true, 31},
        {"0x10", true, 16},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"12 ", false, 0},
        {"2147483648", false, 0},
        {"", false, 0},
        {"1.0", false, 0},
        {"1,0", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
        {"$", false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        int v = -99;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.texto), v), c.valido);
        if (c.valido) {
            EXPECT_EQ(v, c.valor);
        }
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.texto), -1), c.valido ? c.valor : -1);
    }
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), INT64_MIN);
    // One more than the largest 64-bit value, so the default comes back.
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775808"), 7), 7);
    EXPECT_EQ(IntToStr(-42), QStringLiteral("-42"));
    EXPECT_EQ(mensagemDe([] { StrToInt(QStringLiteral("x1y")); }),
              QStringLiteral("'x1y' não é um valor inteiro válido"));
}

TEST(Conversoes, Dinheiro) {
    const TFormatSettings fs = brasil();
    // Currency counts ten-thousandths: 1234,56789 is 12345678.9 units and rounds to 12345679. The
    // next line is exactly half a unit below zero and rounds away from it, to -1.
    EXPECT_EQ(StrToCurr(QStringLiteral("1234,56789"), fs), Currency::deUnidades(12345679));
    EXPECT_EQ(StrToCurr(QStringLiteral("-0,00005"), fs), Currency::deUnidades(-1));
    // The default covers both a text that is badly formed for these settings and, on the next
    // line, a number too large for the type.
    EXPECT_EQ(StrToCurrDef(QStringLiteral("1.5"), Currency::deUnidades(7), fs), Currency::deUnidades(7));
    EXPECT_EQ(StrToCurrDef(QStringLiteral("1E30"), Currency::deUnidades(7), fs), Currency::deUnidades(7));
    EXPECT_EQ(CurrToStr(Currency::deUnidades(12345000), fs), QStringLiteral("1234,5"));
    EXPECT_EQ(CurrToStr(Currency::deUnidades(-1), fs), QStringLiteral("-0,0001"));
    EXPECT_EQ(CurrToStr(Currency(), fs), QStringLiteral("0"));
    // The value is 1234,5650, an exact half at two decimals, and rounds up to 57 cents.
    EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.00"), Currency::deUnidades(12345650), fs), QStringLiteral("1.234,57"));
    // 12345 cents are 123,45; times 100 they fill a zero-padded field with the amount in cents.
    EXPECT_EQ(FormatCurr(QStringLiteral("0000000000000"), Currency::deCentavos(12345) * 100.0, fs),
              QStringLiteral("0000000012345"));
}

TEST(Conversoes, FormatDateTimeComPadroes) {
    const TDateTime t = TDateTime::EncodeDateTime(2026, 12, 16, 8, 5, 9, 45);
    struct Caso {
        const char* mascara;
        const char* esperado;
    };
    // "mm" is the month except after an hour, where it means minutes: "ddmmyyyy" prints 12 but
    // "hhmmss" prints 05. "nn" is minutes in either place. A single letter drops the leading zero,
    // so "z" gives 45 and "zzz" gives 045. Quoted text is copied as it is, and "c" stands for the
    // short date followed by the long time.
    const Caso casos[] = {
        {"dd/mm/yyyy", "16/12/2026"},
        {"yyyymmdd", "20261216"},
        {"ddmmyyyy", "16122026"},
        {"ddmmyy", "161226"},
        {"yyyy-mm-dd", "2026-12-16"},
        {"d/m/yy", "16/12/26"},
        {"hh:nn:ss", "08:05:09"},
        {"hhmmss", "080509"},
        {"hh:mm", "08:05"},
        {"h:n:s", "8:5:9"},
        {"hh:nn:ss.zzz", "08:05:09.045"},
        {"z", "45"},
        {"yyyy-mm-dd\"T\"hh:nn:ss", "2026-12-16T08:05:09"},
        {"dd 'de' mmmm 'de' yyyy", "16 de dezembro de 2026"},
        {"hh:nn am/pm", "08:05 am"},
        {"c", "16/12/2026 08:05:09"},
        {"dd/mm/yyyy hh:nn:ss", "16/12/2026 08:05:09"},
    };
    const TFormatSettings fs = brasil();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mascara);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.mascara), t, fs), QString::fromUtf8(c.esperado));
    }
    // The marker switches the hour to the 12-hour clock, so 20 becomes 08, and its letter case
    // follows the mask.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn AM/PM"), TDateTime::EncodeTime(20, 0, 0), fs),
              QStringLiteral("08:00 PM"));
    // With the time part at midnight only the date is written.
    EXPECT_EQ(DateTimeToStr(t.data(), fs), QStringLiteral("16/12/2026"));
    EXPECT_EQ(DateToStr(t, fs), QStringLiteral("16/12/2026"));
    EXPECT_EQ(TimeToStr(t, fs), QStringLiteral("08:05:09"));

    // The pattern's "/" and ":" print as the settings' separators.
    TFormatSettings outros = fs;
    outros.DateSeparator = u'-';
    outros.TimeSeparator = u'.';
    EXPECT_EQ(DateTimeToStr(t, outros), QStringLiteral("16-12-2026 08.05.09"));
}

TEST(Conversoes, TextoParaData) {
    // Has to live through the whole table: the rows with a short or missing year are worked out
    // from 2026.
    RelogioFixo hoje;
    const TFormatSettings fs = brasil();
    struct Caso {
        const char* texto;
        bool valido;
        int ano, mes, dia;
    };
    // Two-digit years land near the clock's year: 80 becomes 1980 and 75 becomes 2075, so the
    // century changes between them. With no year at all the clock's year is used. Days that do not
    // exist, another separator, a five-digit year and a time after the date are all refused.
    const Caso casos[] = {
        {"16/12/2026", true, 2026, 12, 16},
        {"1/2/2026", true, 2026, 2, 1},
        {" 16/12/2026 ", true, 2026, 12, 16},
        {"16/12/26", true, 2026, 12, 16},
        {"16/12/80", true, 1980, 12, 16},
        {"16/12/75", true, 2075, 12, 16},
        {"16/12", true, 2026, 12, 16},
        {"29/02/2024", true, 2024, 2, 29},
        {"32/13/2020", false, 0, 0, 0},
        {"29/02/2023", false, 0, 0, 0},
        {"16-12-2026", false, 0, 0, 0},
        {"16/12/2026 10:00", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"16/12/20266", false, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        TDateTime d;
        EXPECT_EQ(TryStrToDate(QString::fromUtf8(c.texto), d, fs), c.valido);
        if (c.valido) {
            EXPECT_EQ(d, TDateTime::EncodeDate(c.ano, c.mes, c.dia));
        }
    }
    EXPECT_EQ(mensagemDe([&] { StrToDate(QStringLiteral("32/13/2020"), fs); }),
              QStringLiteral("'32/13/2020' não é uma data válida"));

    EXPECT_EQ(StrToDateTime(QStringLiteral("16/12/2026 10:30"), fs),
              TDateTime::EncodeDateTime(2026, 12, 16, 10, 30, 0));
    // Seconds may be given or left out, as the line above shows; when absent they count as zero.
    EXPECT_EQ(StrToDateTime(QStringLiteral("16/12/2026 10:30:05"), fs),
              TDateTime::EncodeDateTime(2026, 12, 16, 10, 30, 5));
    EXPECT_EQ(StrToDateTime(QStringLiteral("16/12/2026"), fs), TDateTime::EncodeDate(2026, 12, 16));
    // A time alone gets no date from the clock: the result equals EncodeTime, with the day part at
    // zero.
    EXPECT_EQ(StrToDateTime(QStringLiteral("10:30"), fs), TDateTime::EncodeTime(10, 30, 0));
    EXPECT_EQ(StrToTime(QStringLiteral("08:00 PM"), fs), TDateTime::EncodeTime(20, 0, 0));
    TDateTime d;
    // One bad part refuses the whole text, even though the date in front of it is valid.
    EXPECT_FALSE(TryStrToDateTime(QStringLiteral("16/12/2026 25:00"), d, fs));
    EXPECT_FALSE(TryStrToDateTime(QStringLiteral("16/12/2026 10:30 x"), d, fs));
    EXPECT_EQ(mensagemDe([&] { StrToDateTime(QStringLiteral("ontem"), fs); }),
              QStringLiteral("'ontem' não é uma data e hora válida"));
    // What is written reads back.
    const TDateTime t = TDateTime::EncodeDateTime(2026, 12, 16, 23, 59, 59);
    // Exact equality holds because this value has whole seconds; the long time format would not
    // carry milliseconds.
    EXPECT_EQ(StrToDateTime(DateTimeToStr(t, fs), fs), t);
}
