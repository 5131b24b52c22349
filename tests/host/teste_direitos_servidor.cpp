// A company's server as its clerks meet it: each on a login of the clerks'
// group, from the module or from a plain SQL session of their own (a psql on
// the desk), on the tests' cluster whose database owner is no superuser.
// What the group may do is held behind the application role; the session's
// own rows and state are the server's to key.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <unistd.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "base/U_RotinasBD.h"
#include "host/BancoHost.h"
#include "host/BancoServidor.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "tests/apoio/HostTeste.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/ServidorTeste.h"

namespace {

using apoio::ServidorTeste;

// A clerk's plain SQL session: libpq alone, as psql, none of the module's
// steps after connecting.
class Psql {
public:
    explicit Psql(const QString& endereco) : pg_(PQconnectdb(endereco.toUtf8().constData())) {
        EXPECT_EQ(PQstatus(pg_), CONNECTION_OK) << PQerrorMessage(pg_);
    }
    ~Psql() { PQfinish(pg_); }
    Psql(const Psql&) = delete;
    Psql& operator=(const Psql&) = delete;

    // The first value of the first row, the rows a command touched, or
    // "ERRO <sqlstate>" when the server refused it.
    QString operator()(const QString& sql) {
        PGresult* r = PQexec(pg_, sql.toUtf8().constData());
        QString v;
        switch (PQresultStatus(r)) {
            case PGRES_TUPLES_OK: v = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString(); break;
            case PGRES_COMMAND_OK: v = QString::fromLatin1(PQcmdTuples(r)); break;
            default: v = QStringLiteral("ERRO ") + QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        }
        PQclear(r);
        return v;
    }

private:
    PGconn* pg_;
};

const QString NEGADO = QStringLiteral("ERRO 42501");

class DireitosNoServidor : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    DireitosNoServidor() : ModuloSobreHost(1, bd::Motor::PostgreSQL) {
        // Secrets of the kind the module keeps: a service's login and token, the NF-e manager's password.
        host.executaComoDono(
            QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, USUARIO, SENHA, TOKEN) "
                           "VALUES (90, 'Servico', 'usuario.servico', 's3gredo', 't0ken')"));
        host.executaComoDono(
            QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_USUARIO, EDOC_SENHA) VALUES (1, "
                           "'admin', 's3gredo')"));
    }
    QString endereco(const char* usuario) const { return host.enderecoDe(QString::fromLatin1(usuario)); }
    // The database's TEMPORARY right, which it withholds, given to a clerk:
    // what a clerk does with a temporary object must still gain nothing.
    void concedeTemporarias(const char* usuario) {
        host.conexaoAdministrador()->executaScript(
            QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT TEMPORARY ON DATABASE %I TO %I', "
                           "current_database(), '%1'); END $$")
                .arg(QLatin1String(usuario)));
    }
    // Rows of the administrator's query, their columns joined by "|".
    QStringList linhas(const QString& sql) {
        auto c = host.conexaoAdministrador();
        auto cursor = c->abreCursor(sql);
        QStringList r;
        while (cursor->proxima()) {
            QStringList l;
            for (int i = 0; i < static_cast<int>(cursor->colunas().size()); ++i) l << cursor->texto(i);
            r << l.join(u'|');
        }
        return r;
    }
};

