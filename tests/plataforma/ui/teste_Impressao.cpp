/*
 * Takes one sample list through three exits: a printer that writes to a file, the preview window
 * and the plain print call. The 60-line list fills two pages, so printer and preview are both held
 * to that count, while the print call is checked for its refusal when no printer is installed.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Impressao.h"
#include "tests/apoio/RelatorioExemplo.h"

using namespace relatorio;
using namespace relatorio::exemplo;
using namespace ui;
using ::testing::HasSubstr;

TEST(RelatorioLista, ImpressoraQueGravaArquivoRecebeAsMesmasPaginas) {
    // The preview and the printer draw through the same routine as the PDF file.
    Lista lista(60);
    const Documento doc = lista.r.prepara();
    QTemporaryDir pasta;
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pasta.filePath(QStringLiteral("impressora.pdf")));
    // Full page and zero margins leave the whole sheet to the drawing routine, so the document's
    // own layout alone places the text.
    impressora.setFullPage(true);
    impressora.setPageLayout(QPageLayout(doc.tamanho, doc.orientacao, QMarginsF()));
    desenhaNaImpressora(doc, impressora);
    const QString texto = textoDoPdf(pasta.filePath(QStringLiteral("impressora.pdf")));
    // One form feed per page is expected, so 2 agrees with the "Página 2 de 2" footer.
    EXPECT_EQ(texto.count(QLatin1Char('\f')), 2);
    EXPECT_THAT(texto.toStdString(), HasSubstr("Linha 60"));
    EXPECT_THAT(texto.toStdString(), HasSubstr("Página 2 de 2"));
}

TEST(RelatorioLista, PreviaDesenhaTodasAsPaginas) {
    Lista lista(60);
    PreviaRelatorio previa(lista.r.prepara());
    EXPECT_EQ(previa.windowTitle(), QStringLiteral("Inconsistências"));
    previa.show();  // not modal: the dialog service is the one that waits on it
    // show() leaves the painting to the event loop, so the loop gets a turn before the pages are
    // counted.
    QCoreApplication::processEvents();
    auto* paginas = previa.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(paginas, nullptr);
    EXPECT_EQ(paginas->pageCount(), 2);
    EXPECT_NO_THROW(previa.relancaErro());
}

TEST(RelatorioLista, SemImpressoraInstaladaImprimirFalhaComMensagem) {
    // With a printer present the call below could really print, and the refusal would not happen.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "há impressoras instaladas";
    Lista lista(3);
    const Documento doc = lista.r.prepara();
    try {
        imprime(doc);
        FAIL() << "imprimiu sem impressora";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nenhuma impressora instalada."));
    }
}
