#pragma once
#include <QDate>
#include <QDateTime>
#include <compare>

#include "Exporta.h"

namespace rtl {

// A date-time as the ERP keeps it: days since 1899-12-30, the time of day as
// the fraction. 0 is 1899-12-30 00:00, which callers read as "not set".
class KAVRO_API TDateTime {
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double dias) : dias_(dias) {}

    constexpr double dias() const { return dias_; }
    constexpr explicit operator double() const { return dias_; }
    constexpr bool vazio() const { return dias_ == 0.0; }

    // The whole days (the date without its time) and the time alone.
    TDateTime data() const;
    TDateTime hora() const;

    static TDateTime EncodeDate(int ano, int mes, int dia);  // EConvertError on an impossible date
    static bool TryEncodeDate(int ano, int mes, int dia, TDateTime& resultado);
    static TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo = 0);
    // Date and time together; before 1899-12-30 the time counts away from zero
    // (-1.25 is 1899-12-29 06:00), as the stored values do.
    static TDateTime EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milissegundo = 0);
    static TDateTime de(const QDate& data);
    static TDateTime de(const QDateTime& dataHora);  // local wall-clock fields, no zone conversion
    static TDateTime Now();
    static TDateTime Date();
    // The local clock behind Now and Date; tests put a fixed clock in its place.
    // Returns the clock it replaced; nullptr restores the system clock.
    using Relogio = QDateTime (*)();
    static Relogio trocaRelogio(Relogio novo);

    void DecodeDate(int& ano, int& mes, int& dia) const;
    void DecodeTime(int& hora, int& minuto, int& segundo, int& milissegundo) const;
    QDate paraQDate() const;
    QDateTime paraQDateTime() const;  // local time, milliseconds rounded

    constexpr TDateTime operator+(double d) const { return TDateTime(dias_ + d); }
    constexpr TDateTime operator-(double d) const { return TDateTime(dias_ - d); }
    constexpr double operator-(TDateTime o) const { return dias_ - o.dias_; }
    constexpr auto operator<=>(const TDateTime&) const = default;

private:
    double dias_ = 0.0;
};

}  // namespace rtl
