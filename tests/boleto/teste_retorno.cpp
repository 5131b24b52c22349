/*
 * Checks how a TcbCobranca reads bank returns through LerRetorno, and what it holds when a file is
 * refused, has no titles or breaks off in a detail. The case folders give the lines; grava writes
 * them, changed or not, to a temporary file and sets NomeArquivo, so it has to run before
 * LerRetorno. resumoDe and lidoDoRetorno turn what was read into text that is compared with each
 * folder's expected file. Some checks call a bank's reader directly through localizaClasseBanco,
 * to get past the collection's own checks. One collection serves a whole test, so later reads also
 * show that earlier titles are gone.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "CobrancaExemplo.h"
#include "boleto/cbRegistro.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/apoio/ImpressaoQt.h"

using namespace boleto;

namespace {

// What a return tells of a title.
struct Resumo {
    int ocorrencia;
    QString nossoNumero, motivo;
    // Whole cents, so amounts compare exactly. resumoDe fills the struct by position, so a member
    // added or moved here has to change there too; two swapped amounts would still compile.
    qint64 valor, despesa, abatimento, desconto, mora, iof, outrosCreditos, outrasDespesas;
    QString credito;  // dd/mm/yyyy, empty when not set
};

Resumo resumoDe(const TcbTitulo& t) {
    // A credit date that is not set becomes an empty text and does not go through paraQDate.
    return {t.TipoOcorrencia,
            t.NossoNumero,
            t.MotivoRejeicaoComando,
            t.ValorDocumento.centavos(),
            t.ValorDespesaCobranca.centavos(),
            t.ValorAbatimento.centavos(),
            t.ValorDesconto.centavos(),
            t.ValorMoraJuros.centavos(),
            t.ValorIOF.centavos(),
            t.ValorOutrosCreditos.centavos(),
            t.ValorOutrasDespesas.centavos(),
            t.DataCredito.vazio() ? QString() : t.DataCredito.paraQDate().toString("dd/MM/yyyy")};
}

// The return of a case folder of tests/dados/retorno.
QStringList linhasDoCaso(const QString& caso) {
    // The lines come without their ends, so grava can add the one a test asks for.
    return rtl::leArquivoTexto(QStringLiteral(KAVRO_DADOS_TESTE "/retorno/") + caso + QStringLiteral("/retorno.ret"));
}

// What a read return holds, one line per fact, as the case folders expect it.
QString lidoDoRetorno(const TcbCobranca& c) {
    QStringList r;
    r << QStringLiteral("layout %1")
             .arg(c.LayoutArquivo == laCNAB240   ? QStringLiteral("CNAB240")
                  : c.LayoutArquivo == laCNAB400 ? QStringLiteral("CNAB400")
                                                 : QStringLiteral("outro"));
    // Anything but tmRetorno shows as remessa, which is enough to tell whether the read has set
    // the movement.
    r << QStringLiteral("movimento %1")
             .arg(c.TipoMovimento == tmRetorno ? QStringLiteral("retorno") : QStringLiteral("remessa"));
    r << QStringLiteral("data %1").arg(c.DataArquivo.paraQDate().toString("dd/MM/yyyy"));
    r << QStringLiteral("numero %1").arg(c.NumeroArquivo);
    r << QStringLiteral("titulos %1").arg(c.Titulos.Count());
    for (int i = 0; i < c.Titulos.Count(); ++i) {
        const Resumo t = resumoDe(*c.Titulos[i]);
        // Each arg call fills the lowest-numbered place still open, so the calls have to follow
        // the numbers. %3 and %4 go in with one call, so a percent sign in the first text is not
        // taken for a place when the second goes in. The brackets make blanks and empty values
        // visible.
        r << QStringLiteral(
                 "titulo %1: ocorrencia %2 nosso_numero [%3] motivo [%4] valor %5 despesa %6 abatimento %7 "
                 "desconto %8 mora %9 iof %10 outros_creditos %11 outras_despesas %12 credito [%13]")
                 .arg(i)
                 .arg(t.ocorrencia)
                 .arg(t.nossoNumero, t.motivo)
                 .arg(t.valor)
                 .arg(t.despesa)
                 .arg(t.abatimento)
                 .arg(t.desconto)
                 .arg(t.mora)
                 .arg(t.iof)
                 .arg(t.outrosCreditos)
                 .arg(t.outrasDespesas)
                 .arg(t.credito);
    }
    return r.join(u'\n');
}

struct Retorno : ::testing::Test {
    QTemporaryDir pasta;
    TcbCobranca cobranca;

    // Writes the lines with the given line end and points the collection at them.
    void grava(const QStringList& linhas, const char* fim = "\r\n") {
        // Each call writes over the same name, so a test can read one changed file after another.
        const QString caminho = pasta.filePath("retorno.ret");
        QFile f(caminho);
        // ASSERT_TRUE needs a function that returns void, and a failure leaves only grava, not the
        // test; NomeArquivo then keeps its earlier value.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The last line gets the line end too. f is closed when grava returns, before the test
        // reads the file.
        for (const QString& l : linhas) f.write(rtl::paraWindows1252(l) + fim);
        cobranca.NomeArquivo = caminho;
    }
};

}  // namespace

// Each case folder of tests/dados/retorno holds a hand-built return
// (retorno.ret) and what reading it gives (esperado.txt): layout, date and
// number of the file, and per title the occurrence, amounts in cents and
// credit date (year pivot, zeros and blanks not set, nothing carried over from
// the title before). Every case reads the same with CR LF, LF or CR line ends.
TEST_F(Retorno, TitulosDosRetornos) {
    const QDir raiz(QStringLiteral(KAVRO_DADOS_TESTE "/retorno"));
    const QStringList casos = raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // With no folders found the loop would check nothing and the test would pass, so the count is
    // asserted first. A new case folder needs a new count here.
    ASSERT_EQ(casos.size(), 3);
    for (const QString& caso : casos) {
        const QString esperado = rtl::leArquivoTexto(raiz.filePath(caso + QStringLiteral("/esperado.txt"))).join(u'\n');
        for (const char* fim : {"\r\n", "\n", "\r"}) {
            // For a lone CR fim[1] is the terminating zero, and for CR LF it is the LF.
            SCOPED_TRACE(caso.toStdString() + (fim[0] == '\n' ? " LF" : fim[1] ? " CR LF" : " CR"));
            grava(linhasDoCaso(caso), fim);
            // Both values are wrong for the file, so the read has to set layout and movement
            // itself; the compared text shows both.
            cobranca.LayoutArquivo = laOutro;
            cobranca.TipoMovimento = tmRemessa;
            ASSERT_TRUE(cobranca.LerRetorno());
            EXPECT_EQ(lidoDoRetorno(cobranca), esperado);
        }
    }
}

// The parties and kinds of document each reader fills.
TEST_F(Retorno, CedenteESacado) {
    grava(linhasDoCaso("341_cnab400"));
    ASSERT_TRUE(cobranca.LerRetorno());
    const TcbTitulo& t = *cobranca.Titulos[0];
    EXPECT_EQ(t.Cedente->TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(t.Cedente->NumeroCPFCGC, "12345678000195");
    EXPECT_EQ(t.Cedente->Nome, "DISTRIBUIDORA ACAO LTDA");
    EXPECT_EQ(t.Cedente->ContaBancaria->Banco.Codigo(), "341");
    EXPECT_EQ(t.Cedente->ContaBancaria->CodigoAgencia, "1234");
    EXPECT_EQ(t.Cedente->CodigoCedente, "67890");
    EXPECT_EQ(t.Cedente->DigitoCodigoCedente, "3");
    // This field keeps its padding, 9 characters and 16 blanks making 25, and so does the payer's
    // name below with 17 and 13 making 30. The beneficiary's name above comes without any.
    EXPECT_EQ(t.SeuNumero, "NF-1001/1" + QString(16, ' '));
    EXPECT_EQ(t.Carteira, "109");
    EXPECT_EQ(t.Sacado.TipoInscricao, tiOutro);
    EXPECT_EQ(t.Sacado.Nome, "JOSE DA CONCEICAO" + QString(13, ' '));
    // Entry i belongs to title i of the file. Neighbouring entries differ, so a value carried over
    // from the title before would show.
    const TEspecieDocumento especies[] = {edDuplicataMercantil, edOutros, edNotaDebito, edOutros};
    const TTipoInscricao inscricoes[] = {tiPessoaJuridica, tiPessoaFisica, tiOutro, tiPessoaJuridica};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cobranca.Titulos[i]->EspecieDocumento, especies[i]) << i;
        EXPECT_EQ(cobranca.Titulos[i]->Cedente->TipoInscricao, inscricoes[i]) << i;
    }

    // t refers to a title of the read before and is not used from here on, as the next read
    // replaces the titles.
    grava(linhasDoCaso("104_cnab240"));
    ASSERT_TRUE(cobranca.LerRetorno());
    const TcbTitulo& u = *cobranca.Titulos[1];
    EXPECT_EQ(u.Cedente->Nome, "DISTRIBUIDORA ACAO LTDA");
    // Codes and numbers keep the leading zeros of the file, and their width depends on the layout:
    // the account has 12 digits here and 11 in bank 104's CNAB400 below. The payer's name, padded
    // in bank 341's file, comes without blanks here.
    EXPECT_EQ(u.Cedente->CodigoCedente, "0000000000123456");
    EXPECT_EQ(u.Cedente->ContaBancaria->NumeroConta, "000000067890");
    EXPECT_EQ(u.Cedente->ContaBancaria->Banco.Codigo(), "104");
    EXPECT_EQ(u.SeuNumero, "NF-1002/1  ");
    EXPECT_EQ(u.DataVencimento.paraQDate(), QDate(2025, 3, 1));
    EXPECT_EQ(u.Sacado.TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(u.Sacado.NumeroCPFCGC, "098765432000110");
    EXPECT_EQ(u.Sacado.Nome, "MERCADO IRMAOS SOUZA S/A");
    EXPECT_EQ(cobranca.Titulos[2]->Sacado.TipoInscricao, tiOutro);

    grava(linhasDoCaso("104_cnab400"));
    ASSERT_TRUE(cobranca.LerRetorno());
    const TcbTitulo& v = *cobranca.Titulos[0];
    EXPECT_EQ(v.Cedente->ContaBancaria->NumeroConta, "00000067890");
    EXPECT_EQ(v.Cedente->ContaBancaria->DigitoConta, "3");
    EXPECT_EQ(v.Cedente->ContaBancaria->Banco.Codigo(), "104");
    EXPECT_EQ(v.Carteira, "01");
}

// Bank 653 reads bank 341's layout under its own code, and only that.
TEST_F(Retorno, Banco653) {
    QStringList linhas = linhasDoCaso("341_cnab400");
    // Index 76 is column 77 of the CNAB400 header, where the bank code is by which the collection
    // picks the reader.
    linhas[0].replace(76, 3, "653");
    grava(linhas);
    ASSERT_TRUE(cobranca.LerRetorno());
    ASSERT_EQ(cobranca.Titulos.Count(), 4);
    EXPECT_EQ(cobranca.Titulos[3]->Cedente->ContaBancaria->Banco.Codigo(), "653");
    EXPECT_EQ(resumoDe(*cobranca.Titulos[0]).credito, "01/01/1970");
    // These lines still carry code 341. The collection would hand them to bank 341's reader, so
    // bank 653's is called directly to see it refuse them.
    EXPECT_EQ(mensagemDe([&] { localizaClasseBanco("653")->LerRetorno(cobranca, linhasDoCaso("341_cnab400")); }),
              "Este não é um retorno de cobrança do banco 653 - Banco Indusval S. A. - Voiter");
}

// Files the collection or the bank refuses, and what each leaves behind.
TEST_F(Retorno, ArquivosRecusados) {
    const QString cab400 = linhasDoCaso("341_cnab400")[0];
    const QString cab240 = linhasDoCaso("104_cnab240")[0];
    const QString lote240 = linhasDoCaso("104_cnab240")[1];
    // A trailer of the full 400 characters.
    const QString fim400 = "9" + QString(399, ' ');
    // l is a copy, so the header stays intact for the other rows; pos counts from 1, in
    // comCaractere too.
    auto comBanco = [](QString l, int pos, const char* banco) { return l.replace(pos - 1, 3, banco); };
    auto comCaractere = [](QString l, int pos, QChar c) {
        l[pos - 1] = c;
        return l;
    };
    struct Caso {
        QStringList linhas;
        QString mensagem;  // "%1" is the file's name
        // What the collection holds as its layout after the refusal.
        TLayoutArquivo layout;
    };
    // Each row has three lines, as two or fewer end the read without an error. The 399 characters
    // of the first row fit neither layout, and its laOutro comes from the read, since a new
    // collection starts as CNAB400. The other rows change one thing in a file or lot header of the
    // right width, so the layout is already set when the refusal comes. Bank 341 is refused in
    // CNAB240, although its CNAB400 returns are read.
    const Caso casos[] = {
        {{QString(399, '0'), QString(399, '1'), QString(399, '9')},
         "%1 não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400",
         laOutro},
        {{comCaractere(cab240, 143, '1'), lote240, cab240},
         "%1 não é um arquivo de retorno de cobrança com layout CNAB240",
         laCNAB240},
        {{comCaractere(cab400, 3, 'X'), fim400, fim400},
         "%1 não é um arquivo de retorno de cobrança com layout CNAB400",
         laCNAB400},
        {{comBanco(cab400, 77, "999"), fim400, fim400},
         "Processamento de arquivos remessa / retorno para o banco 999 não está disponível",
         laCNAB400},
        {{comBanco(cab400, 77, "001"), fim400, fim400},
         "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA",
         laCNAB400},
        {{comBanco(cab240, 1, "341"), lote240, cab240}, "%1 não é um arquivo de retorno de cobrança", laCNAB240},
        {{comCaractere(cab240, 8, '1'), lote240, cab240},
         "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240",
         laCNAB240},
        {{cab240, comCaractere(lote240, 9, 'R'), cab240}, "Este não é um lote de retorno de cobrança", laCNAB240},
        {{comBanco(cab240, 1, "033"), lote240, cab240},
         "Processamento de arquivo retorno não está disponível para o banco 033 - Santander",
         laCNAB240},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        grava(c.linhas);
        // The message is copied first, as replace edits in place and the row is const. Messages
        // without %1 stay as they are.
        EXPECT_EQ(mensagemDe([&] { cobranca.LerRetorno(); }), QString(c.mensagem).replace("%1", cobranca.NomeArquivo));
        EXPECT_EQ(cobranca.LayoutArquivo, c.layout);
        EXPECT_EQ(cobranca.Titulos.Count(), 0);
    }

    // A file that does not exist is an error with its own message, not a false answer.
    cobranca.NomeArquivo = pasta.filePath("nao_existe.ret");
    EXPECT_EQ(mensagemDe([&] { cobranca.LerRetorno(); }), "O arquivo " + cobranca.NomeArquivo + " não foi localizado");
}

// Two lines or fewer, and a bank without a reader, report no success.
TEST_F(Retorno, SemTitulosParaLer) {
    const QString cab400 = linhasDoCaso("341_cnab400")[0];
    // A full read comes first, so there are titles to lose: the two-line file below empties the
    // list but leaves the layout and number set in between.
    grava(linhasDoCaso("341_cnab400"));
    ASSERT_TRUE(cobranca.LerRetorno());
    cobranca.LayoutArquivo = laCNAB240;
    cobranca.NumeroArquivo = 5;
    grava({cab400, "9" + QString(399, ' ')});
    EXPECT_FALSE(cobranca.LerRetorno());
    EXPECT_EQ(cobranca.Titulos.Count(), 0);
    EXPECT_EQ(cobranca.LayoutArquivo, laCNAB240);
    EXPECT_EQ(cobranca.NumeroArquivo, 5);

    QString bradesco = cab400;
    // Three lines are enough to reach bank 237, whose false answer leaves no titles either.
    grava({bradesco.replace(76, 3, "237"), "9" + QString(399, ' '), "9" + QString(399, ' ')});
    EXPECT_FALSE(cobranca.LerRetorno());
    EXPECT_EQ(cobranca.Titulos.Count(), 0);

    // The bank's reader itself: headers and trailers give no titles.
    for (const char* arquivo : {"341_cnab400", "104_cnab240", "104_cnab400"}) {
        const QStringList linhas = linhasDoCaso(arquivo);
        const int cabecalhos = linhas.first().size() == 240 ? 2 : 1;  // file and lot
        // There are as many trailers as headers, so the same number is taken from each end: four
        // lines for CNAB240 and two for CNAB400. The collection would stop at two lines, so the
        // bank's reader is called directly.
        const QStringList soCabecalhoETrailer = linhas.mid(0, cabecalhos) + linhas.mid(linhas.size() - cabecalhos);
        const QString banco = QString(arquivo).contains("341") ? "341" : "104";
        // Finding no titles counts as success for the reader, while the empty list below is an
        // error.
        EXPECT_TRUE(localizaClasseBanco(banco)->LerRetorno(cobranca, soCabecalhoETrailer)) << arquivo;
        EXPECT_EQ(cobranca.Titulos.Count(), 0) << arquivo;
        EXPECT_EQ(mensagemDe([&] { localizaClasseBanco(banco)->LerRetorno(cobranca, {}); }),
                  "O retorno está vazio. Não há dados para processar");
    }
    // A width of 300 is neither 240 nor 400, and the collection is left with laOutro.
    EXPECT_EQ(mensagemDe([&] { localizaClasseBanco("104")->LerRetorno(cobranca, {QString(300, '1')}); }),
              "Tamanho de registro inválido: 300");
    EXPECT_EQ(cobranca.LayoutArquivo, laOutro);
}

// A short or garbled detail ends the read with the conversion error and
// keeps the titles read before it; nothing is read past a line's end.
TEST_F(Retorno, DetalheCurtoOuInvalido) {
    struct Caso {
        const char* arquivo;
        // linha is an index with the file's header at 0, and corte is the number of characters
        // kept.
        int linha, corte;
    };
    const Caso casos[] = {
        {"341_cnab400", 3, 200},
        {"104_cnab240", 4, 90},
        {"104_cnab400", 2, 160},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        QStringList linhas = linhasDoCaso(c.arquivo);
        // Only a detail is shortened, so the file still passes the header checks and the error
        // comes from a field that is cut off. In the CNAB240 case index 4 comes after two headers
        // and the two lines of the first title, which is the one kept.
        linhas[c.linha] = linhas[c.linha].left(c.corte);
        grava(linhas);
        EXPECT_THROW(cobranca.LerRetorno(), rtl::EConvertError);
        EXPECT_EQ(cobranca.Titulos.Count(), 1);
    }
    QStringList linhas = linhasDoCaso("341_cnab400");
    // The new text has the same 13 characters as the field, so the other columns do not move; the
    // comma is what fails to convert. This is the first detail, so no title is kept.
    linhas[1].replace(152, 13, "00000001234,5");
    grava(linhas);
    EXPECT_THROW(cobranca.LerRetorno(), rtl::EConvertError);
    EXPECT_EQ(cobranca.Titulos.Count(), 0);
}

// Occurrence codes at the edges of each reader's ranges.
TEST_F(Retorno, CodigosDeOcorrencia) {
    struct Caso {
        const char* arquivo;
        // linha counts from 0 and posicao from 1. The first detail is at index 2 in CNAB240, after
        // the headers of file and lot, and at index 1 in CNAB400.
        int linha, posicao, largura;
        std::vector<std::pair<int, TTipoOcorrencia>> codigos;
    };
    // Codes on both sides of a limit show where a range ends: for bank 341, 25 is
    // toRetornoOutrasOcorrencias, 26 and 30 are toRetornoDebitoTarifas, and 31 is
    // toRetornoOutrasOcorrencias again. A code depends on the layout as well as the bank: for bank
    // 104, 24 is toRetornoRetiradoDeCartorio in CNAB240 and toRetornoBaixado in CNAB400.
    const Caso casos[] = {
        {"341_cnab400",
         1,
         109,
         2,
         {{8, toRetornoLiquidado},
          {17, toRetornoComandoRecusado},
          {25, toRetornoOutrasOcorrencias},
          {26, toRetornoDebitoTarifas},
          {30, toRetornoDebitoTarifas},
          {31, toRetornoOutrasOcorrencias},
          {33, toRetornoDebitoTarifas},
          {44, toRetornoDebitoTarifas},
          {45, toRetornoDespesasProtesto},
          {46, toRetornoDespesasSustacaoProtesto},
          {47, toRetornoOutrasOcorrencias},
          {48, toRetornoDebitoTarifas},
          {51, toRetornoDebitoTarifas},
          {56, toRetornoDebitoTarifas},
          {57, toRetornoOutrasOcorrencias}}},
        {"104_cnab240",
         2,
         16,
         2,
         {{2, toRetornoRegistroConfirmado},
          {30, toRetornoRegistroRecusado},
          {24, toRetornoRetiradoDeCartorio},
          {27, toRetornoRecebimentoInstrucaoAlterarDados},
          {37, toRetornoRecebimentoInstrucaoCancelarDesconto},
          {44, toRetornoBaixaOuLiquidacaoEstornada},
          {46, toRetornoOutrasOcorrencias}}},
        {"104_cnab400",
         1,
         80,
         3,
         {{1, toRetornoRegistroConfirmado},
          {5, toRetornoVencimentoAlterado},
          {6, toRetornoDadosAlterados},
          {12, toRetornoDadosAlterados},
          {13, toRetornoOutrasOcorrencias},
          {24, toRetornoBaixado},
          {29, toRetornoProtestoOuSustacaoEstornado},
          {30, toRetornoDadosAlterados},
          {32, toRetornoDebitoTarifas},
          {33, toRetornoBaixaOuLiquidacaoEstornada},
          {98, toRetornoOutrasOcorrencias}}},
    };
    for (const Caso& c : casos) {
        QStringList linhas = linhasDoCaso(c.arquivo);
        for (const auto& [codigo, ocorrencia] : c.codigos) {
            // Zeros fill the code to the field's width, 8 to 08 or 1 to 001, so the columns after
            // it stay in place. Each code overwrites the one before it in the same line.
            linhas[c.linha].replace(c.posicao - 1, c.largura, QString::number(codigo).rightJustified(c.largura, '0'));
            grava(linhas);
            ASSERT_TRUE(cobranca.LerRetorno());
            // The changed line is the first detail, so its code shows in title 0.
            EXPECT_EQ(cobranca.Titulos[0]->TipoOcorrencia, ocorrencia) << c.arquivo << ' ' << codigo;
        }
    }
}
