#include <gtest/gtest.h>

#include "boleto/cbTexto.h"

using namespace boleto;

TEST(AjustaTexto, CampoDeLarguraFixa) {
    struct Caso {
        QString texto;
        int largura;
        bool esquerda;
        QChar preenchimento;
        QString esperado;
    };
    const Caso casos[] = {
        {"São Paulo", 10, true, u' ', "SAO PAULO "},
        {"12", 5, false, u'0', "00012"},
        {"123456", 4, false, u'0', "3456"},
        {"ABC", 2, true, u' ', "AB"},
        {"7", 3, false, u'#', "  7"},  // a fill that is no digit or letter pads with blanks
        {"", 3, false, u'0', "000"},
        {"  ação ç?ñ  ", 9, true, u'x', "ACAO C NX"},      // accents folded, '?' blanked, fill upper-cased
        {"Æthel Øre ×÷", 12, true, u' ', " THEL  RE   "},  // 198, 216, 215 and 247 become blanks
        {"João", 0, true, u' ', ""},
        {"€5", 3, false, u'0', "0 5"},
        // Capitals that are not one Latin-1 letter, and controls inside.
        {"Straße", 8, true, u' ', "STRASSE "},
        {"ÿµå", 3, true, u' ', "   "},
        {QString::fromUtf16(u"\u0131\uFB00x"), 5, true, u' ', "IFFX "},
        {"\tA\001b\177 ", 4, true, u' ', "A B "},
        {"Conceição", 5, false, u' ', "EICAO"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AjustaTexto(c.texto, c.largura, c.esquerda, c.preenchimento), c.esperado) << c.texto.toStdString();
}

TEST(RemoveZerosEsquerda, ComecaNoPrimeiroSignificativo) {
    EXPECT_EQ(RemoveZerosEsquerda("000120"), "120");
    EXPECT_EQ(RemoveZerosEsquerda("0-5"), "-5");
    EXPECT_EQ(RemoveZerosEsquerda("000"), "");
    EXPECT_EQ(RemoveZerosEsquerda("00A7"), "7");
}

TEST(AplicaMascara, MascarasDoBoletoEDoRelatorio) {
    struct Caso {
        QString mascara, texto, esperado;
    };
    const Caso casos[] = {
        {"!000\\.000\\.000\\-00;0; ", "12345678909", "123.456.789-09"},
        {"!00\\.000\\.000\\/0000\\-00;0; ", "12345678000195", "12.345.678/0001-95"},
        {"00000-000;0; ", "01310100", "01310-100"},
        {"00000-000;0; ", "0131010", "01310-10 "},  // a missing digit leaves a blank
        {"!###\\.###\\.###\\.###\\-##;0; ", "12345678909", "   .123.456.789-09"},
        {"!##\\.###\\.###\\/####\\-##;0; ", "12345678000195", "12.345.678/0001-95"},
        {"#####\\-##;0; ", "12345678", "12345-678"},  // text beyond the mask is kept
        {"!00\\.000\\.000\\/0000\\-00;0; ", "12345678909",
         "12.345.678/909 -  "},  // required positions fill from the left
        {">LL-00;0;_", "ab12", "AB-12"},
    };
    for (const Caso& c : casos) EXPECT_EQ(AplicaMascara(c.mascara, c.texto), c.esperado) << c.mascara.toStdString();
}
