// kavro-monitoramento: the ERP's trip monitoring in the demonstration, beside
// kavro-host, which starts it and the stand-ins of the monitoring services.
// It logs in to the host's database as the host does.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "host/PosicaoJanela.h"
#include "host/monitoramento/JanelaMonitoramento.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "plataforma/rtl/TextosSistema.h"

// Returns the event loop's result after a normal run, and 1 when an exception ended the start or
// the run.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavro-monitoramento"));
    rtl::carregaTraducoesQt();
    QCommandLineParser opcoes;
    opcoes.addHelpOption();
    opcoes.addOption({QStringLiteral("banco"), QStringLiteral("Pasta do banco de dados."), QStringLiteral("pasta")});
    opcoes.addOption({QStringLiteral("empresa"), QStringLiteral("Empresa da sessão."), QStringLiteral("codigo"),
                      QStringLiteral("1")});
    opcoes.addOption({QStringLiteral("ao-lado-de"),
                      QStringLiteral("Lugar da janela do host (x,y,largura,altura e as margens da moldura)."),
                      QStringLiteral("lugar")});
    // For --help or an unknown option, process() ends the program itself, so no session is opened
    // in those cases.
    opcoes.process(app);
    try {
        const bd::Configuracao config = bd::Configuracao::le();
        // A folder given on the command line wins even when the settings name a PostgreSQL server;
        // without it the server's address comes first, then the configured folder.
        const QString pasta = opcoes.isSet(QStringLiteral("banco")) ? opcoes.value(QStringLiteral("banco"))
                              : config.servidorPostgres()           ? config.endereco()
                                                                    : config.pastaBanco;
        host::EstadoHost::instancia().defineSenhaPapel(config.senhaPapel);
        const host::SessaoHost sessao =
            host::abreSessaoHost(pasta, opcoes.value(QStringLiteral("empresa")).toInt(), config.senhaPapel);
        rtl::FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        int resultado = 0;
        {
            // This block bounds the lives of banco and janela: both are gone before the connection
            // is closed below. The window is declared last and so destroyed first, while the
            // database object still exists.
            bd::TDatabase banco;
            banco.SetDatabaseName(QStringLiteral("Data_Base"));
            // The name and the handle must be in place before the window is built, because its
            // constructor already queries "Data_Base".
            banco.adotaHandle(sessao.handle);
            host::JanelaMonitoramento janela;
            host::posicionaAoLado(janela, host::lugarDoTexto(opcoes.value(QStringLiteral("ao-lado-de"))));
            janela.show();
            resultado = app.exec();
            // The handle was only lent by the session, so banco gives it up before its own
            // destruction and fechaConexao closes it afterwards.
            banco.liberaHandle();
        }
        bd::Sessao::Default().fechaConexao(sessao.handle);
        return resultado;
    } catch (const rtl::Exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Kavro ERP"), e.Message());
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Kavro ERP"), QString::fromUtf8(e.what()));
    }
    // Reached only from the two handlers above, after the message box has been dismissed.
    return 1;
}
