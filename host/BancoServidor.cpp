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

namespace host {

namespace {

// A schema script for the server: the embedded engine keeps its sequences
// as rows of the schema's SEQUENCIA, the server as sequences of their schema.
QString comSequenciasDoServidor(QString script) {
    static const QRegularExpression sequencia(QStringLiteral("INSERT\\s+INTO\\s+(\\w+\\.)?SEQUENCIA\\s*\\(\\s*NOME\\s*,"
                                                             "\\s*ULTIMO\\s*\\)\\s*SELECT\\s*'([\\w.]+)'\\s*,\\s*(\\d+)"
                                                             "\\s*WHERE\\s+NOT\\s+EXISTS\\s*\\([^;]*\\)\\s*;"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString r;
    qsizetype depois = 0;
    for (auto it = sequencia.globalMatch(script); it.hasNext();) {
        const auto m = it.next();
        r += QStringView(script).mid(depois, m.capturedStart(0) - depois);
        r += QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1 MINVALUE 0 START WITH %2;")
                 .arg(m.captured(2))
                 .arg(m.captured(3).toLongLong() + 1);
        depois = m.capturedEnd(0);
    }
    return r + script.mid(depois);
}

}  // namespace

// The schema on a server: the ERP's schemas, the layer's and the host's own
// objects, every table, index, view and sequence, the session-private tables
// and the users' role with its rights. One transaction, one creator at a time.
void criaBancoServidor(const QString& endereco) {
    const auto conexao = bd::Conexao::Abre(endereco);
    bd::Conexao& c = *conexao;
    bd::TransacaoGuard transacao(conexao);
    bd::executa(c, QStringLiteral("SELECT pg_advisory_xact_lock(74658)"));
    for (const QString& esquema : bd::Conexao::esquemas())
        c.executaScript(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(esquema));
    bd::instalaObjetosDoMotor(c);
    c.executaScript(script(QStringLiteral(":/esquema/servidor.sql")));
    QString visoes;
    for (const QString& esquema : bd::Conexao::esquemas()) {
        const QString texto = comSequenciasDoServidor(script(QStringLiteral(":/esquema/%1.sql").arg(esquema)));
        c.executaScript(texto);
        static const QRegularExpression visao(QStringLiteral("CREATE\\s+VIEW[^;]*;"),
                                              QRegularExpression::CaseInsensitiveOption);
        for (auto it = visao.globalMatch(texto); it.hasNext();) visoes += it.next().captured(0) + u'\n';
    }
    for (const ColunaAcrescentada& a : COLUNAS_ACRESCENTADAS)
        c.executaScript(QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN IF NOT EXISTS %3 %4")
                            .arg(QLatin1String(a.esquema), QLatin1String(a.tabela), QLatin1String(a.coluna),
                                 QLatin1String(a.tipo)));
    c.executaScript(visoes);  // again: a view of every column sees the columns added since
    criaTabelasDeSessao(c);
    // The ERP's users: one role with the rights, every account a member.
    c.executaScript(
        QStringLiteral(
            "DO $$ BEGIN CREATE ROLE %1 NOLOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
            .arg(QLatin1String(PAPEL_USUARIOS)));
    QStringList direitos;
    for (const QString& esquema : bd::Conexao::esquemas())
        direitos << QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(esquema, QLatin1String(PAPEL_USUARIOS))
                 << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %1 TO %2")
                        .arg(esquema, QLatin1String(PAPEL_USUARIOS))
                 << QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %1 TO %2")
                        .arg(esquema, QLatin1String(PAPEL_USUARIOS));
    direitos << QStringLiteral("GRANT SELECT ON DUAL TO %1").arg(QLatin1String(PAPEL_USUARIOS));
    c.executaScript(direitos.join(QStringLiteral(";\n")));
    transacao.Commit();
}

// The demonstration's rows on a server: seeded by the same script into a
// throwaway database of the embedded engine, then copied table by table, with
// the sequences where the script left them.
void semeiaServidor(const QString& endereco) {
    QTemporaryDir temporaria;
    if (!temporaria.isValid()) throw bd::EDatabaseError(QStringLiteral("Pasta temporária não criada"));
    const QString pasta = temporaria.filePath(QStringLiteral("semente"));
    semeiaDemonstracao(pasta);
    copiaParaServidor(pasta, endereco);
}

namespace {

// A value of the embedded engine in COPY's text form.
void acrescentaValorCopia(QByteArray& linha, sqlite3_stmt* st, int coluna) {
    switch (sqlite3_column_type(st, coluna)) {
        case SQLITE_NULL: linha += "\\N"; return;
        case SQLITE_INTEGER: linha += QByteArray::number(sqlite3_column_int64(st, coluna)); return;
        case SQLITE_FLOAT: linha += QByteArray::number(sqlite3_column_double(st, coluna), 'g', 17); return;
        case SQLITE_BLOB: {
            const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(st, coluna)),
                                   sqlite3_column_bytes(st, coluna));
            linha += "\\\\x" + bytes.toHex();
            return;
        }
        default: break;
    }
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, coluna));
    const int n = sqlite3_column_bytes(st, coluna);
    for (int i = 0; i < n; ++i) {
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

void copiaParaServidor(const QString& pasta, const QString& endereco) {
    bd::ConexaoSqlite origem(pasta);
    const auto destino = bd::Conexao::Abre(endereco);
    auto& servidor = static_cast<bd::ConexaoPostgres&>(*destino);
    PGconn* pg = servidor.nativo();
    bd::TransacaoGuard transacao(destino);
    for (const QString& esquema : bd::Conexao::esquemas()) {
        QStringList tabelas;
        {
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
            if (semChave && !bd::Valor(*destino, QStringLiteral("SELECT 1 FROM %1.%2 LIMIT 1").arg(esquema, tabela))
                                 .isNullOrEmpty())
                continue;
            bd::Comando linhas = origem.prepara(QStringLiteral("SELECT * FROM %1.\"%2\"").arg(esquema, tabela));
            sqlite3_stmt* st = linhas.stmt();
            const int n = sqlite3_column_count(st);
            QStringList nomes;
            for (int i = 0; i < n; ++i) nomes << QString::fromUtf8(sqlite3_column_name(st, i));
            const QString lista = nomes.join(u',');
            // Through a copy of the table's own: COPY cannot skip the rows already there.
            destino->executaScript(QStringLiteral("DROP TABLE IF EXISTS pg_temp.kavro_copia; "
                                                  "CREATE TEMP TABLE kavro_copia (LIKE %1.%2)")
                                       .arg(esquema, tabela));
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
                if (bloco.size() > (1 << 20)) {
                    PQputCopyData(pg, bloco.constData(), static_cast<int>(bloco.size()));
                    bloco.clear();
                }
            }
            if (rc != SQLITE_DONE) origem.Falha(tabela);
            if (!bloco.isEmpty()) PQputCopyData(pg, bloco.constData(), static_cast<int>(bloco.size()));
            PQputCopyEnd(pg, nullptr);
            r = PQgetResult(pg);
            const bool copiou = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!copiou) {
                const bd::EDatabaseError erro = servidor.Erro(r, QStringLiteral("COPY %1.%2").arg(esquema, tabela));
                PQclear(r);
                while ((r = PQgetResult(pg))) PQclear(r);
                throw erro;
            }
            PQclear(r);
            while ((r = PQgetResult(pg))) PQclear(r);
            destino->executaScript(QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM pg_temp.kavro_copia "
                                                  "ON CONFLICT DO NOTHING; DROP TABLE pg_temp.kavro_copia")
                                       .arg(esquema, tabela, lista));
        }
    }
    // Where the folder's version kept them: main's table, or each schema's.
    QStringList tabelasSequencias;
    for (const QString& esquema : QStringList{QStringLiteral("main")} + bd::Conexao::esquemas())
        if (!bd::Valor(origem, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE name = 'SEQUENCIA'").arg(esquema))
                 .isNullOrEmpty())
            tabelasSequencias << QStringLiteral("SELECT NOME, ULTIMO FROM %1.SEQUENCIA WHERE ULTIMO > 0").arg(esquema);
    auto sequencias = origem.abreCursor(tabelasSequencias.join(QStringLiteral(" UNION ALL ")));
    while (sequencias->proxima())
        bd::executa(
            *destino,
            QStringLiteral("SELECT setval(?1, GREATEST(?2, (SELECT last_value FROM %1)))").arg(sequencias->texto(0)),
            {rtl::Variant(sequencias->texto(0)), rtl::Variant(sequencias->inteiro(1))});
    destino->executaScript(QStringLiteral("ANALYZE"));
    transacao.Commit();
}

void definePapelAplicacao(bd::Conexao& c, const QString& senha) {
    EstadoHost::instancia().defineSenhaPapel(senha);
    if (c.motor() != bd::Motor::PostgreSQL) return;
    // The server checks the role's password against a salted digest.
    constexpr int ITERACOES = 4096;
    QByteArray bruto(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bruto.begin(), bruto.end());
    const QByteArray sal = bruto.toHex();
    QByteArray resumo = QCryptographicHash::hash(sal + senha.toUtf8(), QCryptographicHash::Sha256);
    for (int i = 1; i < ITERACOES; ++i) resumo = QCryptographicHash::hash(resumo + sal, QCryptographicHash::Sha256);
    bd::executa(c,
                QStringLiteral("INSERT INTO KAVRO_PAPEL_APLICACAO (PAPEL, SAL, RESUMO, ITERACOES) "
                               "VALUES ('KAVRO_USER', ?1, ?2, ?3) ON CONFLICT (PAPEL) DO UPDATE "
                               "SET SAL = EXCLUDED.SAL, RESUMO = EXCLUDED.RESUMO, ITERACOES = EXCLUDED.ITERACOES"),
                {rtl::Variant(QString::fromLatin1(sal)), rtl::Variant(QString::fromLatin1(resumo.toHex())),
                 rtl::Variant(ITERACOES)});
}

}  // namespace host
