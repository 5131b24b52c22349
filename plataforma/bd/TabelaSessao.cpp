#include "plataforma/bd/TabelaSessao.h"

#include <QRegularExpression>
#include <QStringList>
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
    if (motor == Motor::PostgreSQL)
        return QStringLiteral(
                   "CREATE TABLE IF NOT EXISTS %1.%2 (SESSAO_ID INTEGER NOT NULL DEFAULT KAVRO_SESSAO_ID(), %3);\n"
                   "CREATE INDEX IF NOT EXISTS %1.%2_IX ON %2 (SESSAO_ID, %4);\n"
                   "CREATE OR REPLACE VIEW %1.%5 AS SELECT %4 FROM %1.%2 WHERE SESSAO_ID = KAVRO_SESSAO_ID();\n")
            .arg(esquema, base, declaradas.join(QStringLiteral(", ")), lista, nome);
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

void limpaLinhasDaSessao(Conexao& conexao) {
    if (conexao.motor() == Motor::PostgreSQL) {
        // The server's own function walks its catalogue: one round trip. A
        // database without the layer's objects has no such tables either.
        try {
            static_cast<ConexaoPostgres&>(conexao).executaDireto("SELECT KAVRO_LIMPA_SESSAO($1::bigint)",
                                                                 {QByteArray::number(conexao.sessaoId())});
        } catch (const EDatabaseError& e) {
            if (e.Estado() != QLatin1String("42883")) throw;  // undefined_function
        }
        return;
    }
    ConexaoSqlite& sqlite = comoSqlite(conexao);
    QStringList esquemas = Conexao::esquemas();
    esquemas.prepend(QStringLiteral("main"));
    QStringList exclusoes;
    for (const QString& esquema : esquemas) {
        auto tabelas = sqlite.abreCursor(
            QStringLiteral(
                "SELECT m.name FROM %1.sqlite_master m WHERE m.type = 'table' AND substr(m.name, -7) = '_SESSAO' "
                "AND EXISTS (SELECT 1 FROM pragma_table_info(m.name, '%1') c WHERE c.name = 'SESSAO_ID')")
                .arg(esquema));
        while (tabelas->proxima())
            exclusoes << QStringLiteral("DELETE FROM %1.\"%2\" WHERE SESSAO_ID = ?1")
                             .arg(esquema, tabelas->texto(0).replace(u'"', QStringLiteral("\"\"")));
    }
    for (const QString& sql : exclusoes) {
        auto exclui = sqlite.abreCursor(sql);
        exclui->ligaInteiro(1, conexao.sessaoId());
        exclui->executa();
    }
}

}  // namespace bd
