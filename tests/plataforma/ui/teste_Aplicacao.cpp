/*
 * Checks the lifetime rules of ui::Aplicacao when it runs inside a process that already has a
 * QApplication. While the object lives it is reachable through atual() and offers a hidden window
 * as parent for the module's own windows; its destruction takes those windows along and leaves the
 * host's application alone. Instances made through criaInstancia are released apart from open
 * windows, in creation order, with the caller's pointer cleared first.
 */
#include <gmock/gmock.h>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "tests/apoio/ImpressaoQt.h"

#include "plataforma/ui/Aplicacao.h"

using ::testing::ElementsAre;

TEST(Aplicacao, ReusaOQApplicationDoHospedeiroEPenduraAsJanelasNaJanelaOculta) {
    QCoreApplication* hospedeiro = QApplication::instance();
    // A QPointer becomes null when its widget is destroyed, which lets the test look at the window
    // after the scope has ended without touching freed memory.
    QPointer<QWidget> janela;
    {
        ui::Aplicacao app;
        EXPECT_FALSE(app.criouQApplication());
        EXPECT_EQ(QApplication::instance(), hospedeiro);
        EXPECT_EQ(ui::Aplicacao::atual(), &app);

        QWidget* ancora = ui::janelaDoModulo();
        ASSERT_NE(ancora, nullptr);
        EXPECT_FALSE(ancora->isVisible());
        janela = new QWidget(ancora, Qt::Window);
        janela->show();
        EXPECT_TRUE(janela->isWindow());
    }
    // The module's windows go with its application object; the host's stays.
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(ui::Aplicacao::atual(), nullptr);
    EXPECT_EQ(ui::janelaDoModulo(), nullptr);
    EXPECT_EQ(QApplication::instance(), hospedeiro);
}

namespace {

// Records the order in which instances go and whether their reference was
// already cleared by then.
struct Registro {
    QStringList liberados;
};

struct Instancia {
    Instancia(Registro& r, QString n, Instancia*& ref) : registro(r), nome(std::move(n)), referencia(ref) {}
    // referencia is bound to the caller's own pointer variable, so this reads its value at the
    // moment of destruction. A pointer not yet cleared adds the suffix to the name, and the
    // comparison of names in the test then fails.
    ~Instancia() { registro.liberados << nome + (referencia ? QStringLiteral(" (referência viva)") : QString()); }
    Registro& registro;
    QString nome;
    Instancia*& referencia;
};

}  // namespace

TEST(Aplicacao, LiberaAsInstanciasNaOrdemEmQueForamCriadasLimpandoAsReferenciasAntes) {
    Registro registro;
    Instancia* F_PesquisaGlobal = nullptr;
    Instancia* F_Erro = nullptr;
    Instancia* DataModule_Library = nullptr;
    ui::Aplicacao app;
    // The pointer is passed twice: first as the variable criaInstancia fills in, and last as a
    // constructor argument, so that the instance can watch that same variable.
    app.criaInstancia(F_PesquisaGlobal, registro, QStringLiteral("F_PesquisaGlobal"), F_PesquisaGlobal);
    app.criaInstancia(F_Erro, registro, QStringLiteral("F_Erro"), F_Erro);
    app.criaInstancia(DataModule_Library, registro, QStringLiteral("DataModule_Library"), DataModule_Library);
    ASSERT_NE(F_Erro, nullptr);
    EXPECT_EQ(F_Erro->nome, QStringLiteral("F_Erro"));

    app.liberaInstancias();
    EXPECT_THAT(registro.liberados, ElementsAre(QStringLiteral("F_PesquisaGlobal"), QStringLiteral("F_Erro"),
                                                QStringLiteral("DataModule_Library")));
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    app.liberaInstancias();  // a second call finds nothing to free
    EXPECT_EQ(registro.liberados.size(), 3);
}

TEST(Aplicacao, FechaAsJanelasAbertasEGuardaAsInstanciasOcultas) {
    ui::Aplicacao app;
    QWidget* oculta = nullptr;
    // This widget is never shown, so closing the open windows must leave it alone; it goes only
    // with liberaInstancias.
    app.criaInstancia(oculta, ui::janelaDoModulo(), Qt::Window);
    QPointer<QWidget> semEsperar = new QWidget(ui::janelaDoModulo(), Qt::Window);
    semEsperar->setAttribute(Qt::WA_DeleteOnClose);
    semEsperar->show();
    // Unlike semEsperar, this window has no WA_DeleteOnClose. A plain close would merely hide it,
    // so its null pointer below shows that fechaJanelasAbertas deletes what it closes.
    QPointer<QWidget> outra = new QWidget(ui::janelaDoModulo(), Qt::Window);
    outra->show();

    app.fechaJanelasAbertas();
    EXPECT_TRUE(semEsperar.isNull());
    EXPECT_TRUE(outra.isNull());
    EXPECT_NE(oculta, nullptr);
    app.liberaInstancias();
    EXPECT_EQ(oculta, nullptr);
}
