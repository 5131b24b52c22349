// kavro-host: the ERP stand-in. Opens (or creates and seeds) the database,
// logs in, hands the connection to the module and runs the event loop.
#include <termios.h>
#include <unistd.h>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/BancoHost.h"
#include "host/BancoServidor.h"
#include "host/FuncoesHost.h"
#include "host/JanelaHost.h"
#include "host/ModuloCarregado.h"
#include "host/ServicosDemonstracao.h"
#include "host/dados/Demonstracao.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TextosSistema.h"

namespace {

// A secret read from the terminal without echo, or one line of the standard
// input when it is no terminal (a script's pipe).
QString leSegredo(const QString& pergunta) {
    // Decides both the prompt and the echo handling; piped input goes through neither.
    const bool terminal = ::isatty(STDIN_FILENO);
    termios antes{};
    if (terminal) {
        // The prompt goes to stderr, apart from the progress lines the installation prints to
        // stdout. It has no line break, hence the flush.
        std::fprintf(stderr, "%s", qPrintable(pergunta));
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &antes);
        // Changes a copy, so `antes` keeps the settings found. Clearing ECHO alone leaves line
        // editing on, and fgets still gets a whole line at Enter.
        termios sem = antes;
        sem.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &sem);
    }
    char linha[1024];
    const bool leu = std::fgets(linha, sizeof linha, stdin) != nullptr;
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
        // The Enter key was not echoed either, so the cursor is still on the prompt's line.
        std::fprintf(stderr, "\n");
    }
    // End of input and an empty line both give an empty string, which the prompts describe as
    // keeping the password already recorded. Line ends are stripped below, a script's CRLF
    // included, but spaces stay part of the secret.
    QString r = leu ? QString::fromLocal8Bit(linha) : QString();
    while (r.endsWith(u'\n') || r.endsWith(u'\r')) r.chop(1);
    return r;
}

// At a terminal the password is asked twice, since it can't be seen while typed. An empty answer
// needs no confirmation. A mismatch throws, and main ends with code 1.
QString leSenhaNova(const QString& pergunta) {
    const QString senha = leSegredo(pergunta);
    // The order of the tests matters: leSegredo runs last, so with piped input no second line is
    // consumed and the next line is left for the next password.
    if (!senha.isEmpty() && ::isatty(STDIN_FILENO) && leSegredo(QStringLiteral("Repita a senha: ")) != senha)
        throw rtl::Exception(QStringLiteral("As duas senhas não conferem."));
    return senha;
}

// kavro-host --instala-servidor: the server's install step, at a terminal of
// the DBA or of the database's owner; no window.
int instalaDoTerminal(const QCoreApplication& app) {
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Kavro ERP: instalação do banco num servidor PostgreSQL"));
    opcoes.addHelpOption();
    // main has already acted on this option, but the parser must know it too: process() ends the
    // program on an unknown option.
    opcoes.addOption({QStringLiteral("instala-servidor"), QStringLiteral("Instala ou atualiza o banco no servidor.")});
    opcoes.addOption({QStringLiteral("banco"),
                      QStringLiteral("Endereço do servidor (postgresql://dono@servidor/base)."),
                      QStringLiteral("endereco")});
    opcoes.addOption({QStringLiteral("escriturario"),
                      QStringLiteral("Cria (ou completa) o login de um escriturário; repetível."),
                      QStringLiteral("login")});
    opcoes.process(app);
    bd::Configuracao config = bd::Configuracao::le();
    QString endereco = opcoes.value(QStringLiteral("banco"));
    // --banco wins; the settings fill in only when their engine is PostgreSQL.
    if (endereco.isEmpty() && config.servidorPostgres()) endereco = config.endereco();
    if (!bd::Conexao::enderecoDeServidor(endereco)) {
        std::fprintf(stderr,
                     "A instalação é a de um servidor PostgreSQL: informe --banco postgresql://... ou "
                     "[banco] motor = postgresql na configuração.\n");
        // 2 means the command was unusable; 1 means the installation did not complete.
        return 2;
    }
    host::InstalacaoServidor instalacao;
    instalacao.senhaPapel = config.senhaPapel;
    // Asked only when the settings hold no password, so a configured installation doesn't stop
    // here.
    if (instalacao.senhaPapel.isEmpty())
        instalacao.senhaPapel =
            leSenhaNova(QStringLiteral("Senha do papel da aplicação KAVRO_USER (vazia mantém a já gravada): "));
    instalacao.escriturarios = opcoes.values(QStringLiteral("escriturario"));
    // Called with a login whose password is needed. The upper case is for the prompt's text alone.
    instalacao.senhaDoEscriturario = [](const QString& login) {
        return leSenhaNova(QStringLiteral("Senha do login %1 (vazia mantém a atual): ").arg(login.toUpper()));
    };
    instalacao.relata = [](const QString& texto) { std::printf("%s\n", qPrintable(texto)); };
    host::instalaServidor(endereco, instalacao);
    // An empty password keeps the recorded one, but on a first installation there may be none. The
    // check therefore asks the database itself, over a new connection, after the installation has
    // finished.
    if (!host::papelDaAplicacaoDefinido(*bd::Conexao::abre(endereco))) {
        std::fprintf(stderr,
                     "A senha do papel da aplicação KAVRO_USER não foi gravada: execute de novo e "
                     "informe-a.\n");
        return 1;
    }
    return 0;
}

