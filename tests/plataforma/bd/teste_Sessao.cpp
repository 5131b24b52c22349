#include <gmock/gmock.h>
#include <sqlite3.h>

#include "plataforma/bd/ConexaoSqlite.h"
#include "tests/plataforma/bd/Apoio.h"

using ::testing::HasSubstr;

namespace {

QStringList parametrosDe(const apoio::BancoTeste& banco) {
    return {QStringLiteral("SERVER NAME=") + banco.Endereco(), QStringLiteral("DEFAULT COMPANY=3")};
}

class Sessao : public ::testing::TestWithParam<bd::Motor> {
protected:
    Sessao() : banco(GetParam()) {}
    apoio::BancoTeste banco;
};

KAVRO_NOS_DOIS_MOTORES(Sessao);

}  // namespace

TEST_P(Sessao, HandleDesconhecidoERecusado) {
    const int handle = banco.abreConexao();
    bd::TDatabase db;
    EXPECT_EQ(erroDe([&] { db.adotaHandle(handle + 1000); }),
              QStringLiteral("Handle de conexão inválido: %1").arg(handle + 1000));
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(db.Handle(), 0);
    EXPECT_EQ(erroDe([&] { bd::Sessao::Default().fechaConexao(handle + 1000); }),
              QStringLiteral("Handle de conexão inválido: %1").arg(handle + 1000));

    bd::Sessao::Default().fechaConexao(handle);
    EXPECT_FALSE(bd::Sessao::Default().handleValido(handle));
    EXPECT_THAT(erroDe([&] { db.adotaHandle(handle); }).toStdString(), HasSubstr("Handle de conexão inválido"));
}

TEST_P(Sessao, NomeDoBancoResolvidoSemDistinguirCaixa) {
    bd::TDatabase db;
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    db.adotaHandle(banco.abreConexao());
    EXPECT_EQ(bd::Sessao::Default().FindDatabase(QStringLiteral("data_base")), &db);
    EXPECT_EQ(bd::Sessao::Default().FindDatabase(QStringLiteral("DATA_BASE")), &db);

    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("DATA_BASE"));
    q.SQL().Add(QStringLiteral("SELECT 1 AS UM"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("um")).AsInteger(), 1);
    EXPECT_EQ(db.DataSetCount(), 1);

    bd::TDatabase outro;
    EXPECT_EQ(erroDe([&] { outro.SetDatabaseName(QStringLiteral("data_base")); }),
              QStringLiteral("Nome de banco de dados duplicado: data_base"));

    q.Close();
    bd::TQuery semBanco;
    semBanco.SetDatabaseName(QStringLiteral("Outro_Banco"));
    semBanco.SQL().Add(QStringLiteral("SELECT 1"));
    EXPECT_EQ(erroDe([&] { semBanco.Open(); }), QStringLiteral("Banco de dados não encontrado: Outro_Banco"));
}

