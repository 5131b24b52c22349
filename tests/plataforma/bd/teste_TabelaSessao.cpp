/*
 * Checks a table in which each session sees just the rows it wrote, although the rows of all
 * sessions sit together in one base table. The fixture creates the table on a connection of its
 * own, then opens sessions a and b on the same database. The helpers reach a session by its
 * database name, and linhasNaBase counts the base table's rows from a further connection. Most
 * cases write through one session and then read both, so a statement that reached too far shows up
 * in the other's list.
 */
#include <gmock/gmock.h>

#include "plataforma/bd/Conexao.h"
#include "tests/plataforma/bd/Apoio.h"

using rtl::TDateTime;
using rtl::Variant;

namespace {

// Two sessions of one database over a session-private list table.
class TabelaDeSessao : public ::testing::TestWithParam<bd::Motor> {
protected:
    TabelaDeSessao() : banco(GetParam()) {}
    void SetUp() override {
        const int handle = banco.abreConexao();
        // A plain reference that owns nothing: it may be used only until fechaConexao(handle)
        // below.
        bd::Conexao& conexao = *bd::Sessao::Default().conexaoDoHandle(handle);
        conexao.executaScript(conexao.ddlTabelaSessao(QStringLiteral("KAVRO"), QStringLiteral("LISTA_TESTE"),
                                                      {{QStringLiteral("CHAVE"), QStringLiteral("INTEGER")},
                                                       {QStringLiteral("NUMERO"), QStringLiteral("NUMBER")},
                                                       {QStringLiteral("DATA"), QStringLiteral("DATE")},
                                                       {QStringLiteral("CARACTER"), QStringLiteral("VARCHAR2")}}));
        // The creating connection closes before a and b open, so the table has to outlive the
        // connection that made it.
        bd::Sessao::Default().fechaConexao(handle);
        a.SetDatabaseName(QStringLiteral("Sessao_A"));
        a.adotaHandle(banco.abreConexao());
        b.SetDatabaseName(QStringLiteral("Sessao_B"));
        b.adotaHandle(banco.abreConexao());
    }

    // Values go in by position: valores[0] fills the first parameter of the text. The text is set
    // first because the parameters come from it. The query finds its connection through the
    // database name, so db must have been named and given a handle before.
    static void executa(bd::TDatabase& db, const QString& sql, const std::vector<Variant>& valores = {}) {
        bd::TQuery q;
        q.SetDatabaseName(db.DatabaseName());
        q.SQL().SetText(sql);
        for (size_t i = 0; i < valores.size(); ++i) q.Params()[static_cast<int>(i)].SetValue(valores[i]);
        q.ExecSQL();
    }

    // The session's NUMERO values, in order.
    static QList<int> numeros(bd::TDatabase& db) {
        bd::TQuery q;
        q.SetDatabaseName(db.DatabaseName());
        // The ORDER BY lets the callers compare whole lists whatever order the rows were stored
        // in; equal values stay as separate entries.
        q.SQL().SetText(QStringLiteral("SELECT NUMERO FROM KAVRO.LISTA_TESTE ORDER BY NUMERO"));
        q.Open();
        QList<int> r;
        for (; !q.Eof(); q.Next()) r << q.Fields(0).AsInteger();
        return r;
    }

    // Counts the rows of all sessions together by reading LISTA_TESTE_SESSAO instead of
    // LISTA_TESTE. It opens a new connection on each call, so it sees what a and b have committed
    // and not what they still hold open. q is declared after leitor and is therefore destroyed
    // before it.
    int linhasNaBase() {
        bd::TDatabase leitor;
        leitor.SetDatabaseName(QStringLiteral("Leitor"));
        leitor.adotaHandle(banco.abreConexao());
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Leitor"));
        q.SQL().SetText(QStringLiteral("SELECT COUNT(*) FROM KAVRO.LISTA_TESTE_SESSAO"));
        q.Open();
        return q.Fields(0).AsInteger();
    }

    // Declared before a and b, so it is destroyed after them.
    apoio::BancoTeste banco;
    bd::TDatabase a, b;
};

// CHAVE is fixed at 1 and only NUMERO varies, so rows of both sessions match the same CHAVE
// condition.
const QString INSERE = QStringLiteral("INSERT INTO KAVRO.LISTA_TESTE (CHAVE, NUMERO) VALUES (1, :N)");

KAVRO_NOS_DOIS_MOTORES(TabelaDeSessao);

}  // namespace

