/*
 * Exercises the module's database routines (company name, user, clock, lookups, sequences, the
 * IN-clause table, session parameters) against a test database. Each TEST_P runs once per engine
 * in apoio::MOTORES, and the branches on servidor() hold what differs between PostgreSQL and the
 * embedded engine. The usual path is to put rows in through the host, call the routine, then read
 * the tables back with conta, so the check does not rest on the routine under test. The plain
 * TESTs cover calls that need no database.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base/U_RotinasBD.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/ModuloSobreHost.h"

namespace {

// The module's routines over the host's session, as after DBSync, on both engines.
class RotinasBD : public ::testing::TestWithParam<bd::Motor>, protected apoio::ModuloSobreHost {
protected:
    // GetParam() can be read this early because gtest sets the parameter before it builds the
    // fixture.
    RotinasBD() : ModuloSobreHost(1, GetParam()) {}

    // Runs its SQL through the host, not through the module, and expects a single numeric value
    // such as a COUNT(*).
    int64_t conta(const QString& sql, const std::vector<rtl::Variant>& valores = {}) {
        return host.Valor(sql, valores).toInt64();
    }

    bool servidor() const { return GetParam() == bd::Motor::PostgreSQL; }
};

INSTANTIATE_TEST_SUITE_P(Motores, RotinasBD, ::testing::ValuesIn(apoio::MOTORES), apoio::NomeDoParametroMotor());

// Turns an error into text so that one EXPECT_EQ covers both outcomes: a call that raises nothing
// shows up as "(nenhum erro)" in the failure. Exceptions not derived from rtl::Exception pass
// through and fail the test.
QString mensagemDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(nenhum erro)");
}

TEST(RotinasSemBanco, NomeEmpresaDeTodasNaoConsultaOBanco) {
    // No database named Data_Base exists here: a query would fail.
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    // Codes below zero take the same shortcut as 0.
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
}

TEST(RotinasSemBanco, SubstituiTexto) {
    struct Caso {
        const char* texto;
        const char* antigo;
        const char* novo;
        const char* esperado;
    };
    // In the first case the "aa" at position 0 becomes "a" and the search goes on after it; the
    // one "a" left is too short to match, which gives "aa". Searching again from the start would
    // give "a".
    const Caso casos[] = {
        {"aaa", "aa", "a", "aa"},  // inserted text is not searched again
        {"*BDE*SERVER*BDE*", "*BDE*", "", "SERVER"},
        {"abc", "", "x", "abc"},  // an empty pattern matches nothing
        {"Rua A; Bairro;", ";", " ", "Rua A  Bairro "},
        {"abc", "B", "x", "abc"},  // case-sensitive
    };
    for (const auto& c : casos)
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.texto), QString::fromUtf8(c.antigo), QString::fromUtf8(c.novo)),
                  QString::fromUtf8(c.esperado))
            << c.texto;
}

TEST_P(RotinasBD, NomeEmpresaMaiusculasSoDeAaZ) {
    host.executaComoDono(QStringLiteral(
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Laticínios Campo Verde s.a.')"));
    // The "í" is outside a to z and stays small, so a full Unicode upper-casing here would break
    // the test.
    EXPECT_EQ(NomeEmpresa(3), QStringLiteral("LATICíNIOS CAMPO VERDE S.A."));
    // An unknown company gives an empty string, not an error.
    EXPECT_EQ(NomeEmpresa(99), QString());
}

TEST_P(RotinasBD, UsuarioEmpresaERelogioDoServidor) {
    EXPECT_EQ(UsuarioBanco(), QStringLiteral("KAVRO"));
    // The user's id: the stand-in's, or the server's own for its role.
    EXPECT_EQ(
        CodigoUsuarioBanco(),
        servidor() ? host.Valor(QStringLiteral("SELECT oid FROM pg_roles WHERE rolname = 'KAVRO'")).toInt() : 101);
    EXPECT_EQ(EmpresaCorrente().toInt(), 1);

    // The server's clock, moved by the tests' offset.
    if (servidor()) {
        host::EstadoHost::instancia().defineDeslocamentoRelogio(-3600);
        const QDateTime esperado = QDateTime::currentDateTime().addSecs(-3600);
        // The server reads its own clock, which the test cannot freeze, so up to 5 seconds may lie
        // between the two readings.
        EXPECT_LE(std::abs(DataHoraServidor().paraQDateTime().secsTo(esperado)), 5);
        return;
    }
    // Being static, it can be read by the lambda below without a capture.
    static const QDateTime instante(QDate(2026, 12, 16), QTime(9, 30, 0));
    // The embedded engine's time follows the program's clock, so a frozen one allows an exact
    // comparison. The call hands back the previous clock, which must be kept for restoring.
    const auto anterior = rtl::TDateTime::trocaRelogio([] { return instante; });
    host::EstadoHost::instancia().defineDeslocamentoRelogio(-3600);
    const rtl::TDateTime relogio = DataHoraServidor();
    // The replaced clock is global, so the previous one goes back as soon as the reading is taken.
    rtl::TDateTime::trocaRelogio(anterior);
    // 09:30:00 moved by -3600 seconds is 08:30:00.
    EXPECT_EQ(relogio.paraQDateTime(), instante.addSecs(-3600));
}

// BuscaValor takes the table, the field wanted, the key field, an extra condition (empty for none)
// and the key's value.
TEST_P(RotinasBD, BuscaValorComESemCondicao) {
    host.executaComoDono(QStringLiteral(
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ATIVO) VALUES (7, 'Sete', 1), (8, 'Oito', 0)"));
    const QString tabela = QStringLiteral("KAVRO_FIS.EMPRESA");
    EXPECT_EQ(
        BuscaValor(tabela, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), QString(), 7).toString(),
        QStringLiteral("Sete"));
    // The key keeps its kind: a number finds the number, its text finds it too.
    EXPECT_EQ(BuscaValor(tabela, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), QString(),
                         QStringLiteral("8"))
                  .toString(),
              QStringLiteral("Oito"));
    // Company 8 exists, but its ATIVO is 0, so the condition leaves it out. The result is Null,
    // just as for the missing key 99 below.
    EXPECT_TRUE(BuscaValor(tabela, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral(" NVL(ATIVO,0) = 1 "), 8)
                    .isNull());
    EXPECT_TRUE(
        BuscaValor(tabela, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), QString(), 99).isNull());
}

TEST_P(RotinasBD, NomesECondicoesQueNaoSaoDoProgramaSaoRecusados) {
    host.executaComoDono(
        QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, 'Sete')"));
    host::EstadoHost::instancia().limpaChamadas();
    const QString tabela = QStringLiteral("KAVRO_FIS.EMPRESA");
    EXPECT_EQ(mensagemDe([&] {
                  BuscaValor(QStringLiteral("KAVRO_FIS.EMPRESA; DELETE FROM KAVRO_FIS.EMPRESA"),
                             QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), {}, 7);
              }),
              QStringLiteral("Nome de tabela inválido: \"KAVRO_FIS.EMPRESA; DELETE FROM KAVRO_FIS.EMPRESA\"."));
    EXPECT_EQ(
        mensagemDe([&] { BuscaValor(tabela, QStringLiteral("(SELECT 1)"), QStringLiteral("CODIGO_EMPRESA"), {}, 7); }),
        QStringLiteral("Nome de campo inválido: \"(SELECT 1)\"."));
    // Each condition carries something that could end or hide part of the statement: a semicolon,
    // a line comment, a block comment, and a semicolon followed by an unclosed quote. The message
    // must quote the condition unchanged.
    for (const char* condicao :
         {"ATIVO = 1; DELETE FROM KAVRO_FIS.EMPRESA", "ATIVO = 1 -- x", "ATIVO = 1 /* x */", "RAZAO_SOCIAL = 'a';'"}) {
        const QString c = QString::fromUtf8(condicao);
        EXPECT_EQ(mensagemDe([&] {
                      BuscaValor(tabela, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), c, 7);
                  }),
                  QStringLiteral("Condição de pesquisa inválida: \"%1\".").arg(c));
    }
    EXPECT_EQ(mensagemDe([] { ValorConfiguracao(QStringLiteral("NOME_SISTEMA FROM KAVRO.CONFIG_KAVRO --")); }),
              QStringLiteral("Nome de coluna inválido: \"NOME_SISTEMA FROM KAVRO.CONFIG_KAVRO --\"."));
    // The one row inserted above is still there, so none of the DELETE texts ran.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIS.EMPRESA")), 1);
}

