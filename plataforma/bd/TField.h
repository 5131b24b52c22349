#pragma once
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>

#include "plataforma/rtl/Currency.h"
#include "plataforma/rtl/Exporta.h"
#include "plataforma/rtl/TDateTime.h"
#include "plataforma/rtl/Variant.h"

namespace bd {

class TQuery;

enum class TFieldType { ftUnknown, ftString, ftInteger, ftFloat, ftCurrency, ftBoolean, ftDateTime, ftBlob };

// A column of an open query, read at the query's current row. Columns kept in
// memory only (declared on the query before it opens) can be changed; the
// others are read-only. Fields live while their query is open.
class KAVRO_API TField {
public:
    TField(TQuery& query, int indice, QString nome, TFieldType tipo, bool memoria)
        : query_(&query), indice_(indice), nome_(std::move(nome)), tipo_(tipo), memoria_(memoria) {}

    const QString& FieldName() const { return nome_; }
    TFieldType DataType() const { return tipo_; }
    int Index() const { return indice_; }
    bool emMemoria() const { return memoria_; }
    TQuery& DataSet() const { return *query_; }

    // The display mask the lists show the value with (e.g. "##,##0.00").
    QString DisplayFormat;

    bool IsNull() const;
    QString AsString() const;
    // Room for an integer's digits, its sign included.
    using AreaDigitos = std::array<char, 20>;
    // AsString's text as UTF-8 bytes with no QString in between, for readers
    // that write bytes by the hundred thousand: a text's own bytes, seen in
    // place until the query closes; an integer's digits, written into `area`;
    // nothing for a null. The other kinds (real, date, currency, boolean)
    // give nullopt: their text is AsString's conversion.
    std::optional<QByteArrayView> textoUtf8(AreaDigitos& area) const;
    int AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    rtl::Currency AsCurrency() const;
    rtl::TDateTime AsDateTime() const;
    bool AsBoolean() const;
    rtl::Variant AsVariant() const;
    rtl::Variant Value() const { return AsVariant(); }

    // Only for columns kept in memory (EDatabaseError otherwise).
    void SetValue(const rtl::Variant& valor);
    void SetAsString(const QString& v) { SetValue(rtl::Variant(v)); }
    void SetAsInteger(int v) { SetValue(rtl::Variant(v)); }
    void SetAsFloat(double v) { SetValue(rtl::Variant(v)); }
    void SetAsCurrency(rtl::Currency v) { SetValue(rtl::Variant(v)); }
    void SetAsDateTime(rtl::TDateTime v) { SetValue(rtl::Variant(v)); }
    void SetAsBoolean(bool v) { SetValue(rtl::Variant(v)); }
    void Clear() { SetValue(rtl::Variant::Null()); }

private:
    TQuery* query_;
    int indice_;
    QString nome_;
    TFieldType tipo_;
    bool memoria_;
};

}  // namespace bd