TEST_P(TabelaDeSessao, CadaSessaoVeSoAsSuasLinhas) {
    executa(a, INSERE, {Variant(1)});
    executa(a, INSERE, {Variant(2)});
    executa(b, INSERE, {Variant(10)});
    EXPECT_EQ(numeros(a), QList<int>({1, 2}));
    EXPECT_EQ(numeros(b), QList<int>({10}));

    // A query of its own instead of executa, because RowsAffected is read afterwards. Three rows
    // have CHAVE = 1, two of a and one of b; a count of 1 shows that a's were not touched.
    bd::TQuery apaga;
    apaga.SetDatabaseName(QStringLiteral("Sessao_B"));
    apaga.SQL().SetText(QStringLiteral("DELETE FROM KAVRO.LISTA_TESTE WHERE CHAVE = 1"));
    apaga.ExecSQL();
    EXPECT_EQ(apaga.RowsAffected(), 1);
    EXPECT_EQ(numeros(b), QList<int>());
    EXPECT_EQ(numeros(a), QList<int>({1, 2}));

    // The value carries hours, minutes and seconds, so the comparison below fails if the DATE
    // column keeps the day alone.
    executa(b, QStringLiteral("INSERT INTO KAVRO.LISTA_TESTE (CHAVE, DATA, CARACTER) VALUES (2, :D, :C)"),
            {Variant(TDateTime::EncodeDateTime(2024, 5, 6, 7, 8, 9)), Variant(QStringLiteral("SP"))});
    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("Sessao_B"));
    q.SQL().SetText(QStringLiteral("SELECT DATA, CARACTER FROM KAVRO.LISTA_TESTE WHERE CHAVE = 2"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("DATA")).AsVariant(),
              Variant(TDateTime::EncodeDateTime(2024, 5, 6, 7, 8, 9)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("CARACTER")).AsString(), QStringLiteral("SP"));
}

// Rows written and cleared many at a time, as the module's lists do it: the
// forms a statement takes (a query as the source, a condition with a query
// or the table's own name) reach only the session's rows.
TEST_P(TabelaDeSessao, EscritasDeMuitasLinhasDeUmaVez) {
    executa(b, INSERE, {Variant(3)});
    executa(a, QStringLiteral("WITH RECURSIVE N (I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 5) "
                              "INSERT INTO KAVRO.LISTA_TESTE (CHAVE, NUMERO) SELECT 1, I FROM N"));
    // Reads the table it writes to, with the columns in another order than in the insert above. Of
    // 1 to 5 only 4 and 5 pass NUMERO > 3, so 40 and 50 are added under CHAVE 2.
    executa(a,
            QStringLiteral("INSERT INTO KAVRO.LISTA_TESTE (NUMERO, CHAVE) SELECT NUMERO * 10, 2 FROM KAVRO.LISTA_TESTE "
                           "WHERE NUMERO > :N"),
            {Variant(3)});
    EXPECT_EQ(numeros(a), QList<int>({1, 2, 3, 4, 5, 40, 50}));

    bd::TQuery apaga;
    apaga.SetDatabaseName(QStringLiteral("Sessao_A"));
    // The inner query yields 40 / 10 = 4 and 50 / 10 = 5, so the rows 4 and 5 of CHAVE 1 go and
    // two rows are counted.
    apaga.SQL().SetText(
        QStringLiteral("DELETE FROM KAVRO.LISTA_TESTE WHERE LISTA_TESTE.CHAVE = 1 AND NUMERO IN "
                       "(SELECT NUMERO / 10 FROM KAVRO.LISTA_TESTE WHERE CHAVE = 2)"));
    apaga.ExecSQL();
    EXPECT_EQ(apaga.RowsAffected(), 2);
    EXPECT_EQ(numeros(a), QList<int>({1, 2, 3, 40, 50}));
    // Without a WHERE, only the session itself limits the delete: b's 3 must remain.
    executa(a, QStringLiteral("DELETE FROM KAVRO.LISTA_TESTE"));
    EXPECT_EQ(numeros(a), QList<int>());
    EXPECT_EQ(numeros(b), QList<int>({3}));

    // A second statement never runs, however the text is cut.
    for (const char* texto :
         {"DELETE FROM KAVRO.LISTA_TESTE WHERE CHAVE = 1; DELETE FROM KAVRO.LISTA_TESTE_SESSAO",
          "DELETE FROM KAVRO.LISTA_TESTE WHERE CHAVE = 1); DELETE FROM KAVRO.LISTA_TESTE_SESSAO; --"}) {
        SCOPED_TRACE(texto);
        // The second text closes a parenthesis first, in case the condition is placed inside one,
        // and comments out whatever follows.
        EXPECT_FALSE(erroDe([&] { executa(b, QString::fromLatin1(texto)); }).isEmpty());
        // The one row left is b's 3, which has CHAVE 1. Either DELETE of the text would remove it,
        // so a count of 1 shows that neither took effect.
        EXPECT_EQ(linhasNaBase(), 1);
    }
}

