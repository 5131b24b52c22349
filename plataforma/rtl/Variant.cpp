#include "plataforma/rtl/Variant.h"

#include <charconv>
#include <cmath>

#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

namespace rtl {

namespace {

bool ehInteiro(VarType t) {
    switch (t) {
        case VarType::SmallInt:
        case VarType::Integer:
        case VarType::ShortInt:
        case VarType::Byte:
        case VarType::Word:
        case VarType::LongWord:
        case VarType::Int64: return true;
        default: return false;
    }
}

bool ehFlutuante(VarType t) { return t == VarType::Single || t == VarType::Double; }

// An integer kept in the range of its kind, as the kind's storage would keep it.
int64_t noIntervalo(VarType t, int64_t v) {
    switch (t) {
        case VarType::SmallInt: return static_cast<int16_t>(v);
        case VarType::Integer: return static_cast<int32_t>(v);
        case VarType::ShortInt: return static_cast<int8_t>(v);
        case VarType::Byte: return static_cast<uint8_t>(v);
        case VarType::Word: return static_cast<uint16_t>(v);
        case VarType::LongWord: return static_cast<uint32_t>(v);
        default: return v;
    }
}

// Floating values become integers rounded half to even, as variant
// conversions have always done.
int64_t arredondaPar(double v, VarType origem, const char* destino) {
    // Relies on the default rounding mode of the floating-point environment: 2.5 gives 2 and 3.5
    // gives 4.
    const double r = std::nearbyint(v);
    // The limits differ because -2^63 fits in int64_t and 2^63 does not. NaN and infinities are
    // caught here too, before a cast that would be undefined for them.
    if (!std::isfinite(r) || r < -9.2233720368547758e18 || r >= 9.2233720368547758e18)
        throw EVariantError(QStringLiteral("Não foi possível converter o tipo (%1) para o tipo (%2)")
                                .arg(QLatin1StringView(nomeTipo(origem)), QLatin1StringView(destino)));
    return static_cast<int64_t>(r);
}

// A single-precision value as its 7 significant digits, so 0.1 reads "0,1".
double comoSingle(double v) {
    char texto[32];
    // Precision 6 in scientific form means one digit before the point and six after. The float
    // nearest 0.1 widens to 0.10000000149..., is written as 1.000000e-01 and reads back as the
    // double 0.1.
    auto r = std::to_chars(texto, texto + sizeof texto, static_cast<float>(v), std::chars_format::scientific, 6);
    double d = 0;
    std::from_chars(texto, r.ptr, d);
    return d;
}

// Does not return, so conversions may end with this call and switch cases need no break after it.
[[noreturn]] void naoConverte(VarType origem, const char* destino) {
    throw EVariantError(QStringLiteral("Não foi possível converter o tipo (%1) para o tipo (%2)")
                            .arg(QLatin1StringView(nomeTipo(origem)), QLatin1StringView(destino)));
}

}  // namespace

// These names appear in the conversion errors. A new kind needs its entry here, or it shows as
// "?".
const char* nomeTipo(VarType t) {
    switch (t) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::SmallInt: return "SmallInt";
        case VarType::Integer: return "Integer";
        case VarType::Single: return "Single";
        case VarType::Double: return "Double";
        case VarType::Currency: return "Currency";
        case VarType::Date: return "Date";
        case VarType::Boolean: return "Boolean";
        case VarType::ShortInt: return "ShortInt";
        case VarType::Byte: return "Byte";
        case VarType::Word: return "Word";
        case VarType::LongWord: return "LongWord";
        case VarType::Int64: return "Int64";
        case VarType::String: return "String";
        case VarType::UString: return "UString";
        case VarType::OleStr: return "OleStr";
        case VarType::Array: return "Array";
        case VarType::ByRef: return "ByRef";
    }
    return "?";
}

Variant Variant::Null() {
    Variant v;
    v.tipo_ = VarType::Null;
    return v;
}

Variant::Variant(int v) : tipo_(VarType::Integer), v_(static_cast<int64_t>(v)) {}
Variant::Variant(int64_t v) : tipo_(VarType::Int64), v_(v) {}
// On 64-bit Linux int64_t is long while qint64 is long long; without this overload a qint64
// argument would be ambiguous among the numeric constructors.
Variant::Variant(long long v) : tipo_(VarType::Int64), v_(static_cast<int64_t>(v)) {}
Variant::Variant(double v) : tipo_(VarType::Double), v_(v) {}
Variant::Variant(bool v) : tipo_(VarType::Boolean), v_(v) {}
Variant::Variant(rtl::Currency v) : tipo_(VarType::Currency), v_(v) {}
Variant::Variant(TDateTime v) : tipo_(VarType::Date), v_(v) {}
Variant::Variant(const QString& v) : tipo_(VarType::UString), v_(v) {}
// Without this overload a string literal would turn into bool, as the pointer conversion is
// preferred over building a QString. The bytes are read as UTF-8.
Variant::Variant(const char* v) : tipo_(VarType::UString), v_(QString::fromUtf8(v)) {}

