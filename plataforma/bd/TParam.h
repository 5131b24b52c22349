#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "plataforma/rtl/Exporta.h"
#include "plataforma/rtl/Variant.h"

namespace bd {

namespace detalhe {
class Cursor;
}

// A named parameter (":NAME") of a query. It starts with no value; binding a
// parameter that never got one is refused.
class KAVRO_API TParam {
public:
    explicit TParam(QString nome) : nome_(std::move(nome)) {}

    const QString& Name() const { return nome_; }
    const rtl::Variant& Value() const { return valor_; }
    void SetValue(const rtl::Variant& valor) { valor_ = valor; }
    bool IsNull() const { return valor_.isNullOrEmpty(); }
    bool atribuido() const { return !valor_.isEmpty(); }

    void SetAsInteger(int v) { valor_ = rtl::Variant(v); }
    void SetAsLargeInt(int64_t v) { valor_ = rtl::Variant(v); }
    void SetAsFloat(double v) { valor_ = rtl::Variant(v); }
    void SetAsCurrency(rtl::Currency v) { valor_ = rtl::Variant(v); }
    void SetAsString(const QString& v) { valor_ = rtl::Variant(v); }
    void SetAsDateTime(rtl::TDateTime v) { valor_ = rtl::Variant(v); }
    void SetAsBoolean(bool v) { valor_ = rtl::Variant(v); }
    void Clear() { valor_ = rtl::Variant::Null(); }

    int AsInteger() const { return valor_.toInt(); }
    double AsFloat() const { return valor_.toDouble(); }
    QString AsString() const { return valor_.toString(); }
    rtl::TDateTime AsDateTime() const { return valor_.toDateTime(); }

private:
    QString nome_;
    rtl::Variant valor_;
};

// The parameters of a query in the order they first appear in its text;
// names are compared without regard to case.
class KAVRO_API TParams {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    TParam& Items(int i) const { return *itens_.at(i); }
    TParam& operator[](int i) const { return Items(i); }
    TParam* FindParam(const QString& nome) const;
    TParam& ParamByName(const QString& nome) const;  // EDatabaseError "Parâmetro 'X' não encontrado"

    // The new list for `nomes`, keeping the values of the names it had.
    void redefine(const QStringList& nomes);

private:
    std::vector<std::unique_ptr<TParam>> itens_;
};

namespace detalhe {

// The text with each ":NAME" turned into "?N" (N the name's position in
// `nomes`, 1-based); quotes, quoted names and comments are left alone, and so
// is ":=".
QString textoPosicional(const QString& sql, QStringList& nomes);

// Binds every parameter by position, the server's way: an empty or null text
// as NULL, numbers as integer or real by kind, money as real, dates as text.
void ligaParametros(Cursor& cursor, const TParams& params, const QString& sql);
// One value at a 1-based position, with the parameters' rules (an empty text
// goes as NULL); `nome` and `sql` only name it in an error.
KAVRO_API void ligaValorNoCursor(Cursor& cursor, int pos, const rtl::Variant& valor, const QString& nome,
                                 const QString& sql);
// A text, empty as NULL.
KAVRO_API void ligaTextoNoCursor(Cursor& cursor, int pos, const QString& texto);

}  // namespace detalhe

}  // namespace bd
