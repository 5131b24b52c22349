/*
 * Prepares a PostgreSQL database for the host and checks, before use, that it was prepared. The
 * install reads the session's rights once, sets up the clerks' group and logins, then builds
 * schemas, sequences, views and grants as the owner in one transaction, ending with a version row.
 * The check reads that row back and refuses a database without one or with a lower number.
 * Demonstration rows are first made in a temporary SQLite folder, then streamed to the server with
 * COPY through a staging table. The server must therefore be installed before it is seeded, since
 * the copy writes to tables that have to exist.
 */
#include "host/BancoServidor.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "host/BancoHost.h"
#include "host/ContasBanco.h"
#include "host/EsquemaHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/ConexaoPostgres.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/Excecoes.h"

namespace host {

namespace {

// A schema script for the server: the embedded engine keeps its sequences
// as rows of the schema's SEQUENCIA, the server as sequences of their schema.
QString comSequenciasDoServidor(QString script) {
    // Group 2 is the sequence's name and group 3 its last value; the NOT EXISTS clause must hold
    // no semicolon, or the statement is not recognised and stays as it was written.
    static const QRegularExpression sequencia(QStringLiteral("INSERT\\s+INTO\\s+(\\w+\\.)?SEQUENCIA\\s*\\(\\s*NOME\\s*,"
                                                             "\\s*ULTIMO\\s*\\)\\s*SELECT\\s*'([\\w.]+)'\\s*,\\s*(\\d+)"
                                                             "\\s*WHERE\\s+NOT\\s+EXISTS\\s*\\([^;]*\\)\\s*;"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The result is assembled from the text between matches plus the replacements, with `depois`
    // marking the end of the last match, so the offsets found in the untouched script stay valid.
    QString r;
    qsizetype depois = 0;
    for (auto it = sequencia.globalMatch(script); it.hasNext();) {
        const auto m = it.next();
        r += QStringView(script).mid(depois, m.capturedStart(0) - depois);
        // ULTIMO is the last value already used, while START WITH is the first one handed out,
        // hence the + 1: "SELECT 'KAVRO.X', 41" becomes a sequence whose first nextval gives 42. A
        // sequence that stood at 0 starts at 1. IF NOT EXISTS leaves the position of an existing
        // sequence alone when the install is run again.
        r += QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1 MINVALUE 0 START WITH %2;")
                 .arg(m.captured(2))
                 .arg(m.captured(3).toLongLong() + 1);
        depois = m.capturedEnd(0);
    }
    // Adds what follows the last match; a script without sequences comes back unchanged, because
    // `depois` is still 0.
    return r + script.mid(depois);
}

}  // namespace

namespace {

// Who runs the install step and what the server lets it do.
struct Papeis {
    QString usuario;  // the session's role
    QString dono;     // the database's owner
    QString base;
    bool superusuario = false;
    bool criaPapeis = false;        // CREATEROLE
    bool donoPrivilegiado = false;  // the owner is a superuser or holds CREATEROLE
    bool grupoExiste = false;
    // Compares names as the server reports them, in their exact case.
    bool ehDono() const { return usuario == dono; }
    bool administrador() const { return superusuario || criaPapeis; }
};

// Gathers in one query, with a single row as its result, what the install needs to decide who may
// do what. The answers are a snapshot: `grupoExiste` stays false in the caller even after it
// creates the group. The group's name is lowered because the scripts write it unquoted, and
// PostgreSQL folds unquoted names to lower case.
Papeis papeisDaInstalacao(bd::Conexao& c) {
    auto q = c.abreCursor(QStringLiteral(
        "SELECT current_user, pg_get_userbyid(d.datdba), current_database(), r.rolsuper, r.rolcreaterole, "
        "(SELECT o.rolsuper OR o.rolcreaterole FROM pg_roles o WHERE o.oid = d.datdba), "
        "EXISTS (SELECT 1 FROM pg_roles g WHERE g.rolname = lower(?1)) "
        "FROM pg_roles r, pg_database d WHERE r.rolname = current_user AND d.datname = current_database()"));
    const QByteArray grupo(PAPEL_USUARIOS);
    q->ligaTexto(1, grupo.constData(), grupo.size());
    if (!q->proxima()) throw bd::EDatabaseError(QStringLiteral("O servidor não informou o papel da sessão."));
    Papeis p;
    p.usuario = q->texto(0);
    p.dono = q->texto(1);
    p.base = q->texto(2);
    p.superusuario = q->inteiro(3) != 0;
    p.criaPapeis = q->inteiro(4) != 0;
    p.donoPrivilegiado = q->inteiro(5) != 0;
    p.grupoExiste = q->inteiro(6) != 0;
    return p;
}

// Quotes a name for use in SQL text, where a bound parameter is not accepted, as in ALTER ROLE.
// Quoting keeps the case, so MARIA and maria are different roles here. The connection must be a
// PostgreSQL one, since the cast is not checked. libpq allocates the quoted text, which is copied
// before PQfreemem releases it.
QString identificador(bd::Conexao& c, const QString& nome) {
    PGconn* pg = static_cast<bd::ConexaoPostgres&>(c).nativo();
    const QByteArray u = nome.toUtf8();
    char* citado = PQescapeIdentifier(pg, u.constData(), static_cast<size_t>(u.size()));
    if (!citado) throw bd::EDatabaseError(QString::fromUtf8(PQerrorMessage(pg)).trimmed());
    const QString r = QString::fromUtf8(citado);
    PQfreemem(citado);
    return r;
}

// A login that may do nothing but what the clerks' group may: LOGIN, a member
// of the group, nothing else. An existing one keeps its password unless a
// new one is given.
void adicionaEscriturario(bd::Conexao& c, const QString& login, const QString& senha) {
    // Login names are trimmed and upper-cased, both here and when quoted below, so " maria " and
    // "MARIA" mean the same role.
    const bool existe = !bd::Valor(c, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?1"),
                                   {rtl::Variant(login.trimmed().toUpper())})
                             .isNullOrEmpty();
    // Checked before anything is changed, so a new login without a password leaves no half-made
    // role behind.
    if (!existe && senha.isEmpty())
        throw bd::EDatabaseError(QStringLiteral("O login %1 é novo e precisa de uma senha.").arg(login));
    if (!senha.isEmpty()) defineConta(c, login, senha);
    // The role has to exist from here on, since ALTER ROLE and GRANT fail on a missing one; for a
    // new login that is the work of defineConta just above.
    const QString papel = identificador(c, login.trimmed().toUpper());
    // The attributes are set for an existing login as well, so one that had CREATEDB, for example,
    // loses it when it is named as a clerk. The login is quoted and the group is not, which
    // matches how each name is stored.
    c.executaScript(QStringLiteral("ALTER ROLE %1 NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS LOGIN; "
                                   "GRANT %2 TO %1")
                        .arg(papel, QLatin1String(PAPEL_USUARIOS)));
}

// Nobody but the owner creates objects in public, where the host's functions
// and the layer's live and which every definer function searches.
void fechaEsquemaPublico(bd::Conexao& c) {
    // PostgreSQL may answer a REVOKE from a role without the grant option with a mere warning, so
    // success of this statement proves nothing and the rights are read back below.
    c.executaScript(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
    // Grantee 0 stands for PUBLIC in an access list. A null list yields no rows and counts as
    // closed, which agrees with the default of a schema: rights for its owner alone.
    const bool aberto = !bd::Valor(c, QStringLiteral("SELECT 1 FROM pg_namespace n, aclexplode(n.nspacl) a "
                                                     "WHERE n.nspname = 'public' AND a.grantee = 0 "
                                                     "AND a.privilege_type = 'CREATE'"))
                             .isNullOrEmpty();
    if (aberto)
        throw bd::EDatabaseError(
            QStringLiteral("Todo usuário do servidor pode criar objetos no esquema public, e o dono do banco não pode "
                           "impedi-lo. O DBA executa, no banco: REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
}

}  // namespace

// Installs or updates the database, and can be repeated. The group and the logins are made before
// the transaction opens, so they remain if a later step fails, and the next run finds them. The
// steps from the lock to the version row are committed together.
void instalaServidor(const QString& endereco, const InstalacaoServidor& instalacao) {
    // The callback is optional; without one the progress messages are dropped.
    const auto relata = [&instalacao](const QString& texto) {
        if (instalacao.relata) instalacao.relata(texto);
    };
    const auto conexao = bd::Conexao::abre(endereco);
    bd::Conexao& c = *conexao;
    const Papeis p = papeisDaInstalacao(c);
    const QString comoDba = QStringLiteral("sudo -u postgres psql -d %1 -c").arg(p.base);
    // What acts for the owner (the definer functions) must not be able to
    // make roles or bypass every check.
    if (p.donoPrivilegiado)
        throw bd::EDatabaseError(
            QStringLiteral("O dono do banco %1, o papel %2, é superusuário ou pode criar papéis, e as funções do banco "
                           "que agem por ele teriam esses poderes. O DBA tira-os com: %3 'ALTER ROLE \"%2\" "
                           "NOSUPERUSER NOCREATEROLE'")
                .arg(p.base, p.dono, comoDba));
    // CREATEROLE alone is not enough to pass: a role that is not the owner must be a superuser,
    // which is also what allows it to take the owner's role further down.
    if (!p.ehDono() && !p.superusuario)
        throw bd::EDatabaseError(
            QStringLiteral("O papel %1 não é o dono do banco %2 (%3) nem superusuário: a instalação é feita pelo dono "
                           "do banco, ou pelo DBA.")
                .arg(p.usuario, p.base, p.dono));
    // A session without the right to create roles can still install, provided the group was
    // created beforehand.
    if (!p.grupoExiste) {
        if (!p.administrador())
            throw bd::EDatabaseError(QStringLiteral("Falta o papel %1 dos escriturários, e o papel %2 não pode criar "
                                                    "papéis. O DBA o cria uma vez com: %3 'CREATE ROLE %1 NOLOGIN'")
                                         .arg(QLatin1String(PAPEL_USUARIOS), p.usuario, comoDba));
        c.executaScript(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(QLatin1String(PAPEL_USUARIOS)));
        relata(QStringLiteral("Papel %1 dos escriturários criado.").arg(QLatin1String(PAPEL_USUARIOS)));
    }
    // The right to create logins is tested inside the loop, so an owner without it can run the
    // install with an empty list.
    for (const QString& login : instalacao.escriturarios) {
        if (!p.administrador())
            throw bd::EDatabaseError(
                QStringLiteral("O papel %1 não pode criar logins. O DBA cria o login %2 com: "
                               "sudo -u postgres createuser --pwprompt %2 && %3 'GRANT %4 TO %2'")
                    .arg(p.usuario, login.trimmed().toUpper(), comoDba, QLatin1String(PAPEL_USUARIOS)));
        // The password is asked for existing logins too; an empty answer keeps the one they have,
        // and is refused for a new login.
        adicionaEscriturario(c, login,
                             instalacao.senhaDoEscriturario ? instalacao.senhaDoEscriturario(login) : QString());
        relata(QStringLiteral("Login %1 pronto, no papel %2.")
                   .arg(login.trimmed().toUpper(), QLatin1String(PAPEL_USUARIOS)));
    }
    // The objects are the owner's, also when the DBA installs.
    if (!p.ehDono()) c.executaScript(QStringLiteral("SET ROLE %1").arg(identificador(c, p.dono)));

    // PostgreSQL's DDL is transactional, so a script that fails halfway leaves the objects of the
    // previous install as they were.
    bd::TransacaoGuard transacao(conexao);
    // Makes two installs started together run one after the other, since CREATE ... IF NOT EXISTS
    // can still collide between concurrent transactions. The lock belongs to the transaction and
    // goes with its end, so there is no unlock.
    bd::executa(c, QStringLiteral("SELECT pg_advisory_xact_lock(74658)"));
    fechaEsquemaPublico(c);
    for (const QString& esquema : bd::Conexao::esquemas())
        c.executaScript(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(esquema));
    c.instalaObjetosDoMotor();
    c.executaScript(script(QStringLiteral(":/esquema/servidor.sql")));
    // Collects the view statements of every schema, to be run a second time once the added columns
    // are in place.
    QString visoes;
    for (const QString& esquema : bd::Conexao::esquemas()) {
        const QString texto = comSequenciasDoServidor(script(QStringLiteral(":/esquema/%1.sql").arg(esquema)));
        c.executaScript(texto);
        // Takes the text from CREATE VIEW to the next semicolon. A view with a semicolon inside a
        // literal would be cut short, and one written as CREATE OR REPLACE VIEW would not be
        // collected.
        static const QRegularExpression visao(QStringLiteral("CREATE\\s+VIEW[^;]*;"),
                                              QRegularExpression::CaseInsensitiveOption);
        for (auto it = visao.globalMatch(texto); it.hasNext();) visoes += it.next().captured(0) + u'\n';
    }
    // Runs after every schema's script, because the tables must exist, and before the views are
    // repeated. A table that already has the column is left as it is.
    for (const ColunaAcrescentada& a : COLUNAS_ACRESCENTADAS)
        c.executaScript(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN IF NOT EXISTS %3 %4")
                            .arg(QLatin1String(a.esquema), QLatin1String(a.tabela), QLatin1String(a.coluna),
                                 QLatin1String(a.tipo)));
    c.executaScript(visoes);  // again: a view of every column sees the columns added since
    criaTabelasDeSessao(c);
    // Placed after the tables, views and added columns, as PostgreSQL rejects a GRANT on an object
    // that does not exist yet.
    c.executaScript(script(QStringLiteral(":/esquema/direitos.sql")));
    c.executaScript(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2")
                        .arg(identificador(c, p.base), QLatin1String(PAPEL_USUARIOS)));
    // An empty password means no change: the digest stored by an earlier install stays in force.
    if (!instalacao.senhaPapel.isEmpty()) {
        definePapelAplicacao(c, instalacao.senhaPapel);
        relata(QStringLiteral("Senha do papel da aplicação KAVRO_USER gravada."));
    }
    // POR defaults to session_user, which SET ROLE does not alter, so it records the login that
    // ran the install, even when the objects go to the owner. SELECT is granted to PUBLIC so that
    // an ordinary login can check the version.
    c.executaScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS public.KAVRO_INSTALACAO (VERSAO INTEGER NOT NULL, "
        "INSTALADA_EM TIMESTAMP NOT NULL DEFAULT localtimestamp, POR TEXT NOT NULL DEFAULT session_user); "
        "GRANT SELECT ON public.KAVRO_INSTALACAO TO PUBLIC"));
    // Each run adds a row, also when the version is the same, so the table is a log and its
    // readers take MAX(VERSAO).
    bd::executa(c, QStringLiteral("INSERT INTO public.KAVRO_INSTALACAO (VERSAO) VALUES (?1)"),
                {rtl::Variant(VERSAO_INSTALACAO_SERVIDOR)});
    // Also releases the advisory lock, letting a waiting install go on.
    transacao.Commit();
    if (!p.ehDono()) c.executaScript(QStringLiteral("RESET ROLE"));
    relata(QStringLiteral("Banco %1 instalado (versão %2), com o dono %3.")
               .arg(p.base)
               .arg(VERSAO_INSTALACAO_SERVIDOR)
               .arg(p.dono));
}

// Tells whether a password digest is stored for the application role. A missing table is an error
// here, not a "no", so it suits a database that has passed exigeInstalacaoServidor.
bool papelDaAplicacaoDefinido(bd::Conexao& c) {
    return !bd::Valor(c, QStringLiteral("SELECT 1 FROM public.KAVRO_PAPEL_APLICACAO WHERE PAPEL = 'KAVRO_USER'"))
                .isNullOrEmpty();
}

// Throws unless the installed version is at least the one this build needs; the message carries
// the command to run. A higher version is accepted.
void exigeInstalacaoServidor(bd::Conexao& c) {
    // Stays null when the table is missing, and MAX over an empty table is null too, so both cases
    // are reported as not installed.
    rtl::Variant versao;
    try {
        versao = bd::Valor(c, QStringLiteral("SELECT MAX(VERSAO) FROM public.KAVRO_INSTALACAO"));
    } catch (const bd::EDatabaseError& e) {
        // Other errors, such as a refused permission or a lost connection, go on to the caller
        // instead of passing for a missing install.
        if (e.Estado() != QLatin1String("42P01")) throw;  // undefined_table
    }
    const QString endereco = bd::Conexao::enderecoVisivel(c.endereco());
    const QString comando = QStringLiteral("kavro-host --instala-servidor --banco '%1'").arg(endereco);
    if (versao.isNullOrEmpty())
        throw rtl::Exception(QStringLiteral("O banco de dados %1 ainda não foi instalado no servidor. O DBA, ou o "
                                            "dono do banco, instala-o uma vez com: %2")
                                 .arg(endereco, comando));
    if (versao.toInt64() < VERSAO_INSTALACAO_SERVIDOR)
        throw rtl::Exception(QStringLiteral("O banco de dados %1 foi instalado por uma versão anterior do módulo "
                                            "(instalação %2; esta precisa da %3). O DBA, ou o dono do banco, "
                                            "atualiza-o com: %4")
                                 .arg(endereco)
                                 .arg(versao.toInt64())
                                 .arg(VERSAO_INSTALACAO_SERVIDOR)
                                 .arg(comando));
}

// The demonstration's rows on a server: seeded by the same script into a
// throwaway database of the embedded engine, then copied table by table, with
// the sequences where the script left them.
void semeiaServidor(const QString& endereco) {
    // The folder is deleted when this object goes out of scope, also on an exception; by then
    // copiaParaServidor has returned and closed its connection to it.
    QTemporaryDir temporaria;
    if (!temporaria.isValid()) throw bd::EDatabaseError(QStringLiteral("Pasta temporária não criada"));
    const QString pasta = temporaria.filePath(QStringLiteral("semente"));
    semeiaDemonstracao(pasta);
    copiaParaServidor(pasta, endereco);
}

namespace {

// A value of the embedded engine in COPY's text form.
void acrescentaValorCopia(QByteArray& linha, sqlite3_stmt* st, int coluna) {
    // The choice follows the type of the stored value, not the column's declared type, because
    // SQLite lets each row hold a different one. NULL is written \N, which differs from an empty
    // text.
    switch (sqlite3_column_type(st, coluna)) {
        case SQLITE_NULL: linha += "\\N"; return;
        case SQLITE_INTEGER: linha += QByteArray::number(sqlite3_column_int64(st, coluna)); return;
        // Seventeen significant digits are enough for a double to be read back as exactly the same
        // number.
        case SQLITE_FLOAT: linha += QByteArray::number(sqlite3_column_double(st, coluna), 'g', 17); return;
        case SQLITE_BLOB: {
            const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(st, coluna)),
                                   sqlite3_column_bytes(st, coluna));
            // The stream gets two backslashes: COPY turns them into one, and bytea then reads \x
            // as the start of hex. The bytes 0A FF travel as \\x0aff.
            linha += "\\\\x" + bytes.toHex();
            return;
        }
        default: break;
    }
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, coluna));
    // The byte count is asked after the text, since sqlite3_column_text may convert the value and
    // change its length.
    const int n = sqlite3_column_bytes(st, coluna);
    for (int i = 0; i < n; ++i) {
        // An unescaped tab would start a new column, a line break would end the row, and a
        // backslash would be taken as an escape.
        switch (t[i]) {
            case '\\': linha += "\\\\"; break;
            case '\t': linha += "\\t"; break;
            case '\n': linha += "\\n"; break;
            case '\r': linha += "\\r"; break;
            default: linha += t[i];
        }
    }
}

}  // namespace

// Copies table by table inside one transaction on the server, then moves the sequences. The
// address must be a PostgreSQL one, as the cast below is unchecked, and the server's tables must
// already exist.
void copiaParaServidor(const QString& pasta, const QString& endereco) {
    bd::ConexaoSqlite origem(pasta);
    const auto destino = bd::Conexao::abre(endereco);
    auto& servidor = static_cast<bd::ConexaoPostgres&>(*destino);
    PGconn* pg = servidor.nativo();
    bd::TransacaoGuard transacao(destino);
    for (const QString& esquema : bd::Conexao::esquemas()) {
        QStringList tabelas;
        {
            // Leaves out the session tables, SQLite's own tables and SEQUENCIA, whose rows become
            // sequence positions at the end. ESCAPE makes the underscore literal; otherwise it
            // would match any character.
            auto lista = origem.abreCursor(
                QStringLiteral(
                    "SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE '%\\_SESSAO' ESCAPE '\\' "
                    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> 'SEQUENCIA' ORDER BY name")
                    .arg(esquema));
            while (lista->proxima()) tabelas << lista->texto(0);
        }
        for (const QString& tabela : tabelas) {
            // A table without a key that already has rows (the schema's own) is left as it is.
            const bool semChave =
                bd::Valor(*destino,
                          QStringLiteral("SELECT 1 FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid JOIN "
                                         "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = lower(?1) "
                                         "AND c.relname = lower(?2) AND (i.indisprimary OR i.indisunique)"),
                          {rtl::Variant(esquema), rtl::Variant(tabela)})
                    .isNullOrEmpty();
            // ON CONFLICT needs a unique index to notice a repeated row. Without one, copying a
            // table of 5 rows twice would leave 10, so such a table is filled only while it is
            // empty.
            if (semChave && !bd::Valor(*destino, QStringLiteral("SELECT 1 FROM %1.%2 LIMIT 1").arg(esquema, tabela))
                                 .isNullOrEmpty())
                continue;
            bd::Comando linhas = origem.prepara(QStringLiteral("SELECT * FROM %1.\"%2\"").arg(esquema, tabela));
            sqlite3_stmt* st = linhas.stmt();
            const int n = sqlite3_column_count(st);
            QStringList nomes;
            // Columns are matched by name in both COPY and INSERT, so the two engines may hold
            // them in a different order.
            for (int i = 0; i < n; ++i) nomes << QString::fromUtf8(sqlite3_column_name(st, i));
            const QString lista = nomes.join(u',');
            // Through a copy of the table's own: COPY cannot skip the rows already there.
            destino->executaScript(QStringLiteral("DROP TABLE IF EXISTS pg_temp.kavro_copia; "
                                                  "CREATE TEMP TABLE kavro_copia (LIKE %1.%2)")
                                       .arg(esquema, tabela));
            // The staging table is made with a plain LIKE, which brings no indexes, so repeated
            // keys load here and are sorted out by the INSERT. Once the server answers
            // PGRES_COPY_IN, the connection takes data and no other command until the copy is
            // ended.
            PGresult* r =
                PQexec(pg, QStringLiteral("COPY pg_temp.kavro_copia (%1) FROM STDIN").arg(lista).toUtf8().constData());
            const bool copiando = PQresultStatus(r) == PGRES_COPY_IN;
            PQclear(r);
            if (!copiando) throw servidor.Erro(nullptr, QStringLiteral("COPY %1.%2").arg(esquema, tabela));
            QByteArray bloco;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                for (int i = 0; i < n; ++i) {
                    if (i) bloco += '\t';
                    acrescentaValorCopia(bloco, st, i);
                }
                bloco += '\n';
                // Tested after a complete row, so memory stays near 1 MiB (1048576 bytes) plus the
                // last row, however large the table.
                if (bloco.size() > (1 << 20)) {
                    PQputCopyData(pg, bloco.constData(), static_cast<int>(bloco.size()));
                    bloco.clear();
                }
            }
            // The loop also stops on a read error; SQLITE_DONE alone means that every row was
            // read.
            if (rc != SQLITE_DONE) origem.Falha(tabela);
            if (!bloco.isEmpty()) PQputCopyData(pg, bloco.constData(), static_cast<int>(bloco.size()));
            // Ending the stream does not tell whether the rows were accepted; bad values show up
            // in the result fetched next.
            PQputCopyEnd(pg, nullptr);
            r = PQgetResult(pg);
            const bool copiou = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!copiou) {
                // The error is built from the result before it is freed, and the remaining results
                // are drained before it is thrown.
                const bd::EDatabaseError erro = servidor.Erro(r, QStringLiteral("COPY %1.%2").arg(esquema, tabela));
                PQclear(r);
                while ((r = PQgetResult(pg))) PQclear(r);
                throw erro;
            }
            // libpq considers the command finished when PQgetResult returns null, so the results
            // are read to the end before the INSERT is sent.
            PQclear(r);
            while ((r = PQgetResult(pg))) PQclear(r);
            // Rows whose key the server already has are skipped, not updated: with client 1 there
            // and clients 1 and 2 in the folder, just client 2 is added.
            destino->executaScript(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM pg_temp.kavro_copia "
                                                  "ON CONFLICT DO NOTHING; DROP TABLE pg_temp.kavro_copia")
                                       .arg(esquema, tabela, lista));
        }
    }
    // Where the folder's version kept them: main's table, or each schema's.
    QStringList tabelasSequencias;
    // Looks for SEQUENCIA in main and in each schema, and builds one SELECT per table found.
    // Sequences still at 0 are left out, so the server's keep their starting position.
    for (const QString& esquema : QStringList{QStringLiteral("main")} + bd::Conexao::esquemas())
        if (!bd::Valor(origem, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE name = 'SEQUENCIA'").arg(esquema))
                 .isNullOrEmpty())
            tabelasSequencias << QStringLiteral("SELECT NOME, ULTIMO FROM %1.SEQUENCIA WHERE ULTIMO > 0").arg(esquema);
    auto sequencias = origem.abreCursor(tabelasSequencias.join(QStringLiteral(" UNION ALL ")));
    // GREATEST keeps a sequence from moving back: with 120 in the folder and 42 on the server,
    // setval stores 120 and the next key is 121; with 200 on the server it stays at 200. A
    // rollback does not undo setval, which would leave a gap in the keys but no repeated one.
    while (sequencias->proxima())
        bd::executa(
            *destino,
            QStringLiteral("SELECT setval(?1, GREATEST(?2, (SELECT last_value FROM %1)))").arg(sequencias->texto(0)),
            {rtl::Variant(sequencias->texto(0)), rtl::Variant(sequencias->inteiro(1))});
    // Refreshes the planner's statistics, which do not yet reflect the rows just loaded.
    destino->executaScript(QStringLiteral("ANALYZE"));
    transacao.Commit();
}

