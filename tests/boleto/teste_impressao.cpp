// Filling the slip layouts: each rule read back from the filled elements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>

#include "BoletoExemplo.h"
#include "boleto/cbCodigoBarra.h"
#include "boleto/cbRegistro.h"
#include "boleto/cbTexto.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/apoio/ImpressaoQt.h"

using namespace boleto;
using rtl::Currency;
using rtl::TDateTime;

namespace {

// A bank that publishes no FormatarBoleto: the working texts print as the
// filling built them. Its nosso-número digit is always 7.
void registraBancoSemFormatacao() {
    // The function-local static runs the registration once, on the first call. Later calls find
    // the value already initialised, so registraClasseBanco never gets the same class twice from
    // here.
    static const bool feito = [] {
        TcbClasseBanco c;
        // The digits in the class name are the code "992" that the test hands to
        // preencheBoletoExemplo.
        c.NomeClasse = "TcbBanco992";
        c.GetNomeBanco = [] { return QStringLiteral("BANCO DE TESTE"); };
        c.CalcularDigitoNossoNumero = [](const TcbTitulo&) { return QStringLiteral("7"); };
        // The free field of a Brazilian bar code takes 25 digits, after the 19 that hold bank,
        // currency, check digit, due factor and amount. This one is exactly 25 long, so the code
        // can reach its 44 digits.
        c.GetCampoLivreCodigoBarra = [](const TcbTitulo&) { return QStringLiteral("1234567890123456789012345"); };
        registraClasseBanco(c);
        return true;
    }();
    (void)feito;
}

// Switches on the two bands a sample title leaves off, the delivery receipt and the registration
// copy. A band that is off keeps its design texts, so a test that reads an element ending in
// "Entrega" or "2" has to call this before boletoPreenchido.
void todasAsPartes(TcbTitulo& t) {
    t.ImprimeComprovanteEntrega = aSim;
    t.ImprimeFichaRegistro = tSim;
}

// Runs f and gives back the message of the rtl::Exception it throws. If nothing is thrown, the
// marker text comes back instead, so a comparison with the expected message fails and shows why.
// An exception of another type passes through and fails the test by itself.
QString Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(nenhum erro)");
}

// The endings that tell apart the copies of one field: delivery receipt, payer's receipt (no
// ending), registration copy and compensation slip.
const char* const Sufixos[] = {"Entrega", "", "2", "3"};
// The three bands below the delivery receipt, in the order that the expected values per band are
// listed in the tests.
const char* const SufixosInferiores[] = {"", "2", "3"};

// Joins a field's stem to a band's ending: "txtCarteira" with "3" gives "txtCarteira3", and with
// "" the stem alone, which is the payer's receipt. A few elements break this pattern in spelling,
// and tests must name those in full.
QString nome(const char* radical, const char* sufixo) {
    return QString::fromLatin1(radical) + QString::fromLatin1(sufixo);
}

// The logo images of a band that show a picture.
QStringList logosVisiveis(const LayoutBoleto& b, ParteBoleto p) {
    // A logo counts as shown when it still holds a picture; its visivel flag is not looked at.
    // Since the whole list is returned, comparing it with a single name also catches a second logo
    // left behind in the same band.
    QStringList vistos;
    for (const QString& n : b.logotipos(p))
        if (!b.imagem(n).imagem.isNull()) vistos << n;
    return vistos;
}

}  // namespace

// A nosso número made of zeros alone, or empty, stops the filling before any layout comes back.
// The message quotes the text as given: "000" ends in "(000)!" and the empty one in "()!".
TEST(Boleto, NossoNumeroEmBrancoOuZeroParaAntesDeImprimir) {
    for (const char* nn : {"0", "000", ""}) {
        TcbTitulo t;
        preencheBoletoExemplo(t, "341");
        t.NossoNumero = QString::fromLatin1(nn);
        EXPECT_EQ(Erro([&] { t.boletoPreenchido(); }),
                  QStringLiteral("Nosso Número em branco ou Inválido (%1)!").arg(QString::fromLatin1(nn)));
    }
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    // A letter in the number raises a conversion error instead of the message above, here with the
    // printed digit switched off.
    t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 0;
    t.NossoNumero = "12A";
    EXPECT_THROW(t.boletoPreenchido(), rtl::EConvertError);
}

// Follows one number, 123, through the fields built from it. With the bank's digit of 7 it prints
// as "123-7", and with ImprimirDigitoBoleto at 0 as "123"; the agency and code text is the same in
// both runs.
TEST(Boleto, TextosDeTrabalhoSemFormatacaoDoBanco) {
    registraBancoSemFormatacao();
    for (int digito : {1, 0}) {
        TcbTitulo t;
        preencheBoletoExemplo(t, "992");
        todasAsPartes(t);
        t.Cedente->ContaBancaria->ImprimirDigitoBoleto = digito;
        const auto b = t.boletoPreenchido();
        for (const char* s : Sufixos) {
            EXPECT_EQ(textoDe(*b, nome("txtNossoNumero", s)), digito ? "123-7" : "123") << s;
            EXPECT_EQ(textoDe(*b, nome("txtAgenciaCodigoCedente", s)), "1234/123456") << s;
        }
        for (const char* s : SufixosInferiores) {
            EXPECT_EQ(textoDe(*b, nome("txtCarteira", s)), "09");
            EXPECT_EQ(textoDe(*b, nome("txtEspecieDocumento", s)), "");
            EXPECT_EQ(textoDe(*b, nome("txtUsoBanco", s)), "");
            // The write-off code repeats the nosso número, and so follows the same switch for the
            // digit.
            EXPECT_EQ(textoDe(*b, nome("txtCodigoBaixa", s)), digito ? "123-7" : "123");
        }
        // The leading blank and the two blanks before the bank's name belong to the expected
        // title. The layout for unregistered titles builds its title differently, with " - "
        // before the bank.
        EXPECT_EQ(b->titulo, QString(" Cobrança - NF 4711  BANCO DE TESTE - Sacado: Mercearia Conceição"));
    }
}

