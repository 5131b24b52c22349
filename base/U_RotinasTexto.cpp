/*
 * Filters, folds and pads text, and puts a default in the place of a null variant. The routines
 * keep no state and leave their arguments untouched, returning a new value, so they can be
 * combined in any order.
 */
#include "base/U_RotinasTexto.h"

#include <array>
#include <utility>

namespace {

// Folded row by row, in this order; letters not listed (ê, î, û, ...) stay.
const std::array<std::pair<const char16_t*, char16_t>, 14> ACENTOS = {{
    {u"áàãâä", u'a'},
    {u"ÁÀÃÂÄ", u'A'},
    {u"éè", u'e'},
    {u"ÉÈ", u'E'},
    {u"íì", u'i'},
    {u"ÍÌ", u'I'},
    {u"óòöõô", u'o'},
    {u"ÓÒÖÕÔ", u'O'},
    {u"úùü", u'u'},
    {u"ÚÙÜ", u'U'},
    {u"ç", u'c'},
    {u"Ç", u'C'},
    {u"ñ", u'n'},
    {u"Ñ", u'N'},
}};

// The symbols the router files refuse, by code point.
constexpr char16_t SIMBOLOS[] = {
    0x003C, 0x003E, 0x0021, 0x0040, 0x0023, 0x0024, 0x0025, 0x00A8, 0x0026, 0x002A, 0x0028, 0x0029,
    0x005F, 0x002B, 0x003D, 0x007B, 0x007D, 0x005B, 0x005D, 0x003F, 0x003B, 0x003A, 0x002C, 0x007C,
    0x0022, 0x007E, 0x005E, 0x00B4, 0x0060, 0x00E6, 0x00C6, 0x00F8, 0x00A3, 0x00D8, 0x0192, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00BD, 0x00BC, 0x00DF, 0x00B5, 0x00FE, 0x00FD, 0x00DD,
};

}  // namespace

// Only the ASCII digits count, unlike QChar::isDigit, which accepts other scripts: "12.345-6"
// gives "123456".
QString SomenteNumeros(const QString& Texto) {
    QString r;
    for (QChar c : Texto)
        if (c >= u'0' && c <= u'9') r += c;
    return r;
}

QString RemoveAcentos(const QString& Texto, bool RemoveSimbolos) {
    QString r = Texto;
    // Each letter is exchanged for exactly one other, so "Ação" becomes "Acao" and the length
    // holds. A letter written as base plus combining mark is not matched.
    for (const auto& [acentuadas, simples] : ACENTOS)
        for (const char16_t* a = acentuadas; *a; ++a) r.replace(QChar(*a), QChar(simples));
    // From here on the text can get shorter, so padding to a fixed width has to come after this
    // call.
    if (RemoveSimbolos)
        for (char16_t s : SIMBOLOS) r.remove(QChar(s));
    return r;
}

QString Espacos(int Quantidade) { return Quantidade > 0 ? QString(Quantidade, u' ') : QString(); }

QString TrocaCaractere(const QString& Texto, QChar De, QChar Para) {
    QString r = Texto;
    r.replace(De, Para);
    return r;
}

rtl::Variant Nvl(const rtl::Variant& Valor, const rtl::Variant& Padrao) { return Valor.isNull() ? Padrao : Valor; }
