/*
 * Builds the main window and turns its menu entries and buttons into two kinds of launch. Routing
 * runs inside this process through the loaded module, modal or not, and the exceptions caught from
 * it end in a message box. Trip monitoring and slips are separate executables, started detached
 * and offered only when found in the host's own program folder. The window keeps just a reference
 * to the module, which must therefore outlive it.
 */
#include "host/JanelaHost.h"

#include "plataforma/bd/Conexao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "host/PosicaoJanela.h"
#include "plataforma/rtl/Excecoes.h"

namespace host {

JanelaHost::JanelaHost(ModuloCarregado& modulo, const QString& pastaBanco, const QString& pastaArquivos,
                       const QString& usuario, int empresa, const QStringList& avisos, QWidget* pai)
    : QMainWindow(pai), modulo_(modulo) {
    setWindowTitle(QStringLiteral("Kavro ERP"));
    resize(640, 360);

    auto* menu = menuBar()->addMenu(QStringLiteral("&Logística"));
    auto* modal = menu->addAction(QStringLiteral("Integração Pedidos &Roteirização..."));
    auto* semEspera = menu->addAction(QStringLiteral("Integração Pedidos Roteirização (&sem esperar)"));
    // The ERP's trip monitoring and slips: programs of their own beside the host.
    const QDir pastaProgramas(QCoreApplication::applicationDirPath());
    const QString monitoramento = pastaProgramas.filePath(QStringLiteral("kavro-monitoramento"));
    // Stays null when the program is absent; the null also leaves out the matching button further
    // down.
    QAction* abreMonitoramento = nullptr;
    // Checked once, while the window is built, so a program installed later is offered only by a
    // new window.
    if (QFileInfo(monitoramento).isExecutable()) {
        abreMonitoramento = menu->addAction(QStringLiteral("&Monitoramento de Viagens..."));
        // The window's place is read at the click, so the program receives where the host is now,
        // not where it was first shown. The path, database and company are captured by copy
        // because the constructor's parameters are gone by then.
        connect(abreMonitoramento, &QAction::triggered, this, [this, monitoramento, pastaBanco, empresa] {
            inicia(monitoramento, {QStringLiteral("--banco"), pastaBanco, QStringLiteral("--empresa"),
                                   QString::number(empresa), QStringLiteral("--ao-lado-de"), textoDoLugar(*this)});
        });
    }
    menu->addSeparator();
    auto* sair = menu->addAction(QStringLiteral("Sa&ir"));
    connect(modal, &QAction::triggered, this, [this] { abre(true); });
    connect(semEspera, &QAction::triggered, this, [this] { abre(false); });
    connect(sair, &QAction::triggered, this, &QWidget::close);
    const QString boletos = pastaProgramas.filePath(QStringLiteral("kavro-boletos"));
    QAction* abreBoletos = nullptr;
    if (QFileInfo(boletos).isExecutable()) {
        abreBoletos = menuBar()->addMenu(QStringLiteral("&Financeiro"))->addAction(QStringLiteral("&Boletos..."));
        // Slips receive the files' folder and the window's place, but neither the database nor the
        // company.
        connect(abreBoletos, &QAction::triggered, this, [this, boletos, pastaArquivos] {
            inicia(boletos,
                   {QStringLiteral("--pasta"), pastaArquivos, QStringLiteral("--ao-lado-de"), textoDoLugar(*this)});
        });
    }

    auto* central = new QWidget(this);
    auto* caixa = new QVBoxLayout(central);
    auto* dados = new QFormLayout;
    dados->addRow(QStringLiteral("Banco de dados:"), new QLabel(bd::Conexao::enderecoVisivel(pastaBanco)));
    dados->addRow(QStringLiteral("Usuário:"), new QLabel(usuario));
    dados->addRow(QStringLiteral("Empresa:"), new QLabel(QString::number(empresa)));
    caixa->addLayout(dados);
    // The label exists only when there is something to warn about, with one warning per line; the
    // status bar text below depends on the same list.
    if (!avisos.isEmpty()) {
        auto* aviso = new QLabel(avisos.join(u'\n'));
        aviso->setObjectName(QStringLiteral("lblAvisos"));
        aviso->setWordWrap(true);
        aviso->setStyleSheet(QStringLiteral("color: #b00000;"));
        caixa->addWidget(aviso);
    }
    auto* botaoModal = new QPushButton(QStringLiteral("Abrir Integração Roteirização"));
    auto* botaoSemEspera = new QPushButton(QStringLiteral("Abrir Integração Roteirização sem esperar"));
    connect(botaoModal, &QPushButton::clicked, this, [this] { abre(true); });
    connect(botaoSemEspera, &QPushButton::clicked, this, [this] { abre(false); });
    caixa->addWidget(botaoModal);
    caixa->addWidget(botaoSemEspera);
    if (abreMonitoramento) {
        auto* botaoMonitoramento = new QPushButton(QStringLiteral("Monitoramento de Viagens"));
        // The button triggers the menu action instead of launching by itself, so both share one
        // handler and one set of arguments.
        connect(botaoMonitoramento, &QPushButton::clicked, abreMonitoramento, &QAction::trigger);
        caixa->addWidget(botaoMonitoramento);
    }
    if (abreBoletos) {
        auto* botaoBoletos = new QPushButton(QStringLiteral("Boletos"));
        connect(botaoBoletos, &QPushButton::clicked, abreBoletos, &QAction::trigger);
        caixa->addWidget(botaoBoletos);
    }
    // Takes up the spare height, which keeps the data and buttons together at the top when the
    // window grows.
    caixa->addStretch();
    setCentralWidget(central);
    statusBar()->showMessage(avisos.isEmpty() ? QStringLiteral("Módulo de roteirização carregado")
                                              : QStringLiteral("Módulo de roteirização carregado; há serviços da "
                                                               "demonstração fora do ar"));
}

// A detached program goes on running after the host closes. Only a failure to start is reported;
// how the program ends is not seen here.
void JanelaHost::inicia(const QString& programa, const QStringList& argumentos) {
    if (!QProcess::startDetached(programa, argumentos))
        QMessageBox::critical(this, QStringLiteral("Kavro ERP"),
                              QStringLiteral("Não foi possível abrir %1.").arg(programa));
}

// The exports catch nothing: what escapes them is the host's to show.
void JanelaHost::abre(bool modal) {
    // This runs from signal handlers, and Qt does not support exceptions passing through its event
    // loop, so they must stop here. The rtl handler comes first to show that type's own Message();
    // for a standard exception what() is read as UTF-8.
    try {
        modulo_.abreRoteirizacao(modal);
    } catch (const rtl::Exception& e) {
        QMessageBox::critical(this, QStringLiteral("Kavro ERP"), e.Message());
    } catch (const std::exception& e) {
        QMessageBox::critical(this, QStringLiteral("Kavro ERP"), QString::fromUtf8(e.what()));
    }
}

}  // namespace host