// Kinds with no branch below keep the tag alone and no value.
Variant Variant::comTipo(VarType tipo, int64_t v) {
    Variant r;
    r.tipo_ = tipo;
    if (ehInteiro(tipo))
        r.v_ = noIntervalo(tipo, v);
    else if (tipo == VarType::Single)
        r.v_ = static_cast<double>(static_cast<float>(v));
    else if (tipo == VarType::Double)
        r.v_ = static_cast<double>(v);
    else if (tipo == VarType::Currency)
        r.v_ = rtl::Currency::deUnidades(v * 10000);
    else if (tipo == VarType::Date)
        r.v_ = TDateTime(static_cast<double>(v));
    else if (tipo == VarType::Boolean)
        r.v_ = v != 0;
    else if (tipo == VarType::String || tipo == VarType::UString || tipo == VarType::OleStr)
        r.v_ = IntToStr(v);
    return r;
}

Variant Variant::comTipo(VarType tipo, double v) {
    // Rounds first and wraps afterwards: 2.5 as Byte gives 2, and 300.0 gives 44. A value beyond
    // int64_t throws instead of wrapping.
    if (ehInteiro(tipo)) return comTipo(tipo, arredondaPar(v, VarType::Double, nomeTipo(tipo)));
    Variant r;
    r.tipo_ = tipo;
    if (tipo == VarType::Single)
        r.v_ = static_cast<double>(static_cast<float>(v));
    else if (tipo == VarType::Double)
        r.v_ = v;
    else if (tipo == VarType::Currency)
        r.v_ = rtl::Currency::deDouble(v);
    else if (tipo == VarType::Date)
        r.v_ = TDateTime(v);
    else if (tipo == VarType::Boolean)
        r.v_ = v != 0.0;
    else if (tipo == VarType::String || tipo == VarType::UString || tipo == VarType::OleStr)
        r.v_ = FloatToStr(v);
    return r;
}

// Text kinds keep the text as given; for the others, unreadable text throws EVariantError from the
// conversion used.
Variant Variant::comTipo(VarType tipo, const QString& v) {
    Variant r;
    r.tipo_ = tipo;
    if (tipo == VarType::String || tipo == VarType::UString || tipo == VarType::OleStr) {
        r.v_ = v;
    } else if (tipo != VarType::Empty && tipo != VarType::Null && tipo != VarType::Array && tipo != VarType::ByRef) {
        // Read as the kind asks, through the same rules as the conversions.
        const Variant texto(v);
        // Range is not checked after parsing, so the text "300" as Byte also wraps to 44.
        if (ehInteiro(tipo))
            r.v_ = noIntervalo(tipo, texto.toInt64());
        else if (ehFlutuante(tipo))
            r.v_ =
                tipo == VarType::Single ? static_cast<double>(static_cast<float>(texto.toDouble())) : texto.toDouble();
        else if (tipo == VarType::Currency)
            r.v_ = texto.toCurrency();
        else if (tipo == VarType::Date)
            r.v_ = texto.toDateTime();
        else if (tipo == VarType::Boolean)
            r.v_ = texto.toBool();
    }
    return r;
}

bool Variant::isNumero() const { return ehInteiro(tipo_) || ehFlutuante(tipo_) || tipo_ == VarType::Currency; }

bool Variant::isTexto() const {
    return tipo_ == VarType::String || tipo_ == VarType::UString || tipo_ == VarType::OleStr;
}

// Array and ByRef match no branch and end in the error at the bottom.
int64_t Variant::toInt64() const {
    if (isNullOrEmpty()) return 0;
    if (ehInteiro(tipo_)) return std::get<int64_t>(v_);
    if (ehFlutuante(tipo_)) return arredondaPar(std::get<double>(v_), tipo_, "Int64");
    if (tipo_ == VarType::Currency) return arredondaPar(std::get<rtl::Currency>(v_).paraDouble(), tipo_, "Int64");
    if (tipo_ == VarType::Date) return arredondaPar(std::get<TDateTime>(v_).dias(), tipo_, "Int64");
    if (tipo_ == VarType::Boolean) return std::get<bool>(v_) ? -1 : 0;
    if (isTexto()) {
        const QString& s = std::get<QString>(v_);
        int64_t i;
        // The integer reading comes first because a double would lose digits above 2^53, as in
        // 9007199254740993. Text with a fraction falls to the reading below and is rounded.
        if (TryStrToInt64(s, i)) return i;
        double d;
        if (TryStrToFloat(s, d)) return arredondaPar(d, tipo_, "Int64");
    }
    naoConverte(tipo_, "Int64");
}

