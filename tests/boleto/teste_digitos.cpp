#include <gtest/gtest.h>

#include "boleto/cbDigitos.h"
#include "plataforma/rtl/Excecoes.h"

using namespace boleto;
using rtl::TDateTime;

TEST(DigitosVerificadores, RotinasComuns) {
    EXPECT_EQ(DigitoModulo10("261533"), "4");
    EXPECT_EQ(DigitoModulo10("0000"), "0");
    // Bank code digits: modulo 11, weights up to 9.
    for (auto [codigo, digito] : {std::pair{"341", "7"}, {"001", "9"}, {"104", "0"}, {"237", "2"}, {"033", "7"}})
        EXPECT_EQ(DigitoModulo11(codigo, 9, false), digito) << codigo;
    // "19": 1*3 + 9*2 = 21, remainder 10: raw gives two characters.
    EXPECT_EQ(DigitoModulo11("19", 9, true), "10");
    EXPECT_EQ(DigitoModulo11("19", 9, false), "1");
    // Remainders 0 ("0") and 1 ("6": 12) give 0.
    EXPECT_EQ(DigitoModulo11("0", 9, false), "0");
    EXPECT_EQ(DigitoModulo11("6", 9, false), "0");
    // Weights restart at 2 after the base: "1000000" with base 7 weighs the 1 by 2.
    EXPECT_EQ(DigitoModulo11("1000000", 7, true), "2");
    EXPECT_EQ(DigitoModulo11("1000000", 9, true), "8");
    EXPECT_EQ(DigitoModulo11Base9("1000000"), "3");
    // Modulo11Pesos turns remainders 0 and 1 around: "0" has r = 0, "5" r = 10, "6" r = 1.
    EXPECT_EQ(Modulo11Pesos("0", 9, false), "1");
    EXPECT_EQ(Modulo11Pesos("6", 9, false), "0");
    EXPECT_EQ(Modulo11Pesos("5", 9, false), "1");
    EXPECT_EQ(Modulo11Pesos("6", 9, true), "1");
    // Weights 0 1 9 7 3 1 9 7 3 from the left, the sum modulo 10 itself.
    EXPECT_EQ(Modulo10Ponderado("9111111"), "0");  // 0 + 1 + 9 + 7 + 3 + 1 + 9 = 30
    EXPECT_EQ(Modulo10Ponderado("0120000"), "9");  // 1 + 18
}

TEST(DigitosVerificadores, CaractereNaoNumericoEErroDeConversao) {
    EXPECT_THROW(DigitoModulo10("12A4"), rtl::EConvertError);
    EXPECT_THROW(DigitoModulo11("1 2", 9, false), rtl::EConvertError);
    EXPECT_THROW(Modulo10Ponderado("X1"), rtl::EConvertError);
    EXPECT_THROW(Modulo11Pesos("-1", 9, false), rtl::EConvertError);
}

TEST(FatorVencimento, ContaDesde1997EReiniciaEm2025) {
    struct Caso {
        TDateTime data;
        const char* fator;
    };
    const Caso casos[] = {
        {TDateTime::EncodeDate(1997, 10, 7), "0"},
        {TDateTime::EncodeDate(2000, 7, 3), "1000"},
        {TDateTime::EncodeDate(2025, 2, 21), "9999"},
        {TDateTime::EncodeDate(2025, 2, 22), "1000"},
        {TDateTime::EncodeDate(2025, 3, 1), "1007"},
        {TDateTime::EncodeDate(2025, 3, 1) + 0.75, "1007"},  // the time of day does not count
        {TDateTime::EncodeDate(1997, 10, 6), "-1"},
    };
    for (const Caso& c : casos) EXPECT_EQ(FatorVencimento(c.data), c.fator) << c.data.dias();
}
