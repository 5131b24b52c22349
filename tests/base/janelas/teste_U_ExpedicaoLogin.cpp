#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "base/janelas/U_ExpedicaoLogin.h"
#include "host/ContasBanco.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/ServidorTeste.h"

namespace {

const QString RECUSA = QStringLiteral("Senha e usuário não combinam !");

// The session user with the password "segredo1", and another account with a
// password of its own, on both engines. On the embedded engine the session
// user is KAVRO (uid 101); on a server a database role of the test's own, as
// roles are the whole server's, and the server checks the pair.
class JanelaLogin : public ::testing::TestWithParam<bd::Motor>, protected apoio::ModuloSobreHost {
protected:
    JanelaLogin()
        : ModuloSobreHost(
              1, GetParam(),
              servidor() ? QStringLiteral("KAVRO_LOGIN_%1").arg(QCoreApplication::applicationPid()) : QString()) {
        usuario = host.Usuario();
        outro = usuario + QStringLiteral("_OUTRO");
        host::defineConta(*host.conexaoAdministrador(), usuario, QStringLiteral("segredo1"));
        host::defineConta(*host.conexaoAdministrador(), outro, QStringLiteral("outra1"));
        host::EstadoHost::instancia().limpaChamadas();
    }
    ~JanelaLogin() override {
        if (servidor()) apoio::ServidorTeste::removePapel(outro);
    }

    static bool servidor() { return GetParam() == bd::Motor::PostgreSQL; }
    // The attempts the embedded engine's stand-in recorded (a server keeps no such record).
    static size_t logins() { return host::EstadoHost::instancia().chamadasDe(QStringLiteral("LOGIN")).size(); }
    // Runs `passo` once the dialog waits for the user; a dialog left open is cancelled.
    void mostra(TF_ExpedicaoLogin& f, std::function<void()> passo) {
        QTimer::singleShot(0, &f, [&f, passo] {
            f.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
            passo();
            if (f.isVisible()) f.reject();
        });
        f.exec();
    }

    apoio::DialogosRoteiro dialogos;
    QString usuario, outro;
};

INSTANTIATE_TEST_SUITE_P(Motores, JanelaLogin, ::testing::ValuesIn(apoio::MOTORES), apoio::NomeDoParametroMotor());

TEST_P(JanelaLogin, ParCertoFechaComConectou) {
    TF_ExpedicaoLogin f;
    mostra(f, [&] {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Login"));
        EXPECT_EQ(f.Usuario->text(), usuario);
        EXPECT_TRUE(f.Senha->hasFocus());
        EXPECT_EQ(f.Senha->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(f.Conectou);
        const QString pasta = QStringLiteral(KAVRO_BINARIOS "/capturas");
        QDir().mkpath(pasta);
        EXPECT_TRUE(f.grab().save(pasta + QStringLiteral("/U_ExpedicaoLogin.png")));
        // Typed in capitals, it reaches the server in lower case.
        f.Senha->setText(QStringLiteral("SEGREDO1"));
        f.findChild<QToolButton*>(QStringLiteral("B_OK"))->click();
    });
    EXPECT_TRUE(f.Conectou);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Current_User, usuario);
    EXPECT_EQ(f.Codigo_User, host.Valor(QStringLiteral("SELECT UID FROM DUAL")).toInt());
    if (!servidor()) {
        EXPECT_EQ(f.Codigo_User, 101);
    }
    EXPECT_TRUE(f.Database_Login.Connected());
    if (!servidor()) {
        EXPECT_EQ(logins(), 1u);
    }
    EXPECT_TRUE(dialogos.textos().isEmpty());
}

TEST_P(JanelaLogin, RecusasDeixamAbertoComASenhaVazia) {
    TF_ExpedicaoLogin f;
    bool abertoNoFim = false;
    mostra(f, [&] {
        // Leaving an empty box starts no attempt.
        QTest::keyClick(f.Senha, Qt::Key_Tab);
        if (!servidor()) {
            EXPECT_EQ(logins(), 0u);
        }
        EXPECT_TRUE(dialogos.textos().isEmpty());
        // A wrong password, typed and left with Enter.
        f.Senha->setFocus();
        QTest::keyClicks(f.Senha, QStringLiteral("ErRaDa"));
        EXPECT_EQ(f.Senha->text(), QStringLiteral("errada"));
        QTest::keyClick(f.Senha, Qt::Key_Return);
        EXPECT_EQ(dialogos.textos(), QStringList{RECUSA});
        if (!servidor()) {
            EXPECT_EQ(logins(), 1u);
        }
        EXPECT_TRUE(f.Senha->text().isEmpty());
        EXPECT_TRUE(f.Senha->hasFocus());
        EXPECT_TRUE(f.Current_User.isEmpty());
        // Another user's valid pair does not confirm for the session user.
        f.Usuario->setText(outro);
        f.Senha->setText(QStringLiteral("outra1"));
        f.findChild<QToolButton*>(QStringLiteral("B_OK"))->click();
        EXPECT_EQ(dialogos.textos(), (QStringList{RECUSA, RECUSA}));
        EXPECT_FALSE(f.Database_Login.Connected());
        abertoNoFim = f.isVisible();
        QTest::keyClick(f.Senha, Qt::Key_Escape);  // cancels
    });
    EXPECT_TRUE(abertoNoFim);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Conectou);
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

}  // namespace
