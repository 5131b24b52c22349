/*
 * Gives each session private rows in shared SQLite tables: a base table carries a SESSAO_ID
 * column, and a view shows only the rows of the session asking. ddlTabelaSessao checks the names
 * and produces the script, whose triggers carry writes from the view to the base table.
 * escritaDiretaNaSessao rewrites simple inserts and deletes to go around the triggers, after
 * ehTabelaSessao confirms the target. limpaLinhasDaSessao deletes the session's rows when a
 * connection closes. Each statement that touches a base table has to carry SESSAO_ID, or sessions
 * would see or change each other's rows.
 */
#include "plataforma/bd/TabelaSessao.h"

#include <sqlite3.h>
#include <QRegularExpression>
#include <QStringList>
#include <memory>

#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/EDatabaseError.h"

namespace bd {

namespace {

// Identifiers cannot be bound as parameters and are pasted into the script, so they are limited to
// letters, digits and underscores. Column types pass through here as well, which means a type with
// a length, such as VARCHAR(20), is refused.
void exigeIdentificador(const QString& texto) {
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identificador.match(texto).hasMatch())
        throw EDatabaseError(QStringLiteral("Nome inválido para tabela de sessão: '%1'").arg(texto));
}

}  // namespace

QString Conexao::ddlTabelaSessao(const QString& esquema, const QString& nome,
                                 const QList<ColunaSessao>& colunas) const {
    exigeIdentificador(esquema);
    exigeIdentificador(nome);
    if (colunas.isEmpty()) throw EDatabaseError(QStringLiteral("Tabela de sessão sem colunas: '%1'").arg(nome));
    for (const ColunaSessao& c : colunas) {
        exigeIdentificador(c.nome);
        exigeIdentificador(c.tipo);
    }
    // The engine's own step pastes the names without quoting, so it relies on the checks above
    // having run.
    return ddlTabelaSessaoDoMotor(esquema, nome, colunas);
}

// Statements write through the view's INSTEAD OF triggers (or straight to
// the base table, escritaDiretaNaSessao).
QString ConexaoSqlite::ddlTabelaSessaoDoMotor(const QString& esquema, const QString& nome,
                                              const QList<ColunaSessao>& colunas) const {
    QStringList declaradas, nomes, novos, atribuicoes, iguaisAosAntigos;
    for (const ColunaSessao& c : colunas) {
        declaradas << c.nome + u' ' + c.tipo;
        nomes << c.nome;
        novos << QStringLiteral("NEW.") + c.nome;
        atribuicoes << QStringLiteral("%1 = NEW.%1").arg(c.nome);
        // IS counts two nulls as equal, where = would give null and a row with an empty column
        // would never be found.
        iguaisAosAntigos << QStringLiteral("%1 IS OLD.%1").arg(c.nome);
    }
    const QString base = tabelaBaseDaSessao(nome);
    const QString lista = nomes.join(QStringLiteral(", "));
    // A view row has no identity of its own: each trigger run changes one
    // base row holding the old values. Rows with equal values are
    // interchangeable, so the session's rows end up as the statement meant.
    const QString umaLinhaAntiga =
        QStringLiteral("rowid = (SELECT rowid FROM %1 WHERE SESSAO_ID = KAVRO_SESSAO_ID() AND %2 LIMIT 1)")
            .arg(base, iguaisAosAntigos.join(QStringLiteral(" AND ")));
    // IF NOT EXISTS lets the script run on every connection, but a table that already exists keeps
    // its columns even if the list has changed. Inside the index, the view and the triggers the
    // base table goes without its schema: SQLite does not accept a qualified name for an index's
    // table or for the table a trigger writes.
    QStringList script;
    script << QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (SESSAO_ID INTEGER NOT NULL, %3)")
                  .arg(esquema, base, declaradas.join(QStringLiteral(", ")));
    // SESSAO_ID leads the index because both the view and the search for an old row filter on it
    // first.
    script << QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2_IX ON %2 (SESSAO_ID, %3)").arg(esquema, base, lista);
    script << QStringLiteral("CREATE VIEW IF NOT EXISTS %1.%2 AS SELECT %3 FROM %4 WHERE SESSAO_ID = KAVRO_SESSAO_ID()")
                  .arg(esquema, nome, lista, base);
    script << QStringLiteral(
                  "CREATE TRIGGER IF NOT EXISTS %1.%2_INS INSTEAD OF INSERT ON %2 BEGIN "
                  "INSERT INTO %3 (SESSAO_ID, %4) VALUES (KAVRO_SESSAO_ID(), %5); END")
                  .arg(esquema, nome, base, lista, novos.join(QStringLiteral(", ")));
    script << QStringLiteral(
                  "CREATE TRIGGER IF NOT EXISTS %1.%2_UPD INSTEAD OF UPDATE ON %2 BEGIN "
                  "UPDATE %3 SET %4 WHERE %5; END")
                  .arg(esquema, nome, base, atribuicoes.join(QStringLiteral(", ")), umaLinhaAntiga);
    script << QStringLiteral(
                  "CREATE TRIGGER IF NOT EXISTS %1.%2_DEL INSTEAD OF DELETE ON %2 BEGIN "
                  "DELETE FROM %3 WHERE %4; END")
                  .arg(esquema, nome, base, umaLinhaAntiga);
    // The trigger bodies contain semicolons of their own, so the script cannot be run by cutting
    // it at each semicolon.
    return script.join(QStringLiteral(";\n")) + QStringLiteral(";\n");
}