int Variant::toInt() const {
    const int64_t v = toInt64();
    // Unlike comTipo, a value too large is refused, not wrapped: 3000000000 throws.
    if (v < INT32_MIN || v > INT32_MAX) naoConverte(tipo_, "Integer");
    return static_cast<int>(v);
}

double Variant::toDouble() const {
    if (isNullOrEmpty()) return 0.0;
    // Integers beyond 2^53 may lose their last digits here, which is why toInt64 and toCurrency
    // read integer kinds directly.
    if (ehInteiro(tipo_)) return static_cast<double>(std::get<int64_t>(v_));
    if (ehFlutuante(tipo_)) return std::get<double>(v_);
    if (tipo_ == VarType::Currency) return std::get<rtl::Currency>(v_).paraDouble();
    if (tipo_ == VarType::Date) return std::get<TDateTime>(v_).dias();
    if (tipo_ == VarType::Boolean) return std::get<bool>(v_) ? -1.0 : 0.0;
    if (isTexto()) {
        double d;
        if (TryStrToFloat(std::get<QString>(v_), d)) return d;
    }
    naoConverte(tipo_, "Double");
}

rtl::Currency Variant::toCurrency() const {
    if (tipo_ == VarType::Currency) return std::get<rtl::Currency>(v_);
    // Exact, with no passage through double.
    if (ehInteiro(tipo_)) return rtl::Currency::deUnidades(std::get<int64_t>(v_) * 10000);
    if (isTexto()) {
        rtl::Currency c;
        if (TryStrToCurr(std::get<QString>(v_), c)) return c;
        naoConverte(tipo_, "Currency");
    }
    return rtl::Currency::deDouble(toDouble());
}

TDateTime Variant::toDateTime() const {
    if (tipo_ == VarType::Date) return std::get<TDateTime>(v_);
    if (isTexto()) {
        TDateTime d;
        if (TryStrToDateTime(std::get<QString>(v_), d)) return d;
        naoConverte(tipo_, "Date");
    }
    // A number is taken as days: 2.5 is 1900-01-01 12:00, and Null or Empty gives the "not set"
    // date.
    return TDateTime(toDouble());
}

bool Variant::toBool() const {
    if (tipo_ == VarType::Boolean) return std::get<bool>(v_);
    if (isTexto()) {
        // The words are tried before the number, so "True", as toString writes it, reads back.
        // Spaces around the text do not count.
        const QString s = std::get<QString>(v_).trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0) return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0) return false;
        double d;
        if (TryStrToFloat(s, d)) return d != 0.0;
        naoConverte(tipo_, "Boolean");
    }
    return toDouble() != 0.0;
}

QString Variant::toString() const {
    switch (tipo_) {
        case VarType::Empty:
        case VarType::Null: return QString();
        case VarType::Array:
        case VarType::ByRef: naoConverte(tipo_, "String");
        case VarType::Boolean: return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
        case VarType::Currency: return CurrToStr(std::get<rtl::Currency>(v_));
        case VarType::Date: return DateTimeToStr(std::get<TDateTime>(v_));
        // A Single must be cut to its own digits first, or the float's widening error would show
        // in the text.
        case VarType::Single: return FloatToStr(comoSingle(std::get<double>(v_)));
        case VarType::Double: return FloatToStr(std::get<double>(v_));
        default: break;
    }
    if (isTexto()) return std::get<QString>(v_);
    // Only the integer kinds get this far, so the stored alternative is int64_t.
    return IntToStr(std::get<int64_t>(v_));
}

bool Variant::operator==(const Variant& o) const {
    // Numbers compare across kinds: Integer 2 equals Double 2.0. Two integers, or two Currency
    // values, compare exactly; other pairs go through double, so a Single 0.1 differs from a
    // Double 0.1.
    if (isNumero() && o.isNumero()) {
        if (ehInteiro(tipo_) && ehInteiro(o.tipo_)) return std::get<int64_t>(v_) == std::get<int64_t>(o.v_);
        if (tipo_ == VarType::Currency && o.tipo_ == VarType::Currency)
            return std::get<rtl::Currency>(v_) == std::get<rtl::Currency>(o.v_);
        return toDouble() == o.toDouble();
    }
    // Text kinds compare with one another, with case significant.
    if (isTexto() && o.isTexto()) return std::get<QString>(v_) == std::get<QString>(o.v_);
    // Outside numbers and text the kind itself must match: Null differs from Empty, and true
    // differs from Integer -1.
    if (tipo_ != o.tipo_) return false;
    // Two Nulls are equal, since neither holds a value. Dates compare by their exact double,
    // without the rounding to milliseconds.
    return v_ == o.v_;
}

}  // namespace rtl