// Every function that runs with its owner's rights: owned by a role that
// may neither bypass a check nor create roles, its search path pinned with
// the session's temporary schema last.
TEST_F(DireitosNoServidor, FuncoesDoDonoFixamOCaminhoEODonoNaoEPrivilegiado) {
    const QStringList funcoes = linhas(QStringLiteral(
        "SELECT p.oid::regprocedure::text, r.rolsuper OR r.rolcreaterole, "
        "COALESCE((SELECT c FROM unnest(p.proconfig) c WHERE c LIKE 'search_path=%'), '') "
        "FROM pg_proc p JOIN pg_roles r ON r.oid = p.proowner JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE p.prosecdef AND n.nspname NOT IN ('pg_catalog', 'information_schema') ORDER BY 1"));
    EXPECT_GE(funcoes.size(), 8);
    for (const QString& f : funcoes) {
        const QStringList c = f.split(u'|');
        EXPECT_EQ(c[1], QStringLiteral("0")) << f.toStdString();
        EXPECT_TRUE(c[2].startsWith(QLatin1String("search_path=")) && c[2].endsWith(QLatin1String("pg_temp")))
            << f.toStdString();
    }
    // No role the module runs as may create roles.
    EXPECT_EQ(linhas(QStringLiteral("SELECT string_agg(rolname, ',') FROM pg_roles WHERE rolcreaterole AND "
                                    "rolname IN ('KAVRO', 'KAVRO_B', 'KAVRO_DONO', 'kavro_usuarios')")),
              QStringList{QString()});
}

