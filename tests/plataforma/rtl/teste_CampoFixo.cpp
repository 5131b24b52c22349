/*
 * Runs campoFixo over a table of texts and widths, checking the padding, the side that is cut and
 * what happens when the width leaves no room.
 */
#include <gtest/gtest.h>

#include "plataforma/rtl/CampoFixo.h"
#include "tests/apoio/ImpressaoQt.h"

using namespace rtl;

TEST(CampoFixo, AlinhaPreencheECortaPelaPontaPedida) {
    struct Caso {
        const char* texto;
        int largura;
        Alinhamento alinhamento;
        char preenchimento;
        Corte corte;
        const char* campo;
    };
    // Corte names the end that loses characters: Inicio turns "123456" into "3456", Fim turns
    // "ABCDEF" into "ABCD", and Nenhum lets a long text exceed the width. A negative width acts as
    // zero, so -2 gives an empty field, but with Nenhum "AB" still comes out whole.
    const Caso casos[] = {
        {"12", 5, Alinhamento::Direita, '0', Corte::Inicio, "00012"},
        {"AB", 5, Alinhamento::Esquerda, ' ', Corte::Fim, "AB   "},
        {"ABCDEF", 4, Alinhamento::Esquerda, ' ', Corte::Fim, "ABCD"},
        {"123456", 4, Alinhamento::Direita, '0', Corte::Inicio, "3456"},
        {"ABCDEF", 4, Alinhamento::Esquerda, ' ', Corte::Nenhum, "ABCDEF"},
        {"ABCD", 4, Alinhamento::Direita, '0', Corte::Inicio, "ABCD"},
        {"", 3, Alinhamento::Direita, '0', Corte::Nenhum, "000"},
        {"AB", 0, Alinhamento::Esquerda, ' ', Corte::Fim, ""},
        {"AB", -2, Alinhamento::Esquerda, ' ', Corte::Fim, ""},
        {"AB", -2, Alinhamento::Esquerda, ' ', Corte::Nenhum, "AB"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " em " + std::to_string(c.largura));
        EXPECT_EQ(
            campoFixo(QString::fromLatin1(c.texto), c.largura, c.alinhamento, QLatin1Char(c.preenchimento), c.corte),
            QString::fromLatin1(c.campo));
    }
}
