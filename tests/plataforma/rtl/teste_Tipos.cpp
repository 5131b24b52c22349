/*
 * Pins down the value types of the rtl namespace: dates as day counts, money as scaled integers,
 * and variants that carry a kind beside their value. Tables of known values are run in both
 * directions, so an encoding and its decoding are checked against fixed numbers as well as against
 * each other. Two pieces of shared state are swapped along the way, the clock behind TDateTime and
 * the format settings used by Variant conversions, and each is put back by the test that changed
 * it.
 */
#include <gtest/gtest.h>

#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Currency.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"
#include "plataforma/rtl/Variant.h"

using namespace rtl;

TEST(TDateTime, DiasConhecidosIdaEVolta) {
    struct Caso {
        int ano, mes, dia;
        double dias;
    };
    // Day zero is 1899-12-30, so 1899-12-31 is 1 and 1900-01-01 is 2, while the day before zero is
    // -1. The last two rows cover year 1 and year 9999, and 2000-02-29 covers a leap day in a
    // century year.
    const Caso casos[] = {
        {1899, 12, 30, 0},     {1899, 12, 29, -1}, {1900, 1, 1, 2},         {2000, 2, 29, 36585},
        {2026, 12, 16, 46372}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dias);
        const TDateTime d = TDateTime::EncodeDate(c.ano, c.mes, c.dia);
        EXPECT_EQ(d.dias(), c.dias);
        int a, m, di;
        d.DecodeDate(a, m, di);
        EXPECT_EQ((std::array{a, m, di}), (std::array{c.ano, c.mes, c.dia}));
        EXPECT_EQ(d.paraQDate(), QDate(c.ano, c.mes, c.dia));
        EXPECT_EQ(TDateTime::de(QDate(c.ano, c.mes, c.dia)), d);
    }
    // Invalid parts must be refused rather than carried over: 2023 has no 29 February, there is no
    // year 0, and hour 24 does not roll into the next day.
    EXPECT_THROW(TDateTime::EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(TDateTime::EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(TDateTime::EncodeTime(24, 0, 0), EConvertError);
}

TEST(TDateTime, HoraComoFracaoTambemAntesDoDiaZero) {
    const TDateTime t = TDateTime::EncodeDateTime(2026, 12, 16, 18, 30, 15, 250);
    int h, n, s, ms;
    t.DecodeTime(h, n, s, ms);
    EXPECT_EQ((std::array{h, n, s, ms}), (std::array{18, 30, 15, 250}));
    EXPECT_EQ(t.data().dias(), 46372);
    EXPECT_EQ(t.paraQDateTime(), QDateTime(QDate(2026, 12, 16), QTime(18, 30, 15, 250)));
    EXPECT_EQ(TDateTime::de(QDateTime(QDate(2026, 12, 16), QTime(18, 30, 15, 250))), t);

    // Before 1899-12-30 the time counts away from zero: -1.25 is the 29th at 06:00.
    const TDateTime antes = TDateTime::EncodeDateTime(1899, 12, 29, 6, 0, 0);
    // The day part is -1 and 06:00 is a quarter of a day, which is added in magnitude: -1 and 0.25
    // give -1.25, not -0.75. Reading it back takes the fraction without its sign, so hora() is
    // 0.25 and data() is -1.
    EXPECT_DOUBLE_EQ(antes.dias(), -1.25);
    EXPECT_EQ(antes.paraQDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(antes.hora().dias(), 0.25);
    EXPECT_EQ(antes.data().dias(), -1);

    // A value a hair below midnight is the next day, never 23:59:59.1000.
    const TDateTime quase(46372.0 - 1e-10);
    // 1e-10 of a day is about 8.6 microseconds, less than half a millisecond, so rounding to
    // milliseconds reaches midnight. The carry then has to move the date as well, from the 15th to
    // the 16th.
    EXPECT_EQ(quase.paraQDateTime(), QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
}

TEST(TDateTime, RelogioTrocavel) {
    auto fixo = []() { return QDateTime(QDate(2026, 12, 16), QTime(9, 0)); };
    // The call returns the clock that was in force, which has to be kept so that it can be put
    // back below.
    const auto anterior = TDateTime::trocaRelogio(fixo);
    EXPECT_EQ(TDateTime::Now(), TDateTime::EncodeDateTime(2026, 12, 16, 9, 0, 0));
    EXPECT_EQ(TDateTime::Date(), TDateTime::EncodeDate(2026, 12, 16));
    TDateTime::trocaRelogio(anterior);
    // With the former clock back, two readings are taken one after the other, so they may differ
    // slightly; 1.0 / 86400 of a day allows one second.
    EXPECT_NEAR(TDateTime::Now().dias(), TDateTime::de(QDateTime::currentDateTime()).dias(), 1.0 / 86400);
}

TEST(Currency, ArredondamentoMeioParaLongeDoZero) {
    struct Caso {
        double valor;
        int64_t unidades;
        int64_t centavos;
    };
    // A unit is 1/10000, and halves round away from zero at each step. 1.00005 is 10000.5 units,
    // so 10001, which is 100.01 cents and gives 100. 2.675 is 26750 units, then 267.5 cents,
    // giving 268, although the nearest double lies slightly below 2.675. 0.0049 is 49 units, or
    // 0.49 cents, giving 0.
    const Caso casos[] = {
        {1.00005, 10001, 100},
        {-1.00005, -10001, -100},
        {2.675, 26750, 268},
        {0.125, 1250, 13},
        {-0.125, -1250, -13},
        {0.0049, 49, 0},
        {1234567.89, 12345678900, 123456789},
        {0.1 + 0.2, 3000, 30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        const Currency m = Currency::deDouble(c.valor);
        EXPECT_EQ(m.unidades(), c.unidades);
        EXPECT_EQ(m.centavos(), c.centavos);
    }
    // Fifty units are exactly half a cent, the tie itself, and go to 1 or -1 according to sign; 49
    // units stay below it and give 0.
    EXPECT_EQ(Currency::deUnidades(50).centavos(), 1);
    EXPECT_EQ(Currency::deUnidades(-50).centavos(), -1);
    EXPECT_EQ(Currency::deUnidades(49).centavos(), 0);
    EXPECT_EQ(Currency::deCentavos(1999) * 3.0, Currency::deCentavos(5997));
    // 1e20 would need 1e24 units, far beyond the roughly 9.2e18 that an int64_t holds, so the
    // conversion has to throw instead of wrapping.
    EXPECT_THROW(Currency::deDouble(1e20), EConvertError);
}

TEST(Variant, TiposGuardadosEConversoes) {
    EXPECT_EQ(Variant().tipo(), VarType::Empty);
    EXPECT_EQ(Variant::Null().tipo(), VarType::Null);
    EXPECT_EQ(Variant(5).tipo(), VarType::Integer);
    EXPECT_EQ(Variant(int64_t{5}).tipo(), VarType::Int64);
    EXPECT_EQ(Variant(qint64{5}).tipo(), VarType::Int64);
    EXPECT_EQ(Variant(2.5).tipo(), VarType::Double);
    EXPECT_EQ(Variant(true).tipo(), VarType::Boolean);
    EXPECT_EQ(Variant(Currency::deCentavos(150)).tipo(), VarType::Currency);
    EXPECT_EQ(Variant(TDateTime(1.5)).tipo(), VarType::Date);
    EXPECT_EQ(Variant(QStringLiteral("x")).tipo(), VarType::UString);
    EXPECT_EQ(Variant("x").tipo(), VarType::UString);
    // A Byte keeps the low eight bits: 300 - 256 = 44.
    EXPECT_EQ(Variant::comTipo(VarType::Byte, int64_t{300}).toInt(), 44);  // kept in its kind's range
    EXPECT_EQ(Variant::comTipo(VarType::String, QStringLiteral("abc")).tipo(), VarType::String);

    // Null and Empty read as nothing.
    for (const Variant& v : {Variant(), Variant::Null()}) {
        EXPECT_EQ(v.toInt(), 0);
        EXPECT_EQ(v.toDouble(), 0.0);
        EXPECT_EQ(v.toString(), QString());
        EXPECT_FALSE(v.toBool());
    }

    // FormatSettings() hands out a reference to shared settings, so the changes below affect the
    // conversions directly. A full copy is taken first and written back at the end, or later tests
    // would read numbers and dates with these separators.
    TFormatSettings& fs = FormatSettings();
    const TFormatSettings guardado = fs;
    fs.DecimalSeparator = u',';
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.DateSeparator = u'/';
    EXPECT_EQ(Variant(1234.5).toString(), QStringLiteral("1234,5"));
    EXPECT_EQ(Variant(QStringLiteral("1234,5")).toDouble(), 1234.5);
    EXPECT_EQ(Variant(QStringLiteral("2,5")).toInt(), 2);  // half to even
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    EXPECT_EQ(Variant(QStringLiteral("12")).toInt64(), 12);
    EXPECT_EQ(Variant(Currency::deUnidades(12345)).toString(), QStringLiteral("1,2345"));
    // Four decimals are kept: 1,23456 is 12345.6 units, which rounds to 12346.
    EXPECT_EQ(Variant(QStringLiteral("1,23456")).toCurrency(), Currency::deUnidades(12346));
    EXPECT_EQ(Variant(TDateTime::EncodeDate(2026, 12, 16)).toString(), QStringLiteral("16/12/2026"));
    EXPECT_EQ(Variant(QStringLiteral("16/12/2026")).toDateTime(), TDateTime::EncodeDate(2026, 12, 16));
    // True converts to -1, not 1, so code that compares the integer with 1 would miss it.
    EXPECT_EQ(Variant(true).toInt(), -1);
    EXPECT_EQ(Variant(true).toString(), QStringLiteral("True"));
    EXPECT_TRUE(Variant(QStringLiteral("true")).toBool());
    EXPECT_EQ(Variant::comTipo(VarType::Single, 0.1).toString(), QStringLiteral("0,1"));
    EXPECT_THROW(Variant(QStringLiteral("abc")).toInt(), EVariantError);
    // The decimal separator in force is the comma, so text with a point is rejected instead of
    // being read as 1.5 or 15.
    EXPECT_THROW(Variant(QStringLiteral("1.5")).toDouble(), EVariantError);
    EXPECT_THROW(Variant(QStringLiteral("x")).toDateTime(), EVariantError);
    // 2^40 does not fit a 32-bit int, and the conversion must throw rather than keep the low bits,
    // unlike the Byte case above.
    EXPECT_THROW(Variant(int64_t{1} << 40).toInt(), EVariantError);
    EXPECT_THROW(Variant::comTipo(VarType::Array, int64_t{0}).toString(), EVariantError);
    fs = guardado;
}

TEST(Variant, IgualdadePorFamiliaEValor) {
    struct Caso {
        Variant a, b;
        bool igual;
    };
    // Integers, doubles and Currency compare by numeric value, and both string kinds compare by
    // text with case respected. Dates, booleans and text do not equal a number even when they
    // would convert to it: true converts to -1 yet differs from Variant(-1). Null equals Null but
    // neither Empty nor 0.
    const Caso casos[] = {
        {Variant(5), Variant(int64_t{5}), true},
        {Variant(5), Variant(5.0), true},
        {Variant(Currency::deCentavos(150)), Variant(1.5), true},
        {Variant(5), Variant(QStringLiteral("5")), false},
        {Variant(QStringLiteral("a")), Variant::comTipo(VarType::String, QStringLiteral("a")), true},
        {Variant(QStringLiteral("a")), Variant(QStringLiteral("A")), false},
        {Variant(TDateTime(2.0)), Variant(2.0), false},
        {Variant(TDateTime(2.0)), Variant(TDateTime(2.0)), true},
        {Variant(true), Variant(-1), false},
        {Variant::Null(), Variant::Null(), true},
        {Variant::Null(), Variant(), false},
        {Variant(0), Variant::Null(), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(nomeTipo(c.a.tipo())) + " x " + nomeTipo(c.b.tipo()));
        EXPECT_EQ(c.a == c.b, c.igual);
        // The operands are swapped so that the result cannot depend on which kind stands on the
        // left.
        EXPECT_EQ(c.b == c.a, c.igual);
    }
}