TEST_P(TabelaDeSessao, AlteracoesPassamLinhaALinha) {
    // Equal rows are interchangeable; an update that makes one row equal to
    // another must still change each row once.
    for (int n : {5, 6, 6, 9}) executa(a, INSERE, {Variant(n)});
    executa(b, INSERE, {Variant(5)});
    // 5 becomes 6 while two rows already hold 6. Changing rows by value instead of one by one
    // could move that new 6 on to 7; the expected 6, 7, 7, 9 has each row raised once.
    executa(a, QStringLiteral("UPDATE KAVRO.LISTA_TESTE SET NUMERO = NUMERO + 1 WHERE NUMERO < 9"));
    EXPECT_EQ(numeros(a), QList<int>({6, 7, 7, 9}));
    // Both equal rows match and both must go, not just one of the pair.
    executa(a, QStringLiteral("DELETE FROM KAVRO.LISTA_TESTE WHERE NUMERO = 7"));
    EXPECT_EQ(numeros(a), QList<int>({6, 9}));
    EXPECT_EQ(numeros(b), QList<int>({5}));
}

TEST_P(TabelaDeSessao, LinhasSobrevivemAoCommitEVaoComORollback) {
    a.StartTransaction();
    executa(a, INSERE, {Variant(1)});
    a.Commit();
    a.StartTransaction();
    executa(a, INSERE, {Variant(2)});
    executa(a, QStringLiteral("DELETE FROM KAVRO.LISTA_TESTE WHERE NUMERO = 1"));
    EXPECT_EQ(numeros(a), QList<int>({2}));
    // Undoes the insert of 2 and the delete of 1 together, which brings back the row committed
    // earlier.
    a.Rollback();
    EXPECT_EQ(numeros(a), QList<int>({1}));
}

TEST_P(TabelaDeSessao, SobrasSaemQuandoAConexaoFecha) {
    executa(a, INSERE, {Variant(1)});
    executa(b, INSERE, {Variant(2)});
    // Read before liberaHandle, since a gives the handle up there and the close below still needs
    // it.
    const int handleA = a.Handle();
    a.liberaHandle();
    bd::Sessao::Default().fechaConexao(handleA);
    EXPECT_EQ(linhasNaBase(), 1);  // only b's row stays
    EXPECT_EQ(numeros(b), QList<int>({2}));
}

TEST(ddlTabelaSessao, NomesQueNaoSaoIdentificadoresRecusados) {
    apoio::BancoTeste banco;
    const int handle = banco.abreConexao();
    const bd::Conexao& conexao = *bd::Sessao::Default().conexaoDoHandle(handle);
    // One bad part per case: the table name, the column name, then an empty schema. The second
    // column text would otherwise declare two columns, C and D.
    for (const auto& [esquema, nome, coluna] :
         {std::tuple{"KAVRO", "X; DROP TABLE Y", "C"}, std::tuple{"KAVRO", "LISTA", "C INTEGER, D"},
          std::tuple{"", "LISTA", "C"}}) {
        SCOPED_TRACE(nome);
        // The bindings are copied through initialisers because C++17 does not let a lambda capture
        // structured bindings by name.
        EXPECT_THAT(erroDe([&conexao, esquema = esquema, nome = nome, coluna = coluna] {
                        conexao.ddlTabelaSessao(QString::fromLatin1(esquema), QString::fromLatin1(nome),
                                                {{QString::fromLatin1(coluna), QStringLiteral("INTEGER")}});
                    }).toStdString(),
                    ::testing::HasSubstr("Nome inválido"));
    }
}