// A new database has the installation's row; without a row the value is Null.
TEST_P(RotinasBD, ValorConfiguracao) {
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CONFIG_KAVRO")), 1);
    EXPECT_EQ(ValorConfiguracao(QStringLiteral("NOME_SISTEMA")).toString(), QStringLiteral("Kavro ERP"));
    // The row exists but this column is empty in it; the caller gets the same Null as when there
    // is no row at all.
    EXPECT_TRUE(ValorConfiguracao(QStringLiteral("CAMINHO_RELATORIOS")).isNull());
    host.executaComoDono(QStringLiteral("DELETE FROM KAVRO.CONFIG_KAVRO"));
    EXPECT_TRUE(ValorConfiguracao(QStringLiteral("NOME_SISTEMA")).isNull());
}

TEST_P(RotinasBD, ProximoSequencial) {
    // Blanks around the name are dropped, and a sequence not used before starts at 1.
    EXPECT_EQ(ProximoSequencial(QStringLiteral("  KAVRO.SQ_CLAUSULA_IN ")), 1.0);
    EXPECT_EQ(ProximoSequencial(QStringLiteral("KAVRO.SQ_CLAUSULA_IN")), 2.0);
    for (const char* nome : {" KAVRO.SQ_NADA ", "KAVRO.SQ_X; DROP TABLE SEQUENCIA"}) {
        const QString trim = QString::fromUtf8(nome).trimmed();
        // A try block instead of EXPECT_THROW, because both the message and the detail of the
        // error are checked.
        try {
            ProximoSequencial(QString::fromUtf8(nome));
            ADD_FAILURE() << nome;
        } catch (const bd::EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Sequence ") + trim + QStringLiteral(" não existe!"));
            EXPECT_FALSE(e.Detalhe().isEmpty());  // the engine's own words stay for the technical detail
        }
    }
    // The name was never spliced into a statement: the sequences are all still there.
    EXPECT_EQ(ProximoSequencial(QStringLiteral("KAVRO.SQ_CLAUSULA_IN")), 3.0);
}