TEST_P(Sessao, AdocaoLiberacaoEParametrosSoDesconectado) {
    const int handleHost = banco.abreConexao();
    bd::TDatabase host;  // the host's own component shares the connection
    host.SetDatabaseName(QStringLiteral("Host_Base"));
    host.adotaHandle(handleHost);

    bd::TDatabase db;
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    int conexoes = 0;
    db.AfterConnect = [&](bd::TDatabase& d) {
        ++conexoes;
        bd::TQuery q;  // the step itself runs queries on its database
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("SELECT :EMPRESA"));
        q.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(d.Param(QStringLiteral("DEFAULT COMPANY")).toInt());
        q.ExecSQL();
    };

    db.adotaHandle(handleHost);
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(conexoes, 0);
    EXPECT_EQ(db.conexaoAtual(), host.conexaoAtual());
    const QString erroAberto = erroDe([&] { db.SetParams(parametrosDe(banco)); });
    EXPECT_EQ(erroAberto, QStringLiteral("Não é possível executar esta operação com o banco de dados aberto"));

    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT KAVRO_SESSAO_ID() AS ID"));
    q.Open();
    const qint64 sessaoHost = host.conexaoAtual()->sessaoId();
    EXPECT_EQ(q.FieldByName(QStringLiteral("ID")).AsLargeInt(), sessaoHost);

    db.liberaHandle();  // detaches: the dataset closes, the host's connection stays open
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(db.Connected());
    EXPECT_TRUE(bd::Sessao::Default().handleValido(handleHost));
    EXPECT_TRUE(host.Connected());

    db.SetParams(parametrosDe(banco));
    q.Open();  // nothing adopted: "Data_Base" connects by itself
    EXPECT_EQ(conexoes, 1);
    EXPECT_TRUE(db.Connected());
    EXPECT_NE(db.Handle(), handleHost);
    EXPECT_NE(q.FieldByName(QStringLiteral("ID")).AsLargeInt(), sessaoHost);
    const int proprio = db.Handle();

    db.Close();  // its own connection closes with it; the host's stays
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(bd::Sessao::Default().handleValido(proprio));
    EXPECT_TRUE(bd::Sessao::Default().handleValido(handleHost));

    db.adotaHandle(handleHost);
    db.Close();  // only detaches an adopted connection
    EXPECT_TRUE(bd::Sessao::Default().handleValido(handleHost));
    EXPECT_EQ(conexoes, 1);
}

TEST_P(Sessao, AutoConexaoSemPastaOuComAfterConnectFalhando) {
    bd::TDatabase db;
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    EXPECT_THAT(erroDe([&] { db.Open(); }).toStdString(), HasSubstr("SERVER NAME"));

    db.SetParams(parametrosDe(banco));
    db.AfterConnect = [](bd::TDatabase&) { throw bd::EDatabaseError(QStringLiteral("papel recusado")); };
    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("data_base"));
    q.SQL().Add(QStringLiteral("SELECT 1"));
    EXPECT_EQ(erroDe([&] { q.Open(); }), QStringLiteral("papel recusado"));
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(db.Connected());  // the failing step leaves the connection open
}

// A host function registered by a connection hook: its error text is the
// statement's error, as the server's raised errors are.
TEST_P(Sessao, GanchosRodamEmCadaConexaoNova) {
    if (GetParam() == bd::Motor::PostgreSQL)  // the server's own function
        banco.executa(
            QStringLiteral("CREATE FUNCTION \"KAVRO.PKG_ERRO.FALHA\"(m TEXT) RETURNS INTEGER "
                           "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%', m; END $$"));
    int rodadas = 0;
    const int gancho = bd::Sessao::Default().adicionaAoConectar([&](bd::Conexao& c) {
        ++rodadas;
        if (c.motor() == bd::Motor::PostgreSQL) return;
        sqlite3_create_function_v2(
            bd::comoSqlite(c).nativo(), "KAVRO.PKG_ERRO.FALHA", 1, SQLITE_UTF8, nullptr,
            [](sqlite3_context* ctx, int, sqlite3_value** argv) {
                sqlite3_result_error(ctx, reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), -1);
            },
            nullptr, nullptr, nullptr);
    });
    const int handle = banco.abreConexao();
    banco.abreConexao();
    bd::Sessao::Default().removeAoConectar(gancho);
    banco.abreConexao();
    EXPECT_EQ(rodadas, 2);

    bd::TDatabase db;
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    db.adotaHandle(handle);
    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT \"KAVRO.PKG_ERRO.FALHA\"(:MSG)"));
    q.ParamByName(QStringLiteral("MSG")).SetAsString(QStringLiteral("ORA-20001: Pedido já roteirizado"));
    try {
        q.Open();
        ADD_FAILURE() << "sem erro";
    } catch (const bd::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ORA-20001: Pedido já roteirizado"));
        EXPECT_EQ(e.codigoSqlite(), SQLITE_ERROR);
        EXPECT_EQ(e.Detalhe(), q.SQL().Text());
    }
}
