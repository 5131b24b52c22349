#include "Apoio.h"

#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/LinhasMemoria.h"

namespace {

class Instrucao : public BancoAdotado {
protected:
    void SetUp() override {
        BancoAdotado::SetUp();
        executa(QStringLiteral("CREATE TABLE KAVRO.ITENS (ID INTEGER PRIMARY KEY, NOME VARCHAR2(20), VALOR NUMBER)"));
    }
    std::shared_ptr<bd::Conexao> conexao() { return db.ConexaoAtual(); }
};

// Rows from memory go in through one statement, each value with its kind:
// quotes and accents as they are, an empty text as NULL.
TEST_F(Instrucao, LinhasDaMemoriaNumaInstrucao) {
    bd::LinhasMemoria linhas(3);
    linhas.linha().inteiro(1).texto(QStringLiteral("O'Brien \"ação\"\n")).real(1.5);
    linhas.linha().inteiro(2).texto(QString()).nulo();
    linhas.linha().inteiro(3).texto(QStringLiteral("Três")).inteiro(7);
    bd::Instrucao insere(conexao(), QStringLiteral("INSERT INTO KAVRO.ITENS SELECT C0, C1, C2 FROM kavro_linhas(?1)"));
    EXPECT_EQ(insere.ligaLinhas(1, linhas).executa(), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT group_concat(ID || '=' || COALESCE(NOME, '<nulo>') || '/' || "
                                   "COALESCE(VALOR, '<nulo>') || '/' || typeof(VALOR), '|') FROM KAVRO.ITENS"))
                  .toString(),
              QStringLiteral("1=O'Brien \"ação\"\n/1.5/real|2=<nulo>/<nulo>/null|3=Três/7/integer"));

    // The same statement again, with rows of its own.
    bd::LinhasMemoria mais(3);
    mais.linha().inteiro(4).texto(QStringLiteral("Quatro")).inteiro(4);
    EXPECT_EQ(insere.ligaLinhas(1, mais).executa(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO.ITENS")).toInt(), 4);
}

TEST_F(Instrucao, ResultadoLinhaALinhaEErroDoMotor) {
    bd::Instrucao insere(conexao(), QStringLiteral("INSERT INTO KAVRO.ITENS (ID, NOME) VALUES (?1, ?2) RETURNING ID * 10"));
    ASSERT_TRUE(insere.ligaInteiro(1, 5).ligaTexto(2, QStringLiteral("cinco")).proxima());
    EXPECT_EQ(insere.valor(0).toInt64(), 50);
    EXPECT_FALSE(insere.proxima());

    // A repeated key: the engine's own message, and the statement usable after it.
    EXPECT_TRUE(erroDe([&] { insere.executa(); }).contains(QStringLiteral("UNIQUE")));
    EXPECT_EQ(insere.ligaInteiro(1, 6).executa(), 1);

    bd::Instrucao le(conexao(), QStringLiteral("SELECT ID, NOME FROM KAVRO.ITENS ORDER BY ID"));
    ASSERT_TRUE(le.proxima());
    EXPECT_EQ(le.texto(1), QStringLiteral("cinco"));
    le.reinicia();  // read only in part, then from the start again
    int linhas = 0;
    while (le.proxima()) ++linhas;
    EXPECT_EQ(linhas, 2);

    // The rows table without its rows has nothing to walk.
    EXPECT_FALSE(erroDe([&] { bd::Instrucao(conexao(), QStringLiteral("SELECT C0 FROM kavro_linhas")); }).isEmpty());
}

}  // namespace
