#pragma once
#include <QString>
#include <cstdint>
#include <variant>

#include "Currency.h"
#include "Exporta.h"
#include "TDateTime.h"

namespace rtl {

// The value kinds a variant may carry. The module decides by kind in a few
// places (the IN-list table picks its column by it), so a number keeps the
// kind it was made with.
enum class VarType {
    Empty,
    Null,
    SmallInt,
    Integer,
    Single,
    Double,
    Currency,
    Date,
    Boolean,
    ShortInt,
    Byte,
    Word,
    LongWord,
    Int64,
    String,   // 8-bit text
    UString,  // Unicode text (the default for QString)
    OleStr,   // wide OLE text
    Array,
    ByRef,
};

KAVRO_API const char* nomeTipo(VarType t);

class KAVRO_API Variant {
public:
    Variant() = default;  // Empty
    static Variant Null();
    Variant(int v);        // Integer
    Variant(int64_t v);    // Int64
    Variant(long long v);  // Int64 (qint64)
    Variant(double v);     // Double
    Variant(bool v);       // Boolean
    Variant(rtl::Currency v);
    Variant(TDateTime v);       // Date
    Variant(const QString& v);  // UString
    Variant(const char* v);     // UString
    // Any kind with a value of its storage class: integers for the integer
    // kinds, double for Single/Double, QString for the text kinds. Array and
    // ByRef carry nothing readable.
    static Variant comTipo(VarType tipo, int64_t v);
    static Variant comTipo(VarType tipo, double v);
    static Variant comTipo(VarType tipo, const QString& v);

    VarType tipo() const { return tipo_; }
    bool isNull() const { return tipo_ == VarType::Null; }
    bool isEmpty() const { return tipo_ == VarType::Empty; }
    bool isNullOrEmpty() const { return isNull() || isEmpty(); }
    bool isNumero() const;  // any integer or floating kind, or Currency
    bool isTexto() const;

    // Conversions. Null and Empty read as 0, "" and false; text is read with
    // the module's format settings; anything unreadable raises EVariantError.
    // Floating values become integers rounded half to even (2.5 gives 2);
    // true reads as -1 as a number; Boolean text is "True"/"False".
    int64_t toInt64() const;
    int toInt() const;
    double toDouble() const;
    rtl::Currency toCurrency() const;
    TDateTime toDateTime() const;
    bool toBool() const;
    QString toString() const;  // numbers and dates in the module's settings

    bool operator==(const Variant& o) const;  // same kind family and value

private:
    VarType tipo_ = VarType::Empty;
    std::variant<std::monostate, int64_t, double, rtl::Currency, TDateTime, bool, QString> v_;
};

}  // namespace rtl