namespace {

// <schema>.<name> is a view that ddlTabelaSessao made: its base table is
// there, with the session column.
bool ehTabelaSessao(ConexaoSqlite& conexao, const QString& esquema, const QString& nome) {
    // The sum is 2 only when both halves hold: one view of that name and one SESSAO_ID column in
    // its base table. A plain view or a missing base table gives less. The view's name is compared
    // without case, as the statement may write it either way.
    const QByteArray sql = QStringLiteral(
                               "SELECT (SELECT COUNT(*) FROM %1.sqlite_master WHERE type = 'view' AND name = ?1 "
                               "COLLATE NOCASE) + (SELECT COUNT(*) FROM pragma_table_info(?2, '%1') "
                               "WHERE name = 'SESSAO_ID')")
                               .arg(esquema)
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conexao.nativo(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;  // no such schema: the statement fails as written
    }
    // Bound as SQLITE_STATIC, which makes no copy, so both byte arrays have to live until the
    // statement is finalized.
    const QByteArray n = nome.toUtf8(), base = tabelaBaseDaSessao(nome).toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), static_cast<int>(n.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, base.constData(), static_cast<int>(base.size()), SQLITE_STATIC);
    const bool eh = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 2;
    sqlite3_finalize(stmt);
    return eh;
}

}  // namespace

