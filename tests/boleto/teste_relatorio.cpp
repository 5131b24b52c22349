/*
 * Compares the lines a collection gives as its report, from Relatorio and GerarRelatorio, with
 * expected text. One test fills a remittance in memory and reads a return from a copied file, and
 * holds both against reference files. The other two build small collections and check the header
 * lines and the lines that depend on a title's values. Each test creates a FormatoDoModulo before
 * its collection and keeps it alive to the end.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "CobrancaExemplo.h"
#include "plataforma/rtl/ArquivoTexto.h"

using namespace boleto;

namespace {

// The reference files are decoded as UTF-8, so their accented letters compare equal to those in
// the report.
QString Esperado(const QString& nome) { return QString::fromUtf8(leBytes(Dados(nome))); }

// One text per report, so a failure shows the lines that differ.
std::string Texto(const QStringList& relatorio) { return relatorio.join(u'\n').toStdString(); }

}  // namespace

// A remittance and a return read from a file, against texts written out
// from the report's layout.
TEST(Relatorio, RemessaERetorno) {
    FormatoDoModulo formato;
    TcbCobranca remessa;
    remessa.NomeArquivo = "remessa.rem";
    remessa.TipoMovimento = tmRemessa;
    preencheTitulosExemplo(remessa, "341");
    // Titles 0 and 1 differ in this setting, so the reference text covers both the value 1 and the
    // value 0.
    remessa.Titulos[0]->Cedente->ContaBancaria->ImprimirDigitoBoleto = 1;
    remessa.Titulos[1]->Cedente->ContaBancaria->ImprimirDigitoBoleto = 0;
    remessa.Titulos[1]->Sacado.ContaBancaria->Banco.setCodigo("104");
    remessa.Titulos[1]->Sacado.ContaBancaria->CodigoAgencia = " 0987 ";
    remessa.Titulos[1]->Sacado.ContaBancaria->NumeroConta = "55501";
    remessa.Titulos[1]->Sacado.ContaBancaria->DigitoConta = "X";
    // A code of one space is not an empty string, so a plain test for emptiness would not catch
    // it.
    remessa.Titulos[2]->Cedente->CodigoCedente = " ";
    remessa.Titulos[2]->Cedente->DigitoCodigoCedente = "";
    EXPECT_EQ(Texto(remessa.Relatorio()), Esperado("relatorio_remessa.txt").toStdString());

    QTemporaryDir pasta;
    TcbCobranca retorno;
    retorno.NomeArquivo = pasta.filePath("retorno.ret");
    QFile::copy(QStringLiteral(KAVRO_DADOS_TESTE "/retorno/104_cnab240/retorno.ret"), retorno.NomeArquivo);
    ASSERT_TRUE(retorno.LerRetorno());
    // The report prints NomeArquivo as it was set, here a path in a temporary folder that changes
    // from run to run, so the bare name in the reference gives way to that path.
    const QString esperado = Esperado("relatorio_retorno.txt").replace("retorno.ret", retorno.NomeArquivo);
    EXPECT_EQ(Texto(retorno.GerarRelatorio()), esperado.toStdString());
}

TEST(Relatorio, CabecalhoPorLayoutEMovimento) {
    FormatoDoModulo formato;
    TcbCobranca c;
    c.NumeroArquivo = 7;
    c.DataArquivo = dataDe(2025, 1, 31);
    const QString igual(80, u'=');
    // Layout and movement are not set above, so this also fixes the defaults of a new collection:
    // CNAB400 and Retorno. Without titles the report is just these nine lines.
    EXPECT_EQ(c.Relatorio(),
              (QStringList{igual, "", "Nome do arquivo  : ", "Número do arquivo: 7", "Data do arquivo  : 31/01/2025",
                           "Layout do arquivo: CNAB400", "Tipo de movimento: Retorno", "", igual}));
    // CNAB400 is covered by the check above. Index 5 is the layout's line in the nine-line header.
    const std::pair<TLayoutArquivo, const char*> layouts[] = {{laCNAB240, "CNAB240"}, {laOutro, "Outro"}};
    for (const auto& [layout, texto] : layouts) {
        c.LayoutArquivo = layout;
        EXPECT_EQ(c.Relatorio()[5], QString("Layout do arquivo: ") + texto);
    }
    // Retorno is covered above too. Index 6 is the movement's line, and c still has laOutro from
    // the last loop.
    const std::pair<TTipoMovimento, const char*> movimentos[] = {{tmRemessa, "Remessa"},
                                                                 {tmRemessaTeste, "Remessa - Teste"},
                                                                 {tmRetornoTeste, "Retorno - Teste"},
                                                                 {tmOutro, "Outro"}};
    for (const auto& [movimento, texto] : movimentos) {
        c.TipoMovimento = movimento;
        EXPECT_EQ(c.Relatorio()[6], QString("Tipo de movimento: ") + texto);
    }
}

// Discount and interest with and without their dates, occurrences without a
// text, and a credit that comes out negative.
TEST(Relatorio, LinhasCondicionais) {
    FormatoDoModulo formato;
    TcbCobranca c;
    TcbTitulo t;
    t.TipoOcorrencia = toRetornoLiquidadoParcialmente;
    t.ValorDocumento = rtl::Currency::deCentavos(1000);
    t.ValorDesconto = rtl::Currency::deCentavos(200);
    t.ValorMoraJuros = rtl::Currency::deCentavos(3);
    t.ValorDespesaCobranca = rtl::Currency::deCentavos(900);
    t.ValorOutrasDespesas = rtl::Currency::deCentavos(150000);
    t.DataCredito = dataDe(2025, 3, 5);
    // Add keeps the values as they are now: t is changed below and added again, yet the first
    // block still shows the credit date that the second one lacks.
    c.Titulos.Add(t);
    t.TipoOcorrencia = toRemessaAlterarNumeroControle;
    t.DataDesconto = dataDe(2025, 2, 20);
    t.DataMoraJuros = dataDe(2025, 3, 2);
    t.DataCredito = {};
    c.Titulos.Add(t);
    const QStringList r = c.Relatorio();
    const QString fim(80, u'-');
    const QString semNome = " Nome / CPF      :  /    .   .   .   -  ";  // the mask with no digits
    // The first credit is 1000 - 900 - 200 + 3 - 150000 = -150097 cents, printed as -1.500,97. The
    // other expenses have no line of their own and show only in that sum. The second title has no
    // credit date, so both credit lines go; its discount and interest dates turn those amounts
    // into per-day lines, each after a line with its date.
    const QStringList esperado{"",
                               "Tipo ocorrência  : Outra ocorrência não identificada",
                               "Data crédito     : 05/03/2025",
                               "Valor documento  : 10,00",
                               "Despesa cobrança : 9,00",
                               "Valor desconto   : 2,00",
                               "Valor mora/juros : 0,03",
                               "Valor do crédito : -1.500,97",
                               "CEDENTE",
                               semNome,
                               "SACADO",
                               semNome,
                               "",
                               fim,
                               "",
                               "Tipo ocorrência  : Outra ocorrência não identificada",
                               "Valor documento  : 10,00",
                               "Despesa cobrança : 9,00",
                               "Desconto até     : 20/02/2025",
                               "Vr. desconto/dia : 2,00",
                               "Juros a partir de: 02/03/2025",
                               "Valor juros/dia  : 0,03",
                               "CEDENTE",
                               semNome,
                               "SACADO",
                               semNome,
                               "",
                               fim};
    // Skips the nine header lines, which the test before checks.
    EXPECT_EQ(Texto(r.mid(9)), Texto(esperado));
}
