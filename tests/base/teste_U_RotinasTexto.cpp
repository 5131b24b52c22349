/*
 * Checks the text helpers and Nvl with fixed inputs and expected outputs. They are called
 * directly, with no database or fixture, so each test stands alone.
 */
#include <gtest/gtest.h>

#include "base/U_RotinasTexto.h"

using rtl::Variant;

TEST(U_RotinasTexto, RemoveAcentos) {
    struct Caso {
        const char* texto;
        bool simbolos;
        const char* esperado;
    };
    // With false only accents are replaced; with true symbols are dropped too, and nothing takes
    // their place: "7, nº 10" becomes "7 n 10". Letters such as "ê", "î" and "û" stay as they are
    // in both modes.
    const Caso casos[] = {
        {"JOSÉ DA CONCEIÇÃO", false, "JOSE DA CONCEICAO"},
        {"JOSÉ DA CONCEIÇÃO", true, "JOSE DA CONCEICAO"},
        {"áàãâä ÁÀÃÂÄ éè ÉÈ íì ÍÌ óòöõô ÓÒÖÕÔ úùü ÚÙÜ ç Ç ñ Ñ", false,
         "aaaaa AAAAA ee EE ii II ooooo OOOOO uuu UUU c C n N"},
        {"você Ê î û", true, "você Ê î û"},
        {"Rua 7, nº 10 (fundos)", true, "Rua 7 n 10 fundos"},
        {"Rua 7, nº 10 (fundos)", false, "Rua 7, nº 10 (fundos)"},
        {"<>!@#$%¨&*()_+={}[]?;:,|\"~^´`æÆø£Øƒªº¿®½¼ßµþýÝ", true, ""},
        {"ý", false, "ý"},
        {"Av. S/N - C:\\casa 'A' 12", true, "Av. S/N - C\\casa 'A' 12"},
    };
    for (const Caso& c : casos) {
        // Adds the input text to a failure, since all cases share one EXPECT.
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(RemoveAcentos(QString::fromUtf8(c.texto), c.simbolos), QString::fromUtf8(c.esperado));
    }
}

TEST(U_RotinasTexto, SomenteNumerosEspacosTrocaCaractere) {
    EXPECT_EQ(SomenteNumeros(QStringLiteral("12.345.678/0001-95")), QStringLiteral("12345678000195"));
    // Only 0 to 9 count as digits; superscripts and the Arabic-Indic three are dropped.
    EXPECT_EQ(SomenteNumeros(QStringLiteral("CEP 89.201-100 ²³٣")), QStringLiteral("89201100"));
    EXPECT_EQ(SomenteNumeros(QString()), QString());
    EXPECT_EQ(Espacos(3), QStringLiteral("   "));
    EXPECT_EQ(Espacos(0), QString());
    EXPECT_EQ(Espacos(-2), QString());
    EXPECT_EQ(TrocaCaractere(QStringLiteral("16/12/2026"), u'/', u'-'), QStringLiteral("16-12-2026"));
    EXPECT_EQ(TrocaCaractere(QStringLiteral("1.234.5"), u'.', u','), QStringLiteral("1,234,5"));
    EXPECT_EQ(TrocaCaractere(QString(), u'/', u'-'), QString());
}

TEST(U_RotinasTexto, Nvl) {
    // Only Null is replaced: zero, Empty and an empty string come back as they are.
    EXPECT_EQ(Nvl(Variant::Null(), Variant(20)), Variant(20));
    EXPECT_EQ(Nvl(Variant(0), Variant(20)), Variant(0));
    EXPECT_EQ(Nvl(Variant(), Variant(20)).tipo(), rtl::VarType::Empty);
    EXPECT_EQ(Nvl(Variant(QStringLiteral("")), Variant(20)).tipo(), rtl::VarType::UString);
}
