#include "host/BancoHost.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TabelaSessao.h"

// The scripts are compiled into the library; a static library must ask for them.
static void carregaScripts() { Q_INIT_RESOURCE(esquema); }

namespace host {

namespace {

QString script(const QString& recurso) {
    carregaScripts();
    QFile f(recurso);
    if (!f.open(QIODevice::ReadOnly))
        throw bd::EDatabaseError(QStringLiteral("Script do banco não encontrado: %1").arg(recurso));
    return QString::fromUtf8(f.readAll());
}

void executa(bd::Conexao& c, const QString& sql, const QList<QPair<int, QString>>& valores = {}) {
    bd::Comando cmd = c.Prepara(sql);
    for (const auto& [i, v] : valores) {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(cmd.stmt(), i, u.constData(), u.size(), SQLITE_TRANSIENT);
    }
    int rc;
    while ((rc = sqlite3_step(cmd.stmt())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) c.Falha(sql);
}

// Columns a table gained after it first shipped: CREATE TABLE IF NOT EXISTS
// leaves an older database's table as it was, so they are added here.
struct ColunaAcrescentada {
    const char* esquema;
    const char* tabela;
    const char* coluna;
    const char* tipo;
};
constexpr ColunaAcrescentada COLUNAS_ACRESCENTADAS[] = {
    {"KAVRO_VEN", "PEDIDO", "ID_INTEGRACAO_RAVEX", "VARCHAR2(40)"},
};

void acrescentaColunas(bd::Conexao& c) {
    for (const ColunaAcrescentada& a : COLUNAS_ACRESCENTADAS) {
        bd::Comando existe = c.Prepara(QStringLiteral("SELECT 1 FROM pragma_table_info('%1', '%2') WHERE name = '%3'")
                                           .arg(QLatin1String(a.tabela), QLatin1String(a.esquema), QLatin1String(a.coluna)));
        const int rc = sqlite3_step(existe.stmt());
        if (rc == SQLITE_ROW) continue;
        if (rc != SQLITE_DONE) c.Falha(QString::fromLatin1(a.tabela));
        executa(c, QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN %3 %4")
                       .arg(QLatin1String(a.esquema), QLatin1String(a.tabela), QLatin1String(a.coluna),
                            QLatin1String(a.tipo)));
    }
}

}  // namespace

void criaBanco(const QString& pasta) {
    if (!QDir().mkpath(pasta))
        throw bd::EDatabaseError(QStringLiteral("Não foi possível criar a pasta do banco: %1").arg(pasta));
    bd::Conexao c(pasta);
    // Pages of 8 KiB, a server's usual block: an import rewrites thousands of
    // rows, and every page is one more write to the log. It only takes on a
    // file that has no tables yet; existing ones keep theirs.
    executa(c, QStringLiteral("PRAGMA main.page_size=8192"));
    for (const QString& esquema : bd::Conexao::Esquemas())
        executa(c, QStringLiteral("PRAGMA %1.page_size=8192").arg(esquema));
    executa(c, QStringLiteral("PRAGMA journal_mode=WAL"));
    c.StartTransaction();
    try {
        c.ExecutaScript(script(QStringLiteral(":/esquema/principal.sql")));
        for (const QString& esquema : bd::Conexao::Esquemas())
            c.ExecutaScript(script(QStringLiteral(":/esquema/%1.sql").arg(esquema)));
        acrescentaColunas(c);
        // Tables each session sees only its own rows of.
        c.ExecutaScript(bd::DdlTabelaSessao(QStringLiteral("KAVRO"), QStringLiteral("KAVRO_SESSION"),
                                            {{QStringLiteral("name"), QStringLiteral("VARCHAR2")},
                                             {QStringLiteral("c_value"), QStringLiteral("VARCHAR2")},
                                             {QStringLiteral("n_value"), QStringLiteral("NUMBER")}}));
        c.ExecutaScript(bd::DdlTabelaSessao(QStringLiteral("KAVRO"), QStringLiteral("CLAUSULA_IN"),
                                            {{QStringLiteral("CHAVE"), QStringLiteral("INTEGER")},
                                             {QStringLiteral("NUMERO"), QStringLiteral("NUMBER")},
                                             {QStringLiteral("DATA"), QStringLiteral("DATE")},
                                             {QStringLiteral("CARACTER"), QStringLiteral("VARCHAR2")}}));
        c.ExecutaScript(bd::DdlTabelaSessao(QStringLiteral("KAVRO_FIS"), QStringLiteral("INCONSISTENCIA_CONTABILIZACAO"),
                                            {{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("NUMBER")},
                                             {QStringLiteral("DATA"), QStringLiteral("DATE")},
                                             {QStringLiteral("CHAVE"), QStringLiteral("NUMBER")},
                                             {QStringLiteral("ESPECIE"), QStringLiteral("VARCHAR2")},
                                             {QStringLiteral("DOCUMENTO"), QStringLiteral("VARCHAR2")},
                                             {QStringLiteral("DESCRICAO_ERRO"), QStringLiteral("VARCHAR2")}}));
        c.Commit();
    } catch (...) {
        c.Rollback();
        throw;
    }
}

void semeiaDemonstracao(const QString& pasta) {
    criaBanco(pasta);
    bd::Conexao c(pasta);
    c.StartTransaction();
    try {
        c.ExecutaScript(script(QStringLiteral(":/dados/demonstracao.sql")));
        c.Commit();
    } catch (...) {
        c.Rollback();
        throw;
    }
}

void instalaFuncoesHost() {
    static const int gancho = bd::Sessao::Default().AdicionaAoConectar(
        [](bd::Conexao& c) { registraFuncoesHost(c); });
    (void)gancho;
}

SessaoHost abreSessaoHost(const QString& pasta, int empresa, const QString& senhaPapel) {
    instalaFuncoesHost();
    auto& sessao = bd::Sessao::Default();
    SessaoHost s;
    s.handle = sessao.AbreConexao(pasta);
    try {
        auto c = sessao.ConexaoDoHandle(s.handle);
        executa(*c, QStringLiteral("PRAGMA journal_mode=WAL"));
        // Both are kept per database file: every schema gets them, not only
        // the main one. The cache is a server's buffer pool: a large import
        // would otherwise spill its pages to the log before its commit and
        // read the rest back from the files.
        for (const QString& esquema : QStringList{QStringLiteral("main")} + bd::Conexao::Esquemas()) {
            executa(*c, QStringLiteral("PRAGMA %1.synchronous=NORMAL").arg(esquema));
            executa(*c, QStringLiteral("PRAGMA %1.cache_size=-32768").arg(esquema));
        }
        executa(*c, QStringLiteral("SELECT \"KAVRO.SET_ROLE\"('KAVRO_USER', ?1)"), {{1, senhaPapel}});
        executa(*c, QStringLiteral("SELECT \"KAVRO.SET_NLS_PARAMETERS\"()"));
        executa(*c, QStringLiteral("SELECT \"KAVRO.PKG_KAVRO.SET_EMPRESA\"(?1)"), {{1, QString::number(empresa)}});
    } catch (...) {
        sessao.FechaConexao(s.handle);
        throw;
    }
    return s;
}

void escreveParametrosSessao(int handle, const std::vector<std::pair<QString, QString>>& parametros) {
    auto c = bd::Sessao::Default().ConexaoDoHandle(handle);
    int ordem = 0;
    for (const auto& [nome, valor] : parametros)
        executa(*c, QStringLiteral("INSERT INTO KAVRO.KAVRO_SESSION (name, c_value, n_value) VALUES (?1, ?2, ?3)"),
                {{1, QStringLiteral("*BDE*") + nome}, {2, valor}, {3, QString::number(++ordem)}});
}

}  // namespace host
