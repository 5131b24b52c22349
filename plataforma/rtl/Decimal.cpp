/*
 * Holds numbers as decimal digits with a sign and an exponent, so rounding and splitting never go
 * back to binary. deDouble and deInteiro build a value and finish in normalizado, whose form
 * without outer zeros the members rely on. comoInteiro and parteDecimal cut surplus digits, so a
 * caller wanting rounding calls arredondado first.
 */
#include "plataforma/rtl/Decimal.h"

#include <charconv>
#include <cstdlib>

#include "plataforma/rtl/Excecoes.h"

namespace rtl::decimal {

Numero normalizado(Numero n) {
    size_t inicio = n.digitos.find_first_not_of('0');
    if (inicio == std::string::npos) return {};
    n.digitos.erase(0, inicio);
    // Dropping a leading zero moves the point: digits "05" with exponent 1 become "5" with
    // exponent 0, still 0.5.
    n.expoente -= static_cast<int>(inicio);
    n.digitos.erase(n.digitos.find_last_not_of('0') + 1);
    return n;
}

Numero deDouble(double valor, int significativos) {
    if (valor == 0.0) return {};
    char texto[64];
    auto r = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::scientific, significativos - 1);
    std::string s(texto, r.ptr);
    Numero n;
    size_t i = 0;
    if (s[i] == '-') {
        n.negativo = true;
        ++i;
    }
    size_t e = s.find('e');
    for (size_t k = i; k < e; ++k)
        if (s[k] != '.') n.digitos += s[k];
    // Scientific text has one digit before the point and this form has none, so 2.5, printed with
    // e+00, gets exponent 1.
    n.expoente = std::atoi(s.c_str() + e + 1) + 1;
    return normalizado(n);
}

Numero deInteiro(int64_t valor, int casas) {
    Numero n;
    n.negativo = valor < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    uint64_t absoluto = valor < 0 ? 0 - static_cast<uint64_t>(valor) : static_cast<uint64_t>(valor);
    n.digitos = std::to_string(absoluto);
    n.expoente = static_cast<int>(n.digitos.size()) - casas;
    return normalizado(n);
}

Numero Numero::arredondado(int casas) const {
    // Digits that survive: 2.675 to two places keeps 1 + 2 = 3, and the dropped 5 lifts 267 to
    // 268.
    const int manter = expoente + casas;
    if (manter >= static_cast<int>(digitos.size())) return *this;
    if (manter < 0) return {};
    Numero r = *this;
    const bool sobe = digitos[manter] >= '5';
    r.digitos.resize(manter);
    if (sobe) {
        int k = manter - 1;
        while (k >= 0 && r.digitos[k] == '9') r.digitos[k--] = '0';
        if (k >= 0) {
            ++r.digitos[k];
        } else {
            // No kept digit could absorb the carry: 9.99 to one place leaves 00, which becomes 100
            // with exponent 2, that is 10.
            r.digitos.insert(r.digitos.begin(), '1');
            ++r.expoente;
        }
    }
    r = normalizado(r);
    if (r.zero())
        r.negativo = false;
    else
        r.negativo = negativo;
    return r;
}

int64_t Numero::comoInteiro(int casas) const {
    const int total = expoente + casas;
    if (zero() || total <= 0) return 0;
    if (total > 19) throw EConvertError(QStringLiteral("Valor fora da faixa permitida"));
    unsigned __int128 v = 0;
    for (int k = 0; k < total; ++k) v = v * 10 + (k < static_cast<int>(digitos.size()) ? digitos[k] - '0' : 0);
    // The negative side reaches one further, so the lowest int64_t is accepted.
    const unsigned __int128 limite = negativo ? (unsigned __int128)INT64_MAX + 1 : INT64_MAX;
    if (v > limite) throw EConvertError(QStringLiteral("Valor fora da faixa permitida"));
    return negativo ? static_cast<int64_t>(0 - static_cast<uint64_t>(v)) : static_cast<int64_t>(v);
}

std::string Numero::parteInteira() const {
    if (expoente <= 0) return {};
    std::string s = digitos.substr(0, expoente);
    s.resize(expoente, '0');
    return s;
}

std::string Numero::parteDecimal(int casas) const {
    std::string s;
    if (expoente < 0) s.assign(-expoente, '0');
    if (static_cast<int>(digitos.size()) > expoente) s += digitos.substr(expoente > 0 ? expoente : 0);
    s.resize(casas, '0');
    return s;
}

int Numero::casasDecimais() const {
    const int n = static_cast<int>(digitos.size()) - expoente;
    return n > 0 ? n : 0;
}

}  // namespace rtl::decimal