// Many keys drawn by one statement are the values as many single draws give,
// in order, and the sequence ends where those draws leave it.
TEST_P(RotinasBD, SequenciaDeVariasChavesDeUmaVez) {
    // Both forms make 45 the next value with a step of 5. RESTART WITH names the next value
    // itself, while ULTIMO holds the last one handed out: 40 + 5 = 45.
    host.executaComoDono(servidor()
                             ? QStringLiteral("ALTER SEQUENCE KAVRO.SQ_CLAUSULA_IN INCREMENT BY 5 RESTART WITH 45")
                             : QStringLiteral("UPDATE KAVRO.SEQUENCIA SET ULTIMO = 40, INCREMENTO = 5 "
                                              "WHERE NOME = 'KAVRO.SQ_CLAUSULA_IN'"));
    SequenciaModulo sequencia(QStringLiteral(" KAVRO.SQ_CLAUSULA_IN "));
    EXPECT_EQ(sequencia.proximasChaves(4), (std::vector<qint64>{45, 50, 55, 60}));
    // The fourth key is 45 + 3 * 5 = 60, and the sequence must stand exactly there.
    EXPECT_EQ(host.ultimoDaSequencia(QStringLiteral("KAVRO.SQ_CLAUSULA_IN")), 60);
    // Asking for no keys draws nothing, which is why the next single key is 60 + 5 = 65.
    EXPECT_TRUE(sequencia.proximasChaves(0).empty());
    EXPECT_EQ(sequencia.proximaChave(), 65);
    EXPECT_EQ(mensagemDe([] { SequenciaModulo(QStringLiteral("KAVRO.SQ_NADA")).proximasChaves(2); }),
              QStringLiteral("Sequence KAVRO.SQ_NADA não existe!"));
}

