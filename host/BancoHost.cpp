#include "host/BancoHost.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "host/BancoServidor.h"
#include "host/ContasBanco.h"
#include "host/EsquemaHost.h"
#include "host/FuncoesHost.h"
#include "host/VfsPrivado.h"
#include "plataforma/bd/ConexaoPostgres.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TParam.h"
#include "plataforma/bd/TabelaSessao.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/Excecoes.h"

// The scripts are compiled into the library; a static library must ask for them.
namespace host {

namespace {

// A schema's sequences as rows of its own file's SEQUENCIA (tabelaSequencia).
// A database of older versions kept them all in main's: its rows of the
// schema move over, the higher value kept where both have one.
void criaSequencias(bd::ConexaoSqlite& c, const QString& esquema) {
    c.executaScript(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.SEQUENCIA (\n"
                                   "  NOME        VARCHAR2(61) PRIMARY KEY,   -- SCHEMA.NAME, upper case\n"
                                   "  ULTIMO      NUMBER NOT NULL,\n"
                                   "  INCREMENTO  NUMBER NOT NULL DEFAULT 1\n"
                                   ");\n")
                        .arg(esquema));
    if (esquema == QLatin1String("main")) return;
    const QString doEsquema = QStringLiteral("substr(NOME, 1, %1) = '%2.'").arg(esquema.size() + 1).arg(esquema);
    c.executaScript(QStringLiteral("INSERT INTO %1.SEQUENCIA (NOME, ULTIMO, INCREMENTO) "
                                   "SELECT NOME, ULTIMO, INCREMENTO FROM main.SEQUENCIA WHERE %2 "
                                   "ON CONFLICT (NOME) DO UPDATE SET ULTIMO = MAX(ULTIMO, excluded.ULTIMO), "
                                   "INCREMENTO = excluded.INCREMENTO;\n"
                                   "DELETE FROM main.SEQUENCIA WHERE %2;\n")
                        .arg(esquema, doEsquema));
}

void acrescentaColunas(bd::ConexaoSqlite& c) {
    for (const ColunaAcrescentada& a : COLUNAS_ACRESCENTADAS) {
        bd::Comando existe =
            c.prepara(QStringLiteral("SELECT 1 FROM pragma_table_info('%1', '%2') WHERE name = '%3'")
                          .arg(QLatin1String(a.tabela), QLatin1String(a.esquema), QLatin1String(a.coluna)));
        const int rc = sqlite3_step(existe.stmt());
        if (rc == SQLITE_ROW) continue;
        if (rc != SQLITE_DONE) c.Falha(QString::fromLatin1(a.tabela));
        executaComTextos(c, QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 %4")
                                .arg(QLatin1String(a.esquema), QLatin1String(a.tabela), QLatin1String(a.coluna),
                                     QLatin1String(a.tipo)));
    }
}

// The first column of the statement's first row, as text.
QString texto(bd::ConexaoSqlite& c, const QString& sql) {
    bd::Comando cmd = c.prepara(sql);
    const int rc = sqlite3_step(cmd.stmt());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) c.Falha(sql);
    return rc == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(cmd.stmt(), 0)))
                            : QString();
}

}  // namespace

QString tabelaSequencia(const QString& nome) {
    const QString esquema = nome.section(u'.', 0, 0);
    return (nome.contains(u'.') && bd::Conexao::esquemas().contains(esquema) ? esquema : QStringLiteral("main")) +
           QStringLiteral(".SEQUENCIA");
}

