/*
 * Turns calendar fields and Qt dates into a count of days and back. Encoding checks the fields,
 * counts days from DIA_ZERO and adds the time as a fraction that points away from zero. Decoding
 * goes through partes, which rounds to whole milliseconds first, so the date and the time read
 * from one value agree. Now and Date take the time from one process-wide clock pointer, which
 * trocaRelogio swaps; with the system clock in place, Now also keeps a small cache per thread.
 */
#include "plataforma/rtl/TDateTime.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "plataforma/rtl/Excecoes.h"

namespace rtl {

namespace {

constexpr int64_t MS_POR_DIA = 86400000;
constexpr qint64 DIA_ZERO = 2415019;  // Julian day of 1899-12-30

QDateTime relogioDoSistema() { return QDateTime::currentDateTime(); }
// Not null at any time: trocaRelogio turns nullptr into the system clock, so Now and Date call it
// unchecked.
TDateTime::Relogio relogio = &relogioDoSistema;

// The value in whole milliseconds: the days towards zero, the time of day
// always positive (so -1.25 is day -1 at 06:00).
struct Partes {
    int64_t dias;
    int64_t ms;
};
Partes partes(double valor) {
    // Rounding comes before the split, so a value a hair under midnight rolls over in both parts:
    // 0.999999999999 gives day 1 and 0 ms, not day 0 at 24:00.
    const int64_t total = std::llround(valor * static_cast<double>(MS_POR_DIA));
    return {total / MS_POR_DIA, std::llabs(total) % MS_POR_DIA};
}

}  // namespace

TDateTime TDateTime::data() const { return TDateTime(static_cast<double>(partes(dias_).dias)); }

// The sign of the date is dropped: -1.25 gives 0.25, that is 06:00.
TDateTime TDateTime::hora() const {
    return TDateTime(static_cast<double>(partes(dias_).ms) / static_cast<double>(MS_POR_DIA));
}

// On failure resultado is left untouched. 1900-01-01 is Julian day 2415021, so it encodes as 2.
bool TDateTime::TryEncodeDate(int ano, int mes, int dia, TDateTime& resultado) {
    if (ano < 1 || ano > 9999 || !QDate::isValid(ano, mes, dia)) return false;
    resultado = TDateTime(static_cast<double>(QDate(ano, mes, dia).toJulianDay() - DIA_ZERO));
    return true;
}

TDateTime TDateTime::EncodeDate(int ano, int mes, int dia) {
    TDateTime r;
    if (!TryEncodeDate(ano, mes, dia, r)) throw EConvertError(QStringLiteral("Argumento inválido para codificar data"));
    return r;
}

TDateTime TDateTime::EncodeTime(int hora, int minuto, int segundo, int milissegundo) {
    if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 || milissegundo < 0 ||
        milissegundo > 999)
        throw EConvertError(QStringLiteral("Argumento inválido para codificar hora"));
    // 06:00 gives 21600000 ms, a quarter of MS_POR_DIA, so 0.25.
    const int64_t ms = ((hora * 60 + minuto) * 60 + segundo) * 1000LL + milissegundo;
    return TDateTime(static_cast<double>(ms) / static_cast<double>(MS_POR_DIA));
}

TDateTime TDateTime::EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milissegundo) {
    const double d = EncodeDate(ano, mes, dia).dias_;
    const double t = EncodeTime(hora, minuto, segundo, milissegundo).dias_;
    // The fraction has to follow the sign of the day, since partes reads it as an absolute value:
    // 1899-12-29 06:00 is -1 - 0.25 = -1.25, while adding would give -0.75, which reads as 18:00
    // of day 0.
    return TDateTime(d >= 0 ? d + t : d - t);
}

TDateTime TDateTime::de(const QDate& data) {
    // An invalid date becomes 0, the "not set" value, where EncodeDate would throw.
    if (!data.isValid()) return TDateTime();
    return TDateTime(static_cast<double>(data.toJulianDay() - DIA_ZERO));
}

TDateTime TDateTime::de(const QDateTime& dataHora) {
    if (!dataHora.isValid()) return TDateTime();
    const double d = de(dataHora.date()).dias_;
    const double t = static_cast<double>(dataHora.time().msecsSinceStartOfDay()) / static_cast<double>(MS_POR_DIA);
    return TDateTime(d >= 0 ? d + t : d - t);
}

TDateTime TDateTime::Now() {
    // A replaced clock bypasses the cache, so each call sees exactly what that clock returns.
    if (relogio != &relogioDoSistema) return de(relogio());
    // The local conversion reads the time-zone rules on every call; within one
    // second the offset cannot change, so it is worked out once per second.
    struct Segundo {
        // The lowest value matches no real second, so the first call in each thread fills the
        // cache.
        qint64 segundo = std::numeric_limits<qint64>::min();
        TDateTime inicio;
    };
    thread_local Segundo ultimo;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // Division rounded down also before 1970, so the remainder stays within 0 to 999: -1 ms
    // belongs to second -1, with 999 ms left over.
    const qint64 segundo = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (segundo != ultimo.segundo) {
        ultimo.inicio = de(QDateTime::fromMSecsSinceEpoch(segundo * 1000));
        ultimo.segundo = segundo;
    }
    const double fracao = static_cast<double>(ms - segundo * 1000) / static_cast<double>(MS_POR_DIA);
    return TDateTime(ultimo.inicio.dias_ >= 0 ? ultimo.inicio.dias_ + fracao : ultimo.inicio.dias_ - fracao);
}
TDateTime TDateTime::Date() { return de(relogio().date()); }

TDateTime::Relogio TDateTime::trocaRelogio(Relogio novo) {
    Relogio anterior = relogio;
    relogio = novo ? novo : &relogioDoSistema;
    return anterior;
}

void TDateTime::DecodeDate(int& ano, int& mes, int& dia) const { paraQDate().getDate(&ano, &mes, &dia); }

void TDateTime::DecodeTime(int& hora, int& minuto, int& segundo, int& milissegundo) const {
    const int64_t ms = partes(dias_).ms;
    hora = static_cast<int>(ms / 3600000);
    minuto = static_cast<int>(ms / 60000 % 60);
    segundo = static_cast<int>(ms / 1000 % 60);
    milissegundo = static_cast<int>(ms % 1000);
}

// The time of day is ignored, so -1.25 and -1.0 both give 1899-12-29.
QDate TDateTime::paraQDate() const { return QDate::fromJulianDay(DIA_ZERO + partes(dias_).dias); }

QDateTime TDateTime::paraQDateTime() const {
    return QDateTime(paraQDate(), QTime::fromMSecsSinceStartOfDay(static_cast<int>(partes(dias_).ms)));
}

}  // namespace rtl