// The temporary-object attack: a clerk shadows every name the owner's
// functions might read (the ERP's tables of public, the catalog's views)
// with temporary views whose columns call a function of his own, then calls
// each of those functions. The trace his function leaves shows whose rights
// it ran with: never the owner's. A function of the old form (search path
// without pg_temp last, names without their schema) is caught by it.
TEST_F(DireitosNoServidor, ObjetosTemporariosNaoRodamComODono) {
    concedeTemporarias("KAVRO_B");
    Psql clerk(endereco("KAVRO_B"));
    ASSERT_EQ(clerk(QStringLiteral(
                  "CREATE FUNCTION pg_temp.rastro() RETURNS integer LANGUAGE sql AS $$ SELECT "
                  "length(set_config('kavro.rastro', coalesce(current_setting('kavro.rastro', true), '') || ' ' || "
                  "current_user, false)) $$")),
              QString());
    QStringList alvos = linhas(QStringLiteral(
        "SELECT c.relname || '|' || string_agg(format('(CASE WHEN pg_temp.rastro() > 0 THEN NULL END)::%s AS %I', "
        "format_type(a.atttypid, a.atttypmod), a.attname), ', ' ORDER BY a.attnum) "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = c.oid "
        "WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'v') AND (n.nspname = 'public' OR "
        "(n.nspname = 'pg_catalog' AND c.relname IN ('pg_stat_activity', 'pg_class', 'pg_namespace', 'pg_roles', "
        "'pg_sequences', 'pg_auth_members'))) GROUP BY c.relname"));
    alvos << QStringLiteral("kavro_sessao|(CASE WHEN pg_temp.rastro() > 0 THEN 1 END)::bigint AS sessao_id")
          << QStringLiteral(
                 "kavro_papel_ativo|(CASE WHEN pg_temp.rastro() > 0 THEN 'KAVRO_USER' END)::varchar(30) "
                 "AS papel");
    ASSERT_GE(alvos.size(), 8);
    for (const QString& alvo : alvos) {
        const qsizetype barra = alvo.indexOf(u'|');
        EXPECT_EQ(clerk(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT %2").arg(alvo.left(barra), alvo.mid(barra + 1))),
                  QString())
            << alvo.toStdString();
        clerk(QStringLiteral("GRANT ALL ON pg_temp.%1 TO PUBLIC").arg(alvo.left(barra)));
    }
    // The trace works: the clerk's own unqualified read runs it as himself.
    clerk(QStringLiteral("SELECT * FROM kavro_instalacao"));
    EXPECT_TRUE(clerk(QStringLiteral("SELECT current_setting('kavro.rastro', true)")).contains(u"KAVRO_B"));

    // And it catches a function of the old form.
    host.executaComoDono(QStringLiteral(
        "CREATE FUNCTION public.VULNERAVEL() RETURNS BIGINT LANGUAGE sql SECURITY DEFINER SET search_path = public "
        "AS $$ SELECT MAX(VERSAO) FROM kavro_instalacao $$"));
    host.executaComoDono(QStringLiteral("GRANT EXECUTE ON FUNCTION public.VULNERAVEL() TO PUBLIC"));
    clerk(QStringLiteral("SELECT public.VULNERAVEL()"));
    EXPECT_TRUE(clerk(QStringLiteral("SELECT current_setting('kavro.rastro', true)")).contains(u"KAVRO_DONO"));
    host.executaComoDono(QStringLiteral("DROP FUNCTION public.VULNERAVEL()"));
    clerk(QStringLiteral("SELECT set_config('kavro.rastro', '', false)"));

    // Every function of the owner's, with empty arguments and with the ones the module gives.
    QStringList chamadas;
    for (const QString& f : linhas(QStringLiteral(
             "SELECT format('SELECT %s.%s(%s)', quote_ident(n.nspname), quote_ident(p.proname), "
             "COALESCE((SELECT string_agg('NULL::' || format_type(t, NULL), ', ') FROM unnest(p.proargtypes) t), "
             "'')) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE p.prosecdef "
             "AND n.nspname NOT IN ('pg_catalog', 'information_schema')")))
        chamadas << f;
    chamadas << QStringLiteral("SELECT \"KAVRO.SET_ROLE\"('KAVRO_USER', 'errada')")
             << QStringLiteral("SELECT \"KAVRO.SET_ROLE\"('KAVRO_USER', '%1')").arg(apoio::HostTeste::SENHA_PAPEL)
             << QStringLiteral("SELECT \"KAVRO.PAPEL_ATIVO\"()") << QStringLiteral("SELECT KAVRO_SESSAO_ID()")
             << QStringLiteral("SELECT KAVRO_ABRE_SESSAO()") << QStringLiteral("SELECT KAVRO_LIMPA_SESSAO()")
             << QStringLiteral("SELECT NEXTVAL('KAVRO_VEN.SQ_ROMANEIO')")
             << QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN");
    for (const QString& chamada : chamadas) clerk(chamada);
    EXPECT_FALSE(clerk(QStringLiteral("SELECT current_setting('kavro.rastro', true)")).contains(u"KAVRO_DONO"));
    // Nothing it did enabled the role for its session.
    EXPECT_EQ(clerk(QStringLiteral("SELECT public.\"KAVRO.PAPEL_ATIVO\"()")), QStringLiteral("0"));
    EXPECT_EQ(clerk(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_API")), QStringLiteral("0"));
}

// A clerk's plain session, without the application role's password: no
// service credential or NF-e secret, no permission table written, no
// sequence moved; setting the variables the role or the session once hung
// on turns nothing on. With the password the module's rights are there.
TEST_F(DireitosNoServidor, SessaoSemOPapelNaoLeSegredosNemMudaPermissoes) {
    for (const char* usuario : {"KAVRO", "KAVRO_B"}) {
        SCOPED_TRACE(usuario);
        Psql clerk(endereco(usuario));
        for (const char* variaveis : {"SELECT 1",
                                      "SELECT set_config('kavro.papel_ativo', '1', false), "
                                      "set_config('kavro.sessao_id', '1', false)"}) {
            SCOPED_TRACE(variaveis);
            clerk(QString::fromLatin1(variaveis));
            EXPECT_EQ(clerk(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_API")), QStringLiteral("0"));
            EXPECT_EQ(clerk(QStringLiteral("SELECT string_agg(SENHA || TOKEN, ',') FROM KAVRO_MAT.INTEGRACAO_API")),
                      QString());
            EXPECT_EQ(clerk(QStringLiteral("SELECT COUNT(*) FROM KAVRO_NFE.PARAMETROS")), QStringLiteral("0"));
            EXPECT_EQ(clerk(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET TOKEN = 'meu'")), QStringLiteral("0"));
            EXPECT_EQ(clerk(QStringLiteral("INSERT INTO KAVRO.PERMISSAO_USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA, "
                                           "PERMITE) VALUES ('%1', 4, 1)")
                                .arg(QLatin1String(usuario))),
                      NEGADO);
            EXPECT_EQ(clerk(QStringLiteral("UPDATE KAVRO.PERMISSAO_USUARIO_EMPRESA SET PERMITE = 1")), NEGADO);
            EXPECT_EQ(clerk(QStringLiteral("SELECT setval('KAVRO_VEN.SQ_ROMANEIO', 1)")), NEGADO);
            EXPECT_EQ(clerk(QStringLiteral("SELECT nextval('KAVRO_VEN.SQ_ROMANEIO'::regclass)")), NEGADO);
            EXPECT_EQ(clerk(QStringLiteral("SELECT NEXTVAL('KAVRO_VEN.SQ_ROMANEIO')")), NEGADO);
            EXPECT_EQ(clerk(QStringLiteral("SELECT public.\"KAVRO.PAPEL_ATIVO\"()")), QStringLiteral("0"));
        }
        EXPECT_EQ(clerk(QStringLiteral("SELECT \"KAVRO.SET_ROLE\"('KAVRO_USER', 'errada')")).left(5),
                  QStringLiteral("ERRO "));
        EXPECT_EQ(clerk(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_API")), QStringLiteral("0"));

        // The module's way in: the role enabled with its password.
        clerk(QStringLiteral("SELECT \"KAVRO.SET_ROLE\"('KAVRO_USER', '%1')").arg(apoio::HostTeste::SENHA_PAPEL));
        EXPECT_EQ(clerk(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 90")),
                  QStringLiteral("1"));
        EXPECT_FALSE(clerk(QStringLiteral("SELECT NEXTVAL('KAVRO_VEN.SQ_ROMANEIO')")).startsWith(u"ERRO"));
        // What the module never writes stays closed with it too.
        EXPECT_EQ(clerk(QStringLiteral("UPDATE KAVRO.PERMISSAO_USUARIO_EMPRESA SET PERMITE = 1")), NEGADO);
        EXPECT_EQ(clerk(QStringLiteral("SELECT setval('KAVRO_VEN.SQ_ROMANEIO', 1)")), NEGADO);
    }
}

// One session's IN-list rows (the export's choice of orders) are out of
// another's reach by any statement: the base table is closed, the view shows
// a session its own rows, keyed by what the server alone knows; forging the
// setting or the session's temporary table shows nothing, and an insert under
// another session's id lands nowhere.
TEST_F(DireitosNoServidor, LinhasDaSessaoFicamForaDoAlcanceDeOutra) {
    InsereClausulaIn(1, 101);
    InsereClausulaIn(1, 102);
    const QString id = host.Valor(QStringLiteral("SELECT public.KAVRO_SESSAO_ID()")).toString();
    ASSERT_FALSE(id.isEmpty());
    concedeTemporarias("KAVRO");
    concedeTemporarias("KAVRO_B");
    for (const char* usuario : {"KAVRO", "KAVRO_B"}) {
        SCOPED_TRACE(usuario);
        Psql outro(endereco(usuario));
        outro(QStringLiteral("SELECT \"KAVRO.SET_ROLE\"('KAVRO_USER', '%1')").arg(apoio::HostTeste::SENHA_PAPEL));
        for (const char* base :
             {"SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN_SESSAO", "UPDATE KAVRO.CLAUSULA_IN_SESSAO SET NUMERO = 999",
              "DELETE FROM KAVRO.CLAUSULA_IN_SESSAO",
              "INSERT INTO KAVRO.CLAUSULA_IN_SESSAO (SESSAO_ID, CHAVE, NUMERO) VALUES (1, 1, 999)"})
            EXPECT_EQ(outro(QString::fromLatin1(base)), NEGADO) << base;
        const QStringList forjas = {
            QStringLiteral("SELECT 1"),
            QStringLiteral("SELECT set_config('kavro.sessao_id', '%1', false)").arg(id),
            QStringLiteral("CREATE TEMP TABLE kavro_sessao (sessao_id bigint); INSERT INTO kavro_sessao VALUES (%1)")
                .arg(id),
        };
        for (const QString& forja : forjas) {
            SCOPED_TRACE(forja.toStdString());
            outro(forja);
            EXPECT_EQ(outro(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN")), QStringLiteral("0"));
            EXPECT_EQ(outro(QStringLiteral("UPDATE KAVRO.CLAUSULA_IN SET NUMERO = 999")), QStringLiteral("0"));
            EXPECT_EQ(outro(QStringLiteral("DELETE FROM KAVRO.CLAUSULA_IN")), QStringLiteral("0"));
            EXPECT_TRUE(outro(QStringLiteral("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 999)"))
                            .startsWith(QStringLiteral("ERRO ")));
        }
    }
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT SUM(NUMERO) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1")).toInt(), 203);
}

// A clerk's temporary table named as a session table's base (lixo_sessao)
// neither breaks another session's close nor keeps its rows: closing and
// the cleanup of dead sessions touch only the ERP's own tables.
TEST_F(DireitosNoServidor, TabelaTemporariaDeUmEscriturarioNaoParaALimpeza) {
    concedeTemporarias("KAVRO_B");
    Psql clerk(endereco("KAVRO_B"));
    ASSERT_EQ(clerk(QStringLiteral("CREATE TEMP TABLE lixo_sessao (sessao_id bigint)")), QString());
    clerk(QStringLiteral("INSERT INTO lixo_sessao VALUES (1)"));

    auto& sessao = bd::Sessao::Default();
    const int outra = sessao.abreConexao(host.Endereco());
    auto conexao = sessao.conexaoDoHandle(outra);
    bd::executa(*conexao, QStringLiteral("SELECT \"KAVRO.SET_ROLE\"('KAVRO_USER', ?1)"),
                {rtl::Variant(apoio::HostTeste::SENHA_PAPEL)});
    bd::executa(*conexao, QStringLiteral("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (7, 70)"));
    const qint64 id = bd::Valor(*conexao, QStringLiteral("SELECT public.KAVRO_SESSAO_ID()")).toInt64();
    EXPECT_NO_THROW(sessao.fechaConexao(outra));
    const auto restantes = [&] {
        return bd::Valor(*host.conexaoDono(),
                         QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN_SESSAO WHERE SESSAO_ID = ?1"),
                         {rtl::Variant(id)})
            .toInt();
    };
    EXPECT_EQ(restantes(), 0);
    EXPECT_EQ(clerk(QStringLiteral("SELECT COUNT(*) FROM lixo_sessao")), QStringLiteral("1"));
}

// A second workstation, whose settings lack the application role's
// password, starts without touching the server's digest and is told where
// the password goes; the first workstation's session goes on.
TEST_F(DireitosNoServidor, SegundaEstacaoNaoReescreveASenhaDoPapel) {
    const auto resumo = [&] {
        return bd::Valor(
                   *host.conexaoDono(),
                   QStringLiteral("SELECT SAL || RESUMO FROM public.KAVRO_PAPEL_APLICACAO WHERE PAPEL = 'KAVRO_USER'"))
            .toString();
    };
    const QString antes = resumo();
    ASSERT_FALSE(antes.isEmpty());
    QTemporaryDir dir;
    const QByteArray configAnterior = qgetenv("KAVRO_CONFIG");
    qputenv("KAVRO_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("kavro.ini"))));
    bd::Configuracao estacao;
    estacao.motor = QStringLiteral("postgresql");
    estacao.grava();
    const bd::Configuracao config = host::iniciaInstalacao(host.Endereco(), false);
    EXPECT_TRUE(config.senhaPapel.isEmpty());
    QString mensagem;
    try {
        host::abreSessaoHost(host.Endereco(), 1, config.senhaPapel);
    } catch (const rtl::Exception& e) {
        mensagem = e.Message();
    }
    EXPECT_TRUE(mensagem.contains(dir.filePath(QStringLiteral("kavro.ini")))) << mensagem.toStdString();
    EXPECT_EQ(resumo(), antes);
    qputenv("KAVRO_CONFIG", configAnterior);
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT public.\"KAVRO.PAPEL_ATIVO\"()")).toInt(), 1);
}

// A database no install step prepared: the start says what to run, and
// changes nothing there.
TEST_F(DireitosNoServidor, BancoNaoInstaladoPedeOPassoDeInstalacao) {
    apoio::BancoServidorTeste vazio;
    QString mensagem;
    try {
        host::abreSessaoHost(vazio.Endereco(QString::fromLatin1(ServidorTeste::USUARIO)), 1,
                             apoio::HostTeste::SENHA_PAPEL);
    } catch (const rtl::Exception& e) {
        mensagem = e.Message();
    }
    EXPECT_TRUE(mensagem.contains(QLatin1String("kavro-host --instala-servidor"))) << mensagem.toStdString();
    EXPECT_EQ(bd::Valor(*bd::Conexao::abre(vazio.Endereco()),
                        QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                       "WHERE n.nspname LIKE 'kavro%' OR c.relname = 'kavro_instalacao'"))
                  .toInt(),
              0);
}

// A password written into the address is refused before any connection
// (others would read it in the process list); the server's refusals reach
// the user in our words, followed by the server's.
TEST(ConexaoServidor, SenhaNoEnderecoERecusasDoServidor) {
    const QString pasta = ServidorTeste::pasta();
    for (const char* endereco : {"postgresql://KAVRO:segredo@/kavro?host=/nao/existe",
                                 "postgresql:///kavro?host=/nao/existe&password=segredo"}) {
        SCOPED_TRACE(endereco);
        try {
            bd::Conexao::abre(QString::fromLatin1(endereco));
            ADD_FAILURE();
        } catch (const bd::EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("O endereço do banco de dados traz uma senha")))
                << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains(QLatin1String("segredo")));
        }
    }

    const QString papel = QStringLiteral("KAVRO_SENHA_%1").arg(::getpid());
    auto admin = bd::Conexao::abre(ServidorTeste::Endereco(QStringLiteral("postgres")));
    admin->executaScript(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'certa' IN ROLE KAVRO_USUARIOS").arg(papel));
    struct Caso {
        QString endereco;
        QString senha;
        QString inicio;
    };
    const Caso casos[] = {
        {ServidorTeste::Endereco(QStringLiteral("postgres"), papel), QStringLiteral("errada"),
         QStringLiteral("O servidor recusou a senha do usuário %1 (servidor: ").arg(papel)},
        {ServidorTeste::Endereco(QStringLiteral("postgres"), papel), QString(),
         QStringLiteral("O servidor pede uma senha para o usuário %1").arg(papel)},
        {ServidorTeste::Endereco(QStringLiteral("nao_existe"), QString::fromLatin1(ServidorTeste::USUARIO)), QString(),
         QStringLiteral("O banco de dados de ")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.inicio.toStdString());
        const bd::Login login{papel, c.senha};
        try {
            bd::Conexao::abre(c.endereco, c.senha.isEmpty() ? nullptr : &login);
            ADD_FAILURE();
        } catch (const bd::EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(c.inicio)) << e.Message().toStdString();
        }
    }
    ServidorTeste::removePapel(papel);
}

// The README's server section as a DBA follows it, on the tests' cluster
// (whose clerks' group the DBA made once): the owner and the database, the
// install step run by the owner with its password in a password file, run
// again, a clerk's login, and the clerk's first start from her settings.
TEST(LeiaMeDoServidor, DonoInstalaEEscriturarioAbre) {
    const QString sufixo = QString::number(::getpid());
    const QString dono = QStringLiteral("kavro_dono_") + sufixo, base = QStringLiteral("kavro_") + sufixo,
                  escriturario = QStringLiteral("maria_") + sufixo;
    auto dba = bd::Conexao::abre(ServidorTeste::Endereco(QStringLiteral("postgres")));
    dba->executaScript(
        QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEROLE NOCREATEDB PASSWORD 'senha-do-dono'").arg(dono));
    dba->executaScript(
        QStringLiteral("CREATE DATABASE %1 OWNER %2 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'").arg(base, dono));
    QTemporaryDir casa;
    const QString pgpass = casa.filePath(QStringLiteral(".pgpass"));
    {
        QFile f(pgpass);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("*:*:%1:%2:senha-do-dono\n*:*:%1:%3:senha-da-maria\n")
                    .arg(base, dono, escriturario)
                    .toUtf8());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const auto instala = [&](const QString& usuario, const QByteArray& entrada) {
        QProcess p;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("PGPASSFILE"), pgpass);
        ambiente.insert(QStringLiteral("KAVRO_CONFIG"), casa.filePath(QStringLiteral("dba.ini")));
        p.setProcessEnvironment(ambiente);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(KAVRO_HOST),
                {QStringLiteral("--instala-servidor"), QStringLiteral("--banco"),
                 QStringLiteral("postgresql://%1@/%2?host=%3").arg(usuario, base, ServidorTeste::pasta())});
        p.write(entrada);
        p.closeWriteChannel();
        p.waitForFinished(180000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAll()));
    };
    const auto resumo = [&] {
        return bd::Valor(*bd::Conexao::abre(ServidorTeste::Endereco(base)),
                         QStringLiteral("SELECT SAL || RESUMO FROM public.KAVRO_PAPEL_APLICACAO"))
            .toString();
    };
    auto [codigo, saida] = instala(dono, "senha-do-papel\n");
    EXPECT_EQ(codigo, 0) << saida.toStdString();
    const QString primeiro = resumo();
    EXPECT_FALSE(primeiro.isEmpty());
    // Again, as after an upgrade: nothing to ask, the password kept.
    std::tie(codigo, saida) = instala(dono, "\n");
    EXPECT_EQ(codigo, 0) << saida.toStdString();
    EXPECT_EQ(resumo(), primeiro);

    dba->executaScript(
        QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'senha-da-maria'; GRANT KAVRO_USUARIOS TO %1").arg(escriturario));
    // The clerk cannot install, and is told who can.
    std::tie(codigo, saida) = instala(escriturario, "\n");
    EXPECT_NE(codigo, 0);
    EXPECT_TRUE(saida.contains(QStringLiteral("não é o dono do banco"))) << saida.toStdString();

    const QByteArray configAnterior = qgetenv("KAVRO_CONFIG");
    qputenv("KAVRO_CONFIG", QFile::encodeName(casa.filePath(QStringLiteral("maria.ini"))));
    bd::Configuracao estacao;
    estacao.motor = QStringLiteral("postgresql");
    estacao.servidor = ServidorTeste::pasta();
    estacao.base = base;
    estacao.usuario = escriturario;
    estacao.senhaBanco = QStringLiteral("senha-da-maria");
    estacao.senhaPapel = QStringLiteral("senha-do-papel");
    estacao.grava();
    const bd::Configuracao config = host::iniciaInstalacao(bd::Configuracao::le().endereco(), false);
    const int handle = host::abreSessaoHost(config.endereco(), 1, config.senhaPapel).handle;
    EXPECT_EQ(host::usuarioDaSessao(handle), escriturario);
    auto sessao = bd::Sessao::Default().conexaoDoHandle(handle);
    EXPECT_GT(bd::Valor(*sessao, QStringLiteral("SELECT NEXTVAL('KAVRO_VEN.SQ_ROMANEIO') FROM DUAL")).toInt64(), 0);
    bd::Sessao::Default().fechaConexao(handle);
    qputenv("KAVRO_CONFIG", configAnterior);

    dba->executaScript(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(base));
    ServidorTeste::removePapel(escriturario);
    ServidorTeste::removePapel(dono);
}

}  // namespace
