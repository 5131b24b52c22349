/*
 * Tests the 44-digit bar code of a bank slip, from the title's data to the drawn image. A title is
 * filled in, CodigoBarra() builds the code object from it or throws, and that object gives the
 * typed line and the picture. The digits are laid out as bank (3), currency (1), general check
 * digit (1), due date factor (4), amount in cents (10) and the bank's free field (25), and the
 * tests slice the code by these positions.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "TituloExemplo.h"
#include "boleto/cbCodigoBarra.h"
#include "boleto/cbRegistro.h"
#include "plataforma/rtl/Excecoes.h"

using namespace boleto;
using rtl::Currency;
using rtl::TDateTime;

namespace {

// The worked title of bank 341.
void preencheItau(TcbTitulo& t) {
    t.Cedente->ContaBancaria->Banco.setCodigo("341");
    t.Cedente->ContaBancaria->CodigoAgencia = "0057";
    t.Cedente->ContaBancaria->NumeroConta = "12345";
    t.Carteira = "109";
    t.NossoNumero = "12345678";
    t.DataVencimento = TDateTime::EncodeDate(2025, 3, 1);
    t.ValorDocumento = Currency::deCentavos(12345);
}

// A bank whose free field is given by the test.
QString campoLivreDoTeste;
// The bank is registered once per run, because the static is initialised on the first call only.
// Its lambda reads campoLivreDoTeste each time it runs, so a test sets the free field by assigning
// that variable before it asks for the code.
void registraBancoDeCampoLivre() {
    static const bool feito = [] {
        TcbClasseBanco c;
        c.NomeClasse = "TcbBanco991";
        c.GetCampoLivreCodigoBarra = [](const TcbTitulo&) { return campoLivreDoTeste; };
        registraClasseBanco(c);
        return true;
    }();
    (void)feito;
}

// Gives the message of the rtl::Exception thrown, or an empty string when the code was built. An
// exception of another type goes on to the test.
QString Erro(TcbTitulo& t) {
    try {
        t.CodigoBarra();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return {};
}

int pixelsEscuros(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

}  // namespace

TEST(CodigoBarra, ExemploDoItau) {
    TcbTitulo t;
    preencheItau(t);
    // The 25 digits are 109, 12345678, check digit 0, 0057, 12345, check digit 7 and 000.
    EXPECT_EQ(localizaClasseBanco("341")->GetCampoLivreCodigoBarra(t), "1091234567800057123457000");
    const auto cb = t.CodigoBarra();
    EXPECT_EQ(cb->Codigo, "34191100700000123451091234567800057123457000");
    // The free field is spread over the first three groups as 10912, 3456780005 and 7123457000,
    // each closed by its own check digit (3, 6 and 1). The general digit follows, then the factor
    // 1007 joined to the amount.
    EXPECT_EQ(cb->LinhaDigitavel(), "34191.09123 34567.800056 71234.570001 1 10070000012345");
    EXPECT_EQ(cb->LinhaDigitavel().size(), 54);
}

// With 7 cents the weighted sum is 627 = 57 * 11, with 16 cents it is 628. Taking the remainder
// from 11 would give 11 and 10, neither a single digit, so both become 1.
TEST(CodigoBarra, DigitoGeralNuncaEZero) {
    // Amounts of 0,07 and 0,16 leave remainders 0 and 1 of the weighted sum.
    for (auto [centavos, codigo] : {std::pair{7, "34191100700000000071091234567800057123457000"},
                                    std::pair{16, "34191100700000000161091234567800057123457000"}}) {
        TcbTitulo t;
        preencheItau(t);
        t.ValorDocumento = Currency::deCentavos(centavos);
        EXPECT_EQ(t.CodigoBarra()->Codigo, codigo);
    }
}

TEST(CodigoBarra, VencimentoEValorForaDoPadrao) {
    TcbTitulo t;
    preencheItau(t);
    t.DataVencimento = TDateTime();
    EXPECT_EQ(t.CodigoBarra()->Codigo.mid(5, 4), "0000");  // no due date
    t.DataVencimento = TDateTime::EncodeDate(1997, 10, 6);
    EXPECT_EQ(Erro(t), "A data de vencimento 06/10/1997 é anterior ao início do fator de vencimento (07/10/1997)");
    // A valid date again, so that the errors below can come from the amount alone.
    t.DataVencimento = TDateTime::EncodeDate(2025, 3, 1);

    // The amount has room for ten digits of cents: 99.999.999,99 fills them, and one cent more
    // needs eleven.
    t.ValorDocumento = Currency::deCentavos(9'999'999'999LL);
    EXPECT_EQ(t.CodigoBarra()->Codigo.mid(9, 10), "9999999999");
    t.ValorDocumento = Currency::deCentavos(10'000'000'000LL);
    EXPECT_EQ(Erro(t), "O valor do documento (100.000.000,00) não cabe no código de barras");
    t.ValorDocumento = Currency::deCentavos(-1);
    EXPECT_EQ(Erro(t), "O valor do documento (-0,01) não cabe no código de barras");
}

TEST(CodigoBarra, CampoLivreDeveTer25Digitos) {
    registraBancoDeCampoLivre();
    TcbTitulo t;
    preencheItau(t);
    t.Cedente->ContaBancaria->Banco.setCodigo("991");
    campoLivreDoTeste = "123456789012345678901234";
    EXPECT_EQ(Erro(t), "O campo livre do código de barras do banco 991 deve ter 25 dígitos (123456789012345678901234)");
    // The length is right but one character is a letter, so counting alone is not enough.
    campoLivreDoTeste = "12345678901234567890123X5";
    EXPECT_FALSE(Erro(t).isEmpty());
    campoLivreDoTeste = "1234567890123456789012345";
    EXPECT_EQ(t.CodigoBarra()->Codigo.right(25), campoLivreDoTeste);
}

TEST(CodigoBarra, ChaveAsbaceSoParaOBanestes) {
    TcbTitulo t;
    preencheTituloExemplo(t, "021");
    t.NossoNumero = "13021294";
    const auto cb = t.CodigoBarra();
    EXPECT_EQ(t.ChaveASBACE, cb->Codigo.right(25));
    TcbTitulo itau;
    preencheItau(itau);
    // A key left from earlier must be cleared when the title's bank is not 021.
    itau.ChaveASBACE = "antiga";
    itau.CodigoBarra();
    EXPECT_TRUE(itau.ChaveASBACE.isEmpty());
}

TEST(CodigoBarra, ImagemLidaPorUmLeitorDeCodigoDeBarras) {
    const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
    ASSERT_FALSE(zbarimg.isEmpty()) << "zbarimg (zbar-tools) is needed";
    TcbTitulo t;
    preencheItau(t);
    const auto cb = t.CodigoBarra();
    const QImage img = cb->Imagem();
    // Start 4 narrow, 44 digits of 2 wide and 3 narrow elements, stop wide + 2 narrow.
    ASSERT_EQ(img.width(), 4 + 44 * 9 + 5);
    ASSERT_EQ(img.height(), 50);

    // Readers want a quiet zone and a few pixels a module: scale and pad.
    const int escala = 3, margem = 40;
    QImage folha(img.width() * escala + 2 * margem, img.height() * escala + 2 * margem, QImage::Format_RGB32);
    folha.fill(Qt::white);
    // FastTransformation repeats pixels without blending them, so the bars keep hard edges and
    // their 3 to 1 widths.
    const QImage ampliada =
        img.scaled(img.width() * escala, img.height() * escala, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < ampliada.height(); ++y)
        for (int x = 0; x < ampliada.width(); ++x) folha.setPixel(x + margem, y + margem, ampliada.pixel(x, y));
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("codigo.png");
    ASSERT_TRUE(folha.save(arquivo));

    QProcess leitor;
    // Only interleaved 2 of 5 is enabled, so no other symbology can answer. With --raw the digits
    // come without the type in front.
    leitor.start(zbarimg, {"--raw", "-q", "-Sdisable", "-Si25.enable", arquivo});
    ASSERT_TRUE(leitor.waitForFinished(20000));
    EXPECT_EQ(QString::fromLatin1(leitor.readAllStandardOutput()).trimmed(), cb->Codigo);
}

TEST(CodigoBarra, ImagemDeCodigoImparOuInvalido) {
    TcbCobCodBar impar, comZero, invalido;
    // Interleaved 2 of 5 encodes digits in pairs, so an odd count gets a leading zero: 123 is
    // drawn as 0123.
    impar.Codigo = "123";
    comZero.Codigo = "0123";
    EXPECT_EQ(impar.Imagem(), comZero.Imagem());
    invalido.Codigo = "12A4";
    const QImage erro = invalido.Imagem();
    EXPECT_GT(erro.width(), 0);
    EXPECT_GT(pixelsEscuros(erro), 0);  // the word "Erro", no bars
    // 0123 is 4 + 4 * 9 + 5 = 45 pixels wide, so the error picture must stay under 245.
    EXPECT_LT(erro.width(), comZero.Imagem().width() + 200);
}