// Settles the engine and the database, prepares the installation, opens the session, then loads
// the module and runs the window. Returns 2 for unusable options, otherwise the event loop's
// result; exceptions go up to main, which shows them.
int executa(QApplication& app) {
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Kavro ERP: host do módulo de roteirização"));
    opcoes.addHelpOption();
    opcoes.addOption({QStringLiteral("demonstracao"), QStringLiteral("Cria e abre o banco de demonstração.")});
    opcoes.addOption({QStringLiteral("banco"),
                      QStringLiteral("Pasta do banco de dados, ou endereço do servidor (postgresql://...)."),
                      QStringLiteral("pasta")});
    opcoes.addOption({QStringLiteral("motor"),
                      QStringLiteral("sqlite (arquivos numa pasta) ou postgresql (servidor); padrão: [banco] motor."),
                      QStringLiteral("motor")});
    opcoes.addOption({QStringLiteral("empresa"), QStringLiteral("Empresa da sessão."), QStringLiteral("codigo"),
                      QStringLiteral("1")});
    opcoes.addOption({QStringLiteral("modulo"), QStringLiteral("Caminho do módulo."), QStringLiteral("arquivo"),
                      QStringLiteral(KAVRO_MODULO)});
    opcoes.addOption({QStringLiteral("idioma"), QStringLiteral("1 português, 2 espanhol, 3 inglês."),
                      QStringLiteral("n"), QStringLiteral("1")});
    // Declared so that --help lists it; main diverts to instalaDoTerminal before coming here.
    opcoes.addOption({QStringLiteral("instala-servidor"),
                      QStringLiteral("Instala ou atualiza o banco num servidor PostgreSQL, sem janela, e sai.")});
    opcoes.process(app);

    // The settings as they stood before iniciaInstalacao; the password used further down comes
    // from the ones that call returns. --motor changes this copy in memory.
    bd::Configuracao anterior = bd::Configuracao::le();
    const bool demonstracao = opcoes.isSet(QStringLiteral("demonstracao"));
    if (opcoes.isSet(QStringLiteral("motor"))) anterior.motor = opcoes.value(QStringLiteral("motor"));
    const bool servidor = anterior.servidorPostgres();
    // An empty engine counts as sqlite, and the name is compared without regard to case.
    if (!servidor && !anterior.motor.isEmpty() &&
        anterior.motor.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) != 0) {
        std::fprintf(stderr, "Motor desconhecido: %s (sqlite ou postgresql).\n", qPrintable(anterior.motor));
        return 2;
    }
    // The database: --banco, else the settings; the demonstration's own folder otherwise.
    QString pasta = opcoes.value(QStringLiteral("banco"));
    if (pasta.isEmpty() && servidor) pasta = anterior.endereco();
    // Comes before the settings' folder: with sqlite and no --banco, the demonstration uses
    // kavro/demonstracao in the user's data folder even if the settings name another database.
    // With a server configured, the address above has already been taken.
    if (pasta.isEmpty() && demonstracao)
        pasta = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                    .filePath(QStringLiteral("kavro/demonstracao"));
    if (pasta.isEmpty()) pasta = anterior.pastaBanco;
    // With the PostgreSQL engine a plain folder is refused, even when given by --banco.
    if (pasta.isEmpty() || (servidor && !bd::Conexao::enderecoDeServidor(pasta))) {
        std::fprintf(stderr, servidor ? "Informe --banco postgresql://... ou [banco] servidor e base.\n"
                                      : "Informe --banco PASTA ou --demonstracao.\n");
        return 2;
    }
    const QString raiz = host::pastaDosArquivos(pasta);
    // Must precede preparaDemonstracao, which queries and updates the database's tables.
    const bd::Configuracao config = host::iniciaInstalacao(pasta, demonstracao);
    if (demonstracao) {
        // Its export folders and the planners' answers live beside the
        // database; a file dialog with no folder of its own opens where the
        // answers are.
        const host::ArquivosDemonstracao arquivos = host::preparaDemonstracao(pasta, raiz);
        std::fprintf(stderr, "Respostas dos roteirizadores em %s\n", qPrintable(arquivos.pastaRetornos));
        // A relative folder must become absolute before setCurrent changes what it is relative to.
        // A server address is no path and stays as it is.
        if (!bd::Conexao::enderecoDeServidor(pasta)) pasta = QDir(pasta).absolutePath();
        QDir::setCurrent(arquivos.pastaRetornos);
    }

    host::EstadoHost::instancia().defineSenhaPapel(config.senhaPapel);
    const int empresa = opcoes.value(QStringLiteral("empresa")).toInt();
    // This handle serves the session parameters and the module, and is closed at the end of this
    // function.
    const host::SessaoHost sessao = host::abreSessaoHost(pasta, empresa, config.senhaPapel);
    // The outside services answer on loopback while the host runs.
    std::unique_ptr<host::ServicosDemonstracao> servicos;
    QStringList avisos;
    if (demonstracao) {
        // The pointer is declared outside this block, so the services last through app.exec() and
        // go away when executa returns.
        servicos = std::make_unique<host::ServicosDemonstracao>(pasta, raiz, empresa);
        for (const auto& s : servicos->servicos())
            std::fprintf(stderr, "%s em %s\n", qPrintable(s.nome), qPrintable(s.endereco));
        // Failures reported by the services don't stop the start; the window receives them as
        // notices.
        avisos = servicos->falhas();
    }

    host::ModuloCarregado modulo(opcoes.value(QStringLiteral("modulo")));
    const QString usuario = host::usuarioDaSessao(sessao.handle);
    // Written before DBSync, so the parameters are in place when the module receives the session.
    host::escreveParametrosSessao(sessao.handle,
                                  {
                                      {QStringLiteral("SERVER NAME"), pasta},
                                      {QStringLiteral("USER NAME"), usuario},
                                      {QStringLiteral("LANGUAGE"), opcoes.value(QStringLiteral("idioma"))},
                                      {QStringLiteral("DEFAULT COMPANY"), QString::number(empresa)},
                                  });
    modulo.DBSync(sessao.handle);

    host::JanelaHost janela(modulo, pasta, raiz, usuario, empresa, avisos);
    janela.show();
    const int resultado = app.exec();
    // The module was given this session, so it is told to finish before the connection is closed.
    modulo.LibExit();
    bd::Sessao::Default().fechaConexao(sessao.handle);
    return resultado;
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments are searched by hand because the kind of application object depends on the
    // answer, and the parser needs that object to exist.
    if (std::any_of(argv + 1, argv + argc, [](const char* a) {
            return std::strcmp(a, "--instala-servidor") == 0 || std::strcmp(a, "-instala-servidor") == 0;
        })) {
        // The installation has no window, so a QCoreApplication is enough and no display is
        // needed.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("kavro-host"));
        try {
            return instalaDoTerminal(app);
        } catch (const rtl::Exception& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        return 1;
    }
    // The demonstration runs under the users' locale unless one was chosen.
    const bool demonstracao = std::any_of(argv + 1, argv + argc, [](const char* a) {
        return std::strcmp(a, "--demonstracao") == 0 || std::strcmp(a, "-demonstracao") == 0;
    });
    // LC_ALL counts as a choice, LANG does not. setlocale returns null when the locale isn't
    // installed, and then the environment is left alone. This must come before QApplication, since
    // Qt takes its locale from the environment.
    if (demonstracao && !std::getenv("LC_ALL") && std::setlocale(LC_ALL, "pt_BR.UTF-8"))
        setenv("LC_ALL", "pt_BR.UTF-8", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavro-host"));
    rtl::carregaTraducoesQt();
    try {
        // Runs while `app` exists, which the message boxes below also need.
        return executa(app);
    } catch (const rtl::Exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Kavro ERP"), e.Message());
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Kavro ERP"), QString::fromUtf8(e.what()));
    }
    // Reached after a message box; executa's own results return from inside the try.
    return 1;
}
