#include "plataforma/bd/TabelaSessao.h"

#include <sqlite3.h>
#include <QRegularExpression>
#include <QStringList>
#include <memory>

#include "plataforma/bd/ConexaoPostgres.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/EDatabaseError.h"

namespace bd {

namespace {

const QString SUFIXO = QStringLiteral("_SESSAO");

void exigeIdentificador(const QString& texto) {
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identificador.match(texto).hasMatch())
        throw EDatabaseError(QStringLiteral("Nome inválido para tabela de sessão: '%1'").arg(texto));
}

}  // namespace

QString ddlTabelaSessao(Motor motor, const QString& esquema, const QString& nome, const QList<ColunaSessao>& colunas) {
    exigeIdentificador(esquema);
    exigeIdentificador(nome);
    if (colunas.isEmpty()) throw EDatabaseError(QStringLiteral("Tabela de sessão sem colunas: '%1'").arg(nome));
    QStringList declaradas, nomes, novos, atribuicoes, iguaisAosAntigos;
    for (const ColunaSessao& c : colunas) {
        exigeIdentificador(c.nome);
        exigeIdentificador(c.tipo);
        declaradas << c.nome + u' ' + c.tipo;
        nomes << c.nome;
        novos << QStringLiteral("NEW.") + c.nome;
        atribuicoes << QStringLiteral("%1 = NEW.%1").arg(c.nome);
        iguaisAosAntigos << QStringLiteral("%1 IS OLD.%1").arg(c.nome);
    }
    const QString base = nome + SUFIXO;
    const QString lista = nomes.join(QStringLiteral(", "));
    // On the server the base table is the owner's alone: clients reach it
    // only through the view, whose rows are the session's by the server's id
    // (computed once per statement). Its inserts take the id the session's
    // setting holds (no call per row) and the view's check refuses any other.
    // The cleanup of closing and dead sessions walks the tables named here.
    if (motor == Motor::PostgreSQL)
        return QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1.%2 (SESSAO_ID INTEGER NOT NULL, %3);\n"
                   "ALTER TABLE %1.%2 ALTER COLUMN SESSAO_ID "
                   "SET DEFAULT NULLIF(current_setting('kavro.sessao_id', true), '')::bigint;\n"
                   "CREATE INDEX IF NOT EXISTS %1.%2_IX ON %2 (SESSAO_ID, %4);\n"
                   "REVOKE ALL ON %1.%2 FROM PUBLIC;\n"
                   "CREATE OR REPLACE VIEW %1.%5 WITH (security_barrier) AS SELECT %4 FROM %1.%2 "
                   "WHERE SESSAO_ID = (SELECT public.KAVRO_SESSAO_ID()) WITH CHECK OPTION;\n"
                   "INSERT INTO public.KAVRO_TABELAS_SESSAO (ESQUEMA, TABELA) VALUES ('%6', '%7') "
                   "ON CONFLICT DO NOTHING;\n")
            .arg(esquema, base, declaradas.join(QStringLiteral(", ")), lista, nome, esquema.toLower(), base.toLower());
    // A view row has no identity of its own: each trigger run changes one
    // base row holding the old values. Rows with equal values are
    // interchangeable, so the session's rows end up as the statement meant.
    const QString umaLinhaAntiga =
        QStringLiteral("rowid = (SELECT rowid FROM %1 WHERE SESSAO_ID = KAVRO_SESSAO_ID() AND %2 LIMIT 1)")
            .arg(base, iguaisAosAntigos.join(QStringLiteral(" AND ")));
    QStringList script;
    script << QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (SESSAO_ID INTEGER NOT NULL, %3)")
                  .arg(esquema, base, declaradas.join(QStringLiteral(", ")));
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
    return script.join(QStringLiteral(";\n")) + QStringLiteral(";\n");
}

namespace {

// <schema>.<name> is a view that ddlTabelaSessao made: its base table is
// there, with the session column.
bool ehTabelaSessao(ConexaoSqlite& conexao, const QString& esquema, const QString& nome) {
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
    const QByteArray n = nome.toUtf8(), base = (nome + SUFIXO).toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), static_cast<int>(n.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, base.constData(), static_cast<int>(base.size()), SQLITE_STATIC);
    const bool eh = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 2;
    sqlite3_finalize(stmt);
    return eh;
}

}  // namespace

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
    const QString base = m.captured(1) + u'.' + m.captured(2) + SUFIXO;
    if (e.hasMatch()) {
        // Under the view's name, so the condition reads the same columns.
        QString direta =
            QStringLiteral("DELETE FROM %1 AS %2 WHERE SESSAO_ID = KAVRO_SESSAO_ID()").arg(base, m.captured(2));
        if (!m.captured(3).isEmpty()) direta += QStringLiteral(" AND (") + m.captured(3) + u')';
        return direta;
    }
    return QStringLiteral("INSERT INTO %1 (SESSAO_ID, %2) SELECT KAVRO_SESSAO_ID(), * FROM (%3)")
        .arg(base, m.captured(3), m.captured(4));
}

void limpaLinhasDaSessao(Conexao& conexao) {
    if (conexao.motor() == Motor::PostgreSQL) {
        // The server's own function walks the session-private tables it
        // knows, for this session and those that died: one round trip. A
        // database without the layer's objects has no such tables either.
        try {
            static_cast<ConexaoPostgres&>(conexao).executaDireto("SELECT public.KAVRO_LIMPA_SESSAO()");
        } catch (const EDatabaseError& e) {
            if (e.Estado() != QLatin1String("42883")) throw;  // undefined_function
        }
        return;
    }
    // Run when a connection closes, also at exit from the session's
    // destructor, when the statics made during the run may be gone: its
    // statements go straight to the engine, not through the connection's
    // preparation.
    ConexaoSqlite& sqlite = comoSqlite(conexao);
    using Preparada = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;
    const auto prepara = [&](const QString& sql) {
        const QByteArray texto = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const int rc =
            sqlite3_prepare_v2(sqlite.nativo(), texto.constData(), static_cast<int>(texto.size()), &stmt, nullptr);
        Preparada preparada(stmt, &sqlite3_finalize);
        if (rc != SQLITE_OK) sqlite.Falha(sql);
        return preparada;
    };
    QStringList esquemas = Conexao::esquemas();
    esquemas.prepend(QStringLiteral("main"));
    QStringList exclusoes;
    for (const QString& esquema : esquemas) {
        const QString sql = QStringLiteral(
                                "SELECT m.name FROM %1.sqlite_master m WHERE m.type = 'table' AND substr(m.name, -7) = "
                                "'_SESSAO' AND EXISTS (SELECT 1 FROM pragma_table_info(m.name, '%1') c WHERE c.name = "
                                "'SESSAO_ID')")
                                .arg(esquema);
        const Preparada tabelas = prepara(sql);
        int rc;
        while ((rc = sqlite3_step(tabelas.get())) == SQLITE_ROW)
            exclusoes << QStringLiteral("DELETE FROM %1.\"%2\" WHERE SESSAO_ID = ?1")
                             .arg(esquema, QString::fromUtf8(
                                               reinterpret_cast<const char*>(sqlite3_column_text(tabelas.get(), 0)))
                                               .replace(u'"', QStringLiteral("\"\"")));
        if (rc != SQLITE_DONE) sqlite.Falha(sql);
    }
    for (const QString& sql : exclusoes) {
        const Preparada exclui = prepara(sql);
        sqlite3_bind_int64(exclui.get(), 1, conexao.sessaoId());
        if (sqlite3_step(exclui.get()) != SQLITE_DONE) sqlite.Falha(sql);
    }
}

}  // namespace bd
