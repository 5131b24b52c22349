#include "plataforma/rtl/Currency.h"

#include "plataforma/rtl/Decimal.h"

namespace rtl {

Currency Currency::deDouble(double valor) { return deUnidades(decimal::deDouble(valor).arredondado(4).comoInteiro(4)); }

int64_t Currency::centavos() const {
    // Truncating division after adding half a cent away from zero.
    return (v_ + (v_ >= 0 ? 50 : -50)) / 100;
}

}  // namespace rtl