// One statement that draws a value per row: the values run on without
// repeats and a later draw comes after every value handed out. A statement
// that fails gives its draws back with its rows on the embedded engine; a
// server's sequence, as the original's, never gives a value back.
TEST_P(RotinasBD, SequenciaEmUmaInstrucaoDeMuitasLinhas) {
    // The UNIQUE on N is what makes the second large insert fail further down.
    host.executaComoDono(QStringLiteral("CREATE TABLE KAVRO.NUMEROS (N INTEGER UNIQUE, I INTEGER)"));
    // On the server the table belongs to the owner, so the role used by host.executa needs its own
    // rights to it.
    if (servidor()) host.executaComoDono(QStringLiteral("GRANT SELECT, INSERT ON KAVRO.NUMEROS TO KAVRO_USUARIOS"));
    const QString insere = QStringLiteral(
        "WITH RECURSIVE I(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM I WHERE I < ?1) "
        "INSERT INTO KAVRO.NUMEROS (N, I) SELECT NEXTVAL('KAVRO.SQ_CLAUSULA_IN'), I FROM I");
    host.executa(insere, {rtl::Variant(300)});
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.NUMEROS WHERE N = I")), 300);
    const double seguinte = ProximoSequencial(QStringLiteral("KAVRO.SQ_CLAUSULA_IN"));
    // Only "greater than" is required, so an engine may skip values after a large statement, but
    // may not repeat one.
    EXPECT_GT(seguinte, 300.0);

    // The 200th row repeats a value already stored: the statement fails whole.
    host.executa(QStringLiteral("INSERT INTO KAVRO.NUMEROS (N) VALUES (?1)"), {rtl::Variant(seguinte + 200)});
    EXPECT_THROW(host.executa(insere, {rtl::Variant(250)}), rtl::Exception);
    // The first 300 rows plus the planted one; the failed insert left none of its 199 good rows
    // behind.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.NUMEROS")), 301);
    // The server has already used up the values up to the collision, so its next one lies beyond
    // them. The embedded engine rolled its counter back and goes on at s + 1, as if the insert had
    // never run.
    if (servidor())
        EXPECT_GT(ProximoSequencial(QStringLiteral("KAVRO.SQ_CLAUSULA_IN")), seguinte + 199);
    else
        EXPECT_EQ(ProximoSequencial(QStringLiteral("KAVRO.SQ_CLAUSULA_IN")), seguinte + 1);
}

