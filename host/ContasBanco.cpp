/*
 * Keeps the accounts that may log in, in a form chosen by the connection's engine. On PostgreSQL
 * an account becomes a role that the server itself checks; on the embedded engine it is a
 * CONTA_BANCO row, checked here by deriving the digest again from the password offered. Writing
 * and checking both trim and upper-case the user name, so the two must change together or stored
 * accounts are no longer found.
 */
#include "host/ContasBanco.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include "host/FuncoesHost.h"
#include "plataforma/bd/ConexaoPostgres.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Instrucao.h"

namespace host {

namespace {

constexpr int ITERACOES = 4096;
constexpr int TAMANHO_SAL = 16;

// PBKDF2-HMAC-SHA256 with one block of output (32 bytes).
QByteArray resumo(const QString& senha, const QByteArray& sal, int iteracoes) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, senha.toUtf8());
    // The salt is followed by block number 1 as four big-endian bytes. The explicit length keeps
    // the leading zero bytes, at which a plain C string would end.
    mac.addData(sal + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray r = u;
    // The first round is done above, so 4096 iterations make 4095 passes here. reset() clears the
    // message but keeps the password as key.
    for (int i = 1; i < iteracoes; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int j = 0; j < r.size(); ++j) r[j] = char(r[j] ^ u[j]);
    }
    return r;
}

// Compares without stopping at the first difference.
bool iguais(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    // Gathers every differing bit: 0x41 against 0x43 leaves 0x02, which later equal bytes cannot
    // clear.
    unsigned char d = 0;
    for (int i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

// Copies the bytes, as SQLite's pointer is valid only until the statement steps again or is
// finalised.
QByteArray blob(sqlite3_stmt* stmt, int coluna) {
    return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, coluna)), sqlite3_column_bytes(stmt, coluna));
}

const QString RECUSADO = QStringLiteral("ORA-01017: nome do usuário/senha inválido; logon negado");

}  // namespace

namespace {

// On a server an account is a database role: its password kept as the
// server's own SCRAM verifier, made here, so the password itself never
// travels; a locked account is a role that may not log in. Role names are
// identifiers and the verifier a literal, both quoted by libpq.
void defineRole(bd::ConexaoPostgres& conexao, const QString& nome, const QString& senha, bool bloqueada) {
    PGconn* pg = conexao.nativo();
    const QByteArray u = nome.toUtf8(), p = senha.toUtf8();
    char* verificador = PQencryptPasswordConn(pg, p.constData(), u.constData(), "scram-sha-256");
    if (!verificador) throw bd::EDatabaseError(QString::fromUtf8(PQerrorMessage(pg)).trimmed());
    char* literal = PQescapeLiteral(pg, verificador, std::strlen(verificador));
    PQfreemem(verificador);
    char* identificador = PQescapeIdentifier(pg, u.constData(), static_cast<size_t>(u.size()));
    const QString papel = QString::fromUtf8(identificador), segredo = QString::fromUtf8(literal);
    PQfreemem(literal);
    PQfreemem(identificador);
    // PostgreSQL has no CREATE OR REPLACE for roles, so the catalogue decides between ALTER and
    // CREATE. It is asked for the plain name, not the quoted one.
    const bool existe =
        !bd::Valor(conexao, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?1"), {rtl::Variant(nome)})
             .isNullOrEmpty();
    const QString login = bloqueada ? QStringLiteral("NOLOGIN") : QStringLiteral("LOGIN");
    // One arg() call fills the three places together, so a "%2" inside a role name is not taken
    // for a place.
    conexao.executaScript(
        (existe ? QStringLiteral("ALTER ROLE %1 %2 PASSWORD %3") : QStringLiteral("CREATE ROLE %1 %2 PASSWORD %3"))
            .arg(papel, login, segredo));
    // Also runs for a role that already existed, which may lack the membership.
    conexao.executaScript(QStringLiteral("GRANT %1 TO %2").arg(QLatin1String(PAPEL_USUARIOS), papel));
}

}  // namespace

// The lock is rewritten on each call: setting a new password with the default `bloqueada` unlocks
// a locked account.
void defineConta(bd::Conexao& conexao, const QString& usuario, const QString& senha, bool bloqueada) {
    if (conexao.motor() == bd::Motor::PostgreSQL)
        return defineRole(static_cast<bd::ConexaoPostgres&>(conexao), usuario.trimmed().toUpper(), senha, bloqueada);
    QByteArray sal(TAMANHO_SAL, Qt::Uninitialized);
    // A fresh salt for each call gives two accounts with the same password different digests.
    QRandomGenerator::system()->generate(sal.begin(), sal.end());
    const QByteArray digest = resumo(senha, sal, ITERACOES);
    const QString sql = QStringLiteral(
        "INSERT OR REPLACE INTO main.CONTA_BANCO (USUARIO, SAL, RESUMO_SENHA, ITERACOES, "
        "BLOQUEADA) VALUES (?1, ?2, ?3, ?4, ?5)");
    bd::Comando cmd = bd::comoSqlite(conexao).prepara(sql);
    const QByteArray nome = usuario.trimmed().toUpper().toUtf8();
    sqlite3_bind_text(cmd.stmt(), 1, nome.constData(), nome.size(), SQLITE_TRANSIENT);
    sqlite3_bind_blob(cmd.stmt(), 2, sal.constData(), sal.size(), SQLITE_TRANSIENT);
    sqlite3_bind_blob(cmd.stmt(), 3, digest.constData(), digest.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int(cmd.stmt(), 4, ITERACOES);
    sqlite3_bind_int(cmd.stmt(), 5, bloqueada ? 1 : 0);
    if (sqlite3_step(cmd.stmt()) != SQLITE_DONE) bd::comoSqlite(conexao).Falha(sql);
}

void verificaLogin(bd::Conexao& conexao, const QString& usuario, const QString& senha) {
    const QString nome = usuario.trimmed().toUpper();
    QString falha;
    // Recorded before the lookup, so refused logins count too; a scripted failure ends the login
    // here.
    if (EstadoHost::instancia().registraChamada({QStringLiteral("LOGIN"), {nome}}, falha))
        throw bd::EDatabaseError(falha);
    const QString sql =
        QStringLiteral("SELECT SAL, RESUMO_SENHA, ITERACOES, BLOQUEADA FROM main.CONTA_BANCO WHERE USUARIO = ?1");
    bd::ConexaoSqlite& sqlite = bd::comoSqlite(conexao);
    bd::Comando cmd = sqlite.prepara(sql);
    const QByteArray u = nome.toUtf8();
    sqlite3_bind_text(cmd.stmt(), 1, u.constData(), u.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(cmd.stmt());
    if (rc == SQLITE_DONE) throw bd::EDatabaseError(RECUSADO);
    if (rc != SQLITE_ROW) sqlite.Falha(sql);
    // The row's own iteration count is used, so accounts written under another ITERACOES still
    // verify.
    if (!iguais(resumo(senha, blob(cmd.stmt(), 0), sqlite3_column_int(cmd.stmt(), 2)), blob(cmd.stmt(), 1)))
        throw bd::EDatabaseError(RECUSADO);
    // Tested after the password, so a wrong one gets ORA-01017 even on a locked account.
    if (sqlite3_column_int(cmd.stmt(), 3) != 0)
        throw bd::EDatabaseError(QStringLiteral("ORA-28000: a conta está bloqueada"));
}

}  // namespace host
