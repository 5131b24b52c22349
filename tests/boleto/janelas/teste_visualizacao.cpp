// Visualizar: the slip in the report preview, closed by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPrintPreviewWidget>

#include "../BoletoExemplo.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/apoio/DialogosRoteiro.h"

using namespace boleto;

TEST(BoletoVisualizacao, PreviaComAsPaginasDoBoletoFechadaPeloTeste) {
    apoio::DialogosRoteiro dialogos;
    // Stays at -1 if the handler never runs or finds no preview widget.
    int paginas = -1;
    // Runs while Visualizar waits on the dialog, and reject() is what lets that call return. The
    // size is set before the picture is taken, and the pages are laid out before they are counted.
    dialogos.aoMostrarPrevia([&](QDialog& previa) {
        previa.resize(900, 1000);
        previa.show();
        auto* pagina = previa.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pagina, nullptr);
        pagina->updatePreview();
        QApplication::processEvents();
        paginas = pagina->pageCount();
        const QString pasta = QStringLiteral(KAVRO_BINARIOS "/capturas");
        QDir().mkpath(pasta);
        EXPECT_TRUE(previa.grab().save(pasta + QStringLiteral("/boleto_previa.png")));
        previa.reject();
    });
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    // With the delivery receipt and the registration slip added, the slip no longer fits on one
    // page.
    t.ImprimeComprovanteEntrega = aSim;
    t.ImprimeFichaRegistro = tSim;
    t.Visualizar();
    ASSERT_EQ(dialogos.mostrados().size(), 1u);
    EXPECT_EQ(dialogos.mostrados()[0].tipo, apoio::TipoDialogo::Previa);
    EXPECT_EQ(dialogos.mostrados()[0].titulo,
              QString(" Cobrança - NF 4711  Banco Itaú S.A. - Sacado: Mercearia Conceição"));
    EXPECT_EQ(paginas, 2);  // all four bands: the compensation slip on the second page
}

// The message quotes the refused number, so an empty one leaves nothing between its brackets. It
// is raised before any dialog is shown.
TEST(BoletoVisualizacao, FalhaNoPreenchimentoNaoAbrePrevia) {
    apoio::DialogosRoteiro dialogos;
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    t.NossoNumero.clear();
    try {
        t.Visualizar();
        FAIL() << "abriu a prévia";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Nosso Número em branco ou Inválido ()!");
    }
    EXPECT_TRUE(dialogos.mostrados().empty());
}