// The type of the value picks the column: integers, doubles and currency go to NUMERO, dates to
// DATA and strings to CARACTER.
TEST_P(RotinasBD, ClausulaInPorTipoDoValor) {
    LimpaClausulaIn(1);
    InsereClausulaIn(1, 123);
    InsereClausulaIn(1, 1.5);
    InsereClausulaIn(1, rtl::Variant(rtl::Currency::deDouble(2.25)));
    InsereClausulaIn(1, rtl::TDateTime::EncodeDate(2026, 12, 16));
    InsereClausulaIn(1, QStringLiteral("PED-9"));
    InsereClausulaIn(2, 5);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO IN (123, 1.5, 2.25)")),
        3);
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1 AND DATA = '2026-12-16 00:00:00'")),
              1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1 AND CARACTER = 'PED-9'")),
              1);

    // The type decides, not the content: an int is accepted, while the same kind of number as
    // int64_t or Word is refused, and so is text held as OleStr.
    for (const rtl::Variant& invalido : {rtl::Variant(true), rtl::Variant(int64_t{7}), rtl::Variant::Null(),
                                         rtl::Variant(), rtl::Variant::comTipo(rtl::VarType::Word, int64_t{3}),
                                         rtl::Variant::comTipo(rtl::VarType::OleStr, QStringLiteral("x"))})
        EXPECT_EQ(mensagemDe([&] { InsereClausulaIn(1, invalido); }), QStringLiteral("Tipo de dado inválido!"))
            << rtl::nomeTipo(invalido.tipo());
    // Three numbers, one date and one text make 5; the refused values added no row.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1")), 5);

    LimpaClausulaIn(1);
    // The row left is the one under key 2, so emptying a key touches no other.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN")), 1);
}

TEST_P(RotinasBD, ClausulaInEhDeCadaSessao) {
    auto& sessao = bd::Sessao::Default();
    // A second connection to the same database stands for another user's session.
    const int outra = sessao.abreConexao(host.Endereco());
    InsereClausulaIn(1, 10);
    auto outraConexao = sessao.conexaoDoHandle(outra);
    EXPECT_EQ(bd::Valor(*outraConexao, QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN")).toInt(), 0);
    // A row survives a commit and goes with a rollback.
    db.StartTransaction();
    InsereClausulaIn(1, 11);
    db.Commit();
    db.StartTransaction();
    InsereClausulaIn(1, 12);
    db.Rollback();
    // Row 10 was written outside a transaction and row 11 was committed; row 12 went with the
    // rollback.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE NUMERO IN (10, 11)")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE NUMERO = 12")), 0);

    // Several keys emptied at once: only those, and only this session's.
    bd::executa(*outraConexao, QStringLiteral("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 99)"));
    InsereClausulaIn(2, 20);
    InsereClausulaIn(3, 30);
    limpaClausulasIn({1, 2});
    // Keys 1 (rows 10 and 11) and 2 (row 20) are emptied, which leaves only row 30 under key 3.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 3 AND NUMERO = 30")), 1);
    // The other session's row has key 2 as well, yet it stays.
    EXPECT_EQ(
        bd::Valor(*outraConexao, QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE NUMERO = 99")).toInt(),
        1);
    sessao.fechaConexao(outra);
}

// Reading the parameters also consumes them: the rows are turned into name=value lines and then
// deleted.
TEST_P(RotinasBD, LeParametrosSessaoBDE) {
    EXPECT_EQ(LeParametrosSessaoBDE(), QString());

    host.executa(
        QStringLiteral("INSERT INTO KAVRO.KAVRO_SESSION (name, c_value, n_value) VALUES "
                       "('*BDE*LANGUAGE', '2', 3), ('*BDE*SERVER NAME', '/srv/kavro', 1), "
                       "('*BDE*PASS*BDE*WORD', 'segredo', 2), ('*bde*OUTRO', 'x', 0), ('OUTRO', 'y', 4)"));
    // The lines follow n_value (1, 2, 3), not the order of insertion. Each "*BDE*" in a name is
    // removed, not just the leading one, so "*BDE*PASS*BDE*WORD" becomes "PASSWORD".
    EXPECT_EQ(LeParametrosSessaoBDE(), QStringLiteral("SERVER NAME=/srv/kavro\nPASSWORD=segredo\nLANGUAGE=2\n"));
    // Only the "*BDE*" rows go; the prefix is case-sensitive.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.KAVRO_SESSION")), 2);
    EXPECT_EQ(LeParametrosSessaoBDE(), QString());
}

}  // namespace
