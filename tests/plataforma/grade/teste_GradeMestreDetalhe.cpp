/*
 * Exercises a grid whose master rows expand into small tables, each filled from one shared detail
 * query by the value of a link field. The fixture opens both queries and hands them over; after
 * any reopening the matching atualiza call must follow so that the grid takes up the new rows. The
 * cases then check the rows and heights of the inner tables, the tick column that writes back to
 * the master query, and who handles the Enter key.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeView>

#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/ui/GradeMestreDetalhe.h"
#include "plataforma/ui/TeclasFormulario.h"
#include "tests/apoio/BancoTeste.h"

namespace {

// Three load records, the third without orders; the orders of all of them
// in one query, linked by ROMANEIO.
class MestreDetalhe : public ::testing::Test {
protected:
    MestreDetalhe() {
        banco.executa(
            QStringLiteral("CREATE TABLE ROMANEIO (ROMANEIO INTEGER, PLACA VARCHAR2(10), MARCA NUMBER);"
                           "INSERT INTO ROMANEIO VALUES (1, 'AAA1111', 0), (2, 'BBB2222', 1), (3, NULL, 0);"
                           "CREATE TABLE PEDIDO (PEDIDO INTEGER, ROMANEIO INTEGER, ORDEM INTEGER);"
                           "INSERT INTO PEDIDO VALUES (10, 1, 1), (11, 1, 2), (20, 2, 1);"));
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.adotaHandle(banco.abreConexao());
        // The queries find their connection through this name, which has to match the one given to
        // db.
        for (bd::TQuery* q : {&mestre, &detalhe}) q->SetDatabaseName(QStringLiteral("Data_Base"));
        mestre.SQL().Add(QStringLiteral("SELECT * FROM ROMANEIO ORDER BY ROMANEIO"));
        // Declared before the query opens, making MARCA an integer field although the column is
        // NUMBER.
        mestre.declaraCampoMemoria(QStringLiteral("MARCA"), bd::TFieldType::ftInteger);
        // The inner tables keep the query's order, so ORDEM decides the sequence within each
        // record.
        detalhe.SQL().Add(QStringLiteral("SELECT * FROM PEDIDO ORDER BY ROMANEIO, ORDEM"));
        ui::ColunaGrade marca{.campo = QStringLiteral("MARCA"), .titulo = QStringLiteral("Marca"), .marcacao = true};
        // The order here fixes the model's column numbers used by the tests: 0 is ROMANEIO, 1 the
        // tick, 2 PLACA.
        grade.defineMestre(mestre, {{.campo = QStringLiteral("ROMANEIO"), .titulo = QStringLiteral("Romaneio")},
                                    marca,
                                    {.campo = QStringLiteral("PLACA"), .titulo = QStringLiteral("Placa")}});
        grade.defineDetalhe(detalhe,
                            {{.campo = QStringLiteral("PEDIDO"), .titulo = QStringLiteral("Pedido")},
                             {.campo = QStringLiteral("ORDEM"), .titulo = QStringLiteral("Ordem")}},
                            QStringLiteral("ROMANEIO"));
        // Each query is opened before the grid is told to refresh from it.
        detalhe.Open();
        grade.atualizaDetalhe();
        mestre.Open();
        grade.atualizaMestre();
        // The grid gets a size and is shown so that its tables are laid out and cabeInteira
        // measures real heights.
        grade.resize(600, 400);
        grade.show();
    }
    ~MestreDetalhe() override {
        // The queries close while their connection is still held; only then is the handle given
        // up.
        mestre.Close();
        detalhe.Close();
        db.liberaHandle();
    }

    // One "first:second" pair per row, taken from the model, so a hidden column still appears in
    // the text. A row never expanded gives "(fechado)", which keeps it apart from an expanded
    // table without rows, which gives an empty text.
    static QString linhas(QTableView* t) {
        if (!t) return QStringLiteral("(fechado)");
        QStringList r;
        for (int l = 0; l < t->model()->rowCount(); ++l)
            r << t->model()->index(l, 0).data().toString() + u':' + t->model()->index(l, 1).data().toString();
        return r.join(u' ');
    }
    // The table shows every row it has without scrolling.
    static void cabeInteira(QTableView* t) {
        ASSERT_NE(t, nullptr);
        const int rows = t->model()->rowCount();
        // The height needed is the header plus one default section per row; without rows it is the
        // header alone. The 12 pixels of slack leave room for frames but not for a table that
        // stayed too tall.
        const int precisa = t->horizontalHeader()->height() + rows * t->verticalHeader()->defaultSectionSize();
        EXPECT_GE(t->height(), precisa);
        EXPECT_LE(t->height(), precisa + 12);
    }

    apoio::BancoTeste banco;
    bd::TDatabase db;
    bd::TQuery mestre, detalhe;
    // Declared last and so destroyed first, while the queries it shows still exist.
    ui::GradeMestreDetalhe grade;
};

TEST_F(MestreDetalhe, CadaLinhaMostraOsSeusDetalhes) {
    EXPECT_EQ(grade.arvore()->model()->rowCount(), 3);
    // A detail table does not exist until its row is expanded.
    EXPECT_EQ(grade.tabelaDetalhe(0), nullptr);
    grade.expandeTodos();
    EXPECT_EQ(linhas(grade.tabelaDetalhe(0)), QStringLiteral("10:1 11:2"));
    EXPECT_EQ(linhas(grade.tabelaDetalhe(1)), QStringLiteral("20:1"));
    EXPECT_EQ(linhas(grade.tabelaDetalhe(2)), QString());
    // Positions in the detail query, not keys: the orders 10 and 11 are its first two rows.
    EXPECT_EQ(grade.linhasDetalhe(0), (std::vector<int>{0, 1}));
    for (int l = 0; l < 3; ++l) cabeInteira(grade.tabelaDetalhe(l));

    // The detail query reopened with other rows: the tables follow, and their heights.
    banco.executa(QStringLiteral("INSERT INTO PEDIDO VALUES (30, 3, 1), (31, 3, 2), (12, 1, 0)"));
    detalhe.Close();
    detalhe.Open();
    // The rows stay expanded: their tables are refilled without another call to expande.
    grade.atualizaDetalhe();
    EXPECT_EQ(linhas(grade.tabelaDetalhe(0)), QStringLiteral("12:0 10:1 11:2"));
    EXPECT_EQ(linhas(grade.tabelaDetalhe(2)), QStringLiteral("30:1 31:2"));
    for (int l = 0; l < 3; ++l) cabeInteira(grade.tabelaDetalhe(l));

    // ORDEM is column 1 of the detail tables. Hiding applies to the column in general, not to one
    // table, so it must also hold for tables made later.
    grade.mostraColunaDetalhe(QStringLiteral("ORDEM"), false);
    EXPECT_TRUE(grade.tabelaDetalhe(0)->isColumnHidden(1));
    EXPECT_FALSE(grade.colunaDetalheVisivel(QStringLiteral("ORDEM")));

    // The master reopened: its rows' tables are made again when expanded, with the column still hidden.
    mestre.Close();
    mestre.Open();
    grade.atualizaMestre();
    EXPECT_EQ(grade.tabelaDetalhe(0), nullptr);
    grade.expande(0);
    EXPECT_EQ(linhas(grade.tabelaDetalhe(0)), QStringLiteral("12:0 10:1 11:2"));
    EXPECT_TRUE(grade.tabelaDetalhe(0)->isColumnHidden(1));
}

TEST_F(MestreDetalhe, MarcacaoPostadaComOValorAnterior) {
    QSignalSpy alteracoes(&grade, &ui::GradeMestreDetalhe::marcacaoAlterada);
    QAbstractItemModel* m = grade.arvore()->model();
    // Model row 1 is record 2, the only one with MARCA = 1.
    EXPECT_EQ(m->data(m->index(1, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
    ASSERT_TRUE(m->setData(m->index(1, 1), Qt::Unchecked, Qt::CheckStateRole));
    // Stops the test here if no signal came, since the next line reads the first one.
    ASSERT_EQ(alteracoes.size(), 1);
    EXPECT_EQ(alteracoes[0], (QList<QVariant>{1, 1, 1}));  // row, column, the tick it replaced
    // RecNo counts from 1, so model row 1 is record 2: the edit moves the query to the row it
    // changes.
    EXPECT_EQ(mestre.RecNo(), 2);
    EXPECT_EQ(mestre.FieldByName(QStringLiteral("MARCA")).AsInteger(), 0);
    // Only the tick column edits; the detail rows do not.
    EXPECT_FALSE(m->setData(m->index(1, 2), QStringLiteral("X"), Qt::EditRole));
    grade.expande(0);
    EXPECT_FALSE(grade.tabelaDetalhe(0)->model()->flags(grade.tabelaDetalhe(0)->model()->index(0, 0)) &
                 Qt::ItemIsEditable);
    // The refused edit and the expansion must not have added a signal.
    EXPECT_EQ(alteracoes.size(), 1);
}

// Enter in either level reaches the grid; the form's Enter rule leaves it alone.
TEST_F(MestreDetalhe, EnterFicaComAGrade) {
    // Without this, tabelaDetalhe(0) would be null in the second check.
    grade.expande(0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // False means the rule did not take the key, leaving it to the grid or the inner table.
    EXPECT_FALSE(ui::aplicaRegraEnter(grade.arvore(), &enter, true));
    EXPECT_FALSE(ui::aplicaRegraEnter(grade.tabelaDetalhe(0), &enter, true));
}

}  // namespace
