#pragma once
#include <QString>
#include <compare>
#include <cstdint>

#include "Exporta.h"

namespace rtl {

// Fixed-point money: a 64-bit count of ten-thousandths, as the ERP keeps amounts.
class KAVRO_API Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency deUnidades(int64_t decimosMilesimos) {
        Currency c;
        c.v_ = decimosMilesimos;
        return c;
    }
    static Currency deDouble(double valor);  // rounded half away from zero to 4 places
    static constexpr Currency deCentavos(int64_t centavos) { return deUnidades(centavos * 100); }

    constexpr int64_t unidades() const { return v_; }
    double paraDouble() const { return static_cast<double>(v_) / 10000.0; }
    // Whole cents, rounded half away from zero (bank files and bar codes carry cents).
    int64_t centavos() const;

    constexpr Currency operator+(Currency o) const { return deUnidades(v_ + o.v_); }
    constexpr Currency operator-(Currency o) const { return deUnidades(v_ - o.v_); }
    constexpr Currency operator-() const { return deUnidades(-v_); }
    Currency& operator+=(Currency o) {
        v_ += o.v_;
        return *this;
    }
    Currency& operator-=(Currency o) {
        v_ -= o.v_;
        return *this;
    }
    Currency operator*(double fator) const { return deDouble(paraDouble() * fator); }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t v_ = 0;
};

}  // namespace rtl
