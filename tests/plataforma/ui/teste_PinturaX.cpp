// The module's boxes on a real X server with a window manager (Xvfb and
// Openbox, started here): what the screen shows where the box is, not the
// widget's own rendering. Without the two programs the test is skipped.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>

#include "plataforma/ui/Aplicacao.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/Guarda.h"

namespace {

const QString TEXTO =
    QStringLiteral("Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?");

// The share of the box's screen pixels that are near black, and whether its
// pixels show more than one colour (text on a background).
struct Pixels {
    double pretos = 1;
    bool variados = false;
};

Pixels examina(const QImage& imagem) {
    Pixels p;
    qint64 pretos = 0, total = 0;
    QRgb primeiro = imagem.isNull() ? 0 : imagem.pixel(0, 0);
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x) {
            const QRgb c = imagem.pixel(x, y);
            ++total;
            if (qGray(c) < 24) ++pretos;
            if (qAbs(qGray(c) - qGray(primeiro)) > 64) p.variados = true;
        }
    p.pretos = total ? double(pretos) / double(total) : 1;
    return p;
}

QMessageBox* caixaVisivel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* caixa = qobject_cast<QMessageBox*>(w); caixa && caixa->isVisible()) return caixa;
    return nullptr;
}

// With KAVRO_CAPTURA_CAIXA set to a folder, the boxes' screen pixels are saved there.

// Shows a box through `mostra` and, while it waits, reads its screen pixels
// until they show it painted, for up to 10 s; then answers it.
Pixels sondaCaixa(const std::function<void()>& mostra, QImage& imagem) {
    Pixels visto;
    QTimer sonda;
    QElapsedTimer relogio;
    relogio.start();
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        QMessageBox* caixa = caixaVisivel();
        if (caixa) {
            const QRect g = caixa->geometry();
            imagem = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
            visto = examina(imagem);
        }
        if ((caixa && visto.pretos < 0.2 && visto.variados) || relogio.elapsed() > 10000) {
            sonda.stop();
            if (caixa) caixa->reject();
        }
    });
    sonda.start(100);
    mostra();
    return visto;
}

void confere(const Pixels& visto, const QImage& imagem, const char* nome) {
    if (const QString pasta = qEnvironmentVariable("KAVRO_CAPTURA_CAIXA"); !pasta.isEmpty())
        imagem.save(QDir(pasta).filePath(QStringLiteral("caixa_%1.png").arg(QLatin1String(nome))));
    EXPECT_FALSE(imagem.isNull()) << nome << ": a caixa não apareceu";
    EXPECT_LT(visto.pretos, 0.2) << nome << ": a caixa ficou preta";
    EXPECT_TRUE(visto.variados) << nome << ": a caixa não mostra texto";
}

// Runs under the X server: a module window shown modally, as the routing
// window is, whose button's handler asks through the dialog service; then a
// box with no module window on screen, as an import's error can come.
TEST(PinturaCaixas, DISABLED_Filho) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ui::Aplicacao app;
    QDialog janela(ui::janelaDoModulo());
    janela.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    janela.setWindowTitle(QStringLiteral("Integração Pedidos Pathfind"));
    janela.resize(900, 600);
    auto* gerar = new QPushButton(QStringLiteral("Gerar"), &janela);
    bool respondeu = false;
    ui::conecta(gerar, &QPushButton::clicked, &janela, [&] {
        respondeu = true;
        ui::dialogos().confirma(TEXTO);
    });
    QImage imagem;
    Pixels visto;
    QTimer::singleShot(500, &janela, [&] {
        visto = sondaCaixa([&] { gerar->click(); }, imagem);
        janela.accept();
    });
    janela.exec();
    ASSERT_TRUE(respondeu);
    confere(visto, imagem, "pergunta");

    QImage sozinha;
    const Pixels semJanela = sondaCaixa(
        [] {
            ui::dialogos().erro(QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ..."));
        },
        sozinha);
    confere(semJanela, sozinha, "erro");
}

// Starts a program that the test ends with itself.
struct Processo {
    QProcess p;
    ~Processo() {
        if (p.state() != QProcess::NotRunning) {
            p.terminate();
            if (!p.waitForFinished(3000)) p.kill();
            p.waitForFinished(3000);
        }
    }
};

TEST(PinturaCaixas, CaixaDoModuloPintaSobServidorXComGerenciadorDeJanelas) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty()) GTEST_SKIP() << "Xvfb ou openbox ausente";

    QTemporaryDir dir;
    // The server picks a free display and writes its number: tests run side by side.
    const QString numero = dir.filePath(QStringLiteral("display"));
    Processo servidor;
    servidor.p.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>\"$1\""),
         xvfb, numero});
    ASSERT_TRUE(servidor.p.waitForStarted(5000));
    QString display;
    QElapsedTimer espera;
    espera.start();
    while (display.isEmpty() && espera.elapsed() < 10000) {
        QFile f(numero);
        if (f.open(QIODevice::ReadOnly)) display = QString::fromLatin1(f.readAll()).trimmed();
        if (display.isEmpty()) QThread::msleep(50);
    }
    ASSERT_FALSE(display.isEmpty()) << "o Xvfb não informou o display";

    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("DISPLAY"), u':' + display);
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    ambiente.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    Processo gerenciador;
    gerenciador.p.setProcessEnvironment(ambiente);
    gerenciador.p.start(openbox, {});
    ASSERT_TRUE(gerenciador.p.waitForStarted(5000));
    QThread::msleep(500);  // the manager takes the screen before the first window maps

    QProcess filho;
    filho.setProcessEnvironment(ambiente);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PinturaCaixas.DISABLED_Filho"),
                                                          QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(filho.waitForFinished(60000));
    const QByteArray saida = filho.readAll();
    EXPECT_EQ(filho.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
}

}  // namespace
