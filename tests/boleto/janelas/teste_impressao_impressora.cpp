// Imprimir: one copy on the system's default printer, without a dialog.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../BoletoExemplo.h"
#include "boleto/cbCodigoBarra.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ImpressorasFalsas.h"

using namespace boleto;

namespace {

// What a poppler tool prints of a PDF document: "%1" in the arguments is the file.
QString doPdf(const QString& programa, const QByteArray& pdf, const QStringList& argumentos) {
    // The poppler tools read a file, while the job's document is held in memory. The folder and
    // its file are removed on return.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("trabalho.pdf"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) return {};
    // Closing flushes the last bytes; the tool could otherwise read a truncated document.
    f.close();
    QProcess p;
    QStringList args;
    // Only an argument that is exactly "%1" is replaced, not one that contains it.
    for (const QString& a : argumentos) args << (a == "%1" ? arquivo : a);
    p.start(programa, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// The default printer is the second one listed, so a job sent to the first one fails the test.
TEST(BoletoImpressora, UmaViaNaImpressoraPadraoSemDialogo) {
    apoio::ImpressorasFalsas impressoras({"Escritorio", "Expedicao"}, "Expedicao");
    apoio::DialogosRoteiro dialogos;
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    t.Imprimir();
    EXPECT_TRUE(dialogos.mostrados().empty());
    const auto trabalhos = impressoras.trabalhos();
    ASSERT_EQ(trabalhos.size(), 1u);
    // Refers into the local copy trabalhos, which has to outlive it.
    const apoio::TrabalhoImpresso& trabalho = trabalhos.front();
    EXPECT_EQ(trabalho.impressora, "Expedicao");
    EXPECT_EQ(trabalho.nome, QString(" Cobrança - NF 4711  Banco Itaú S.A. - Sacado: Mercearia Conceição"));
    EXPECT_EQ(trabalho.copias, 1);
    ASSERT_TRUE(trabalho.documento.startsWith("%PDF"));
    EXPECT_TRUE(doPdf("pdfinfo", trabalho.documento, {"%1"}).contains(QRegularExpression("Pages: +1\n")));
    // The typed line is computed anew from the same title, so the test needs no literal that
    // follows the example's data.
    EXPECT_TRUE(
        doPdf("pdftotext", trabalho.documento, {"-layout", "%1", "-"}).contains(t.CodigoBarra()->LinhaDigitavel()));
}

// A set built without names stands for a system with no printer installed.
TEST(BoletoImpressora, SemImpressoraNadaEImpresso) {
    apoio::ImpressorasFalsas nenhuma;
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    try {
        t.Imprimir();
        FAIL() << "imprimiu sem impressora";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Nenhuma impressora instalada.");
    }
    EXPECT_TRUE(nenhuma.trabalhos().empty());
}

// A printer is installed here, so the empty job list comes from the refused number and not from a
// missing printer.
TEST(BoletoImpressora, FalhaNoPreenchimentoNaoImprime) {
    apoio::ImpressorasFalsas impressoras({"Expedicao"});
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    t.NossoNumero = "0";
    EXPECT_THROW(t.Imprimir(), rtl::Exception);
    EXPECT_TRUE(impressoras.trabalhos().empty());
}
