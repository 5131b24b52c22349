/*
 * Turns the contents of a database into one text, so that two states can be compared as strings.
 * Each table gets a heading and its rows, sorted by all the columns shown; the session id column
 * is left out and timestamps become "@". The folder form opens the files itself and puts the
 * integrity result in front, while the connection form goes by engine. SQLite values are written
 * as type and hex and PostgreSQL values as plain text, so snapshots compare only within one
 * engine.
 */
#include "tests/apoio/RetratoBanco.h"

#include <sqlite3.h>
#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Cursor.h"

namespace apoio {

namespace {

QStringList textos(sqlite3* db, const QString& sql, int coluna = 0) {
    QStringList r;
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, coluna)));
    // Comes before the check, so that a failed step does not leave the statement open when it
    // throws.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    return r;
}

}  // namespace

QString retratoBanco(sqlite3* db) {
    // Matches only a full date and time to the second; a date alone stays in the snapshot and is
    // compared.
    static const QRegularExpression carimbo(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    QString texto;
    for (const QString& esquema : QStringList{QStringLiteral("main")} + bd::Conexao::esquemas()) {
        const QStringList tabelas = textos(
            db,
            QStringLiteral("SELECT name FROM \"%1\".sqlite_master WHERE type = 'table' ORDER BY name").arg(esquema));
        for (const QString& tabela : tabelas) {
            // Column 1 of table_info is the column's name.
            QStringList colunas =
                textos(db, QStringLiteral("PRAGMA \"%1\".table_info(\"%2\")").arg(esquema, tabela), 1);
            colunas.removeAll(QStringLiteral("SESSAO_ID"));
            for (QString& c : colunas) c = u'"' + c + u'"';
            const QString lista = colunas.join(u',');
            texto += QStringLiteral("== %1.%2\n").arg(esquema, tabela);
            // Sorting by every listed column makes the text independent of the order of insertion;
            // rows that tie are equal in all that is shown.
            const QByteArray sql =
                QStringLiteral("SELECT %1 FROM \"%2\".\"%3\" ORDER BY %1").arg(lista, esquema, tabela).toUtf8();
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(db));
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    // Must be read before sqlite3_column_blob, which may convert the value and
                    // leave its type undefined.
                    const int tipo = sqlite3_column_type(st, i);
                    const QByteArray v(static_cast<const char*>(sqlite3_column_blob(st, i)),
                                       sqlite3_column_bytes(st, i));
                    if (tipo == SQLITE_TEXT && carimbo.match(QString::fromLatin1(v)).hasMatch())
                        texto += u'@';
                    else
                        texto += QString::number(tipo) + u':' + QString::fromLatin1(v.toHex());
                    texto += u'|';
                }
                texto += u'\n';
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    return texto;
}

QString retratoBanco(bd::Conexao& conexao) {
    if (conexao.motor() == bd::Motor::SQLite) return retratoBanco(bd::comoSqlite(conexao).nativo());
    static const QRegularExpression carimbo(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    QStringList esquemas;
    // PostgreSQL folds unquoted names to lower case, so the catalogue is searched for the lowered
    // ones.
    for (const QString& e : bd::Conexao::esquemas()) esquemas << u'\'' + e.toLower() + u'\'';
    esquemas << QStringLiteral("'public'");
    QStringList tabelas;
    {
        // The inner block ends this cursor before the next one is opened.
        auto lista = conexao.abreCursor(
            QStringLiteral(
                "SELECT n.nspname || '.' || c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE c.relkind = 'r' AND n.nspname IN (%1) ORDER BY 1")
                .arg(esquemas.join(u',')));
        while (lista->proxima()) tabelas << lista->texto(0);
    }
    QString texto;
    for (const QString& tabela : tabelas) {
        QStringList colunas;
        {
            // System columns have numbers below 1, and dropped columns stay in the catalogue, so
            // both are filtered out.
            auto lista = conexao.abreCursor(
                QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = '%1'::regclass AND attnum > 0 "
                               "AND NOT attisdropped AND attname <> 'sessao_id' ORDER BY attnum")
                    .arg(tabela));
            while (lista->proxima()) colunas << lista->texto(0);
        }
        texto += QStringLiteral("== %1\n").arg(tabela);
        auto linhas =
            conexao.abreCursor(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(colunas.join(u','), tabela));
        const int n = static_cast<int>(colunas.size());
        while (linhas->proxima()) {
            for (int i = 0; i < n; ++i) {
                // Marks null so that it differs from an empty text.
                const QString v = linhas->nulo(i) ? QStringLiteral("<nulo>") : linhas->texto(i);
                texto += (carimbo.match(v).hasMatch() ? QStringLiteral("@") : v) + u'|';
            }
            texto += u'\n';
        }
    }
    return texto;
}

QString retratoBanco(const QString& pasta, bool somenteLeitura) {
    // A bare connection: a session's would write when it closes.
    sqlite3* db = nullptr;
    const QByteArray principal = (pasta + QStringLiteral("/principal.sqlite")).toUtf8();
    // A failed open usually still yields a handle that must be closed, so rc is checked inside the
    // try.
    const int rc = sqlite3_open_v2(principal.constData(), &db,
                                   somenteLeitura ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    try {
        if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
        // Waits up to 5 seconds for a lock held by another connection before giving up.
        sqlite3_busy_timeout(db, 5000);
        for (const QString& esquema : bd::Conexao::esquemas()) {
            const QByteArray anexa = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(esquema).toUtf8();
            const QByteArray arquivo = (pasta + u'/' + esquema + QStringLiteral(".sqlite")).toUtf8();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, anexa.constData(), -1, &st, nullptr);
            // The path is bound, so quotes in it need no escaping. SQLITE_STATIC makes no copy:
            // arquivo must live until the statement is finalized.
            sqlite3_bind_text(st, 1, arquivo.constData(), arquivo.size(), SQLITE_STATIC);
            const int passo = sqlite3_step(st);
            sqlite3_finalize(st);
            if (passo != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        }
        const QString retrato = integridadeBanco(db) + u'\n' + retratoBanco(db);
        sqlite3_close_v2(db);
        return retrato;
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
}

// A sound database gives the single line "ok"; otherwise there is one line for each problem found.
QString integridadeBanco(sqlite3* db) { return textos(db, QStringLiteral("PRAGMA integrity_check")).join(u'\n'); }

}  // namespace apoio
