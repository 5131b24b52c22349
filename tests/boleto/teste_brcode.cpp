/*
 * Pins down the text of a PIX QR Code for a dynamic charge, from its parts up to the whole. The
 * checksum and the amount text are tested alone, and whole payloads are compared character by
 * character. Inputs that allow no payload must throw an rtl::Exception whose message names the
 * cause. A payload is a run of fields, each with a two-digit id, a two-digit length and its value,
 * so changing one value can alter its length and the closing checksum too.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "boleto/BrCode.h"
#include "plataforma/rtl/Excecoes.h"

using boleto::crc16CcittFalse;
using boleto::payloadCobrancaDinamica;

namespace {

// It has 48 characters, so the payloads below carry it as 2548, inside a 26 field of length 70: 4
// + 14 for br.gov.bcb.pix plus 4 + 48 for the location.
const char* const LOCATION_MANUAL = "pix.example.com/8b3da2f39a4140d1a91abd93113bd441";

// The text handed to the checksum ends in 6304, the id and length of the checksum field itself:
// these are summed too, and just the four digits of the result are left out.
TEST(BrCode, crcDoValorDeVerificacaoEDoExemploEstaticoDoManual) {
    EXPECT_EQ(crc16CcittFalse("123456789"), 0x29B1);
    // The static example of the central bank's manual closes with 1D3D.
    EXPECT_EQ(crc16CcittFalse("00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-4266554400005204000053039865802"
                              "BR5913Fulano de Tal6008BRASILIA62070503***6304"),
              0x1D3D);
}

struct CasoPayload {
    const char* nome;
    QString location, recebedor, cidade;
    // 0 leaves field 54 out of the payload; 123.45 gives 5406123.45, that is id 54, length 06 and
    // the amount.
    double valor;
    const char* esperado;
};

TEST(BrCode, payloadDaCobrancaDinamica) {
    const std::vector<CasoPayload> casos = {
        {"exemplo dinâmico do manual", LOCATION_MANUAL, "Fulano de Tal", "BRASILIA", 0,
         "00020101021226700014br.gov.bcb.pix2548pix.example.com/8b3da2f39a4140d1a91abd93113bd4415204000053039865802BR"
         "5913Fulano de Tal6008BRASILIA62070503***630464E4"},
        {"location com https://", QStringLiteral("https://") + LOCATION_MANUAL, "Fulano de Tal", "BRASILIA", 0,
         "00020101021226700014br.gov.bcb.pix2548pix.example.com/8b3da2f39a4140d1a91abd93113bd4415204000053039865802BR"
         "5913Fulano de Tal6008BRASILIA62070503***630464E4"},
        {"com valor", LOCATION_MANUAL, "Fulano de Tal", "BRASILIA", 123.45,
         "00020101021226700014br.gov.bcb.pix2548pix.example.com/8b3da2f39a4140d1a91abd93113bd441520400005303986540612"
         "3.455802BR5913Fulano de Tal6008BRASILIA62070503***63042E64"},
        {"nome e cidade cortados, sem acentos", LOCATION_MANUAL, "  Padaria São João da Esquina Ltda ",
         "São José dos Campos", 0,
         "00020101021226700014br.gov.bcb.pix2548pix.example.com/8b3da2f39a4140d1a91abd93113bd4415204000053039865802BR"
         "5925Padaria Sao Joao da Esqui6015Sao Jose dos Ca62070503***63049FE2"},
        {"CRC com zeros à esquerda", "pix.psp-teste.local/qr/v2/cob/000007", "Fulano de Tal", "BRASILIA", 0,
         "00020101021226580014br.gov.bcb.pix2536pix.psp-teste.local/qr/v2/cob/0000075204000053039865802BR5913Fulano "
         "de Tal6008BRASILIA62070503***63040042"},
    };
    for (const CasoPayload& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(payloadCobrancaDinamica(c.location, c.recebedor, c.cidade, c.valor).toStdString(), c.esperado);
    }
}

// The limit for the location follows from the two-digit length of field 26: 18 characters for the
// br.gov.bcb.pix part and 4 for the location's own id and length leave 99 - 22 = 77.
TEST(BrCode, semLocationNomeOuCidadeOuComLocationLongaDemaisNaoHaPayload) {
    const QString longa = QStringLiteral("pix.example.com/") + QString(62, QLatin1Char('a'));  // 78 characters
    // A location of blanks counts as missing, while a blank inside one is refused with the same
    // message as a location that is too long.
    const std::vector<std::tuple<const char*, QString, QString, QString, const char*>> casos = {
        {"sem location", QStringLiteral("  "), "Fulano", "BRASILIA", "não tem location"},
        {"location longa", longa, "Fulano", "BRASILIA", "não cabe no QR Code"},
        {"location com espaço", "pix.example.com/a b", "Fulano", "BRASILIA", "não cabe no QR Code"},
        {"sem nome", LOCATION_MANUAL, " ", "BRASILIA", "nome do recebedor"},
        {"sem cidade", LOCATION_MANUAL, "Fulano", "", "cidade do recebedor"},
    };
    for (const auto& [nome, location, recebedor, cidade, mensagem] : casos) {
        SCOPED_TRACE(nome);
        try {
            payloadCobrancaDinamica(location, recebedor, cidade);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "sem exceção";
        } catch (const rtl::Exception& e) {
            EXPECT_THAT(e.Message().toStdString(), ::testing::HasSubstr(mensagem));
        }
    }
    // With 77 characters field 26 is exactly full at 99 and must still be accepted.
    EXPECT_NO_THROW(payloadCobrancaDinamica(longa.left(77), QStringLiteral("F"), QStringLiteral("B")));
}

// 19.999 shows that the amount is rounded, not cut. 9999999999.99 fills the 13 characters: ten
// digits, the point and two decimals.
TEST(BrCode, valorComDuasCasasEPonto) {
    EXPECT_EQ(boleto::textoValorPix(0), "0.00");
    EXPECT_EQ(boleto::textoValorPix(1234.5), "1234.50");
    EXPECT_EQ(boleto::textoValorPix(19.999), "20.00");
    EXPECT_EQ(boleto::textoValorPix(9999999999.99), "9999999999.99");
}

// The amount field holds 13 characters: a larger amount, or one that is no
// number, is refused, in the payload too, which never leaves it out.
TEST(BrCode, valorQueNaoCabeNoCampoERecusado) {
    // 9.22e16 is 9.22e18 in cents, just under the 64-bit limit of about 9.223e18, and the message
    // must still print it correctly. 9999999999.995 shows that the width is measured after
    // rounding: it becomes 10000000000.00, one character too many.
    const struct {
        const char* nome;
        double valor;
        const char* mensagem;
    } casos[] = {
        {"perto do limite de 64 bits", 9.22e16, "O valor 92200000000000000.00 não cabe no campo de valor do PIX"},
        {"negativo perto do limite", -9.22e16, "O valor -92200000000000000.00 não cabe no campo de valor do PIX"},
        {"14 caracteres", 1e11, "O valor 100000000000.00 não cabe no campo de valor do PIX (até 13 caracteres"},
        {"arredondado para 14", 9999999999.995, "não cabe no campo de valor do PIX"},
        {"infinito", HUGE_VAL, "não cabe no campo de valor do PIX"},
        {"não é número", std::nan(""), "não cabe no campo de valor do PIX"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            boleto::textoValorPix(c.valor);
            ADD_FAILURE() << "textoValorPix sem exceção";
        } catch (const rtl::Exception& e) {
            EXPECT_THAT(e.Message().toStdString(), ::testing::HasSubstr(c.mensagem));
        }
        // This needs a try of its own, because the throw above has already left the first one. The
        // negative case expects the field message here too, so the width is checked ahead of the
        // sign.
        try {
            const QString p =
                payloadCobrancaDinamica(LOCATION_MANUAL, QStringLiteral("Fulano"), QStringLiteral("B"), c.valor);
            ADD_FAILURE() << "payload sem exceção: " << p.toStdString();
        } catch (const rtl::Exception& e) {
            EXPECT_THAT(e.Message().toStdString(), ::testing::HasSubstr(c.mensagem));
        }
    }
    // -5.00 would fit in the field, so here the payload's own refusal of negative amounts has to
    // act.
    try {
        payloadCobrancaDinamica(LOCATION_MANUAL, QStringLiteral("Fulano"), QStringLiteral("B"), -5);
        ADD_FAILURE() << "payload negativo sem exceção";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message().toStdString(), "O valor -5.00 da cobrança PIX é negativo.");
    }
    // The largest amount the field holds goes in whole; one under half a
    // cent is no amount.
    EXPECT_THAT(
        payloadCobrancaDinamica(LOCATION_MANUAL, QStringLiteral("F"), QStringLiteral("B"), 9999999999.99).toStdString(),
        ::testing::HasSubstr("53039865413"
                             "9999999999.99"
                             "5802BR"));
    // 5303986 runs straight into 5802BR: 0.004 rounds to 0.00, so field 54 is absent, just as with
    // an amount of 0.
    EXPECT_THAT(payloadCobrancaDinamica(LOCATION_MANUAL, QStringLiteral("F"), QStringLiteral("B"), 0.004).toStdString(),
                ::testing::HasSubstr("53039865802BR"));
}

}  // namespace
