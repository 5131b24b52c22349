/*
 * Loads the built module as the host does and drives it through DBSync, abreRoteirizacao and
 * LibExit against a test database. The fixture pins the local clock and writes two session
 * parameters, which DBSync consumes while adopting the host's connection. Calls recorded in the
 * shared EstadoHost show which connection steps ran, and scripted dialogs hold the notices shown.
 * Because a modal opening blocks its caller, a timer set up beforehand records the window and
 * closes it. The tests call LibExit while the host's database is still open.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QToolButton>

#include "host/FuncoesHost.h"
#include "host/ModuloCarregado.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/rtl/TDateTime.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/HostTeste.h"

namespace {

const QString ROTEIRIZACAO = QStringLiteral("TF_IntegracaoPedidosRoteirizacao");
const QString AVISO_RELOGIO = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// The local clock pinned, so the server's clock is exactly the offset away.
const QDateTime INSTANTE(QDate(2026, 12, 16), QTime(10, 0, 0));
QDateTime relogioFixo() { return INSTANTE; }

// Hidden widgets are listed too, so an empty result means the window was destroyed and not merely
// closed. The class is compared by its exact name, so the test needs no declaration of the
// window's type.
std::vector<QWidget*> janelasDe(const QString& classe) {
    std::vector<QWidget*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QString::fromLatin1(w->metaObject()->className()) == classe) r.push_back(w);
    return r;
}

// What a modal window looked like while it was up; it is then closed as the
// user would, with "&Sair". The watch polls, since the window appears only
// once the call has built it and entered its own event loop.
struct JanelaVista {
    QString classe, titulo;
    bool temSair = false;
};
class ObservaJanelaModal {
public:
    // Must be built before the blocking call, whose own event loop then fires the timer. The
    // record is held by reference and has to outlive this object.
    explicit ObservaJanelaModal(JanelaVista& vista) : vista_(vista) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { verifica(); });
        timer_.start();
    }

private:
    void verifica() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        // Stopped before the click, so that one window is recorded and closed once even if closing
        // it runs more events.
        timer_.stop();
        vista_.classe = QString::fromLatin1(w->metaObject()->className());
        vista_.titulo = w->windowTitle();
        auto* sair = w->findChild<QToolButton*>(QStringLiteral("B_Sair"));
        vista_.temSair = sair && sair->text() == QLatin1String("&Sair");
        // Without the button the window is still asked to close; otherwise the modal call would
        // not return and the test would hang instead of failing.
        if (sair)
            sair->click();
        else
            w->close();
    }
    JanelaVista& vista_;
    QTimer timer_;
};

// Members are built before the constructor's body and destroyed after the destructor's, so the
// database exists when the parameters are written and outlasts the return to the earlier clock.
class Modulo : public ::testing::Test {
protected:
    Modulo() {
        relogioAnterior = rtl::TDateTime::trocaRelogio(&relogioFixo);
        host.escreveParametros(
            {{QStringLiteral("SERVER NAME"), host.pasta()}, {QStringLiteral("LANGUAGE"), QStringLiteral("1")}});
        // Drops what was recorded while the fixture was set up, so the tests count only the calls
        // made from here on.
        host::EstadoHost::instancia().limpaChamadas();
    }
    ~Modulo() override { rtl::TDateTime::trocaRelogio(relogioAnterior); }

    // The table holds the two parameters until they are read: 2 means that nothing consumed them,
    // 0 that DBSync did.
    int64_t linhasDeSessao() {
        return host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO.KAVRO_SESSION")).toInt64();
    }

    apoio::HostTeste host;
    apoio::DialogosRoteiro dialogos;
    rtl::TDateTime::Relogio relogioAnterior = nullptr;
};

TEST_F(Modulo, DBSyncLeOsParametrosSemOsPassosDeConexao) {
    host::ModuloCarregado modulo(QStringLiteral(KAVRO_MODULO));
    ASSERT_EQ(linhasDeSessao(), 2);
    modulo.DBSync(host.Handle());
    EXPECT_EQ(linhasDeSessao(), 0);
    // Adopting the host's connection keeps the host's role, language settings and company.
    auto& estado = host::EstadoHost::instancia();
    EXPECT_TRUE(estado.chamadasDe(QStringLiteral("KAVRO.SET_ROLE")).empty());
    EXPECT_TRUE(estado.chamadasDe(QStringLiteral("KAVRO.SET_NLS_PARAMETERS")).empty());
    EXPECT_TRUE(estado.chamadasDe(QStringLiteral("KAVRO.PKG_KAVRO.SET_EMPRESA")).empty());
    modulo.LibExit();
}

TEST_F(Modulo, HandleDesconhecidoChegaAoHost) {
    host::ModuloCarregado modulo(QStringLiteral(KAVRO_MODULO));
    // The failure has to leave the module as an exception that the caller can catch by its type.
    EXPECT_THROW(modulo.DBSync(987654), bd::EDatabaseError);
    EXPECT_EQ(linhasDeSessao(), 2);  // nothing was read
    modulo.LibExit();
}

// The modal opening compares the server's clock with the local one and accepts a difference of up
// to 3 hours in either direction. With the local clock fixed, 10800 seconds opens the window,
// while 10801 shows only the notice.
TEST_F(Modulo, RelogioDoServidorDecideSeAJanelaModalAbre) {
    struct Caso {
        qint64 deslocamento;
        bool abre;
    };
    const Caso casos[] = {
        {0, true},
        {3 * 3600, true},  // exactly 3 hours still opens
        {-3 * 3600, true},
        {3 * 3600 + 1, false},  // one second more, either way, does not
        {-3 * 3600 - 1, false},
    };
    host::ModuloCarregado modulo(QStringLiteral(KAVRO_MODULO));
    modulo.DBSync(host.Handle());
    for (const Caso& c : casos) {
        host::EstadoHost::instancia().defineDeslocamentoRelogio(c.deslocamento);
        // The notices are checked for each case separately, so those of the case before must go.
        dialogos.limpa();
        JanelaVista vista;
        {
            ObservaJanelaModal observa(vista);
            modulo.abreRoteirizacao(true);
        }
        QApplication::processEvents();
        if (c.abre) {
            EXPECT_EQ(vista.classe, ROTEIRIZACAO) << c.deslocamento;
            EXPECT_EQ(vista.titulo, QStringLiteral("Integração Roteirização"));
            EXPECT_TRUE(vista.temSair);
            EXPECT_TRUE(dialogos.textos().isEmpty());
        } else {
            // The class stays empty unless the watch saw a modal window, so this shows that none
            // came up.
            EXPECT_TRUE(vista.classe.isEmpty()) << c.deslocamento;
            EXPECT_EQ(dialogos.textos(), QStringList{AVISO_RELOGIO});
        }
        // Either way the window is freed when the call returns.
        EXPECT_TRUE(janelasDe(ROTEIRIZACAO).empty()) << c.deslocamento;
    }
    modulo.LibExit();
}

TEST_F(Modulo, JanelaSemEsperaNaoOlhaORelogioEAbreDeNovo) {
    host::ModuloCarregado modulo(QStringLiteral(KAVRO_MODULO));
    modulo.DBSync(host.Handle());
    // Three days is far beyond the 3 hours the modal opening accepts, so a window without a notice
    // proves that the clock was not consulted.
    host::EstadoHost::instancia().defineDeslocamentoRelogio(3 * 86400);
    modulo.abreRoteirizacao(false);
    auto abertas = janelasDe(ROTEIRIZACAO);
    ASSERT_EQ(abertas.size(), 1u);
    EXPECT_TRUE(abertas[0]->isVisible());
    EXPECT_TRUE(dialogos.textos().isEmpty());

    abertas[0]->close();
    // Closing only schedules the window's deletion. No event loop runs here to carry it out, so
    // the deferred deletions are sent by hand before looking for the window again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janelasDe(ROTEIRIZACAO).empty());

    modulo.abreRoteirizacao(false);
    abertas = janelasDe(ROTEIRIZACAO);
    ASSERT_EQ(abertas.size(), 1u);
    EXPECT_TRUE(abertas[0]->isVisible());
    const QString captura = qEnvironmentVariable("KAVRO_CAPTURA");
    // A picture of the window is saved only when the variable names a path; no check depends on
    // it.
    if (!captura.isEmpty()) abertas[0]->grab().save(captura);

    // LibExit with the window still open closes it before freeing what it uses.
    modulo.LibExit();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janelasDe(ROTEIRIZACAO).empty());
}

// Unlike a connection adopted through DBSync, one the module opens itself runs the role, language
// and company steps, each once.
TEST_F(Modulo, ConsultaAntesDoDBSyncConectaSozinhaComOsPassosDeConexao) {
    host::ModuloCarregado modulo(QStringLiteral(KAVRO_MODULO));
    // No DBSync: the modal window's clock check connects by itself.
    JanelaVista vista;
    {
        ObservaJanelaModal observa(vista);
        modulo.abreRoteirizacao(true);
    }
    EXPECT_EQ(vista.classe, ROTEIRIZACAO);
    auto& estado = host::EstadoHost::instancia();
    const auto papel = estado.chamadasDe(QStringLiteral("KAVRO.SET_ROLE"));
    ASSERT_EQ(papel.size(), 1u);
    // The password appears masked in the recorded call.
    EXPECT_EQ(papel[0].argumentos, (QStringList{QStringLiteral("KAVRO_USER"), QStringLiteral("****")}));
    EXPECT_EQ(estado.chamadasDe(QStringLiteral("KAVRO.SET_NLS_PARAMETERS")).size(), 1u);
    const auto empresa = estado.chamadasDe(QStringLiteral("KAVRO.PKG_KAVRO.SET_EMPRESA"));
    ASSERT_EQ(empresa.size(), 1u);
    // Company 1 is expected. A missing argument would read as 0 and fail the check without going
    // out of range.
    EXPECT_EQ(empresa[0].argumentos.value(0).toDouble(), 1.0);
    modulo.LibExit();
}

}  // namespace
