/*
 * Checks the banks' slip rules against worked literals: the number's check digit, the 44-digit bar
 * code, the typed line and the five texts printed on a slip. A test fills a title with
 * preencheTituloExemplo and then changes what its case is about, in that order, because the fill
 * overwrites fields such as DigitoConta and CodigoCedente. The bank code stored in the account
 * decides which bank class answers. The tables build a new title for each row, and the single
 * tests after them take up remainders, the choice of year and overlong texts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TituloExemplo.h"
#include "boleto/cbBancos.h"
#include "boleto/cbCodigoBarra.h"
#include "boleto/cbRegistro.h"
#include "plataforma/rtl/Excecoes.h"

using namespace boleto;
using rtl::TDateTime;

namespace {

// The defaulted comparison covers all five texts, so a row of a table checks them together.
struct Textos {
    QString agenciaCodigoCedente, nossoNumero, carteira, especie, usoBanco;
    bool operator==(const Textos&) const = default;
};

// Used by the test library to show a mismatch. The quotes make blanks visible, which matters where
// " 12 " and "12" are different answers.
std::ostream& operator<<(std::ostream& os, const Textos& t) {
    return os << '"' << t.agenciaCodigoCedente.toStdString() << "\" \"" << t.nossoNumero.toStdString() << "\" \""
              << t.carteira.toStdString() << "\" \"" << t.especie.toStdString() << "\" \"" << t.usoBanco.toStdString()
              << '"';
}

// The five slip texts, starting from what a caller passes in.
Textos formataBoleto(const TcbTitulo& t) {
    // The single letters mark the texts a bank's class leaves alone: a "c" or "u" in an expected
    // row means that text was never assigned, whereas "" means it was emptied.
    Textos x{"a", "n", "c", "e", "u"};
    localizaClasseBanco(t.Cedente->ContaBancaria->Banco.Codigo())
        ->FormatarBoleto(t, x.agenciaCodigoCedente, x.nossoNumero, x.carteira, x.especie, x.usoBanco);
    return x;
}

}  // namespace

// One worked title per bank, and the variants that change a bank's rule.
TEST(Bancos, DigitoCodigoDeBarrasELinhaDigitavel) {
    // ajusta runs on the filled title and sets the number along with whatever else the row varies.
    // The digit is a text because it need not be one numeral: bank 021 gives "65" and bank 329 can
    // give "P".
    struct Caso {
        const char* banco;
        std::function<void(TcbTitulo&)> ajusta;
        const char* digito;
        const char* codigoBarra;
        const char* linha;
    };
    // The first row splits into bank 707, currency 9, check digit 8, factor 1007, value 0000012345
    // and a free field of 25 digits: agency 1234, 009, beneficiary 1234567, number 0031427945 and
    // its digit 3. The typed line carries the same data in another order. Its first field is 7079
    // and the free field's first five digits, 12340, closed by a check digit: doubling every other
    // digit from the right gives a sum of 33, and 7 completes it to 40.
    const Caso casos[] = {
        {"707", [](TcbTitulo& t) { t.NossoNumero = "31427945"; }, "3", "70798100700000123451234009123456700314279453",
         "70791.23407 09123.456700 03142.794530 8 10070000012345"},
        {"237", [](TcbTitulo& t) { t.NossoNumero = "50715839"; }, "3", "23791100700000123451234090005071583900678900",
         "23791.23405 90005.071585 39006.789000 1 10070000012345"},
        {"001", [](TcbTitulo& t) { t.NossoNumero = "51381235"; }, "0", "00193100700000123450000000000000005138123509",
         "00190.00009 00000.000000 51381.235095 3 10070000012345"},
        {"004", [](TcbTitulo& t) { t.NossoNumero = "17955846"; }, "1", "00491100700000123451234006789017955846109000",
         "00491.23409 06789.017958 58461.090001 1 10070000012345"},
        {"275", [](TcbTitulo& t) { t.NossoNumero = "26919677"; }, "3", "27595100700000123451234006789010000026919677",
         "27591.23405 06789.010003 00269.196770 5 10070000012345"},
        {"356", [](TcbTitulo& t) { t.NossoNumero = "95598926"; }, "0", "35692100700000123451234006789000000095598926",
         "35691.23403 06789.000004 00955.989264 2 10070000012345"},
        {"033", [](TcbTitulo& t) { t.NossoNumero = "6875845"; }, "6", "03391100700000123459012345600000687584560009",
         "03399.01233 45600.000686 75845.600099 1 10070000012345"},
        {"341", [](TcbTitulo& t) { t.NossoNumero = "12433373"; }, "0", "34191100700000123450091243337301234678900000",
         "34190.09125 43337.301238 46789.000000 1 10070000012345"},
        {"453", [](TcbTitulo& t) { t.NossoNumero = "19366758"; }, "1", "45393100700000123450234030000456293667581000",
         "45390.23400 30000.456290 36675.810000 3 10070000012345"},
        {"422", [](TcbTitulo& t) { t.NossoNumero = "34210966"; }, "9", "42297100700000123457012340006789073421096692",
         "42297.01232 40006.789073 34210.966924 7 10070000012345"},
        {"399",
         [](TcbTitulo& t) {
             t.NossoNumero = "68962541";
             // This layout wants a two-character account digit: agency 1234, account 67890 and 12
             // then fill eleven places, between the number with its digit and the closing 001.
             t.Cedente->ContaBancaria->DigitoConta = "12";
         },
         "0", "39998100700000123450068962541012346789012001", "39990.06897 62541.012340 67890.120016 8 10070000012345"},
        {"479", [](TcbTitulo& t) { t.NossoNumero = "29104874"; }, "9", "47994100700000123450001234560000002910487498",
         "47990.00122 34560.000001 29104.874986 4 10070000012345"},
        {"409", [](TcbTitulo& t) { t.NossoNumero = "54782417"; }, "3", "40991100700000123450425030112345005478241735",
         "40990.42501 30112.345001 54782.417353 1 10070000012345"},
        {"347", [](TcbTitulo& t) { t.NossoNumero = "87150123"; }, "7", "34793100700000123451234012345630000087150123",
         "34791.23402 12345.630003 00871.501235 3 10070000012345"},
        {"653", [](TcbTitulo& t) { t.NossoNumero = "5065955"; }, "6", "65396100700000123453000005065955000009990000",
         "65393.00001 05065.955006 00099.900003 6 10070000012345"},
        {"745", [](TcbTitulo& t) { t.NossoNumero = "62623890"; }, "0", "74591100700000123453009001234567000626238900",
         "74593.00906 01234.567004 06262.389007 1 10070000012345"},
        {"748", [](TcbTitulo& t) { t.NossoNumero = "66417999"; }, "8", "74891100700000123451966417999812340223456103",
         "74891.96647 17999.812344 02234.561039 1 10070000012345"},
        {"756", [](TcbTitulo& t) { t.NossoNumero = "61818405"; }, "9", "75691100700000123459123409123456718184059000",
         "75699.12343 09123.456718 81840.590004 1 10070000012345"},
        {"104", [](TcbTitulo& t) { t.NossoNumero = "53409069"; }, "9", "10492100700000123451234567000000000534090691",
         "10491.23456 67000.000009 05340.906915 2 10070000012345"},
        {"246", [](TcbTitulo& t) { t.NossoNumero = "67435452"; }, "4", "24692100700000123451234009123456700674354524",
         "24691.23406 09123.456700 06743.545243 2 10070000012345"},
        {"212", [](TcbTitulo& t) { t.NossoNumero = "77923525"; }, "5", "21293100700000123451234009123456700779235255",
         "21291.23408 09123.456700 07792.352556 3 10070000012345"},
        {"643", [](TcbTitulo& t) { t.NossoNumero = "26800786"; }, "8", "64393100700000123451234009123456700268007868",
         "64391.23404 09123.456700 02680.078686 3 10070000012345"},
        {"224", [](TcbTitulo& t) { t.NossoNumero = "55047300"; }, "0", "22497100700000123451234009123456700550473000",
         "22491.23403 09123.456700 05504.730002 7 10070000012345"},
        {"021", [](TcbTitulo& t) { t.NossoNumero = "13021294"; }, "65", "02199100700000123451302129400000678901402184",
         "02191.30218 29400.000674 89014.021847 9 10070000012345"},
        {"604", [](TcbTitulo& t) { t.NossoNumero = "66108950"; }, "5", "60496100700000123451234009123456700661089505",
         "60491.23406 09123.456700 06610.895051 6 10070000012345"},
        {"329", [](TcbTitulo& t) { t.NossoNumero = "32431504"; }, "P", "32993100700000123451234090003243150400678900",
         "32991.23400 90003.243152 04006.789004 3 10070000012345"},
        {"457", [](TcbTitulo& t) { t.NossoNumero = "3683187"; }, "4", "45791100700000123451234090000368318700678900",
         "45791.23409 90000.368317 87006.789009 1 10070000012345"},
        {"094", [](TcbTitulo& t) { t.NossoNumero = "95108345"; }, "4", "09495100700000123450000001234560095108345093",
         "09490.00004 01234.560090 51083.450935 5 10070000012345"},
        {"274", [](TcbTitulo& t) { t.NossoNumero = "36804922"; }, "3", "27494100700000123451234090003680492200678900",
         "27491.23408 90003.680494 22006.789006 4 10070000012345"},
        {"594", [](TcbTitulo& t) { t.NossoNumero = "70817085"; }, "4", "59499100700000123451234009123456700708170854",
         "59491.23409 09123.456700 07081.708542 9 10070000012345"},
        {"133", [](TcbTitulo& t) { t.NossoNumero = "55715717"; }, "7", "13399100700000123451234090005571571700678900",
         "13391.23406 90005.571576 17006.789006 9 10070000012345"},
        {"237",
         [](TcbTitulo& t) {
             t.NossoNumero = "87654321";
             // Correspondent 320 keeps the layout of the plain 237 row: 1234, 09, the number in
             // eleven places, account 0067890 and a 0.
             t.Cedente->ContaBancaria->BancoCorrespondente = "320";
         },
         "2", "23791100700000123451234090008765432100678900", "23791.23405 90008.765431 21006.789008 1 10070000012345"},
        {"237",
         [](TcbTitulo& t) {
             t.NossoNumero = "87654321";
             // Correspondent 422 puts the year 24, the number 87654321 and an inner digit 2 into
             // the eleven places of the number. The digit 4 expected from DigitoNossoNumero is a
             // different one and does not appear in the free field.
             t.Cedente->ContaBancaria->BancoCorrespondente = "422";
         },
         "4", "23794100700000123451234092487654321200678900", "23791.23405 92487.654326 12006.789007 4 10070000012345"},
        {"237",
         [](TcbTitulo& t) {
             t.NossoNumero = "87654321";
             // Correspondent 707 ends the free field with the beneficiary 0123456 and a 0, where
             // the plain layout has the account 0067890.
             t.Cedente->ContaBancaria->BancoCorrespondente = "707";
         },
         "7", "23797100700000123451234090008765432101234560", "23791.23405 90008.765431 21012.345605 7 10070000012345"},
        {"001",
         [](TcbTitulo& t) {
             t.NossoNumero = "87654321";
             // The length of the agreement code picks the layout. Six digits give the number in
             // eleven places, then agency 1234, beneficiary 00123456 and 09; the seven digits of
             // the example give six zeros, the number in seventeen places and 09.
             t.Cedente->CodigoConvenio = "123456";
         },
         "2", "00192100700000123450008765432112340012345609", "00190.00876 65432.112343 00123.456097 2 10070000012345"},
        {"033", [](TcbTitulo& t) { t.NossoNumero = "1234567"; }, "9", "03398100700000123459012345600000123456790009",
         "03399.01233 45600.000124 34567.900096 8 10070000012345"},
        {"399",
         [](TcbTitulo& t) {
             t.NossoNumero = "123456789012";
             // The unregistered layout is beneficiary 0123456, the number in thirteen places,
             // DataJuliana 0605 and a 2. The last three digits of the number are left out:
             // 123456789012 appears as 0000123456789.
             t.CobrancaRegistrada = 0;
         },
         "3", "39991100700000123450123456000012345678906052", "39990.12341 56000.012346 56789.060524 1 10070000012345"},
        {"399",
         [](TcbTitulo& t) {
             t.NossoNumero = "87654321";
             // Here the example's one-character account digit is enough: the number 0087654321 and
             // its digit 4 are followed by agency 1234, account and digit 0678901, and 001.
             t.Cedente->ContaBancaria->BancoCorrespondente = "637";
         },
         "4", "39991100700000123450087654321412340678901001", "39990.08760 54321.412345 06789.010011 1 10070000012345"},
        {"104",
         [](TcbTitulo& t) {
             t.NossoNumero = "24000000000012345";
             // The seventeen digits are taken apart: after beneficiary 0123456 come digits 3 to 5
             // (000), the first digit 2, digits 6 to 8 (000), the second digit 4, the last nine
             // 000012345 and a check digit 2.
             t.Cedente->Cedente7posicoes = true;
         },
         "9", "10498100700000123450123456000200040000123452", "10490.12345 56000.200040 00001.234525 8 10070000012345"},
        {"748",
         [](TcbTitulo& t) {
             t.NossoNumero = "24123";
             // A beneficiary code of 0 gives way to the account: 67890 stands after 123402, where
             // the earlier 748 row has 23456. The free field also begins with 3 in this row and
             // with 1 in the registered one.
             t.Cedente->CodigoCedente = "0";
             t.CobrancaRegistrada = 0;
         },
         "9", "74893100700000123453900024123912340267890107", "74893.90000 24123.912347 02678.901071 3 10070000012345"},
        {"756",
         [](TcbTitulo& t) {
             t.NossoNumero = "87654321";
             // The instalment fills the last three places from the left, so 2 becomes 200; the
             // earlier 756 row, which sets none, ends in 000. Seven places hold the number, so
             // 87654321 loses its leading 8.
             t.Parcela = "2";
         },
         "1", "75694100700000123459123409123456776543211200", "75699.12343 09123.456775 65432.112004 4 10070000012345"},
    };
    for (const Caso& c : casos) {
        // A new title for each row keeps one row's correspondent bank or flags out of the next.
        TcbTitulo t;
        preencheTituloExemplo(t, c.banco);
        c.ajusta(t);
        // Taken after ajusta so that the trace shows the row's number, which tells apart the rows
        // that share a bank.
        SCOPED_TRACE(std::string(c.banco) + " " + t.NossoNumero.toStdString());
        EXPECT_EQ(t.DigitoNossoNumero(), c.digito);
        const auto cb = t.CodigoBarra();
        EXPECT_EQ(cb->Codigo, c.codigoBarra);
        EXPECT_EQ(cb->LinhaDigitavel(), c.linha);
    }
}

TEST(Bancos, TextosDoBoleto) {
    struct Caso {
        const char* banco;
        Textos esperado;
    };
    // The example's bank use " 12 " has blanks on both sides to tell the banks' treatment apart:
    // some keep it as it is, some trim it to "12", and others trim it and pad with zeros to seven
    // or ten places. In rows 399 and 745 the "c" is the letter passed in, so those banks leave
    // that text alone.
    const Caso casos[] = {
        {"707", {"1234-5/0123456-7", "12345/009/0002468013-1", "009", "DM", " 12 "}},
        {"237", {"1234-5/0123456-7", "09/00002468013-7", "09", "DM", " 12 "}},
        {"001", {"1234-5/00123456-7", "00000000002468013-3", "09", "DM", "12"}},
        {"004", {"1234-5/0123456-7", "2468013-3", "09", "DM", "12"}},
        {"275", {"1234/0067890-1", "000000002468013-2", "9", "", "12"}},
        {"356", {"1234/0067890-2", "2468013", "09", "DM", "12"}},
        {"033", {"1234/0123456", "2468013-3", "009", "DM", "12"}},
        {"341", {"1234/23456-7", "009/02468013-1", "009", "DM", "12"}},
        {"453", {"1234 02.0067890-1", "2468013-1", "CV", "DM", "0000000012"}},
        {"422", {"01234/00123456-7", "02468013-3", "09", "DM", "12"}},
        {"399", {"1234/67890-12", "0002468013-4", "c", "", "12"}},
        {"479", {"1234/123456", "       2468013-3", "09 ", "DM", "12"}},
        {"409", {"1234-5/123456-7", "1/00024680133/1", "09 ", "DM", "12"}},
        {"347", {"1234.0123456.4", "0000002468013", "09", "01", "12"}},
        {"653", {"1234/000123456-7", "02468013", "009", "DM", "12"}},
        {"745", {"1234/001234567", "0002468013-3", "c", "DMI", "12"}},
        {"748", {"1234.02.23456", "24/068013-0", "009", "DM", "0000012"}},
        {"756", {"1234/1234567", "2468013-4", "9", "DM", "12"}},
        {"104", {"1234/123456-7", "00000000002468013-3", "09", "DMI", "12"}},
        {"246", {"01234/001234567", "12345/009/0002468013-1", "009", "DM", "12"}},
        {"212", {"01234/001234567", "12345/009/0002468013-1", "009", "DM", "12"}},
        {"643", {"1234/0123456", "1234/009/00024680131", "009", "DM", " 12 "}},
        {"224", {"1234/0001234567", "1234/009/0002468013-1", "009", "DM", " 12 "}},
        {"021", {"1234/00000123456-7", "02468013-36", "09", "DM", "12"}},
        {"604", {"12345/001234567", "12345/009/0002468013-1", "009", "DM", "12"}},
        {"329", {"1234/0123456-7", "00002468013-7", "009", "DM", "0000012"}},
        {"457", {"1234-5/0123456-7", "09/00002468013-7", "09", "DM", " 12 "}},
        {"094", {"1234-5/0123456-7", "0002468013-5", "09", "DM", "0000012"}},
        {"274", {"1234-5/0123456-7", "09/00002468013-7", "09", "DM", " 12 "}},
        {"594", {"1234/0123456-7", "00002468013-1", "009", "DM", "0000012"}},
        {"133", {"1234-5/0123456-7", "09/00002468013-7", "09", "DM", " 12 "}},
    };
    for (const Caso& c : casos) {
        TcbTitulo t;
        preencheTituloExemplo(t, c.banco);
        t.NossoNumero = "2468013";
        // The account digit follows the account in this bank's first text, giving 1234/67890-12.
        if (QLatin1String(c.banco) == "399") t.Cedente->ContaBancaria->DigitoConta = "12";
        EXPECT_EQ(formataBoleto(t), c.esperado) << c.banco;
    }
}

TEST(Bancos, VariantesDosTextosDoBoleto) {
    struct Caso {
        const char* banco;
        std::function<void(TcbTitulo&)> ajusta;
        Textos esperado;
    };
    // Each row is best read against the same bank's row in the table above, since only what ajusta
    // changes can explain the difference.
    const Caso casos[] = {
        // Bradesco's own rule, with and without a bank use.
        {"237",
         [](TcbTitulo& t) { t.Cedente->ContaBancaria->NossoNumeroRegraPadrao = 1; },
         {"1234-5/0123456-7", "009/2468/2468013-7", "009", "DM", "0000012"}},
        {"237",
         [](TcbTitulo& t) {
             t.Cedente->ContaBancaria->NossoNumeroRegraPadrao = 1;
             // Under this rule an empty bank use is not assigned at all, so the caller's "u"
             // remains; with " 12 " the row above gives "0000012".
             t.Cedente->ContaBancaria->UsoBanco.clear();
         },
         {"1234-5/0123456-7", "009/2468/2468013-7", "009", "DM", "u"}},
        {"237",
         [](TcbTitulo& t) { t.Cedente->ContaBancaria->BancoCorrespondente = "422"; },
         {"1234-5/0123456-7", "09/24024680133-2", "09", "DM", "12"}},
        {"237",
         [](TcbTitulo& t) {
             t.Cedente->ContaBancaria->BancoCorrespondente = "422";
             // With correspondent 422 an empty bank use is replaced by CIP130, while a filled one
             // is trimmed to "12". The number's text, 09/24024680133-2, holds the year 24, the
             // number 02468013, an inner digit 3 and the outer digit 2.
             t.Cedente->ContaBancaria->UsoBanco.clear();
         },
         {"1234-5/0123456-7", "09/24024680133-2", "09", "DM", "CIP130"}},
        // An unregistered HSBC slip only empties the kind of document.
        {"399", [](TcbTitulo& t) { t.CobrancaRegistrada = 0; }, {"a", "n", "c", "", "u"}},
        {"001",
         [](TcbTitulo& t) {
             // Two changes show in one text: without the digit flag the "-3" goes, and the
             // five-digit agreement code shortens the number from seventeen places to eleven.
             t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 0;
             t.Cedente->CodigoConvenio = "12345";
         },
         {"1234-5/00123456-7", "00002468013", "09", "DM", "12"}},
        {"104",
         [](TcbTitulo& t) { t.Cedente->Cedente7posicoes = true; },
         {"1234/0123456-7", "00000000002468013-3", "09", "DMI", "12"}},
        {"104",
         [](TcbTitulo& t) { t.EspecieDocumento = edWarrant; },
         {"1234/123456-7", "00000000002468013-3", "09", "", "12"}},
        {"347",
         [](TcbTitulo& t) { t.EspecieDocumento = edCheque; },
         {"1234.0123456.4", "0000002468013", "09", "", "12"}},
        {"745",
         [](TcbTitulo& t) { t.EspecieDocumento = edCheque; },
         {"1234/001234567", "0002468013-3", "c", "e", "12"}},
    };
    for (const Caso& c : casos) {
        TcbTitulo t;
        preencheTituloExemplo(t, c.banco);
        t.NossoNumero = "2468013";
        // Runs after the common number is set, so a row may still replace it.
        c.ajusta(t);
        EXPECT_EQ(formataBoleto(t), c.esperado) << c.banco;
    }
}

// The digits of 09 and the eleven-place number are weighted 2 to 7 from the right, over and over;
// the 9 falls on weight 7 and adds 63. Number 2 gives 4 + 63 = 67, remainder 1, and the complement
// 10 is written as P. Number 7 gives 14 + 63 = 77, remainder 0, and the digit is 0.
TEST(Bancos, RestoUmDoModulo11Base7EaLetraP) {
    for (const char* banco : {"237", "329", "457", "274", "133"}) {
        TcbTitulo t;
        preencheTituloExemplo(t, banco);
        t.NossoNumero = "2";
        EXPECT_EQ(t.DigitoNossoNumero(), "P") << banco;
        t.NossoNumero = "7";
        EXPECT_EQ(t.DigitoNossoNumero(), "0") << banco;
    }
}

TEST(Bancos, Bradesco422TomaOAnoDoDocumentoDoProcessamentoOuDoRelogio) {
    TcbTitulo t;
    preencheTituloExemplo(t, "237");
    t.NossoNumero = "87654321";
    t.Cedente->ContaBancaria->BancoCorrespondente = "422";
    // Index 25 is where the year starts: 19 digits come before the free field, then four of agency
    // and two of 09. Each call builds the bar code again, so it follows the dates changed in
    // between.
    auto anoNoCampoLivre = [&] { return t.CodigoBarra()->Codigo.mid(25, 2); };
    EXPECT_EQ(anoNoCampoLivre(), "24");
    // A default TDateTime counts as no date, which makes the next source in line answer: first the
    // processing date, then the clock.
    t.DataDocumento = TDateTime();
    t.DataProcessamento = TDateTime::EncodeDate(2023, 5, 2);
    EXPECT_EQ(anoNoCampoLivre(), "23");
    t.DataProcessamento = TDateTime();
    const auto anterior = TDateTime::trocaRelogio([] { return QDateTime(QDate(2031, 1, 2), QTime(10, 0)); });
    EXPECT_EQ(anoNoCampoLivre(), "31");
    // The clock is shared by the process. The checks above are EXPECT and not ASSERT, so a
    // mismatch does not skip this line.
    TDateTime::trocaRelogio(anterior);
}

TEST(Bancos, Banestes) {
    TcbTitulo t;
    preencheTituloExemplo(t, "021");
    // The second ASBACE digit's remainder is 1: the first digit goes from 9 to 0.
    t.NossoNumero = "10000043";
    const auto cb = t.CodigoBarra();
    // Read as 10000043, 00000678901, 4, 021 and the two digits 06. With a first digit of 9 the
    // weighted sum is 243, which leaves 1 when divided by 11; with 0 it is 225, which leaves 5,
    // and 11 - 5 gives the second digit 6.
    EXPECT_EQ(cb->Codigo.right(25), "1000004300000678901402106");
    // The key is also kept on the title, and it is read only after CodigoBarra has been called.
    EXPECT_EQ(t.ChaveASBACE, "1000004300000678901402106");
}

TEST(Bancos, CitibankImprimeDezDigitosEOCodigoLevaOnze) {
    TcbTitulo t;
    preencheTituloExemplo(t, "745");
    t.NossoNumero = "1234567890";
    // The digit is taken from the title and not written out, since this test is about the number's
    // width: ten places on the slip, and eleven in the code, where a 0 goes in front.
    const QString digito = t.DigitoNossoNumero();
    const Textos x = formataBoleto(t);
    EXPECT_EQ(x.nossoNumero, "1234567890-" + digito);
    EXPECT_EQ(t.CodigoBarra()->Codigo.right(12), "01234567890" + digito);
}

TEST(Bancos, RuralComplementoADezOuZero) {
    TcbTitulo t;
    preencheTituloExemplo(t, "453");
    t.NossoNumero = "3";
    EXPECT_EQ(t.DigitoNossoNumero(), "0");
    // Agency 1234 is cut to 234, then come contract type 03, contract 0000456 with its digit 2,
    // the number 0000003, its digit 0 and 000. The digit has a single place, so it must be one
    // character for the field to stay at 25.
    EXPECT_EQ(t.CodigoBarra()->Codigo.right(25), "0234030000456200000030000");
}

TEST(Bancos, TextosLongosSaoCortadosPelaEsquerda) {
    // Every bank keeps a 25-digit free field when its texts are too long.
    TcbTitulo t;
    // Walks the list of classes itself, so a bank added to that list is checked without a new row
    // here. The title is shared by all rounds, and only the fields preencheTituloExemplo sets are
    // put back between them.
    for (const TcbClasseBanco& classe : classesBancosDoModulo()) {
        // Relies on every class name ending in its three-digit bank code.
        const QString banco = classe.NomeClasse.right(3);
        preencheTituloExemplo(t, banco);
        t.NossoNumero = "9876543210987654321";
        t.Cedente->CodigoCedente = "12345678901234";
        t.Cedente->ContaBancaria->NumeroConta = "123456789012";
        // Set again for this bank alone; the fill at the start of the next round puts the digit
        // back to "1".
        if (banco == "399") t.Cedente->ContaBancaria->DigitoConta = "12";
        // Asks the class directly for its free field, without building the whole bar code. Only
        // the length is compared, not which digits are kept.
        EXPECT_EQ(classe.GetCampoLivreCodigoBarra(t).size(), 25) << banco.toStdString();
    }
}
