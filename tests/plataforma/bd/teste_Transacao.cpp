/*
 * Checks when changes become visible to others and what is undone when a block ends badly: plain
 * transactions, the guard that ends one on leaving a block, a refused statement, and savepoints.
 * Work goes through db, while a second connection, outra, reads the same table and so sees only
 * committed rows. Comparing the two tells rows that are merely written from rows that are
 * committed.
 */
#include <gmock/gmock.h>
#include <sqlite3.h>

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/Transacao.h"
#include "tests/plataforma/bd/Apoio.h"

namespace {

class Transacoes : public BancoAdotado {
protected:
    void SetUp() override {
        // Has to run first: executa and banco below rely on what the base fixture prepares.
        BancoAdotado::SetUp();
        executa(QStringLiteral("CREATE TABLE KAVRO_VEN.ROMANEIO (SEQUENCIAL INTEGER)"));
        outra = bd::Sessao::Default().conexaoDoHandle(banco.abreConexao());
    }

    // Rows seen by another session: only what was committed.
    int linhasVistasPorOutra() {
        // Goes straight to the second connection instead of through db, whose own view would
        // include its uncommitted rows.
        return bd::Valor(*outra, QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO")).toInt();
    }

    std::shared_ptr<bd::Conexao> outra;
};

KAVRO_NOS_DOIS_MOTORES(Transacoes);

}  // namespace

TEST_P(Transacoes, ComandosGravamUmAUmForaDeTransacao) {
    // No transaction is open, so the row is committed by itself and the other session sees it at
    // once.
    executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (1)"));
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(linhasVistasPorOutra(), 1);

    db.StartTransaction();
    EXPECT_TRUE(db.InTransaction());
    executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (2)"));
    // Still 1: the second row exists only inside the open transaction until Commit.
    EXPECT_EQ(linhasVistasPorOutra(), 1);
    db.Commit();
    EXPECT_EQ(linhasVistasPorOutra(), 2);

    db.StartTransaction();
    executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (3)"));
    db.Rollback();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO")).toInt(), 2);
}

TEST_P(Transacoes, GuardaDesfazEmQualquerSaida) {
    try {
        bd::TransacaoGuard guarda(db);
        EXPECT_TRUE(guarda.iniciou());
        executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (1)"));
        // Leaving the try block destroys guarda before the handler runs, so the rollback is
        // already done when the checks below are made.
        throw bd::EDatabaseError(QStringLiteral("falha no meio da importação"));
    } catch (const bd::EDatabaseError&) {
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO")).toInt(), 0);

    {
        bd::TransacaoGuard guarda(db);
        executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (2)"));
        guarda.Commit();
    }
    EXPECT_EQ(linhasVistasPorOutra(), 1);

    // Joining a transaction already open: the block still ends it.
    db.StartTransaction();
    {
        // iniciou() tells who opened the transaction, not who ends it. Leaving without Commit
        // rolls back the caller's transaction too, so row 3 is lost and the count stays at 1. Code
        // that joins a transaction this way must not expect it to be open afterwards.
        bd::TransacaoGuard guarda(db);
        EXPECT_FALSE(guarda.iniciou());
        executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (3)"));
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO")).toInt(), 1);
}

// A statement the engine refuses inside a transaction takes back only its own
// changes: the rest of the transaction goes on and commits, as on the
// original server (an import records a refused order and carries on).
TEST_P(Transacoes, ComandoRecusadoNaoDesfazATransacao) {
    // The unique index is what makes the engine refuse the second 1 below. The schema stands on
    // the index name and not on the table, as SQLite's grammar has it.
    executa(QStringLiteral("CREATE UNIQUE INDEX KAVRO_VEN.ROMANEIO_UK ON ROMANEIO (SEQUENCIAL)"));
    db.StartTransaction();
    executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (1)"));
    // Two rows, the second refused: neither stays.
    EXPECT_FALSE(erroDe([&] { executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (2), (1)")); }).isEmpty());
    // A failed read counts as well: PostgreSQL, for one, refuses further commands after any error
    // until the transaction or a savepoint is rolled back.
    EXPECT_FALSE(erroDe([&] { valor(QStringLiteral("SELECT * FROM KAVRO_VEN.NAO_EXISTE")); }).isEmpty());
    EXPECT_TRUE(db.InTransaction());
    executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (3)"));
    db.Commit();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO")).toInt(), 2);
    // The count alone could not tell which rows stayed: 1 + 3 = 4, while a surviving 2 in place of
    // 3 would give 3.
    EXPECT_EQ(valor(QStringLiteral("SELECT SUM(SEQUENCIAL) FROM KAVRO_VEN.ROMANEIO")).toInt(), 4);
}

TEST_P(Transacoes, PontoDeSalvamentoDesfazSoOSeuBloco) {
    // The rows committed or not, in order, as one text (each engine names the
    // aggregate its own way).
    const auto linhas = [&] {
        // GROUP_CONCAT takes the rows as they come, so they are sorted in the inner query;
        // STRING_AGG takes its order inside the call.
        return valor(servidor()
                         ? QStringLiteral("SELECT STRING_AGG(CAST(SEQUENCIAL AS TEXT), ',' ORDER BY SEQUENCIAL) "
                                          "FROM KAVRO_VEN.ROMANEIO")
                         : QStringLiteral("SELECT GROUP_CONCAT(SEQUENCIAL) FROM (SELECT * FROM KAVRO_VEN.ROMANEIO "
                                          "ORDER BY 1)"))
            .toString()
            .toStdString();
    };
    db.StartTransaction();
    executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (1)"));
    try {
        // The exception leaves the block without release(), so the guard goes back to the
        // savepoint: 2 disappears, while 1 and the transaction stay.
        bd::PontoSalvamentoGuard ponto(db, QStringLiteral("ETAPA"));
        executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (2)"));
        throw bd::EDatabaseError(QStringLiteral("falha na etapa"));
    } catch (const bd::EDatabaseError&) {
    }
    EXPECT_TRUE(db.InTransaction());
    EXPECT_EQ(linhas(), "1");
    {
        bd::PontoSalvamentoGuard ponto(db, QStringLiteral("ETAPA"));
        executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (3)"));
        // Keeps row 3 within the transaction; it is not a commit, as the count of 0 from the other
        // session shows further down.
        ponto.release();
    }
    // Nested, under a name that needs quoting.
    {
        bd::PontoSalvamentoGuard fora(db, QStringLiteral("ETAPA \"A\""));
        executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (4)"));
        {
            // Same name as the outer savepoint, so the rollback must hit the innermost one: 5 goes
            // and 4 stays. The quotes within the name have to be escaped in the SQL.
            bd::PontoSalvamentoGuard dentro(db, QStringLiteral("ETAPA \"A\""));
            executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (5)"));
            dentro.Rollback();
            EXPECT_TRUE(db.InTransaction());
        }
        fora.release();
    }
    EXPECT_EQ(linhasVistasPorOutra(), 0);
    db.Commit();
    EXPECT_EQ(linhas(), "1,3,4");
    EXPECT_EQ(linhasVistasPorOutra(), 3);

    // The transaction gone under it: nothing to undo, nothing thrown.
    db.StartTransaction();
    {
        bd::PontoSalvamentoGuard ponto(db, QStringLiteral("ETAPA"));
        executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO VALUES (6)"));
        // Ends the transaction and its savepoints while ponto is still alive; its destructor then
        // runs with no transaction open.
        db.Rollback();
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(linhas(), "1,3,4");
}
