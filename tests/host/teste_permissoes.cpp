// After the host's first start under the usual umask 022, the database and
// the settings are the user's alone, while a file for the route planner keeps
// what the umask gives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/U_ArquivoRemessa.h"

namespace {

unsigned modo(const QString& caminho) {
    struct stat st {};
    if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

TEST(Permissoes, PrimeiroInicioComUmask022DeixaBancoEConfiguracaoPrivados) {
    QTemporaryDir dir;
    const mode_t umaskAnterior = ::umask(022);
    const QByteArray configAnterior = qgetenv("KAVRO_CONFIG");
    const QString config = dir.filePath(QStringLiteral("config/kavro/kavro.ini"));
    qputenv("KAVRO_CONFIG", QFile::encodeName(config));
    const QString pasta = dir.filePath(QStringLiteral("dados/kavro/demonstracao"));

    const bd::Configuracao instalada = host::iniciaInstalacao(pasta, true);
    host::EstadoHost::instancia().defineSenhaPapel(instalada.senhaPapel);
    const int handle = host::abreSessaoHost(pasta, 1, instalada.senhaPapel).handle;
    bd::TDatabase db;
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    db.adotaHandle(handle);
    // A commit over several schema files, with its journals and super-journal.
    db.conexaoAtual()->executaScript(
        QStringLiteral("BEGIN; DELETE FROM KAVRO.CONFIG_KAVRO; DELETE FROM KAVRO_VEN.PEDIDO_INTEGRACAO; COMMIT;"));
    roteirizacao::ArquivoRemessa remessa(dir.filePath(QStringLiteral("remessa")), QStringLiteral("PEDIDOS"));
    remessa.adiciona(QStringLiteral("1"));
    remessa.grava();

    EXPECT_EQ(modo(pasta), 0700u);
    const QStringList arquivos = QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(arquivos.size(), 10);  // the main file and one per schema
    for (const QString& nome : arquivos) EXPECT_EQ(modo(QDir(pasta).filePath(nome)), 0600u) << nome.toStdString();
    EXPECT_EQ(modo(QFileInfo(config).absolutePath()), 0700u);
    EXPECT_EQ(modo(config), 0600u);
    EXPECT_EQ(modo(remessa.nome()), 0644u);
    EXPECT_EQ(::umask(022), 022u);  // the process's umask is still the user's

    db.liberaHandle();
    bd::Sessao::Default().fechaConexao(handle);
    ::umask(umaskAnterior);
    if (configAnterior.isEmpty())
        qunsetenv("KAVRO_CONFIG");
    else
        qputenv("KAVRO_CONFIG", configAnterior);
}

// A settings file written by hand keeps the umask's mode: holding a
// password, it is refused while group or others may read it.
TEST(Permissoes, ConfiguracaoComSenhaLegivelPorOutrosERecusada) {
    QTemporaryDir dir;
    const QByteArray configAnterior = qgetenv("KAVRO_CONFIG");
    const QString config = dir.filePath(QStringLiteral("kavro.ini"));
    qputenv("KAVRO_CONFIG", QFile::encodeName(config));
    struct Caso {
        const char* texto;
        mode_t modo;
        bool recusado;
    };
    const Caso casos[] = {
        {"[banco]\nmotor=postgresql\nsenha=s3gredo\n", 0644, true},
        {"[banco]\nsenha_papel=s3gredo\n", 0640, true},
        {"[banco]\nsenha=s3gredo\nsenha_papel=outra\n", 0604, true},
        {"[banco]\nmotor=postgresql\nbase=kavro\n", 0644, false},  // no secret in it
        {"[banco]\nsenha=s3gredo\n", 0600, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.texto);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(config).constData(), c.modo), 0);
        QString mensagem;
        try {
            bd::Configuracao::le();
        } catch (const rtl::Exception& e) {
            mensagem = e.Message();
        }
        EXPECT_EQ(mensagem, c.recusado ? QStringLiteral("O arquivo de configuração %1 guarda senhas e pode ser lido "
                                                        "por outros usuários desta máquina: deixe-o só para o seu "
                                                        "dono com chmod 600 %1.")
                                             .arg(config)
                                       : QString());
        EXPECT_FALSE(mensagem.contains(QLatin1String("s3gredo")));
    }
    if (configAnterior.isEmpty())
        qunsetenv("KAVRO_CONFIG");
    else
        qputenv("KAVRO_CONFIG", configAnterior);
}

}  // namespace
