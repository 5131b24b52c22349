#include "host/BancoHost.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "host/ContasBanco.h"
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

void executaComTextos(bd::Conexao& c, const QString& sql, const QList<QPair<int, QString>>& valores = {}) {
    auto cmd = c.abreCursor(sql);
    for (const auto& [i, v] : valores) {
        const QByteArray u = v.toUtf8();
        cmd->ligaTexto(i, u.constData(), u.size());
    }
    cmd->executa();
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
    {"KAVRO_RH", "FUNCIONARIO", "USERNAME", "VARCHAR2(30)"},
    {"KAVRO_RH", "FUNCIONARIO", "LIBERA_PEDIDO_SEM_SINTEGRA", "NUMBER(1)"},
    // The Trafegus trips.
    {"KAVRO_VEN", "ROMANEIO", "SITUACAO", "VARCHAR2(1)"},
    {"KAVRO_VEN", "ROMANEIO", "CODIGO_ENTREGADOR", "NUMBER(10)"},
    {"KAVRO_VEN", "ROMANEIO", "CODIGO_ENTREGADOR2", "NUMBER(10)"},
    {"KAVRO_FIS", "EMPRESA", "ENDERECO", "VARCHAR2(100)"},
    {"KAVRO_FIS", "EMPRESA", "NUMERO", "VARCHAR2(10)"},
    {"KAVRO_FIS", "EMPRESA", "BAIRRO", "VARCHAR2(60)"},
    {"KAVRO_FIS", "EMPRESA", "CEP", "VARCHAR2(10)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "ID_INTEGRACAO_TRAFEGUS", "VARCHAR2(40)"},
    {"KAVRO_FIN", "CLIENTE", "CODIGO_CIDADE", "NUMBER(10)"},
    {"KAVRO_FIN", "LOCAL_ENTREGA", "CODIGO_CIDADE", "NUMBER(10)"},
    // The Ravex billed trips.
    {"KAVRO_VEN", "ROMANEIO", "ID_VIAGEM_MONITORAMENTO", "VARCHAR2(40)"},
    {"KAVRO_VEN", "ROMANEIO", "TRANSBORDO_CARGA", "NUMBER(1)"},
    {"KAVRO_VEN", "PEDIDO", "ID_ENTREGA_MONITORAMENTO", "VARCHAR2(40)"},
    {"KAVRO_VEN", "PRODUTO", "ID_INTEGRACAO_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FRO", "PROPRIETARIO", "ID_INTEGRACAO_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_NFE", "NOTA_FISCAL", "ID_INTEGRACAO_MONITORAMENTO", "VARCHAR2(40)"},
    // The risk manager's trip requests.
    {"KAVRO_VEN", "ROMANEIO", "PLACA_CARRETA", "VARCHAR2(10)"},
    {"KAVRO_VEN", "ROMANEIO", "PLACA_CARRETA2", "VARCHAR2(10)"},
    {"KAVRO_VEN", "ROMANEIO", "HORARIO_SAIDA", "DATE"},
    {"KAVRO_VEN", "ROMANEIO", "OBSERVACOES", "VARCHAR2(500)"},
    {"KAVRO_VEN", "ROMANEIO", "ID_TIPO_OPERACAO_TRANSP", "NUMBER(6)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "CODIGO_TIPO", "NUMBER(6)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "RASTREADOR", "VARCHAR2(30)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "ID_FABRICANTE", "NUMBER(10)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "ID_TIPO_COMUNICACAO", "NUMBER(3)"},
    {"KAVRO_MAT", "ESTADO", "FUSO_HORARIO", "VARCHAR2(6)"},
    // The routing service's ids of what the order and vehicle sending send.
    {"KAVRO_FIN", "TIPO_CLIENTE", "ID_INTEGRACAO_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FIN", "CLIENTE", "ID_UF_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FIN", "CLIENTE", "ID_CIDADE_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FIN", "LOCAL_ENTREGA", "ID_UF_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FIN", "LOCAL_ENTREGA", "ID_CIDADE_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_VEN", "PRODUTO", "UNIDADE_MEDIDA_INDEA", "VARCHAR2(6)"},
    {"KAVRO_VEN", "PRODUTO", "PRECO_VENDA", "NUMBER(15,4)"},
    {"KAVRO_VEN", "PEDIDO", "VALOR", "NUMBER(15,2)"},
    {"KAVRO_VEN", "ITEM_PEDIDO", "ID_INTEGRACAO_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "NUMERO_PATRIMONIO", "VARCHAR2(20)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "TARA_KG", "NUMBER(12,2)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "ID_BEM", "NUMBER(10)"},
};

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

namespace {

// Tables each session sees only its own rows of.
void criaTabelasDeSessao(bd::Conexao& c) {
    const bd::Motor m = c.motor();
    c.executaScript(bd::ddlTabelaSessao(m, QStringLiteral("KAVRO"), QStringLiteral("KAVRO_SESSION"),
                                        {{QStringLiteral("name"), QStringLiteral("VARCHAR2")},
                                         {QStringLiteral("c_value"), QStringLiteral("VARCHAR2")},
                                         {QStringLiteral("n_value"), QStringLiteral("NUMBER")}}));
    c.executaScript(bd::ddlTabelaSessao(m, QStringLiteral("KAVRO"), QStringLiteral("CLAUSULA_IN"),
                                        {{QStringLiteral("CHAVE"), QStringLiteral("INTEGER")},
                                         {QStringLiteral("NUMERO"), QStringLiteral("NUMBER")},
                                         {QStringLiteral("DATA"), QStringLiteral("DATE")},
                                         {QStringLiteral("CARACTER"), QStringLiteral("VARCHAR2")}}));
    c.executaScript(bd::ddlTabelaSessao(m, QStringLiteral("KAVRO_FIS"), QStringLiteral("INCONSISTENCIA_CONTABILIZACAO"),
                                        {{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("NUMBER")},
                                         {QStringLiteral("DATA"), QStringLiteral("DATE")},
                                         {QStringLiteral("CHAVE"), QStringLiteral("NUMBER")},
                                         {QStringLiteral("ESPECIE"), QStringLiteral("VARCHAR2")},
                                         {QStringLiteral("DOCUMENTO"), QStringLiteral("VARCHAR2")},
                                         {QStringLiteral("DESCRICAO_ERRO"), QStringLiteral("VARCHAR2")}}));
}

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

void criaBanco(const QString& endereco) {
    if (bd::Conexao::enderecoDeServidor(endereco)) return criaBancoServidor(endereco);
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

bd::Configuracao iniciaInstalacao(const QString& endereco, bool demonstracao) {
    bd::Configuracao config = bd::Configuracao::le();
    if (demonstracao)
        semeiaDemonstracao(endereco);
    else
        criaBanco(endereco);
    const bool servidor = bd::Conexao::enderecoDeServidor(endereco);
    const bool novaSenha = config.senhaPapel.isEmpty();
    if (novaSenha || (!servidor && config.pastaBanco != endereco)) {
        if (novaSenha) config.senhaPapel = novaSenhaPapel();
        if (!servidor) config.pastaBanco = endereco;
        config.grava();
    }
    if (servidor) {
        const auto c = bd::Conexao::Abre(endereco);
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