// The host's own state receives the password itself on both engines; a server additionally gets a
// salted digest, so the password is not stored there as text.
void definePapelAplicacao(bd::Conexao& c, const QString& senha) {
    EstadoHost::instancia().defineSenhaPapel(senha);
    if (c.motor() != bd::Motor::PostgreSQL) return;
    // The server checks the role's password against a salted digest.
    constexpr int ITERACOES = 4096;
    // The 16 random bytes become 32 hex characters, and it is those characters, not the raw bytes,
    // that go into the hash and into SAL.
    QByteArray bruto(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bruto.begin(), bruto.end());
    const QByteArray sal = bruto.toHex();
    QByteArray resumo = QCryptographicHash::hash(sal + senha.toUtf8(), QCryptographicHash::Sha256);
    // The first hash above counts as round one, so the loop adds 4095 for a total of 4096. Each
    // round hashes the raw 32-byte digest followed by the salt; a check has to repeat this order
    // exactly to reach the same RESUMO.
    for (int i = 1; i < ITERACOES; ++i) resumo = QCryptographicHash::hash(resumo + sal, QCryptographicHash::Sha256);
    // The salt, digest and round count are replaced together, as none can be verified without the
    // others. A fresh salt is drawn on each call, so setting the same password again changes the
    // row.
    bd::executa(c,
                QStringLiteral("INSERT INTO KAVRO_PAPEL_APLICACAO (PAPEL, SAL, RESUMO, ITERACOES) "
                               "VALUES ('KAVRO_USER', ?1, ?2, ?3) ON CONFLICT (PAPEL) DO UPDATE "
                               "SET SAL = EXCLUDED.SAL, RESUMO = EXCLUDED.RESUMO, ITERACOES = EXCLUDED.ITERACOES"),
                {rtl::Variant(QString::fromLatin1(sal)), rtl::Variant(QString::fromLatin1(resumo.toHex())),
                 rtl::Variant(ITERACOES)});
}

}  // namespace host