// Compares the full list of instruction lines, so order, count and wording all matter. The lines
// come from three sources: the title's own text, those calculated from dates and amounts, and
// those about a title ceded through correspondent 320.
TEST(Boleto, LinhasDeInstrucao) {
    struct Caso {
        const char* nome;
        std::function<void(TcbTitulo&)> ajusta;
        QStringList linhas;
    };
    // Sets the amounts in centavos, so 1000 prints as "R$ 10,00" and 33 as "R$ 0,33". It gives no
    // date for abatement or discount: the abatement line then shows the due date, 10/03/2025,
    // while the discount line has no date at all.
    const auto variaveis = [](TcbTitulo& t) {
        t.GeraObsevacaoPadraoVariaveis = 1;
        t.DataVencimento = TDateTime::EncodeDate(2025, 3, 10);
        t.ValorAbatimento = Currency::deCentavos(1000);
        t.ValorDesconto = Currency::deCentavos(500);
        t.ValorMoraJuros = Currency::deCentavos(33);
        t.DataMoraJuros = TDateTime::EncodeDate(2025, 3, 11);
    };
    const QStringList proprias{"Não receber após 30 dias do vencimento", "Multa de 2% após o vencimento"};
    const QStringList calculadas{"Conceder abatimento de R$ 10,00 para pagamento até 10/03/2025",
                                 "Conceder desconto de R$ 5,00",
                                 "Cobrar juros de R$ 0,33 por dia de atraso para pagamento a partir de 11/03/2025"};
    // The texts are compared character by character, so "Titulo" without its accent is part of the
    // expectation, as is the CEP printed as bare digits in the address line.
    const QString cessao = "Titulo cedido fiduciariamente, não pagar diretamente a TRANSPORTES SAO JOAO LTDA";
    const QString razao = "TRANSPORTES SAO JOAO LTDA CNPJ: 12345678000195";
    const QString endereco = "Rua das Flores, 100 - 01310100 Centro São Paulo SP";
    // Makes the title a ceded one: correspondent 320 plus the company name and address that the
    // extra lines are built from. The bank stays as it was, so that each case can choose its own
    // afterwards.
    const auto cedida = [](TcbTitulo& t) {
        t.Cedente->RazaoSocial = "TRANSPORTES SAO JOAO LTDA";
        t.Cedente->ContaBancaria->BancoCorrespondente = "320";
        auto& e = t.Cedente->Endereco;
        e.Rua = "Rua das Flores";
        e.Numero = "100";
        e.CEP = "01310100";
        e.Bairro = "Centro";
        e.Cidade = "São Paulo";
        e.Estado = "SP";
    };
    // Each case changes a title already filled for bank 341. Those that call setCodigo replace the
    // bank's code alone, after the account data of the sample is in place.
    const Caso casos[] = {
        {"só as do título", [](TcbTitulo&) {}, proprias},
        {"sem as variáveis quando desligadas",
         [&](TcbTitulo& t) {
             variaveis(t);
             // Has to follow variaveis, which sets this switch to 1. The amounts and dates stay
             // filled, so the expected list shows that the switch by itself keeps the calculated
             // lines out.
             t.GeraObsevacaoPadraoVariaveis = 0;
         },
         proprias},
        {"variáveis antes das do título", variaveis, calculadas + proprias},
        {"datas de abatimento e desconto",
         [&](TcbTitulo& t) {
             variaveis(t);
             t.DataAbatimento = TDateTime::EncodeDate(2025, 3, 5);
             t.DataDesconto = TDateTime::EncodeDate(2025, 3, 6);
             // An empty date drops the "para pagamento a partir de" ending from the interest line.
             // The protest line, when there is one, comes before the other calculated lines.
             t.DataMoraJuros = TDateTime();
             t.DataProtesto = TDateTime::EncodeDate(2025, 3, 20);
         },
         QStringList{"Protestar em 20/03/2025", "Conceder abatimento de R$ 10,00 para pagamento até 05/03/2025",
                     "Conceder desconto de R$ 5,00 para pagamento até 06/03/2025",
                     "Cobrar juros de R$ 0,33 por dia de atraso"} +
             proprias},
        {"329 põe as do título primeiro",
         [](TcbTitulo& t) {
             // Under code 329 the title's own lines go first and the calculated ones after them,
             // the reverse of the order the 341 cases expect.
             t.Cedente->ContaBancaria->Banco.setCodigo("329");
             t.GeraObsevacaoPadraoVariaveis = 1;
             t.DataProtesto = TDateTime::EncodeDate(2025, 3, 20);
         },
         proprias + QStringList{"Protestar em 20/03/2025"}},
        {"cedido pelo 320, geral", cedida, proprias + QStringList{cessao, razao, endereco}},
        {"cedido pelo 320, 104",
         [&](TcbTitulo& t) {
             cedida(t);
             // Bank 104 takes the same three cession lines as the general layout, after the
             // title's own.
             t.Cedente->ContaBancaria->Banco.setCodigo("104");
         },
         proprias + QStringList{cessao, razao, endereco}},
        {"cedido pelo 320, sem registro",
         [&](TcbTitulo& t) {
             cedida(t);
             t.Cedente->ContaBancaria->Banco.setCodigo("399");
             // With bank 399 and no registration the warning not to pay the assignor directly is
             // left out; the company line and the address line remain.
             t.CobrancaRegistrada = 0;
         },
         proprias + QStringList{razao, endereco}},
        {"cedido pelo 320, 021",
         [&](TcbTitulo& t) {
             cedida(t);
             // Bank 021 prints none of the cession lines, although correspondent and address are
             // filled just as in the cases above.
             t.Cedente->ContaBancaria->Banco.setCodigo("021");
         },
         proprias},
        {"329 no 104 não muda a ordem",
         [](TcbTitulo& t) {
             // With code 104 the calculated protest line stays in front of the title's own lines,
             // which ties the reversed order to code 329.
             t.Cedente->ContaBancaria->Banco.setCodigo("104");
             t.GeraObsevacaoPadraoVariaveis = 1;
             t.DataProtesto = TDateTime::EncodeDate(2025, 3, 20);
         },
         QStringList{"Protestar em 20/03/2025"} + proprias},
    };
    for (const Caso& c : casos) {
        TcbTitulo t;
        preencheBoletoExemplo(t, "341");
        todasAsPartes(t);
        // The adjustment has to come before boletoPreenchido, which reads the title while it fills
        // the layout. Each case starts from a new title, so no setting leaks into the next one.
        c.ajusta(t);
        const auto b = t.boletoPreenchido();
        for (const char* s : SufixosInferiores)
            EXPECT_EQ(b->texto(nome("txtInstrucoes", s)).linhas(), c.linhas) << c.nome << " " << s;
    }
}

