/*
 * Reads one column at the query's current row and converts it to the type the caller asks for. A
 * field stores no value: each reading fetches the cell again from the query, so it follows the
 * query from row to row. A null cell, or no cell at all, reads as the type's zero or empty value,
 * so only IsNull or AsVariant tells it from a real zero. Writing goes back through the query,
 * which holds the cells.
 */
#include "plataforma/bd/TField.h"

#include <charconv>

#include "plataforma/bd/TQuery.h"

namespace bd {

using detalhe::Celula;
using detalhe::TipoCelula;

// The common kinds are read straight from the cell; any other reading goes
// through the variant's rules, so conversions live in one place.

bool TField::IsNull() const {
    const Celula* c = query_->celula(indice_);
    return !c || c->tipo == TipoCelula::Nulo;
}

rtl::Variant TField::AsVariant() const {
    const Celula* c = query_->celula(indice_);
    return c ? query_->linhas_.paraVariant(*c) : rtl::Variant::Null();
}

QString TField::AsString() const {
    const Celula* c = query_->celula(indice_);
    if (!c || c->tipo == TipoCelula::Nulo) return {};
    if (c->tipo == TipoCelula::Texto) return query_->linhas_.Texto(*c);
    return query_->linhas_.paraVariant(*c).toString();
}

// A null gives an empty view inside the optional, while nullopt tells the caller to fall back on
// AsString. An integer's view points into `area`, so it lasts only as long as that buffer and
// until its next use.
std::optional<QByteArrayView> TField::textoUtf8(AreaDigitos& area) const {
    const Celula* c = query_->celula(indice_);
    if (!c || c->tipo == TipoCelula::Nulo) return QByteArrayView();
    switch (c->tipo) {
        case TipoCelula::Texto: return QByteArrayView(c->texto, static_cast<qsizetype>(c->tamanho));
        case TipoCelula::Inteiro: {
            // The digits QString::number gives, as AsString reads an integer.
            const char* fim = std::to_chars(area.data(), area.data() + area.size(), c->i).ptr;
            return QByteArrayView(area.data(), fim - area.data());
        }
        default: return std::nullopt;
    }
}

int64_t TField::AsLargeInt() const {
    const Celula* c = query_->celula(indice_);
    if (!c || c->tipo == TipoCelula::Nulo) return 0;
    if (c->tipo == TipoCelula::Inteiro || c->tipo == TipoCelula::Booleano) return c->i;
    return query_->linhas_.paraVariant(*c).toInt64();
}

int TField::AsInteger() const {
    const Celula* c = query_->celula(indice_);
    if (!c || c->tipo == TipoCelula::Nulo) return 0;
    // The cast keeps the low 32 bits: 4294967297 reads as 1, where AsLargeInt gives it whole.
    if (c->tipo == TipoCelula::Inteiro || c->tipo == TipoCelula::Booleano) return static_cast<int>(c->i);
    return query_->linhas_.paraVariant(*c).toInt();
}

double TField::AsFloat() const {
    const Celula* c = query_->celula(indice_);
    if (!c || c->tipo == TipoCelula::Nulo) return 0.0;
    // A date's number comes out as it is, the same one AsDateTime wraps. Currency must go through
    // the variant, because its cell holds currency units in `i`, not the amount.
    switch (c->tipo) {
        case TipoCelula::Real:
        case TipoCelula::Data: return c->d;
        case TipoCelula::Inteiro: return static_cast<double>(c->i);
        default: return query_->linhas_.paraVariant(*c).toDouble();
    }
}

rtl::Currency TField::AsCurrency() const {
    const Celula* c = query_->celula(indice_);
    if (!c || c->tipo == TipoCelula::Nulo) return {};
    // The stored units are taken as they are, with no trip through a double. An integer cell can't
    // use this path: its 5 would be read as 5 units.
    if (c->tipo == TipoCelula::Moeda) return rtl::Currency::deUnidades(c->i);
    return query_->linhas_.paraVariant(*c).toCurrency();
}

rtl::TDateTime TField::AsDateTime() const {
    const Celula* c = query_->celula(indice_);
    if (!c || c->tipo == TipoCelula::Nulo) return {};
    if (c->tipo == TipoCelula::Data) return rtl::TDateTime(c->d);
    return query_->linhas_.paraVariant(*c).toDateTime();
}

bool TField::AsBoolean() const {
    const Celula* c = query_->celula(indice_);
    if (!c || c->tipo == TipoCelula::Nulo) return false;
    if (c->tipo == TipoCelula::Inteiro || c->tipo == TipoCelula::Booleano) return c->i != 0;
    return query_->linhas_.paraVariant(*c).toBool();
}

// memoria_ is not consulted here, so refusing a read-only column is left to alteraCelula.
void TField::SetValue(const rtl::Variant& valor) { query_->alteraCelula(indice_, valor); }

}  // namespace bd