// Returns an empty text when the statement has another form or another target, and it then runs as
// written. An INSERT without a column list is one such case. The rewriting adds no placeholders,
// so the positions of the parameters stay the same.
QString escritaDiretaNaSessao(ConexaoSqlite& conexao, const QString& sql) {
    static const QRegularExpression exclusao(
        QStringLiteral(R"(^\s*DELETE\s+FROM\s+([A-Za-z_]\w*)\s*\.\s*([A-Za-z_]\w*)(?:\s+WHERE\s+(.*?))?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression insercao(
        QStringLiteral(
            R"(^\s*INSERT\s+INTO\s+([A-Za-z_]\w*)\s*\.\s*([A-Za-z_]\w*)\s*\(([^()]*)\)\s*((?:VALUES|SELECT|WITH)\b.*?)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch e = exclusao.match(sql);
    const QRegularExpressionMatch i = e.hasMatch() ? QRegularExpressionMatch() : insercao.match(sql);
    const QRegularExpressionMatch& m = e.hasMatch() ? e : i;
    if (!m.hasMatch() || !ehTabelaSessao(conexao, m.captured(1), m.captured(2))) return {};
    const QString base = m.captured(1) + u'.' + tabelaBaseDaSessao(m.captured(2));
    if (e.hasMatch()) {
        // Under the view's name, so the condition reads the same columns.
        QString direta =
            QStringLiteral("DELETE FROM %1 AS %2 WHERE SESSAO_ID = KAVRO_SESSAO_ID()").arg(base, m.captured(2));
        // The parentheses keep an OR inside the session's filter: "A = 1 OR B = 2" without them
        // would also delete other sessions' rows where B = 2.
        if (!m.captured(3).isEmpty()) direta += QStringLiteral(" AND (") + m.captured(3) + u')';
        return direta;
    }
    // "INSERT INTO main.T (A, B) VALUES (1, 2)" becomes an insert of SESSAO_ID, A, B from "SELECT
    // KAVRO_SESSAO_ID(), * FROM (VALUES (1, 2))", so one form serves VALUES, SELECT and WITH. The
    // pieces are filled in by a single arg call, so a "%1" inside the statement's own text is not
    // replaced.
    return QStringLiteral("INSERT INTO %1 (SESSAO_ID, %2) SELECT KAVRO_SESSAO_ID(), * FROM (%3)")
        .arg(base, m.captured(3), m.captured(4));
}

void ConexaoSqlite::limpaLinhasDaSessao() {
    // Run when a connection closes, also at exit from the session's
    // destructor, when the statics made during the run may be gone: its
    // statements go straight to the engine, not through the connection's
    // preparation.
    using Preparada = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;
    const auto prepara = [&](const QString& sql) {
        const QByteArray texto = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v2(nativo(), texto.constData(), static_cast<int>(texto.size()), &stmt, nullptr);
        // Takes ownership before the result is checked, so the statement is finalized on every way
        // out.
        Preparada preparada(stmt, &sqlite3_finalize);
        if (rc != SQLITE_OK) Falha(sql);
        return preparada;
    };
    QStringList esquemas = Conexao::esquemas();
    esquemas.prepend(QStringLiteral("main"));
    // The deletions are collected first and run after the catalog readings are finalized, so no
    // table is written while a reading of the schema is still open.
    QStringList exclusoes;
    for (const QString& esquema : esquemas) {
        // Base tables are recognized by their last seven characters and by having the session
        // column. substr is used because LIKE would read the underscore as any character.
        const QString sql = QStringLiteral(
                                "SELECT m.name FROM %1.sqlite_master m WHERE m.type = 'table' AND substr(m.name, -7) = "
                                "'_SESSAO' AND EXISTS (SELECT 1 FROM pragma_table_info(m.name, '%1') c WHERE c.name = "
                                "'SESSAO_ID')")
                                .arg(esquema);
        const Preparada tabelas = prepara(sql);
        int rc;
        // Quotes inside a table name are doubled, as the name is placed between quotes. The loop
        // also ends on an error, which is why the last result is compared with SQLITE_DONE
        // afterwards.
        while ((rc = sqlite3_step(tabelas.get())) == SQLITE_ROW)
            exclusoes << QStringLiteral("DELETE FROM %1.\"%2\" WHERE SESSAO_ID = ?1")
                             .arg(esquema, QString::fromUtf8(
                                               reinterpret_cast<const char*>(sqlite3_column_text(tabelas.get(), 0)))
                                               .replace(u'"', QStringLiteral("\"\"")));
        if (rc != SQLITE_DONE) Falha(sql);
    }
    for (const QString& sql : exclusoes) {
        const Preparada exclui = prepara(sql);
        // Binding this session's number limits the deletion to its own rows; the tables stay for
        // the other sessions.
        sqlite3_bind_int64(exclui.get(), 1, sessaoId());
        if (sqlite3_step(exclui.get()) != SQLITE_DONE) Falha(sql);
    }
}

}  // namespace bd