// Checks three things in each band's heading: the bank's name as text, the logo, and the bank's
// code with its digit. The choice depends on the bank and, for 237, on the correspondent: 229 or
// none gives "237-2", 707 gives "237-4".
TEST(Boleto, CabecalhoDoBancoNoLayoutGeral) {
    struct Caso {
        const char* banco;
        const char* correspondente;
        // In these three lists an empty list means that the case does not check that item, whereas
        // an empty string inside a list is an expectation: no text, or no logo, in that band.
        QStringList nomes;    // bank-name label per band
        QStringList logos;    // the one logo shown per band ("" none)
        QStringList codigos;  // bank code label per band
    };
    // Logo names are written as the layout spells them, with irregular forms such as
    // "imgNomeBanco03" and "imgNomebancoFibra2". Banks 707 and 224 show no logo in the delivery
    // receipt and print their name there instead. Bank 094 has the digit 9 in that receipt and 1
    // in the other bands.
    const Caso casos[] = {
        {"341",
         "",
         {"", "", "", ""},
         {"imgNomeBancoEntregaItau", "imgNomeBancoItau", "imgNomeBancoItau2", "imgNomeBancoItau3"},
         {"341-7", "341-7", "341-7", "341-7"}},
        {"399",
         "",
         {"HSBC", "HSBC", "HSBC", "HSBC"},
         {"imgNomeBancoEntrega", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco03"},
         {}},
        {"356",
         "",
         {"Banco Real ABN AMRO", "Banco Real ABN AMRO", "Banco Real ABN AMRO", "Banco Real ABN AMRO"},
         {"imgNomeBancoEntregaReal", "imgNomeBancoReal", "imgNomeBancoReal2", "imgNomeBancoReal3"},
         {}},
        {"707",
         "",
         {"DAYCOVAL", "", "", ""},
         {"", "imgNomeBancoDaycoval1", "imgNomeBancoDaycoval2", "imgNomeBancoDaycoval3"},
         {}},
        {"224",
         "",
         {"BANCO FIBRA", "", "", ""},
         {"", "imgNomeBancoFibra1", "imgNomebancoFibra2", "imgNomeBancoFibra3"},
         {}},
        {"643",
         "",
         {"", "", "", ""},
         {"imgNomeBancoEntregaPine", "imgNomeBancoPine1", "imgNomeBancoPine2", "imgNomeBancoPine3"},
         {}},
        {"594", "", {"ASA", "ASA", "ASA", "ASA"}, {"", "", "", ""}, {}},
        {"001",
         "",
         {"Banco do Brasil SA", "Banco do Brasil SA", "Banco do Brasil SA", "Banco do Brasil SA"},
         {"", "", "", ""},
         {"001-9", "001-9", "001-9", "001-9"}},
        {"237",
         "229",
         {"BRADESCO S.A.", "BRADESCO S.A.", "BRADESCO S.A.", "BRADESCO S.A."},
         {"", "", "", ""},
         {"237-2", "237-2", "237-2", "237-2"}},
        {"237", "707", {}, {}, {"237-4", "237-4", "237-4", "237-4"}},
        {"237", "", {}, {}, {"237-2", "237-2", "237-2", "237-2"}},
        {"748",
         "",
         {},
         {"imgNomeBancoEntregaSicredi", "imgNomeBancoSicredi", "imgNomeBancoSicredi2", "imgNomeBancoSicredi3"},
         {"748-X", "748-X", "748-X", "748-X"}},
        {"329", "", {}, {}, {"329-8", "329-8", "329-8", "329-8"}},
        {"094",
         "",
         {},
         {"imgNomeBancoEntregaFinaxis", "imgNomeBancoFinaxis", "imgNomeBancoFinaxis2", "imgNomeBancoFinaxis3"},
         {"094-9", "094-1", "094-1", "094-1"}},
    };
    for (const Caso& c : casos) {
        TcbTitulo t;
        preencheBoletoExemplo(t, c.banco);
        todasAsPartes(t);
        t.Cedente->ContaBancaria->BancoCorrespondente = c.correspondente;
        const auto b = t.boletoPreenchido();
        // Makes sure the bank was given the general layout before any element is read. An ASSERT
        // leaves the whole test, so the cases after a failing one do not run.
        ASSERT_NE(dynamic_cast<TBoleto*>(b.get()), nullptr);
        for (ParteBoleto p : PartesBoleto) {
            // The band's enum value serves as index into the expected lists, so these must keep
            // the order of ParteBoleto: delivery receipt, payer's receipt, registration copy,
            // compensation slip.
            const int i = int(p);
            const QString s = sufixoParte(p);
            // Without this test an unchecked list, which has no entries, would be indexed out of
            // range. The same holds for the two lists below.
            if (!c.nomes.isEmpty()) {
                EXPECT_EQ(textoDe(*b, "txtNomeBanco" + s), c.nomes[i]) << c.banco << " " << i;
            }
            if (!c.logos.isEmpty()) {
                // An empty expected name becomes an empty list, not a list with one empty name,
                // because logosVisiveis returns no entry at all for a band without a logo.
                EXPECT_EQ(logosVisiveis(*b, p), c.logos[i].isEmpty() ? QStringList() : QStringList{c.logos[i]})
                    << c.banco << " " << i;
            }
            if (!c.codigos.isEmpty()) {
                EXPECT_EQ(textoDe(*b, "txtCodigoBanco" + s), c.codigos[i]) << c.banco << " " << i;
            }
        }
    }
}

// The font of the bank's name changes with the bank: 8, 10 or 19 in these cases. For 594, the one
// with the largest letters, the label's top is checked as well.
TEST(Boleto, TamanhoEPosicaoDoNomeDoBanco) {
    struct Caso {
        const char* banco;
        double tamanho;
    };
    for (const Caso& c : {Caso{"004", 8}, Caso{"001", 10}, Caso{"594", 19}}) {
        TcbTitulo t;
        preencheBoletoExemplo(t, c.banco);
        todasAsPartes(t);
        const auto b = t.boletoPreenchido();
        // One top per band, in the order of ParteBoleto. The registration copy's label sits
        // highest, at 1.
        const double topos[] = {5, 4, 1, 5};
        for (ParteBoleto p : PartesBoleto) {
            const auto& rotulo = b->texto("txtNomeBanco" + sufixoParte(p));
            EXPECT_EQ(rotulo.fonte.tamanho, c.tamanho) << c.banco;
            if (QLatin1String(c.banco) == "594") {
                EXPECT_EQ(rotulo.y, topos[int(p)]);
            }
        }
    }
}

// Covers the headings of the three layouts other than the general one. Banks 021 and 104 lead to
// theirs by code; bank 399 does so when the title is also unregistered.
TEST(Boleto, CabecalhoDosOutrosLayouts) {
    {
        TcbTitulo t;
        preencheBoletoExemplo(t, "021");
        todasAsPartes(t);
        const auto b = t.boletoPreenchido();
        ASSERT_NE(dynamic_cast<TBoleto021*>(b.get()), nullptr);
        const QStringList logos{"imgNomeBancoEntregaBanestes", "imgNomeBancoBanestes1", "imgNomeBancoBanestes2",
                                "imgNomeBancoBanestes3"};
        for (ParteBoleto p : PartesBoleto) {
            EXPECT_EQ(logosVisiveis(*b, p), QStringList{logos[int(p)]});
            // This layout has no element for the bank's name, so procura returns null. The layout
            // of bank 104 does have the label, but leaves it blank.
            EXPECT_EQ(b->procura("txtNomeBanco" + sufixoParte(p)), nullptr);
            EXPECT_EQ(textoDe(*b, "txtCodigoBanco" + sufixoParte(p)), "021-3");
        }
    }
    {
        TcbTitulo t;
        preencheBoletoExemplo(t, "104");
        todasAsPartes(t);
        const auto b = t.boletoPreenchido();
        ASSERT_NE(dynamic_cast<TBoleto104*>(b.get()), nullptr);
        for (ParteBoleto p : PartesBoleto) {
            EXPECT_EQ(logosVisiveis(*b, p), QStringList{"imgNomeBanco" + sufixoParte(p)});
            EXPECT_EQ(textoDe(*b, "txtNomeBanco" + sufixoParte(p)), "");
            EXPECT_EQ(textoDe(*b, "txtCodigoBanco" + sufixoParte(p)), "104-0");
        }
        EXPECT_EQ(b->texto("txtNomeBanco3").fonte.tamanho, 15);
    }
    {
        TcbTitulo t;
        preencheBoletoExemplo(t, "399");
        todasAsPartes(t);
        // Registration is what selects the layout for bank 399: with 0 it is TBoletoSemRegistro,
        // while a registered title of the same bank goes to the general one.
        t.CobrancaRegistrada = 0;
        const auto b = t.boletoPreenchido();
        ASSERT_NE(dynamic_cast<TBoletoSemRegistro*>(b.get()), nullptr);
        const QStringList logos{"imgNomeBancoEntrega", "imgNomeBanco", "imgNomeBanco2", "imgNomeBanco03"};
        for (ParteBoleto p : PartesBoleto) {
            EXPECT_EQ(logosVisiveis(*b, p), QStringList{logos[int(p)]});
            EXPECT_EQ(textoDe(*b, "txtNomeBanco" + sufixoParte(p)), "HSBC");
        }
    }
}

// Caption and place of payment vary separately. The caption depends on bank and correspondent: 237
// names its own agencies when it has no correspondent, and shows the bare caption with 229 or 707.
TEST(Boleto, LocalDePagamento) {
    struct Caso {
        const char* banco;
        const char* correspondente;
        int cobrancaRegistrada;
        QString rotulo;  // the caption of the lower bands
        QString local;
        double tamanho;
    };
    const QString maiusculo = "PAGÁVEL EM SÃO PAULO";
    // The place is typed in mixed case and printed in capitals, except for bank 409, which keeps
    // it as typed. Bank 001 uses a font of 7 where the others use 8. The last case is bank 399 on
    // the layout for unregistered titles.
    const Caso casos[] = {
        {"341", "", 1, "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)", maiusculo, 8},
        {"399", "", 1, "Local de Pagamento (Pagar preferencialmente em agência do HSBC)", maiusculo, 8},
        {"409", "", 1, "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.", "Pagável em São Paulo", 8},
        {"001", "", 1, "Local de Pagamento", maiusculo, 7},
        {"329", "", 1, "Local de Pagamento", maiusculo, 8},
        {"237", "229", 1, "Local de Pagamento", maiusculo, 8},
        {"237", "707", 1, "Local de Pagamento", maiusculo, 8},
        {"237", "", 1, "Local de Pagamento (Pagável preferencialmente em qualquer Agência BRADESCO S.A.)", maiusculo,
         8},
        {"033", "", 1, "Local de Pagamento (Pagável preferencialmente em qualquer Agência )", maiusculo, 8},
        {"104", "", 1, "Local de Pagamento", maiusculo, 8},
        {"021", "", 1, "Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)", maiusculo,
         8},
        {"399", "", 0, "Local de Pagamento (Pagar preferencialmente em agência do HSBC)", maiusculo, 8},
    };
    for (const Caso& c : casos) {
        TcbTitulo t;
        preencheBoletoExemplo(t, c.banco);
        todasAsPartes(t);
        t.Cedente->ContaBancaria->BancoCorrespondente = c.correspondente;
        t.CobrancaRegistrada = c.cobrancaRegistrada;
        t.LocalPagamento = "Pagável em São Paulo";
        const auto b = t.boletoPreenchido();
        for (const char* s : SufixosInferiores) {
            EXPECT_EQ(textoDe(*b, nome("lblLocalPagamento", s)), c.rotulo) << c.banco << c.correspondente;
            EXPECT_EQ(textoDe(*b, nome("txtLocalPagamento", s)), c.local) << c.banco;
            EXPECT_EQ(b->texto(nome("txtLocalPagamento", s)).fonte.tamanho, c.tamanho) << c.banco;
        }
        // The delivery receipt follows the same rule for capitals as the lower bands; neither its
        // caption nor its font is checked here.
        EXPECT_EQ(textoDe(*b, "txtLocalPagamentoEntrega"), c.local);
    }
}

// The beneficiary's block has two arrangements. With an address, the name stands beside the
// caption, at x 48, and the address goes below it. Without one, the name moves down and back to x
// 8, under a caption that has moved up.
TEST(Boleto, NomeEEnderecoDoBeneficiario) {
    // What one band should show: text, positions in the layout's units, and whether the address
    // line is visible.
    struct Esperado {
        QString nome;
        int topoNome, topoEndereco, esquerdaNome, topoRotulo;
        bool endereco;
    };
    struct Caso {
        const char* nome;
        const char* banco;
        const char* correspondente;
        const char* endereco;
        Esperado partes[3];  // payer's receipt, registration copy, compensation slip
        QString entrega;
    };
    const QString cedente = "TRANSPORTES SÃO JOÃO LTDA";
    const QString comCNPJ = cedente + "      CNPJ: 12345678000195";
    // In the payer's receipt, for instance, the name goes from top 61 to 71 and its caption from
    // 63 to 61 when there is no address. Correspondent 707 adds its bank's name after the
    // beneficiary's, and 637 adds the CNPJ in the lower bands. With 021 the added name appears in
    // the registration copy alone, and the compensation slip is arranged as if the address were
    // empty.
    const Caso casos[] = {
        {"com endereço",
         "341",
         "",
         "Rua das Flores, 100",
         {{cedente, 61, 74, 48, 63, true}, {cedente, 59, 72, 48, 61, true}, {cedente, 63, 76, 48, 65, true}},
         cedente},
        {"sem endereço",
         "341",
         "",
         "",
         {{cedente, 71, 74, 8, 61, false}, {cedente, 68, 72, 8, 59, false}, {cedente, 72, 76, 8, 61, false}},
         cedente},
        {"correspondente 707",
         "237",
         "707",
         "",
         {{cedente + " / BANCO DAYCOVAL S.A", 71, 74, 8, 61, false},
          {cedente + " / BANCO DAYCOVAL S.A", 68, 72, 8, 59, false},
          {cedente + " / BANCO DAYCOVAL S.A", 72, 76, 8, 61, false}},
         cedente + " / BANCO DAYCOVAL S.A"},
        {"correspondente 637",
         "399",
         "637",
         "",
         {{comCNPJ, 71, 74, 8, 61, false}, {comCNPJ, 68, 72, 8, 59, false}, {comCNPJ, 72, 76, 8, 61, false}},
         cedente},
        {"021: só o nome, e a ficha de compensação sem endereço",
         "021",
         "707",
         "Rua das Flores, 100",
         {{cedente, 61, 74, 48, 63, true},
          {cedente + " / BANCO DAYCOVAL S.A", 59, 72, 48, 61, true},
          {cedente, 72, 76, 8, 61, false}},
         cedente},
    };
    for (const Caso& c : casos) {
        TcbTitulo t;
        preencheBoletoExemplo(t, c.banco);
        todasAsPartes(t);
        // Correspondent and address decide both texts and positions during the filling, so they
        // must be set before it.
        t.Cedente->ContaBancaria->BancoCorrespondente = c.correspondente;
        t.Cedente->EnderecoCedente = c.endereco;
        const auto b = t.boletoPreenchido();
        EXPECT_EQ(textoDe(*b, "txtNomeCedenteEntrega"), c.entrega) << c.nome;
        for (int i = 0; i < 3; ++i) {
            const char* s = SufixosInferiores[i];
            const Esperado& e = c.partes[i];
            const auto& n = b->texto(nome("txtNomeCedente", s));
            const auto& end = b->texto(nome("txtEnderecoCedente", s));
            EXPECT_EQ(n.texto, e.nome) << c.nome << " " << i;
            // The four positions are compared as one vector, so a failure prints them together.
            // The order is top of the name, top of the address, left of the name, top of the
            // caption.
            EXPECT_EQ((std::vector<double>{n.y, end.y, n.x, b->texto(nome("lblNomeCedente", s)).y}),
                      (std::vector<double>{double(e.topoNome), double(e.topoEndereco), double(e.esquerdaNome),
                                           double(e.topoRotulo)}))
                << c.nome << " " << i;
            EXPECT_EQ(end.visivel, e.endereco) << c.nome << " " << i;
            // A hidden address must also be empty, even when the title has one, as in the
            // compensation slip of the 021 case.
            EXPECT_EQ(end.texto, e.endereco ? QString::fromUtf8(c.endereco) : QString()) << c.nome << " " << i;
        }
    }
}

// The layout for unregistered titles puts the CNPJ beside the name in the lower bands without
// needing a correspondent. Street and complement come from Endereco and go to two elements of
// their own, in place of an address line per band.
TEST(Boleto, BeneficiarioDoLayoutSemRegistro) {
    TcbTitulo t;
    preencheBoletoExemplo(t, "399");
    todasAsPartes(t);
    t.CobrancaRegistrada = 0;
    t.Cedente->Endereco.Rua = "Rua das Flores, 100";
    t.Cedente->Endereco.Complemento = "01310-100 SP";
    t.Parcela = "2/3";
    const auto b = t.boletoPreenchido();
    EXPECT_EQ(textoDe(*b, "txtNomeCedenteEntrega"), QString("TRANSPORTES SÃO JOÃO LTDA"));
    for (const char* s : SufixosInferiores) {
        EXPECT_EQ(textoDe(*b, nome("txtNomeCedente", s)),
                  QString("TRANSPORTES SÃO JOÃO LTDA      CNPJ: 12345678000195"));
        EXPECT_EQ(textoDe(*b, nome("txtParcela", s)), "2/3");
        EXPECT_EQ(b->procura(nome("txtEnderecoCedente", s)), nullptr);
    }
    EXPECT_EQ(textoDe(*b, "txtCedenteRuaNumeroComplementoBairro"), "Rua das Flores, 100");
    EXPECT_EQ(textoDe(*b, "txtCedenteCEPEstado"), "01310-100 SP");
}

// Payer and guarantor follow different rules: the payer's number is masked by its type of
// registration, while the guarantor's mask does not depend on the type.
TEST(Boleto, PagadorEAvalista) {
    struct Caso {
        TTipoInscricao tipo;
        const char* numero;
        QString esperado;
    };
    // A CPF of nine digits fills the mask from the left and leaves blanks at the end: "345678909"
    // becomes "345.678.909-  ". A number of type tiOutro prints as it is, with no prefix.
    const Caso casos[] = {
        {tiPessoaFisica, "12345678909", "CPF: 123.456.789-09"},
        {tiPessoaFisica, "345678909", "CPF: 345.678.909-  "},
        {tiPessoaJuridica, "98765432000110", "CNPJ: 98.765.432/0001-10"},
        {tiOutro, "EX-12345", "EX-12345"},
    };
    for (const Caso& c : casos) {
        TcbTitulo t;
        preencheBoletoExemplo(t, "341");
        t.Sacado.TipoInscricao = c.tipo;
        t.Sacado.NumeroCPFCGC = c.numero;
        const auto b = t.boletoPreenchido();
        // The registration copy is off in these titles and would still hold its design text, so
        // the ending "2" is left out.
        for (const char* s : {"", "3"}) EXPECT_EQ(textoDe(*b, nome("txtSacadoCPFCGC", s)), c.esperado) << c.numero;
    }
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    todasAsPartes(t);
    // A short CEP keeps the mask's blanks. "3014" gives "3014 -   ", and the four blanks that
    // separate the parts of the line follow, so seven stand between the hyphen and the district.
    t.Sacado.Endereco.CEP = "3014";
    t.SacadoAvalista->Nome = "Financeira São Luís";
    t.SacadoAvalista->TipoInscricao = tiPessoaFisica;
    t.SacadoAvalista->NumeroCPFCGC = "12345678909";
    auto b = t.boletoPreenchido();
    EXPECT_EQ(textoDe(*b, "txtSacadoNomeEntrega"), QString("MERCEARIA CONCEIÇÃO"));
    for (const char* s : SufixosInferiores) {
        EXPECT_EQ(textoDe(*b, nome("txtSacadoNome", s)), QString("MERCEARIA CONCEIÇÃO"));
        EXPECT_EQ(textoDe(*b, nome("txtSacadoRuaNumeroComplemento", s)), "AVENIDA BRASIL, 2500   LOJA 3");
        EXPECT_EQ(textoDe(*b, nome("txtSacadoCEPBairroCidadeEstado", s)),
                  QString("3014 -       FUNCIONÁRIOS    BELO HORIZONTE    MG"));
    }
    for (const char* s : {"", "3"}) {
        EXPECT_EQ(textoDe(*b, nome("txtSacadoAvalistaNome", s)), QString("FINANCEIRA SÃO LUÍS"));
        // The guarantor always goes through the CNPJ mask, an 11-digit CPF too.
        EXPECT_EQ(textoDe(*b, nome("txtSacadoAvalistaCPFCGC", s)), "CNPJ: 12.345.678/909 -  ");
        EXPECT_EQ(textoDe(*b, nome("lblSacadoAvalista", s)), "Sacador / Avalista ");
    }
    // The name alone decides whether the guarantor is printed. Its number is still filled here,
    // yet number and caption must be blank as well.
    t.SacadoAvalista->Nome.clear();
    // Each call builds a new layout from the title as it is now; the one filled earlier does not
    // follow later changes.
    b = t.boletoPreenchido();
    for (const char* s : {"", "3"})
        for (const char* radical : {"txtSacadoAvalistaNome", "txtSacadoAvalistaCPFCGC", "lblSacadoAvalista"})
            EXPECT_EQ(textoDe(*b, nome(radical, s)), "") << radical << s;
}

// Checks the mask routine directly, with complete, short and empty texts.
TEST(Boleto, MascarasDoSlip) {
    // The slip core's mask routine is the one rule of every mask the slips use.
    struct Caso {
        const char* mascara;
        const char* texto;
        const char* esperado;
    };
    // Each 0 takes one digit from left to right, a backslash makes the next character literal, and
    // the part after the last semicolon is the blank for positions left over. Eleven digits in the
    // fourteen of a CNPJ give "12.345.678/909 -  ": one blank ends the group of four, and two
    // stand for the final pair.
    const Caso casos[] = {
        {"!000\\.000\\.000\\-00;0; ", "12345678909", "123.456.789-09"},
        {"!000\\.000\\.000\\-00;0; ", "", "   .   .   -  "},
        {"!00\\.000\\.000\\/0000\\-00;0; ", "98765432000110", "98.765.432/0001-10"},
        {"!00\\.000\\.000\\/0000\\-00;0; ", "12345678909", "12.345.678/909 -  "},
        {"00000-000;0; ", "30140071", "30140-071"},
        {"00000-000;0; ", "3014", "3014 -   "},
    };
    for (const Caso& c : casos) EXPECT_EQ(AplicaMascara(c.mascara, c.texto), c.esperado) << c.mascara << " " << c.texto;
}

// Fills a title with one amount or date of each kind and follows each to its field.
TEST(Boleto, ValoresEDatas) {
    // Static, so that the lambda below can use it without a capture.
    static const QDateTime agora(QDate(2026, 7, 15), QTime(9, 30));
    // trocaRelogio returns the clock that was in use, which is put back right after the filling.
    // The texts are fixed by then, so the checks do not need the false clock.
    const auto anterior = TDateTime::trocaRelogio([] { return agora; });
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    todasAsPartes(t);
    // A date far from the clock's shows which of the two is printed: the slip must carry
    // 15/07/2026, not this one.
    t.DataProcessamento = TDateTime::EncodeDate(2020, 1, 1);
    t.ValorDocumento = Currency::deCentavos(123456789);
    t.DescontoAbatimento = Currency::deCentavos(1050);
    // An amount of zero prints as an empty field, not as "0,00".
    t.ValorCobrado = Currency();
    // These credits are printed in the txtValorMoraMultaB fields, where 199 centavos read "1,99".
    t.ValorOutrosCreditos = Currency::deCentavos(199);
    t.AceiteDocumento = adSim;
    t.Cedente->ContaBancaria->CIP = "865";
    t.Cedente->ContaBancaria->BoletoResponsabilidade = "S";
    const auto b = t.boletoPreenchido();
    TDateTime::trocaRelogio(anterior);
    for (const char* s : Sufixos) {
        EXPECT_EQ(textoDe(*b, nome("txtDataProcessamento", s)), "15/07/2026");
        EXPECT_EQ(textoDe(*b, nome("txtValorDocumento", s)), "1.234.567,89");
        EXPECT_EQ(textoDe(*b, nome("txtDataVencimento", s)), "01/03/2025");
    }
    // The three CIP elements differ in the case of their letters, so nome could not build all the
    // names from one stem.
    EXPECT_EQ(textoDe(*b, "txtCIP"), "865");
    EXPECT_EQ(textoDe(*b, "txtCip2"), "865");
    EXPECT_EQ(textoDe(*b, "txtCIP3"), "865");
    for (const char* s : SufixosInferiores) {
        EXPECT_EQ(textoDe(*b, nome("txtDataDocumento", s)), "20/11/2024");
        EXPECT_EQ(textoDe(*b, nome("txtAceite", s)), "S");
        EXPECT_EQ(textoDe(*b, nome("txtValorDescontoAbatimento", s)), "10,50");
        EXPECT_EQ(textoDe(*b, nome("txtValorCobrado", s)), "");
        EXPECT_EQ(textoDe(*b, nome("txtValorMoraMultaB", s)), "1,99");
        EXPECT_EQ(textoDe(*b, nome("txtEspecieMoeda", s)), "R$");
        EXPECT_EQ(
            textoDe(*b, nome("lblInstrucoes", s)),
            "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)");
    }
}

// Rules that hold for a single bank, or for a bank together with its registration, each on titles
// of its own.
TEST(Boleto, RegrasDeBancos) {
    {  // 341 without registration: no carteira, deductions or additions in the lower bands
        TcbTitulo t;
        preencheBoletoExemplo(t, "341");
        todasAsPartes(t);
        t.CobrancaRegistrada = 0;
        // The amounts are not zero on purpose: a zero would print blank for any bank, and the
        // blanks expected below must come from the rule for unregistered titles.
        t.DescontoAbatimento = t.ValorCobrado = t.ValorOutrosCreditos = Currency::deCentavos(100);
        const auto b = t.boletoPreenchido();
        for (const char* s : SufixosInferiores)
            for (const char* radical : {"txtCarteira", "txtValorDescontoAbatimento", "txtValorCobrado",
                                        "txtValorMoraMultaB", "lblOutrasDeducoes", "lblOutrosAcrescimos"})
                EXPECT_EQ(textoDe(*b, nome(radical, s)), "") << radical << s;
    }
    for (const char* carteira : {"101", "102"}) {
        TcbTitulo t;
        preencheBoletoExemplo(t, "033");
        t.Carteira = carteira;
        const auto b = t.boletoPreenchido();
        // Carteira 101 of bank 033 prints as "RCR"; 102 prints as its own number.
        EXPECT_EQ(textoDe(*b, "txtCarteira3"), QLatin1String(carteira) == "101" ? "RCR" : "102");
    }
    {  // 399 registered: general layout, its kind and currency, its bank's texts
        TcbTitulo t;
        preencheBoletoExemplo(t, "399");
        t.NossoNumero = "1234567890";
        const auto b = t.boletoPreenchido();
        ASSERT_NE(dynamic_cast<TBoleto*>(b.get()), nullptr);
        EXPECT_EQ(textoDe(*b, "txtEspecieDocumento3"), "PD");
        EXPECT_EQ(textoDe(*b, "txtEspecieMoeda3"), "REAL");
        EXPECT_EQ(textoDe(*b, "txtAgenciaCodigoCedente3"), "1234/67890-12");
        // The digit is taken from the title's own calculation, so this checks that the printed
        // text uses it, not the arithmetic behind it.
        EXPECT_EQ(textoDe(*b, "txtNossoNumero3"), "1234567890-" + t.CalcularDigitoNossoNumero());
    }
    {  // 399 unregistered: its own layout, code alone, no digit, blanks
        TcbTitulo t;
        preencheBoletoExemplo(t, "399");
        todasAsPartes(t);
        t.CobrancaRegistrada = 0;
        const auto b = t.boletoPreenchido();
        ASSERT_NE(dynamic_cast<TBoletoSemRegistro*>(b.get()), nullptr);
        EXPECT_EQ(b->titulo, QString("Cobrança - NF 4711 - HSBC - Sacado: Mercearia Conceição"));
        for (const char* s : Sufixos) {
            EXPECT_EQ(textoDe(*b, nome("txtAgenciaCodigoCedente", s)), "123456");
            EXPECT_EQ(textoDe(*b, nome("txtNossoNumero", s)), "123");
            // This layout leaves the processing date blank, where the general one prints the
            // clock's date.
            EXPECT_EQ(textoDe(*b, nome("txtDataProcessamento", s)), "");
            EXPECT_EQ(textoDe(*b, nome("txtCodigoBanco", s)), "399-" + t.Cedente->ContaBancaria->Banco.Digito());
        }
        for (const char* s : SufixosInferiores)
            for (const char* radical : {"txtEspecieDocumento", "txtAceite", "txtCodigoBaixa"})
                EXPECT_EQ(textoDe(*b, nome(radical, s)), "") << radical << s;
    }
    {  // 104: its captions and its receipt's digitable line
        TcbTitulo t;
        preencheBoletoExemplo(t, "104");
        todasAsPartes(t);
        t.Cedente->ContaBancaria->BoletoResponsabilidade = "S";
        const auto b = t.boletoPreenchido();
        // The line is the title's digitable line again, in an element with the ending "4" that
        // belongs to none of the four bands' usual names.
        EXPECT_EQ(textoDe(*b, "txtLinhaDigitavel4"), t.CodigoBarra()->LinhaDigitavel());
        EXPECT_EQ(textoDe(*b, "lblInstrucoes"), QString("Instruções (Texto de Responsabilidade do Sacador/Avalista)"));
        // The captions of the two bands differ by the full stop before the parenthesis.
        EXPECT_EQ(textoDe(*b, "lblInstrucoes2"),
                  QString("Instruções (Texto de Responsabilidade do Sacador/Avalista.)"));
        EXPECT_EQ(b->procura("txtCIP3"), nullptr);
        // The same title is filled again after the change, and the caption now names the
        // beneficiary as responsible for the text.
        t.Cedente->ContaBancaria->BoletoResponsabilidade = "N";
        EXPECT_EQ(textoDe(*t.boletoPreenchido(), "lblInstrucoes3"),
                  QString("Instruções (Texto de Responsabilidade do Beneficiário)"));
    }
}

// The switch on the beneficiary exchanges two headings in the payer's receipt: with "1" the
// digitable line and "Recibo Pagador" appear, with "0" the lblReciboSacado label does. The
// compensation slip carries the line in both cases.
TEST(Boleto, LinhaDigitavelNoReciboDoPagador) {
    for (const char* banco : {"341", "021"})
        for (bool mostra : {true, false}) {
            TcbTitulo t;
            preencheBoletoExemplo(t, banco);
            t.Cedente->LinhaDigitavelRecibPagador = mostra ? "1" : "0";
            const auto b = t.boletoPreenchido();
            // A reference into the layout held by b, so it must not be used after b is gone.
            const auto& linha = b->texto("txtLinhaDigitavel");
            EXPECT_EQ(linha.texto, mostra ? t.CodigoBarra()->LinhaDigitavel() : QString()) << banco;
            EXPECT_EQ(linha.visivel, mostra);
            EXPECT_EQ(b->texto("lblReciboSacado").visivel, !mostra);
            EXPECT_EQ(b->texto("lblReciboPagador").visivel, mostra);
            EXPECT_EQ(textoDe(*b, "lblReciboPagador"), mostra ? "Recibo Pagador" : "");
            EXPECT_EQ(textoDe(*b, "txtLinhaDigitavel3"), t.CodigoBarra()->LinhaDigitavel());
        }
}

// Filling the slip also writes to the title: the key stored there is replaced by the one taken
// from the bar code.
TEST(Boleto, ChaveAsbaceDoCodigoDeBarrasImpresso) {
    TcbTitulo t;
    preencheBoletoExemplo(t, "021");
    todasAsPartes(t);
    t.ChaveASBACE = "antiga";
    const auto b = t.boletoPreenchido();
    // Position 19, counted from zero, is where the free field starts, so this takes the last 25 of
    // the code's 44 digits.
    const QString chave = t.CodigoBarra()->Codigo.mid(19);
    EXPECT_EQ(t.ChaveASBACE, chave);
    for (const char* n : {"txtChaveASBACE1", "txtChaveASBACE2", "txtChaveASBACE3"})
        EXPECT_EQ(textoDe(*b, n), "CHAVE ASBACE: " + chave);
}

// The picture appears when generation is switched on and there is a code to draw. The other two
// cases each take away one of these conditions.
TEST(Boleto, QRCodePix) {
    struct Caso {
        int gerar;
        const char* codigo;
        bool mostra;
    };
    for (const Caso& c :
         {Caso{1, "00020126360014br.gov.bcb.pix", true}, Caso{1, "", false}, Caso{0, "0002012636", false}}) {
        TcbTitulo t;
        preencheBoletoExemplo(t, "341");
        todasAsPartes(t);
        t.EmissaoQrCode->Gerar = c.gerar;
        t.QRCodePix->QrCode = c.codigo;
        const auto b = t.boletoPreenchido();
        for (const char* s : SufixosInferiores) {
            const auto& qr = b->imagem(nome("ImgQRCode", s));
            EXPECT_EQ(qr.visivel, c.mostra) << c.codigo;
            EXPECT_EQ(qr.imagem.isNull(), !c.mostra);
            // The code takes its room from the instructions: their width falls from 502 to 368,
            // 134 less, and their font from 7 to 6. Without a code both keep the full size.
            EXPECT_EQ(b->texto(nome("txtInstrucoes", s)).largura, c.mostra ? 368 : 502);
            EXPECT_EQ(b->texto(nome("txtInstrucoes", s)).fonte.tamanho, c.mostra ? 6 : 7);
        }
    }
}

// A sample title prints the payer's receipt and the compensation slip; the delivery receipt and
// the registration copy have to be asked for.
TEST(Boleto, PartesImpressas) {
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    auto b = t.boletoPreenchido();
    EXPECT_FALSE(b->QRBandComprovanteEntrega.ativa);
    EXPECT_TRUE(b->QRSubDetail1.ativa);
    EXPECT_FALSE(b->QRFichaRegistro.ativa);
    EXPECT_TRUE(b->bandDetalhe.ativa);
    // A band switched off is not filled.
    EXPECT_EQ(textoDe(*b, "txtNossoNumeroEntrega"), QString("Nosso Número"));
    EXPECT_EQ(textoDe(*b, "txtNossoNumero2"), QString("Nosso Número"));
    todasAsPartes(t);
    // The switches act at filling time, so the bands are read from a new layout, not from the one
    // built above.
    b = t.boletoPreenchido();
    EXPECT_TRUE(b->QRBandComprovanteEntrega.ativa);
    EXPECT_TRUE(b->QRFichaRegistro.ativa);
}

// Every value field of every layout loses its design placeholder.
TEST(Boleto, NenhumMarcadorDoDesenhoFica) {
    struct Caso {
        const char* banco;
        int cobrancaRegistrada;
        // Builds the same layout unfilled, to read the placeholders from. It has to be the class
        // that the bank and registration of the case lead to.
        std::function<std::unique_ptr<LayoutBoleto>()> desenho;
    };
    const Caso casos[] = {
        {"341", 1, [] { return std::make_unique<TBoleto>(); }},
        {"021", 1, [] { return std::make_unique<TBoleto021>(); }},
        {"104", 1, [] { return std::make_unique<TBoleto104>(); }},
        {"399", 0, [] { return std::make_unique<TBoletoSemRegistro>(); }},
    };
    for (const Caso& c : casos) {
        TcbTitulo t;
        preencheBoletoExemplo(t, c.banco);
        todasAsPartes(t);
        t.CobrancaRegistrada = c.cobrancaRegistrada;
        t.Cedente->LinhaDigitavelRecibPagador = "1";
        const auto b = t.boletoPreenchido();
        const auto desenho = c.desenho();
        int campos = 0;
        for (const auto& faixa : desenho->faixas())
            for (const auto& e : faixa->elementos()) {
                // Keeps to text elements whose names start with "txt". Captions start with "lbl"
                // and may rightly keep their design text.
                auto* marcador = dynamic_cast<const relatorio::Texto*>(e.get());
                if (!marcador || !e->nome().startsWith("txt")) continue;
                ++campos;
                // A field left blank passes as well; what fails is one that still shows the text
                // of the design.
                EXPECT_NE(textoDe(*b, e->nome()), marcador->texto) << c.banco << " " << qPrintable(e->nome());
            }
        // Guards against a loop that finds next to nothing to compare and so would pass without
        // checking anything.
        EXPECT_GT(campos, 100) << c.banco;
    }
}

// The two messages show the order of the steps: with the digit printed, its calculation meets the
// unknown bank first; without it, the filling gets as far as looking up the name.
TEST(Boleto, ErrosDoRegistroParamOBoleto) {
    struct Caso {
        int digito;
        QString erro;
    };
    // A code without a bank class: the nosso-número digit, or else the bank's name, stops the slip.
    for (const Caso& c :
         {Caso{1, "Os boletos para o banco 995 não estão disponíveis"}, Caso{0, "O banco 995 não está disponível"}}) {
        TcbTitulo t;
        preencheBoletoExemplo(t, "995");
        t.Cedente->ContaBancaria->ImprimirDigitoBoleto = c.digito;
        EXPECT_EQ(Erro([&] { t.boletoPreenchido(); }), c.erro);
    }
}

// Reads the layouts as designed, without filling them. Each logo of the general layout that is
// checked here already holds its picture, which is why a filled band must be left with the chosen
// one alone.
TEST(Boleto, LogotiposDosLayouts) {
    const TBoleto geral;
    EXPECT_EQ(geral.logotipos(ParteBoleto::ComprovanteEntrega).size(), 16);
    for (ParteBoleto p : {ParteBoleto::ReciboPagador, ParteBoleto::FichaRegistro, ParteBoleto::FichaCompensacao})
        EXPECT_EQ(geral.logotipos(p).size(), 18);
    // Names with an irregular ending or spelling, which a search by the common pattern could miss.
    // Each may belong to any of the three lower bands.
    for (const char* n :
         {"imgNomeBanco03", "imgNomeBancoFibra1", "imgNomeBancoPine1", "imgNomeBancoDaycoval1", "imgNomebancoFibra2"})
        EXPECT_TRUE(geral.logotipos(ParteBoleto::ReciboPagador).contains(n) ||
                    geral.logotipos(ParteBoleto::FichaRegistro).contains(n) ||
                    geral.logotipos(ParteBoleto::FichaCompensacao).contains(n))
            << n;
    // One picture per bank, the same in every band, at the box's top left.
    for (const QString& banco : {QStringLiteral("341"), QStringLiteral("399"), QStringLiteral("033")}) {
        const QImage desenho = geral.desenhoDe(geral.logotipoDoBanco(ParteBoleto::ComprovanteEntrega, banco));
        // Needed before the comparisons, because two null images would count as equal.
        ASSERT_FALSE(desenho.isNull()) << qPrintable(banco);
        for (ParteBoleto p : PartesBoleto) {
            const auto& img = geral.imagem(geral.logotipoDoBanco(p, banco));
            EXPECT_EQ(img.imagem, desenho);
            EXPECT_EQ(QSizeF(img.largura, img.altura), QSizeF(132, 32));
        }
    }
    // Two different banks must not share a drawing, which the comparisons within one bank would
    // not notice.
    EXPECT_NE(geral.desenhoDe("imgNomeBancoItau3"), geral.desenhoDe("imgNomeBancoSantander3"));
    EXPECT_EQ(TBoleto021().logotipos(ParteBoleto::ReciboPagador), QStringList{"imgNomeBancoBanestes1"});
    EXPECT_EQ(TBoleto104().logotipos(ParteBoleto::FichaCompensacao), QStringList{"imgNomeBanco3"});
    // The compensation slip of this layout has two logos, and the comparison fixes their order
    // too.
    EXPECT_EQ(TBoletoSemRegistro().logotipos(ParteBoleto::FichaCompensacao),
              (QStringList{"imgNomeBanco03", "imgNomeBancoReal3"}));
}
