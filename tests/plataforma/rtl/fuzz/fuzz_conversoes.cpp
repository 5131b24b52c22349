// libFuzzer target: the run-time text conversions (number, money, date),
// written and read back. The first byte picks the conversion and the
// settings (the system's, or the other decimal separator); the rest is a
// text to read, or a value to write, as the conversion needs. What a reader
// accepts, written and read again, gives the same value; what a writer
// writes, its reader reads back.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/FormatSettings.h"

namespace {

using namespace rtl;

[[noreturn]] void falha(const char* oque, const QString& a, const QString& b = {}) {
    std::fprintf(stderr, "fuzz_conversoes: %s\n[%s]\n[%s]\n", oque, a.toUtf8().constData(), b.toUtf8().constData());
    std::abort();
}

template <typename T>
T bruto(const QByteArray& b) {
    T v{};
    std::memcpy(&v, b.constData(), std::min(sizeof v, size_t(b.size())));
    return v;
}

// Days of 0001-01-01 and of 9999-12-31 23:59:59.999: the dates the type holds.
constexpr double PRIMEIRO_DIA = -693593.0, ULTIMO_DIA = 2958465.99999;

void numero(const QString& texto, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(texto, v, fs)) return;
    const QString escrito = FloatToStr(v, fs);
    double relido;
    if (!TryStrToFloat(escrito, relido, fs)) falha("FloatToStr wrote what StrToFloat refuses", texto, escrito);
    if (FloatToStr(relido, fs) != escrito) falha("a number changed on its way back", texto, escrito);
}

void numeroBruto(double v, const TFormatSettings& fs) {
    if (!std::isfinite(v)) return;
    const QString escrito = FloatToStr(v, fs);
    double relido;
    if (!TryStrToFloat(escrito, relido, fs)) falha("FloatToStr wrote what StrToFloat refuses", escrito);
    // 15 significant digits
    if (std::fabs(relido - v) > std::fabs(v) * 1e-14) falha("FloatToStr lost more than its digits", escrito);
    FormatFloat(QStringLiteral("#,##0.00"), v, fs);
    FormatFloat(QStringLiteral("0.###E+00"), v, fs);
}

void dinheiro(const QString& texto, const TFormatSettings& fs) {
    Currency c;
    if (!TryStrToCurr(texto, c, fs)) return;
    const QString escrito = CurrToStr(c, fs);
    Currency relido;
    if (!TryStrToCurr(escrito, relido, fs) || relido != c) falha("money changed on its way back", texto, escrito);
}

void dinheiroBruto(int64_t unidades, const TFormatSettings& fs) {
    const Currency c = Currency::deUnidades(unidades);
    const QString escrito = CurrToStr(c, fs);
    Currency relido;
    if (!TryStrToCurr(escrito, relido, fs) || relido != c)
        falha("CurrToStr wrote what StrToCurr reads otherwise", escrito);
    FormatCurr(QStringLiteral("#,##0.00;(#,##0.00);zero"), c, fs);
}

// The date and the long time, always: "c" leaves out a time that shows as
// 00:00:00 only when it is exactly midnight, so a time under a second after
// midnight reads back as midnight.
QString comHora(TDateTime d, const TFormatSettings& fs) { return FormatDateTime(QStringLiteral("ddddd tt"), d, fs); }

void data(const QString& texto, const TFormatSettings& fs) {
    TDateTime d;
    if (!TryStrToDateTime(texto, d, fs)) return;
    const QString escrito = DateTimeToStr(d, fs);
    TDateTime relido;
    if (!TryStrToDateTime(escrito, relido, fs)) falha("DateTimeToStr wrote what StrToDateTime refuses", texto, escrito);
    if (comHora(relido, fs) != comHora(d, fs)) falha("a date changed on its way back", texto, escrito);
}

void dataBruta(double dias, const TFormatSettings& fs) {
    if (!(dias >= PRIMEIRO_DIA && dias <= ULTIMO_DIA)) return;
    const TDateTime d(dias);
    const QString escrito = DateTimeToStr(d, fs);
    TDateTime relido;
    if (!TryStrToDateTime(escrito, relido, fs)) falha("DateTimeToStr wrote what StrToDateTime refuses", escrito);
    if (comHora(relido, fs) != comHora(d, fs)) falha("a date changed on its way back", escrito);
    // The long time has whole seconds. Between -1 and 0 the day is written as
    // day 0, as the type's rule for negative values has it.
    if ((dias >= 0 || dias <= -1) && std::fabs(relido.dias() - d.dias()) > 1.0 / 86400 + 1e-9)
        falha("a date lost more than its milliseconds", escrito);
    FormatDateTime(QStringLiteral("dddd, d \"de\" mmmm \"de\" yyyy hh:nn:ss.zzz am/pm"), d, fs);
}

void mascaras(const QByteArray& resto, const TFormatSettings& fs) {
    // the value first, the mask after it
    const double v = bruto<double>(resto);
    const QString mascara = QString::fromUtf8(resto.mid(8));
    FormatFloat(mascara, v, fs);
    FormatCurr(mascara, Currency::deUnidades(bruto<int64_t>(resto)), fs);
    if (v >= PRIMEIRO_DIA && v <= ULTIMO_DIA) FormatDateTime(mascara, TDateTime(v), fs);
}

void inteiro(const QString& texto) {
    int64_t v;
    if (!TryStrToInt64(texto, v)) return;
    int64_t relido;
    if (!TryStrToInt64(IntToStr(v), relido) || relido != v) falha("an integer changed on its way back", texto);
    int i;
    if (TryStrToInt(texto, i) && i != v) falha("StrToInt and StrToInt64 differ", texto);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    if (tamanho == 0) return 0;
    const uint8_t escolha = dados[0];
    const QByteArray resto(reinterpret_cast<const char*>(dados) + 1, qsizetype(tamanho - 1));
    TFormatSettings fs = FormatSettings();
    if (escolha & 0x80) {
        // the other decimal separator, and the thousands one swapped with it
        std::swap(fs.DecimalSeparator, fs.ThousandSeparator);
        fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
        fs.DateSeparator = u'-';
    }
    const QString texto = QString::fromUtf8(resto);
    switch (escolha & 0x7f) {
        case 0: numero(texto, fs); break;
        case 1: numeroBruto(bruto<double>(resto), fs); break;
        case 2: dinheiro(texto, fs); break;
        case 3: dinheiroBruto(bruto<int64_t>(resto), fs); break;
        case 4: data(texto, fs); break;
        case 5: dataBruta(bruto<double>(resto), fs); break;
        case 6: mascaras(resto, fs); break;
        case 7: inteiro(texto); break;
        default: break;
    }
    return 0;
}