void configuraDiario(bd::Conexao& conexao) {
    bd::ConexaoSqlite& c = bd::comoSqlite(conexao);
    for (const QString& esquema : QStringList{QStringLiteral("main")} + bd::Conexao::esquemas()) {
        // Leaving WAL needs the file to itself: it fails while another
        // connection still has it open in that mode.
        const QString modo = texto(c, QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(esquema));
        if (modo.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            throw bd::EDatabaseError(
                QStringLiteral("O arquivo do esquema %1 não pôde passar ao diário de reversão (modo atual: %2).")
                    .arg(esquema, modo));
        // NORMAL still syncs the journal and the file at each commit; OFF
        // would also leave out the super-journal.
        executaComTextos(c, QStringLiteral("PRAGMA %1.synchronous=NORMAL").arg(esquema));
    }
}

void criaBanco(const QString& endereco) {
    if (bd::Conexao::enderecoDeServidor(endereco)) return instalaServidor(endereco);
    const QString& pasta = endereco;
    instalaVfsPrivado();
    if (!QFileInfo::exists(pasta)) {
        // Private from the start; a folder that exists is the one the
        // deployment chose, and keeps its mode.
        if (!QDir().mkpath(pasta) ||
            !QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            throw bd::EDatabaseError(QStringLiteral("Não foi possível criar a pasta do banco: %1").arg(pasta));
    }
    bd::ConexaoSqlite c(pasta);
    // New files are private already; older ones become so.
    for (const QString& esquema : QStringList{QStringLiteral("principal")} + bd::Conexao::esquemas())
        QFile::setPermissions(QDir(pasta).filePath(esquema + QStringLiteral(".sqlite")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Pages of 8 KiB, a server's usual block: an import rewrites thousands of
    // rows, and every page is one more write to the log. It only takes on a
    // file that has no tables yet; existing ones keep theirs.
    executaComTextos(c, QStringLiteral("PRAGMA main.page_size=8192"));
    for (const QString& esquema : bd::Conexao::esquemas())
        executaComTextos(c, QStringLiteral("PRAGMA %1.page_size=8192").arg(esquema));
    configuraDiario(c);
    c.StartTransaction();
    try {
        c.executaScript(script(QStringLiteral(":/esquema/principal.sql")));
        criaSequencias(c, QStringLiteral("main"));
        for (const QString& esquema : bd::Conexao::esquemas()) {
            criaSequencias(c, esquema);
            c.executaScript(script(QStringLiteral(":/esquema/%1.sql").arg(esquema)));
        }
        acrescentaColunas(c);
        criaTabelasDeSessao(c);
        c.Commit();
    } catch (...) {
        c.Rollback();
        throw;
    }
}

void semeiaDemonstracao(const QString& endereco) {
    criaBanco(endereco);
    if (bd::Conexao::enderecoDeServidor(endereco)) return semeiaServidor(endereco);
    bd::ConexaoSqlite c(endereco);
    c.StartTransaction();
    try {
        c.executaScript(script(QStringLiteral(":/dados/demonstracao.sql")));
        c.Commit();
    } catch (...) {
        c.Rollback();
        throw;
    }
}

void instalaFuncoesHost() {
    instalaVfsPrivado();
    static const int gancho = bd::Sessao::Default().adicionaAoConectar([](bd::Conexao& c) {
        if (c.motor() == bd::Motor::PostgreSQL) {
            // The server has its functions; the session gets the clock the host runs on.
            EstadoHost::instancia().aplicaRelogio(c);
            return;
        }
        configuraDiario(c);
        registraFuncoesHost(c);
    });
    (void)gancho;
    bd::Sessao::Default().defineVerificacaoLogin(verificaLogin);
}

namespace {

// A role password for a new installation: 29 upper-case letters and digits,
// as the installed database uses.
QString novaSenhaPapel() {
    static const char simbolos[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString senha;
    for (int i = 0; i < 29; ++i) senha += QLatin1Char(simbolos[QRandomGenerator::system()->bounded(36)]);
    return senha;
}

}  // namespace

QString pastaDosArquivos(const QString& endereco) {
    if (!bd::Conexao::enderecoDeServidor(endereco)) return QDir(endereco).absolutePath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("kavro/demonstracao-servidor"));
}

bd::Configuracao iniciaInstalacao(const QString& endereco, bool demonstracao) {
    bd::Configuracao config = bd::Configuracao::le();
    const bool servidor = bd::Conexao::enderecoDeServidor(endereco);
    // A clerk's start on a server writes nothing there: the DBA installed it
    // (instalaServidor), the workstation's settings hold the role's password.
    if (servidor && !demonstracao) return config;
    if (demonstracao)
        semeiaDemonstracao(endereco);
    else
        criaBanco(endereco);
    const bool novaSenha = config.senhaPapel.isEmpty();
    if (novaSenha || (!servidor && config.pastaBanco != endereco)) {
        if (novaSenha) config.senhaPapel = novaSenhaPapel();
        if (!servidor) config.pastaBanco = endereco;
        config.grava();
    }
    // The demonstration on a server is the owner's one workstation: it
    // installs, and keeps the role's password in step with its settings.
    if (servidor) {
        const auto c = bd::Conexao::abre(endereco);
        definePapelAplicacao(*c, config.senhaPapel);
    }
    return config;
}

SessaoHost abreSessaoHost(const QString& endereco, int empresa, const QString& senhaPapel) {
    instalaFuncoesHost();
    auto& sessao = bd::Sessao::Default();
    SessaoHost s;
    s.handle = sessao.abreConexao(endereco);
    try {
        auto c = sessao.conexaoDoHandle(s.handle);
        if (c->motor() == bd::Motor::PostgreSQL) {
            exigeInstalacaoServidor(*c);
            if (senhaPapel.isEmpty())
                throw rtl::Exception(
                    QStringLiteral("A senha do papel da aplicação KAVRO_USER não está na configuração ([banco] "
                                   "senha_papel em %1): peça-a ao administrador do banco.")
                        .arg(bd::Configuracao::caminhoArquivo()));
        }
        if (c->motor() == bd::Motor::SQLite) {
            // Kept per database file: every schema gets it, not only the main
            // one. The cache is a server's buffer pool: a large import would
            // otherwise spill its pages to the journal before its commit and
            // read the rest back from the files.
            for (const QString& esquema : QStringList{QStringLiteral("main")} + bd::Conexao::esquemas())
                executaComTextos(*c, QStringLiteral("PRAGMA %1.cache_size=-32768").arg(esquema));
        }
        executaComTextos(*c, QStringLiteral("SELECT \"KAVRO.SET_ROLE\"('KAVRO_USER', ?1)"), {{1, senhaPapel}});
        executaComTextos(*c, QStringLiteral("SELECT \"KAVRO.SET_NLS_PARAMETERS\"()"));
        executaComTextos(*c, QStringLiteral("SELECT \"KAVRO.PKG_KAVRO.SET_EMPRESA\"(?1)"),
                         {{1, QString::number(empresa)}});
    } catch (...) {
        sessao.fechaConexao(s.handle);
        throw;
    }
    return s;
}

QString usuarioDaSessao(int handle) {
    return bd::Valor(*bd::Sessao::Default().conexaoDoHandle(handle), QStringLiteral("SELECT USER FROM DUAL"))
        .toString();
}

void escreveParametrosSessao(int handle, const std::vector<std::pair<QString, QString>>& parametros) {
    auto c = bd::Sessao::Default().conexaoDoHandle(handle);
    int ordem = 0;
    for (const auto& [nome, valor] : parametros)
        executaComTextos(*c,
                         QStringLiteral("INSERT INTO KAVRO.KAVRO_SESSION (name, c_value, n_value) VALUES (?1, ?2, ?3)"),
                         {{1, QStringLiteral("*BDE*") + nome}, {2, valor}, {3, QString::number(++ordem)}});
}

}  // namespace host
