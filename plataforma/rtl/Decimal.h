#pragma once
#include <cstdint>
#include <string>

// A number as its decimal digits, the common ground of money, masks and the
// general number format: doubles are first taken to 15 significant digits, so
// 2.675 rounds to 2.68 as the user reads it, not as the binary value lies.
namespace rtl::decimal {

struct Numero {
    bool negativo = false;
    std::string digitos;  // significant digits, no leading or trailing zeros; empty is zero
    int expoente = 0;     // value = 0.<digitos> x 10^expoente

    bool zero() const { return digitos.empty(); }
    // Rounded half away from zero to `casas` digits after the point.
    Numero arredondado(int casas) const;
    // The value times 10^casas as an integer; EConvertError beyond 64 bits.
    int64_t comoInteiro(int casas) const;
    std::string parteInteira() const;           // "" when below one
    std::string parteDecimal(int casas) const;  // exactly `casas` digits
    int casasDecimais() const;                  // digits after the point it carries
};

Numero normalizado(Numero n);  // leading and trailing zeros stripped
Numero deDouble(double valor, int significativos = 15);
Numero deInteiro(int64_t valor, int casas);  // valor / 10^casas, exactly

}  // namespace rtl::decimal
