/*
 * Drives the details form of the routing window through real widgets and checks what it shows
 * against what it leaves in the database. The fixture seeds the tables, opens the routing window
 * on its routed list and hands control to a test body while the modal form is up. That body clicks
 * boxes and buttons, then reads the grid and queries the database, so a stale view and a missed
 * write both show. Seeding has to come before the window is opened, and the window before the
 * details, because the form takes its contents from the list's current row.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "host/BancoHost.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/TDateTime.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/GradeMestreDetalhe.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "roteirizacao/janelas/U_RoteirizadosDetalhes.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/RelogioTeste.h"

namespace {

// Compared for equality with the text the dialog double recorded, so it has to match the form's
// message character for character.
const QString INICIADO = QStringLiteral("Não é possível selecionar um Romaneio com o carregamento já iniciado!");

// Finds a child widget by object name and type at any depth. A miss is recorded with EXPECT, since
// an ASSERT cannot be used in a function that returns a value; the failure message carries the
// name that was looked for.
template <class T>
T* filho(QWidget& w, const char* nome) {
    T* achado = w.findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(achado, nullptr) << nome;
    return achado;
}

// The routing window of a company over the host's session, its routed list
// shown, and the details form it opens. Company 1: answer 1 with load records
// 10 (loading 1, 2, 3, delivery 3, 2, 1), 20 (5, 9, 12), 30 (an order without
// delivery order) and 40 (an item lot: loading started, cross-docking on);
// answer 2 with record 50.
class Detalhes : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    // The default argument keeps the fixture default constructible, which TEST_F needs, while a
    // derived fixture can still pick another company.
    explicit Detalhes(int empresa = 1) : ModuloSobreHost(empresa) {}
    // Destroys the window in the destructor body, before the members and the host base are torn
    // down, so it goes away while the clock, the dialog double and the session still exist.
    ~Detalhes() override { janela.reset(); }

    // Seeds the whole scenario for one layout and one cross-docking parameter. The text "NULL"
    // stores a database null instead of a number, so an unset parameter can be told from 0. It
    // inserts fixed keys, so a second call within a test needs the tables emptied first.
    void cadastra(const char* layout, const char* crossDocking) {
        const rtl::Variant nulo;
        apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
        cadastro.empresa(1, {{"RAZAO_SOCIAL", "Alfa Distribuidora"}})
            .parametros(1,
                        {{"LAYOUT_EXPORTACAO_DADOS", QByteArray(layout).toInt()},
                         {"ROTEIRIZAR_PEDIDOS", "L"},
                         {"ROTEIRIZAR_PEDIDOS_FILTRO", "E"},
                         {"ROTEIRIZACAO_CROSSDOCKING",
                          qstrcmp(crossDocking, "NULL") == 0 ? nulo : rtl::Variant(QByteArray(crossDocking).toInt())}})
            .cliente(1, {{"RAZAO_SOCIAL", "Bom Preço Ltda"}})
            .cliente(2, {{"RAZAO_SOCIAL", "Sabor da Terra Ltda"}})
            .produto(1, {{"PESO_LIQUIDO", 1}, {"CODIGO_UNIDADE_MEDIDA", "UN"}, {"TIPO_UNIDADE_MEDIDA", "U"}})
            .romaneio(10, 1, {{"CROSS_DOCKING", 0}, {"ID_INTEGRACAO_RAVEX", "rv-10"}})
            .romaneio(20, 1, {{"CROSS_DOCKING", nulo}, {"ID_INTEGRACAO_RAVEX", nulo}})
            .romaneio(30, 1, {{"CROSS_DOCKING", 0}, {"ID_INTEGRACAO_RAVEX", nulo}})
            .romaneio(40, 1, {{"CROSS_DOCKING", 1}, {"ID_INTEGRACAO_RAVEX", nulo}})
            .romaneio(50, 1, {{"CROSS_DOCKING", 0}, {"ID_INTEGRACAO_RAVEX", nulo}});
        // Order, client, load record, loading and delivery order, its id at the router.
        const struct {
            // An empty initializer leaves the variant null. Record 20 therefore has no delivery
            // order at all and record 30 has one on order 302 alone, which are the cases where
            // switching cross-docking on cannot simply copy delivery into loading.
            int pedido, cliente, romaneio, carregamento;
            rtl::Variant entrega, ravex;
        } pedidos[] = {{101, 1, 10, 1, 3, "p-101"}, {102, 2, 10, 2, 2, {}},  {103, 1, 10, 3, 1, {}},
                       {201, 1, 20, 5, {}, {}},     {202, 1, 20, 9, {}, {}}, {203, 1, 20, 12, {}, {}},
                       {301, 2, 30, 4, {}, {}},     {302, 2, 30, 7, 1, {}},  {401, 1, 40, 1, 2, {}},
                       {402, 1, 40, 2, 1, {}},      {501, 2, 50, 1, 1, {}}};
        for (const auto& p : pedidos)
            cadastro.pedido(p.pedido, 1,
                            {{"CODIGO_CLIENTE", p.cliente},
                             {"SEQUENCIAL_ROMANEIO", p.romaneio},
                             {"ORDEM_CARREGAMENTO", p.carregamento},
                             {"ORDEM_ENTREGA", p.entrega},
                             {"ID_INTEGRACAO_RAVEX", p.ravex}});
        // The lot row hangs on item 4011 of order 401. Order 402 has none, yet the tests expect
        // record 40 as a whole to count as started, so one lot in one order is enough.
        cadastro.item(1011, 101, {{"SEQUENCIAL_PRODUTO", 1}, {"QUANTIDADE", 3}, {"VALOR_UNITARIO", 12.5}})
            .item(4011, 401, {{"SEQUENCIAL_PRODUTO", 1}, {"QUANTIDADE", 1}, {"VALOR_UNITARIO", 10}})
            .linha(QStringLiteral("KAVRO_VEN.ITEM_PEDIDO_LOTE"),
                   {{"SEQUENCIAL_ITEM_PEDIDO_LOTE", 1}, {"SEQUENCIAL_ITEM_PEDIDO", 4011}})
            .linha(QStringLiteral("KAVRO_VEN.RETORNO_ROTEIRIZADOR"), {{"ID_RETORNO_ROTEIRIZADOR", 1},
                                                                      {"CODIGO_EMPRESA", 1},
                                                                      {"DATA_IMPORTACAO", "2026-12-15 08:00:00"},
                                                                      {"SITUACAO", "P"}})
            .linha(QStringLiteral("KAVRO_VEN.RETORNO_ROTEIRIZADOR"), {{"ID_RETORNO_ROTEIRIZADOR", 2},
                                                                      {"CODIGO_EMPRESA", 1},
                                                                      {"DATA_IMPORTACAO", "2026-12-15 09:00:00"},
                                                                      {"SITUACAO", "P"}});
        // Links every stored order to an answer: those of record 50 go to answer 2, the rest to
        // answer 1, giving 1 and 10 orders. It selects from the order table, so it has to run
        // after the orders are inserted.
        host.executa(
            QStringLiteral("INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR, "
                           "SEQUENCIAL_PEDIDO) SELECT CASE WHEN SEQUENCIAL_ROMANEIO = 50 THEN 2 ELSE 1 END, "
                           "SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO"));
    }

    // The routing window on its routed list, `linha` its current row.
    TF_IntegracaoPedidosRoteirizacao& abreRoteirizados(int linha = 0) {
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        // Lets the pending show events run before the tab and the current row are set.
        QApplication::processEvents();
        auto* paginas = filho<QTabWidget>(*janela, "pgPedidos");
        paginas->setCurrentWidget(filho<QWidget>(*janela, "tabPedidoRoteirizado"));
        // The current row decides which answer the details form reads, so it is set last, once the
        // routed tab is in front.
        tabelaRotas()->setCurrentIndex(tabelaRotas()->model()->index(linha, 0));
        return *janela;
    }
    QTableView* tabelaRotas() { return filho<QTableView>(*filho<ui::GradeDados>(*janela, "cxGridRota"), "tabela"); }

    // Opens the details as the user does (`abre`), runs `corpo` while the
    // modal form is up, then closes it.
    void comDetalhes(const std::function<void()>& abre, const std::function<void(TF_RoteirizadosDetalhes&)>& corpo) {
        // Receiver of the timer below. If `abre` returns without ever running an event loop, its
        // destruction cancels the pending shot, so the lambda cannot run later with references to
        // locals that are gone.
        QObject contexto;
        bool rodou = false;
        // Queued before `abre` is called because that call blocks in the modal form's event loop;
        // the zero timer fires inside that loop, when the form is already up.
        QTimer::singleShot(0, &contexto, [&] {
            TF_RoteirizadosDetalhes* f = F_RoteirizadosDetalhes;
            // Closes the form from a destructor, so it happens on each way out of the lambda,
            // including the early return of a failed ASSERT. Without it the modal loop would not
            // end and the test would hang. The null check covers a form that was never created.
            struct Fecha {
                TF_RoteirizadosDetalhes* f;
                ~Fecha() {
                    if (f) f->close();
                }
            } fecha{f};
            ASSERT_TRUE(f && f->isVisible());
            rodou = true;
            corpo(*f);
        });
        abre();
        // Catches an opening action that showed nothing: the body would then be skipped and its
        // checks would silently not count.
        EXPECT_TRUE(rodou);
    }
    // Shorthand that opens the details of the current row through the toolbar button.
    void comDetalhes(const std::function<void(TF_RoteirizadosDetalhes&)>& corpo) {
        comDetalhes([this] { filho<QToolButton>(*janela, "btnDetalhesRota")->click(); }, corpo);
    }

    // The loading orders of a record's orders by order number, and its flag.
    QString estado(int romaneio) {
        // Builds text such as "3,2,1 cd=1". The inner query sorts by order number, so positions
        // stay tied to the same orders whatever their loading numbers become, and an empty flag
        // reads "nulo", distinct from 0. Both uses of ?1 take the single bound value.
        return host
            .Valor(
                QStringLiteral("SELECT (SELECT GROUP_CONCAT(ORDEM_CARREGAMENTO, ',') FROM (SELECT ORDEM_CARREGAMENTO "
                               "FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = ?1 ORDER BY SEQUENCIAL_PEDIDO)) "
                               "|| ' cd=' || COALESCE(CROSS_DOCKING, 'nulo') FROM KAVRO_VEN.ROMANEIO "
                               "WHERE SEQUENCIAL_ROMANEIO = ?1"),
                {rtl::Variant(romaneio)})
            .toString();
    }
    // Joins the four records of answer 1, so one comparison also proves that the records not
    // touched kept their values.
    QString estados() {
        QStringList e;
        for (int r : {10, 20, 30, 40}) e << estado(r);
        return e.join(QStringLiteral("; "));
    }

    static ui::GradeMestreDetalhe& grade(TF_RoteirizadosDetalhes& f) {
        return *filho<ui::GradeMestreDetalhe>(f, "cxGridPedidos");
    }
    // Looks the row up by record number instead of assuming a position. The result is also used as
    // a top-level row of the tree, so the master model and the tree have to number rows alike.
    static int linhaDoRomaneio(TF_RoteirizadosDetalhes& f, int romaneio) {
        const ui::ModeloGrade& m = grade(f).modeloMestre();
        for (int l = 0; l < m.linhas(); ++l)
            if (m.valor(l, QStringLiteral("SEQUENCIAL_ROMANEIO")).toInt() == romaneio) return l;
        ADD_FAILURE() << "no record " << romaneio;
        return -1;
    }
    // The user clicks the "Cross Docking" box of a record: the view hands the new state to its model.
    static void clicaCrossDocking(TF_RoteirizadosDetalhes& f, int romaneio) {
        // Goes through the tree's model with the check state role, the path a delegate takes, so
        // no pixel position is needed. The new state is the opposite of the one displayed, not of
        // the one stored.
        QAbstractItemModel* m = grade(f).arvore()->model();
        const QModelIndex caixa = m->index(linhaDoRomaneio(f, romaneio), colunaCross(f));
        const bool marcada = m->data(caixa, Qt::CheckStateRole).toInt() == Qt::Checked;
        m->setData(caixa, marcada ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    static int colunaCross(TF_RoteirizadosDetalhes& f) {
        return grade(f).modeloMestre().colunaDoCampo(QStringLiteral("CROSS_DOCKING"));
    }
    // Reads the tick from the view's model and not from the database, so it shows whether a
    // refused or failed switch left the box right. An empty flag counts as unticked.
    static bool caixaMarcada(TF_RoteirizadosDetalhes& f, int romaneio) {
        QAbstractItemModel* m = grade(f).arvore()->model();
        return m->data(m->index(linhaDoRomaneio(f, romaneio), colunaCross(f)), Qt::CheckStateRole).toInt() ==
               Qt::Checked;
    }
    // What the expanded details of a record show: "order:loading" in their rows' order.
    static QString detalheMostrado(TF_RoteirizadosDetalhes& f, int romaneio) {
        // The detail table is fetched anew on each call, so a reload after a switch is seen. A
        // record without one yields "(fechado)", which no expected text equals. Columns 0 and 5
        // hold the order number and the loading order.
        QTableView* t = grade(f).tabelaDetalhe(linhaDoRomaneio(f, romaneio));
        if (!t) return QStringLiteral("(fechado)");
        QStringList linhas;
        for (int l = 0; l < t->model()->rowCount(); ++l)
            linhas << t->model()->index(l, 0).data().toString() + u':' + t->model()->index(l, 5).data().toString();
        return linhas.join(u' ');
    }

    apoio::DialogosRoteiro dialogos;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;

private:
    // Pins the clock to the day after the seeded answers' import dates, so what depends on the
    // current time does not vary with the day the tests run.
    apoio::RelogioTeste relogio_{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0))};
};

// Walks one open form through single clicks and then the bulk buttons, checking the database after
// each step. The steps build on each other: every expected state starts from the one before, so
// inserting or moving a step changes the values after it.
TEST_F(Detalhes, MarcacaoEBotoesGravamCadaPasso) {
    cadastra("3", "1");
    abreRoteirizados();
    comDetalhes([&](TF_RoteirizadosDetalhes& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Pedidos Detalhes"));
        EXPECT_TRUE(f.isMaximized());
        EXPECT_EQ(filho<QLabel>(f, "lblRetorno")->text(), QStringLiteral("Retorno: 1"));
        grade(f).expandeTodos();
        EXPECT_EQ(detalheMostrado(f, 10), QStringLiteral("101:1 102:2 103:3"));

        clicaCrossDocking(f, 10);
        // Ticking copies the delivery order into the loading order: 101, 102 and 103 deliver as 3,
        // 2, 1 and now load as 3, 2, 1. The details follow the new loading order, so 103 comes
        // first.
        EXPECT_EQ(estados(), QStringLiteral("3,2,1 cd=1; 5,9,12 cd=nulo; 4,7 cd=0; 1,2 cd=1"));
        EXPECT_EQ(detalheMostrado(f, 10), QStringLiteral("103:1 102:2 101:3"));
        EXPECT_TRUE(caixaMarcada(f, 10));
        // Unticking renumbers from 1 in descending loading order: 3,2,1 becomes 1,2,3, which here
        // brings back the original numbers.
        clicaCrossDocking(f, 10);
        EXPECT_EQ(estado(10), QStringLiteral("1,2,3 cd=0"));
        EXPECT_EQ(detalheMostrado(f, 10), QStringLiteral("101:1 102:2 103:3"));

        // Loading has started on 40: the box stays ticked, the database as it was.
        clicaCrossDocking(f, 40);
        EXPECT_EQ(dialogos.textos(), QStringList{INICIADO});
        EXPECT_EQ(dialogos.mostrados().back().icone, ui::Icone::Aviso);
        EXPECT_TRUE(caixaMarcada(f, 40));
        EXPECT_EQ(estado(40), QStringLiteral("1,2 cd=1"));
        dialogos.limpa();

        auto* desmarcar = filho<QToolButton>(f, "b_DesmarcarTodos");
        desmarcar->click();  // only 20 (flag empty, tick 0) and 30 are off, 40 has started: nothing switches
        // Record 20 is the telling one. Had its empty flag been treated as a switch to off, its
        // orders would read 3,2,1 with flag 0 instead of 5,9,12 with no flag. The second click
        // confirms that repeating the action renumbers nothing.
        const QString depoisDeDesmarcar = estados();
        EXPECT_EQ(depoisDeDesmarcar, QStringLiteral("1,2,3 cd=0; 5,9,12 cd=nulo; 4,7 cd=0; 1,2 cd=1"));
        desmarcar->click();
        EXPECT_EQ(estados(), depoisDeDesmarcar);

        // Orders without a delivery order keep their loading number: record 20 stays 5,9,12 with
        // its flag set, and in record 30 only 302 moves, from 7 to 1, which puts it ahead of 301
        // at 4.
        filho<QToolButton>(f, "b_SelecionarTodos")->click();
        EXPECT_EQ(estados(), QStringLiteral("3,2,1 cd=1; 5,9,12 cd=1; 4,1 cd=1; 1,2 cd=1"));
        EXPECT_EQ(detalheMostrado(f, 30), QStringLiteral("302:1 301:4"));
        // Record 20 now shows the renumbering on gaps: 12, 9, 5 become 1, 2, 3, so 201 ends at 3.
        // In record 30, 4 and 1 become 1 and 2. Since the starting numbers were 5,9,12 and 4,7,
        // switching on and off again does not restore them.
        filho<QToolButton>(f, "b_InverterSelecao")->click();
        EXPECT_EQ(estados(), QStringLiteral("1,2,3 cd=0; 3,2,1 cd=0; 1,2 cd=0; 1,2 cd=1"));
        EXPECT_EQ(detalheMostrado(f, 20), QStringLiteral("203:1 202:2 201:3"));
        for (int r : {10, 20, 30}) EXPECT_FALSE(caixaMarcada(f, r)) << r;
        EXPECT_TRUE(caixaMarcada(f, 40));
        // The bulk buttons pass over the started record 40 without a warning, unlike the direct
        // click on its box.
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join(u'\n').toStdString();
    });
}

// A failing switch reaches the error dialog; the switches before it stay.
TEST_F(Detalhes, FalhaDeUmaTrocaChegaAoDialogoDeErro) {
    cadastra("3", "1");
    // Aborts an update that names the loading order of an order in record 20. It fires even though
    // that record has no delivery orders to copy, because an UPDATE OF trigger looks at the
    // columns assigned, not at whether their values change.
    host.executa(
        QStringLiteral("CREATE TRIGGER KAVRO_VEN.PEDIDO_BLOQUEADO BEFORE UPDATE OF ORDEM_CARREGAMENTO ON PEDIDO "
                       "WHEN OLD.SEQUENCIAL_ROMANEIO = 20 BEGIN SELECT RAISE(ABORT, 'pedido bloqueado'); END"));
    abreRoteirizados();
    comDetalhes([&](TF_RoteirizadosDetalhes& f) {
        filho<QToolButton>(f, "b_SelecionarTodos")->click();
        ASSERT_EQ(dialogos.textos().size(), 1);
        EXPECT_TRUE(dialogos.textos()[0].contains(QStringLiteral("pedido bloqueado")))
            << dialogos.textos()[0].toStdString();
        // Record 10 was switched before the failure and stays so. Record 20 keeps both its numbers
        // and its empty flag, and record 30, next in line, is not reached. The ticks below have to
        // agree with this.
        EXPECT_EQ(estados(), QStringLiteral("3,2,1 cd=1; 5,9,12 cd=nulo; 4,7 cd=0; 1,2 cd=1"));
        EXPECT_TRUE(caixaMarcada(f, 10));
        EXPECT_FALSE(caixaMarcada(f, 20));
        EXPECT_FALSE(caixaMarcada(f, 30));
    });
}

// Each case is a layout, a cross-docking parameter and the two visibilities expected. Layout 4
// shows the ID_INTEGRACAO_RAVEX columns in both levels; parameter 1 shows the cross-docking column
// and the selection buttons. The two are independent, and a null parameter behaves like 0.
TEST_F(Detalhes, ColunasEBotoesPeloLayoutEPeloParametro) {
    struct Caso {
        const char* layout;
        const char* crossDocking;
        bool ravex, cross;
    };
    const Caso casos[] = {
        {"3", "1", false, true}, {"4", "0", true, false}, {"4", "1", true, true}, {"3", "NULL", false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.layout) + "/" + c.crossDocking);
        // Assigning a new window would build it while the old one still exists, so the old one is
        // dropped first, and before its rows are deleted.
        janela.reset();
        // These are the tables `cadastra` fills, emptied so its fixed keys can be inserted again.
        // In the first round there is nothing to delete.
        for (const char* t :
             {"KAVRO_FIS.EMPRESA", "KAVRO_VEN.PARAMETROS", "KAVRO_FIN.CLIENTE", "KAVRO_VEN.PRODUTO",
              "KAVRO_VEN.ROMANEIO", "KAVRO_VEN.PEDIDO", "KAVRO_VEN.ITEM_PEDIDO", "KAVRO_VEN.ITEM_PEDIDO_LOTE",
              "KAVRO_VEN.RETORNO_ROTEIRIZADOR", "KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"})
            host.executa(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        cadastra(c.layout, c.crossDocking);
        abreRoteirizados();
        comDetalhes([&](TF_RoteirizadosDetalhes& f) {
            ui::GradeMestreDetalhe& g = grade(f);
            grade(f).expandeTodos();
            const ui::ModeloGrade& m = g.modeloMestre();
            EXPECT_EQ(g.arvore()->isColumnHidden(m.colunaDoCampo(QStringLiteral("ID_INTEGRACAO_RAVEX"))), !c.ravex);
            EXPECT_TRUE(g.arvore()->isColumnHidden(m.colunaDoCampo(QStringLiteral("CARREGAMENTO_INICIADO"))));
            QTableView* pedidos = g.tabelaDetalhe(linhaDoRomaneio(f, 10));
            ASSERT_NE(pedidos, nullptr);
            EXPECT_EQ(pedidos->isColumnHidden(1), !c.ravex);
            // Hiding a column affects the view alone, so the value is expected from the model in
            // every case, also where the column is hidden.
            EXPECT_EQ(pedidos->model()->index(0, 1).data().toString(), QStringLiteral("p-101"));
            EXPECT_EQ(g.arvore()->isColumnHidden(colunaCross(f)), !c.cross);
            // isVisible is true only while the parents are shown too, so this has to be checked
            // while the form is open.
            EXPECT_EQ(filho<QFrame>(f, "pnlBotoesSelecao")->isVisible(), c.cross);
        });
    }
}

// The form is created once; each showing reads the routed list's current row.
TEST_F(Detalhes, DoisRetornosEmSequencia) {
    cadastra("3", "1");
    abreRoteirizados(0);
    // Taken before any details are opened: the form already exists along with the routing window,
    // and the end of the test compares against this pointer.
    TF_RoteirizadosDetalhes* criado = F_RoteirizadosDetalhes;
    // Walks the form's own dataset, so the cursor is left at the end; the record count read
    // afterwards belongs to the other query.
    auto romaneios = [](TF_RoteirizadosDetalhes& f) {
        QStringList r;
        for (f.qryRomaneios.First(); !f.qryRomaneios.Eof(); f.qryRomaneios.Next())
            r << f.qryRomaneios.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).AsString();
        return r.join(u',');
    };
    comDetalhes([&](TF_RoteirizadosDetalhes& f) {
        EXPECT_EQ(romaneios(f), QStringLiteral("10,20,30,40"));
        EXPECT_EQ(f.qryPedidos.RecordCount(), 10);
    });
    // A double click on the second answer.
    comDetalhes(
        [this] {
            QTableView* t = tabelaRotas();
            // The rectangle is in viewport coordinates, so the events go to the viewport and not
            // to the table. The first click makes row 1 current, and the double click then opens
            // that row's details.
            const QPoint ponto = t->visualRect(t->model()->index(1, 1)).center();
            QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, ponto);
            QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, ponto);
        },
        [&](TF_RoteirizadosDetalhes& f) {
            EXPECT_EQ(filho<QLabel>(f, "lblRetorno")->text(), QStringLiteral("Retorno: 2"));
            EXPECT_EQ(romaneios(f), QStringLiteral("50"));
            EXPECT_EQ(f.qryPedidos.RecordCount(), 1);
        });
    EXPECT_EQ(F_RoteirizadosDetalhes, criado);
    janela.reset();
    // The global pointer is cleared when the routing window goes, so a later window does not find
    // a dangling form.
    EXPECT_EQ(F_RoteirizadosDetalhes, nullptr);
}

// Boa Mesa of the demonstration database works with cross-docking; with
// KAVRO_CAPTURA_ROTEIRIZACAO set to a folder, its answer's details are saved
// there, expanded, as a PNG.
class DetalhesDemonstracao : public Detalhes {
protected:
    DetalhesDemonstracao() : Detalhes(4) {}
};

TEST_F(DetalhesDemonstracao, RetornoComCrossDocking) {
    // Undoes the fixture's pinned clock and has to come before the seeding, which derives its
    // dates from the current time.
    rtl::TDateTime::trocaRelogio(nullptr);  // the demonstration dates follow the real clock
    host::semeiaDemonstracao(host.pasta());
    abreRoteirizados();
    // Stops here if the first routed row is not the expected answer, since the record numbers
    // below belong to it.
    ASSERT_EQ(janela->qryRetorno.FieldByName(QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).AsInteger(), 5);
    comDetalhes([&](TF_RoteirizadosDetalhes& f) {
        ui::GradeMestreDetalhe& g = grade(f);
        EXPECT_EQ(g.modeloMestre().linhas(), 3);
        EXPECT_FALSE(g.arvore()->isColumnHidden(colunaCross(f)));
        g.expandeTodos();
        EXPECT_EQ(detalheMostrado(f, 4001), QStringLiteral("400001:1 400002:2 400003:3 400004:4"));
        // The refused click comes first: the recorded dialogs are not cleared, so the single
        // message has to come from record 4003.
        clicaCrossDocking(f, 4003);
        EXPECT_EQ(dialogos.textos(), QStringList{INICIADO});
        clicaCrossDocking(f, 4001);
        EXPECT_EQ(detalheMostrado(f, 4001), QStringLiteral("400004:1 400003:2 400002:3 400001:4"));
        // The form opens maximized; it has to return to the normal state for the fixed size to
        // apply. Processing events lets the layout settle before the picture is taken.
        f.setWindowState(Qt::WindowNoState);
        f.resize(1280, 720);
        QApplication::processEvents();
        const QString pasta = qEnvironmentVariable("KAVRO_CAPTURA_ROTEIRIZACAO");
        // Without the variable the checks above still run and nothing is written. With it, save
        // returns false when the file cannot be written, for instance into a folder that does not
        // exist, and the test fails.
        if (!pasta.isEmpty()) {
            EXPECT_TRUE(f.grab().save(QDir(pasta).filePath(QStringLiteral("detalhes_crossdocking.png"))));
        }
    });
}

}  // namespace
