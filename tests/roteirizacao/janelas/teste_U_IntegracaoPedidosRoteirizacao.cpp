/*
 * Exercises the order routing window over a seeded database: which orders each list takes, how
 * addresses and totals are derived, and how layout, company, filters and ticks change what is
 * shown. The fixture writes the master data before each test; the tests add orders, open the
 * window with abre() and then refresh a list through lista(), which needs that window to exist.
 * The lists are live queries, so reading one moves its cursor, and a settings row changed between
 * refreshes must show in the next one. A pinned clock fixes the default period, and dialogs are
 * captured so that silence can be checked as well as messages.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <map>
#include <set>

#include "base/U_RotinasBD.h"
#include "base/janelas/NumEdit.h"
#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/ui/GradeDados.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/Filhos.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/RelogioTeste.h"

namespace {

using Valores = std::map<QString, rtl::Variant>;
using Pedidos = std::set<int64_t>;

// The local clock pinned: the server's date is 16/12/2026 (plus any offset a test sets).

rtl::Variant texto(const char* t) { return rtl::Variant(QString::fromUtf8(t)); }
rtl::Variant inteiro(int v) { return rtl::Variant(v); }
rtl::Variant real(double v) { return rtl::Variant(v); }
// Overrides a default with a database NULL. Leaving the column out of the overrides would keep the
// default instead.
const rtl::Variant NULO = rtl::Variant::Null();

// The window over the host's session, as after DBSync, on a small fixture:
// companies 1 (PathFind) and 2 (generic files) and 3 (no settings), orders
// routed when situation "L", filtered by issue date.
class Roteirizacao : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    Roteirizacao() { cadastraBase(); }
    // The pinned clock is declared after the window and would be destroyed before it; the reset
    // removes the window while the clock is still in place.
    ~Roteirizacao() override { janela.reset(); }

    // Values arrive as a map, so a column can occur once at most and the columns go out in
    // alphabetical order, whatever order the caller wrote.
    void insere(const QString& tabela, Valores valores) {
        apoio::CadastroRoteirizacao(host.conexaoDono()).linha(tabela, {valores.begin(), valores.end()});
    }

    void cadastraBase() {
        // Company 4 exists but is denied to user KAVRO through PERMITE 0, which must keep it out
        // of the company combo. Company 3 is allowed but gets no settings row, the case in which
        // the layout reads 0.
        apoio::CadastroRoteirizacao(host.conexaoDono())
            .empresa(1, {{"RAZAO_SOCIAL", "Alfa Distribuidora"}})
            .empresa(2, {{"RAZAO_SOCIAL", "Beta Alimentos"}})
            .empresa(3, {{"RAZAO_SOCIAL", "Gama Sem Parâmetros"}})
            .empresa(4, {{"RAZAO_SOCIAL", "Delta Vedada"}})
            .linha(QStringLiteral("KAVRO.PERMISSAO_USUARIO_EMPRESA"),
                   {{"USUARIO", "KAVRO"}, {"CODIGO_EMPRESA", 4}, {"PERMITE", 0}})
            .parametros(
                1, {{"LAYOUT_EXPORTACAO_DADOS", 3}, {"ROTEIRIZAR_PEDIDOS", "L"}, {"ROTEIRIZAR_PEDIDOS_FILTRO", "E"}})
            .parametros(
                2, {{"LAYOUT_EXPORTACAO_DADOS", 1}, {"ROTEIRIZAR_PEDIDOS", "L"}, {"ROTEIRIZAR_PEDIDOS_FILTRO", "E"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "SP"}, {"NOME", "São Paulo"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "MG"}, {"NOME", "Minas Gerais"}})
            .linha(QStringLiteral("KAVRO_FIN.REPRESENTANTE"),
                   {{"CODIGO_REPRESENTANTE", 1}, {"NOME_FANTASIA", "Carlos"}})
            .linha(QStringLiteral("KAVRO_VEN.CATEGORIA_PEDIDO"),
                   {{"CODIGO_CATEGORIA_PEDIDO", 1}, {"CONSULTA_SIT_CLIENTE_SEFAZ", 1}})
            .linha(QStringLiteral("KAVRO_FIN.REGIAO_VENDA"), {{"SEQUENCIAL_REGIAO_VENDA", 1}, {"NOME", "Capital"}})
            .linha(QStringLiteral("KAVRO_VEN.SETOR_ENTREGA"), {{"ID_SETOR_ENTREGA", 1}, {"DESCRICAO", "Centro"}})
            .linha(QStringLiteral("KAVRO_FIN.TIPO_CLIENTE"),
                   {{"CODIGO_TIPO_CLIENTE", 1}, {"DESCRICAO", "Supermercado"}})
            .linha(QStringLiteral("KAVRO_VEN.ENTIDADE_TELEFONE"),
                   {{"ID_ENTIDADE", 101}, {"ORDEM", 1}, {"TIPO_TELEFONE", "C"}, {"TELEFONE", "(19) 3232-1000"}});
        // The complete client: entity 101 links it to the telephone row above, and delivery window
        // 2 is what the window filter looks for. The postcode and telephone carry punctuation on
        // purpose, as the lists are expected to strip it.
        insere(QStringLiteral("KAVRO_FIN.CLIENTE"), {{"CODIGO_CLIENTE", inteiro(1)},
                                                     {"ID_ENTIDADE", inteiro(101)},
                                                     {"RAZAO_SOCIAL", texto("Bom Preço Ltda")},
                                                     {"NOME_FANTAZIA", texto("Bom Preço")},
                                                     {"ENDERECO", texto("Av. Brasil")},
                                                     {"NUMERO", texto("1200")},
                                                     {"BAIRRO", texto("Guanabara")},
                                                     {"CIDADE", texto("Campinas")},
                                                     {"UF", texto("SP")},
                                                     {"CEP", texto("13073-000")},
                                                     {"SEQUENCIAL_REGIAO_VENDA", inteiro(1)},
                                                     {"ID_SETOR_ENTREGA", inteiro(1)},
                                                     {"CODIGO_TIPO_CLIENTE", inteiro(1)},
                                                     {"ID_JANELA_ENTREGA", inteiro(2)}});
        // The sparse client: without number, district, postcode, telephone or delivery window, it
        // shows what the lists put in place of missing values.
        insere(QStringLiteral("KAVRO_FIN.CLIENTE"), {{"CODIGO_CLIENTE", inteiro(2)},
                                                     {"RAZAO_SOCIAL", texto("Sabor da Terra Ltda")},
                                                     {"ENDERECO", texto("Rua Sem Número")},
                                                     {"CIDADE", texto("Belo Horizonte")},
                                                     {"UF", texto("MG")}});
        // State EX has no row in the state table, so an order of this client must drop out of the
        // pending list.
        insere(QStringLiteral("KAVRO_FIN.CLIENTE"),
               {{"CODIGO_CLIENTE", inteiro(3)}, {"RAZAO_SOCIAL", texto("Exportadora")}, {"UF", texto("EX")}});
        // Belongs to client 1 but lies in another city, so orders of one client can be told apart
        // by address and separated by a city filter.
        insere(QStringLiteral("KAVRO_FIN.LOCAL_ENTREGA"), {{"SEQUENCIAL_LOCAL_ENTREGA", inteiro(1)},
                                                           {"CODIGO_CLIENTE", inteiro(1)},
                                                           {"ENDERECO", texto("Av. John Boyd Dunlop")},
                                                           {"NUMERO", texto("3900")},
                                                           {"BAIRRO", texto("Ipaussurama")},
                                                           {"CIDADE", texto("Hortolândia")},
                                                           {"UF", texto("SP")},
                                                           {"CEP", texto("13060-905")}});
        // Sold by the unit with 5 kg each and weight unit KG, so price applies to weight: four
        // units weigh 20 kg, and at 1.333 per kg they come to 26.66.
        insere(QStringLiteral("KAVRO_VEN.PRODUTO"), {{"SEQUENCIAL_PRODUTO", inteiro(1)},
                                                     {"PESO_LIQUIDO", real(5)},
                                                     {"CODIGO_UNIDADE_MEDIDA", texto("UN")},
                                                     {"CODIGO_UNIDADE_PESO", texto("KG")},
                                                     {"TIPO_UNIDADE_MEDIDA", texto("U")}});
    }

    // An order that the pending list takes, with one unlabelled item, changed by `valores`.
    void pedido(int numero, Valores valores = {}, bool comItem = true) {
        // These defaults meet every condition of the pending list at once: company 1, closed,
        // situation L, and an issue date inside the default period. A test can then break one
        // condition at a time.
        Valores p{{"SEQUENCIAL_PEDIDO", inteiro(numero)},
                  {"CODIGO_EMPRESA", inteiro(1)},
                  {"CODIGO_CLIENTE", inteiro(1)},
                  {"CODIGO_CATEGORIA_PEDIDO", inteiro(1)},
                  {"CODIGO_REPRESENTANTE", inteiro(1)},
                  {"FECHADO", inteiro(1)},
                  {"SITUACAO", texto("L")},
                  {"DATA_EMISSAO", texto("2026-12-10 09:00:00")}};
        // Overrides are written over the defaults key by key, so a column missing from the
        // defaults is added and an existing one is replaced.
        for (const auto& [k, v] : valores) p[k] = v;
        insere(QStringLiteral("KAVRO_VEN.PEDIDO"), p);
        // Pass comItem as false when a test must control every item, since the default item has no
        // label and would also add to the totals.
        if (comItem) item(numero, {});
    }
    void item(int pedido, Valores valores) {
        // The counter gives each item its own key across all orders of a test; 2 units at 10 are
        // the defaults a case overrides.
        Valores i{{"SEQUENCIAL_ITEM_PEDIDO", inteiro(++itens_)},
                  {"SEQUENCIAL_PEDIDO", inteiro(pedido)},
                  {"SEQUENCIAL_PRODUTO", inteiro(1)},
                  {"QUANTIDADE", real(2)},
                  {"VALOR_UNITARIO", real(10)}};
        for (const auto& [k, v] : valores) i[k] = v;
        insere(QStringLiteral("KAVRO_VEN.ITEM_PEDIDO"), i);
    }
    // The order number doubles as the key of the integration row, so an order can have one such
    // row in a test.
    void integracao(int pedido, const char* situacao, const char* arquivo = "REMESSA_PEDIDO_1.txt") {
        insere(QStringLiteral("KAVRO_VEN.PEDIDO_INTEGRACAO"), {{"ID_PEDIDO_INTEGRACAO", inteiro(pedido)},
                                                               {"SEQUENCIAL_PEDIDO", inteiro(pedido)},
                                                               {"SITUACAO_INTEGRACAO", texto(situacao)},
                                                               {"NOME_ARQUIVO", texto(arquivo)}});
    }

    // May be called again within a test: the new window is built before the assignment destroys
    // the previous one, and references into the old window are invalid from then on.
    TF_IntegracaoPedidosRoteirizacao& abre() {
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        QApplication::processEvents();
        return *janela;
    }

    // Shows the list tab as the user would (which refreshes) and returns its list.
    bd::TQuery& lista(QWidget* aba) {
        auto& j = *janela;
        // Selecting the tab that is already current emits no change signal in Qt, so nothing would
        // be refreshed; in that case the search button is pressed instead.
        if (apoio::filho<QTabWidget>(j, "pgPedidos")->currentWidget() == aba)
            apoio::filho<QToolButton>(j, "B_Localizar")->click();
        else
            apoio::filho<QTabWidget>(j, "pgPedidos")->setCurrentWidget(aba);
        // The tab decides which query is returned; a tab other than these two yields the pending
        // list.
        if (aba == apoio::filho<QWidget>(j, "tabPedidoEnviado")) return j.Q_PedidosEnviados;
        if (aba == apoio::filho<QWidget>(j, "tabPedidosInconsistente")) return j.Q_PedidosInconsistente;
        return j.Q_Pedidos;
    }

    static Pedidos pedidosDe(bd::TQuery& q) {
        // A set ignores row order, and an order listed twice would count once, so this checks
        // membership and not repetition.
        Pedidos r;
        for (q.First(); !q.Eof(); q.Next()) r.insert(q.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt());
        return r;
    }
    // Unlike the set of orders, this keeps one entry per row in list order, so a result such as 0,
    // 1, 1, 0 shows which rows are ticked.
    static std::vector<int> marcas(bd::TQuery& q) {
        std::vector<int> r;
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName(QStringLiteral("SELECIONADO")).AsInteger());
        return r;
    }
    int64_t conta(const QString& sql) { return host.Valor(sql).toInt64(); }

    apoio::DialogosRoteiro dialogos;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;

private:
    // With this date the default period runs from 16/11/2026 to 16/12/2026, and the dates of the
    // test orders are chosen around those limits.
    apoio::RelogioTeste relogio_{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0))};
    int itens_ = 0;
};

TEST_F(Roteirizacao, CadaListaTomaOsPedidosDaSuaRegra) {
    pedido(101);
    pedido(102);
    // An integration row in situation E is what moves an otherwise pending order to the sent list.
    integracao(102, "E");
    pedido(103, {{"SITUACAO_SINTEGRA", texto("B")}});
    // Created without the default item, so that the labelled item added next is the order's only
    // one and no unlabelled item keeps it pending.
    pedido(104, {}, false);
    item(104, {{"ROTULO", texto("ETQ-1")}});  // every item labelled
    pedido(105, {{"SITUACAO", texto("C")}});
    pedido(106, {{"SITUACAO", texto("R")}});
    integracao(106, "E");                                           // the sent list takes any situation
    // Together with 108 and 109 this pins both ends of the period: 23:59:59 on the eve is out,
    // midnight of the first day is in, and 18:00 on the last day is in although the pinned clock
    // says 10:00.
    pedido(107, {{"DATA_EMISSAO", texto("2026-11-15 23:59:59")}});  // the day before the period
    pedido(108, {{"DATA_EMISSAO", texto("2026-12-16 18:00:00")}});  // later on the last day
    pedido(109, {{"DATA_EMISSAO", texto("2026-11-16 00:00:00")}});
    pedido(110, {{"FECHADO", inteiro(0)}});
    pedido(111);
    integracao(111, "P");  // handed over, not sent: in no list
    // An order with no category, like the next one with no representative, must be left out of the
    // pending list.
    pedido(112, {{"CODIGO_CATEGORIA_PEDIDO", NULO}});
    pedido(113, {{"CODIGO_REPRESENTANTE", NULO}});
    pedido(114, {{"CODIGO_CLIENTE", inteiro(3)}});  // its client's state is unknown
    // Delivered to client 2 although it belongs to client 1; together with 116 it tests where the
    // delivery address comes from.
    pedido(115, {{"CODIGO_CLIENTE_REMESSA", inteiro(2)}});
    pedido(116, {{"SEQUENCIAL_LOCAL_ENTREGA", inteiro(1)}});
    pedido(117, {{"CODIGO_EMPRESA", inteiro(2)}});

    auto& j = abre();
    EXPECT_EQ(pedidosDe(lista(apoio::filho<QWidget>(j, "tabPedidoPendente"))), (Pedidos{101, 108, 109, 115, 116}));
    EXPECT_EQ(pedidosDe(lista(apoio::filho<QWidget>(j, "tabPedidosInconsistente"))), (Pedidos{103}));
    EXPECT_EQ(pedidosDe(lista(apoio::filho<QWidget>(j, "tabPedidoEnviado"))), (Pedidos{102, 106}));

    bd::TQuery& enviados = j.Q_PedidosEnviados;
    // Collecting the order numbers left the cursor at the end, so the row has to be located before
    // its file name is read.
    ASSERT_TRUE(enviados.Locate(QStringLiteral("SEQUENCIAL_PEDIDO"), inteiro(102)));
    EXPECT_EQ(enviados.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString(), QStringLiteral("REMESSA_PEDIDO_1.txt"));
    // Cancelled and returned orders are drawn red in the sent grid.
    const ui::ModeloGrade& modeloEnviados = apoio::filho<ui::GradeDados>(j, "cxGridEnviados")->modelo();
    // Of the two sent orders, 106 is in situation R and must be red, while 102, in situation L,
    // must be black.
    for (int linha = 0; linha < modeloEnviados.linhas(); ++linha) {
        const bool devolvido = modeloEnviados.valor(linha, QStringLiteral("SEQUENCIAL_PEDIDO")).toInt() == 106;
        EXPECT_EQ(modeloEnviados.data(modeloEnviados.index(linha, 1), Qt::ForegroundRole).value<QColor>(),
                  devolvido ? QColor(Qt::red) : QColor(Qt::black));
    }

    bd::TQuery& inconsistentes = j.Q_PedidosInconsistente;
    // Called for its refresh: the list has the single row 103, which becomes the current one, and
    // its stored B must be shown as a readable text.
    lista(apoio::filho<QWidget>(j, "tabPedidosInconsistente"));
    EXPECT_EQ(inconsistentes.FieldByName(QStringLiteral("SITUACAO_SINTEGRA")).AsString(),
              QStringLiteral("Bloqueado na SEFAZ"));
    // The list of inconsistent orders must not carry this column at all, whereas the pending list
    // does, as checked at the end of the test.
    EXPECT_EQ(inconsistentes.FindField(QStringLiteral("CONSULTA_SEFAZ")), nullptr);

    bd::TQuery& pendentes = lista(apoio::filho<QWidget>(j, "tabPedidoPendente"));
    struct Endereco {
        int pedido;
        const char* cliente;
        const char* endereco;
        const char* numero;
        const char* bairro;
        const char* cidade;
        const char* estado;
        const char* cep;
        const char* telefone;
    };
    // Order 101 takes the client's own address, 116 the delivery place with the client's
    // telephone, and 115 the delivery client. Punctuation goes, so 13073-000 becomes 13073000. For
    // client 2 a missing number reads 0, a missing district one space, and a missing postcode or
    // telephone is empty. Order 115 must stay last, because the checks after the loop read the row
    // it leaves current.
    const Endereco enderecos[] = {
        {101, "Bom Preço Ltda", "Av. Brasil, 1200", "1200", "Guanabara", "Campinas", "São Paulo", "13073000",
         "1932321000"},
        {116, "Bom Preço Ltda", "Av. John Boyd Dunlop, 3900", "3900", "Ipaussurama", "Hortolândia", "São Paulo",
         "13060905", "1932321000"},
        {115, "Sabor da Terra Ltda", "Rua Sem Número", "0", " ", "Belo Horizonte", "Minas Gerais", "", ""},
    };
    for (const Endereco& e : enderecos) {
        ASSERT_TRUE(pendentes.Locate(QStringLiteral("SEQUENCIAL_PEDIDO"), inteiro(e.pedido))) << e.pedido;
        // Reads from whichever row Locate has just made current, so it must not be called before
        // the ASSERT above it.
        auto campo = [&](const char* nome) { return pendentes.FieldByName(QString::fromLatin1(nome)).AsString(); };
        EXPECT_EQ(campo("RAZAO_SOCIAL"), QString::fromUtf8(e.cliente)) << e.pedido;
        EXPECT_EQ(campo("ENDERECO"), QString::fromUtf8(e.endereco)) << e.pedido;
        EXPECT_EQ(campo("NUMERO"), QString::fromUtf8(e.numero)) << e.pedido;
        EXPECT_EQ(campo("BAIRRO"), QString::fromUtf8(e.bairro)) << e.pedido;
        EXPECT_EQ(campo("CIDADE"), QString::fromUtf8(e.cidade)) << e.pedido;
        EXPECT_EQ(campo("ESTADO"), QString::fromUtf8(e.estado)) << e.pedido;
        EXPECT_EQ(campo("CEP"), QString::fromUtf8(e.cep)) << e.pedido;
        EXPECT_EQ(campo("TELEFONE"), QString::fromUtf8(e.telefone)) << e.pedido;
        // The fixture holds a single telephone, and the fax column is expected to repeat it.
        EXPECT_EQ(campo("FAX"), QString::fromUtf8(e.telefone)) << e.pedido;
    }
    // The cursor is still on order 115: the order itself names client 1, but the list must give
    // client 2, to whom it is delivered.
    EXPECT_EQ(pendentes.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsInteger(), 2);  // the delivery client
    EXPECT_EQ(pendentes.FieldByName(QStringLiteral("CONSULTA_SEFAZ")).AsInteger(), 1);
}

TEST_F(Roteirizacao, CondicaoDeProducaoDaEmpresa) {
    pedido(201);
    pedido(202, {{"SITUACAO_PRODUCAO", texto("ES")}});
    pedido(203, {{"SITUACAO_PRODUCAO", texto("FI")}});
    pedido(204, {{"SITUACAO_PRODUCAO", texto("PR")}});
    // linha is SQL text placed unquoted in the INSERT, so "NULL" becomes a real NULL there, while
    // a null pointer means that no row is inserted.
    struct Caso {
        const char* linha;
        Pedidos esperados;
    };
    // With setting 1, order 201 has no stage and counts as ES, 202 and 203 pass as ES and FI, and
    // 204 in stage PR is dropped. With 0, NULL or no row the stage is not looked at, and with 2
    // nothing is listed.
    const Caso casos[] = {
        {nullptr, {201, 202, 203, 204}},  // no production settings row
        {"0", {201, 202, 203, 204}},
        {"NULL", {201, 202, 203, 204}},
        {"1", {201, 202, 203}},  // an empty stage reads "ES"
        {"2", {}},
    };
    auto& j = abre();
    for (const Caso& c : casos) {
        // Emptying the table first leaves each case with its own row or with none, so the outcome
        // does not depend on the order of the cases.
        host.executa(QStringLiteral("DELETE FROM KAVRO_PCP.PARAMETROS"));
        if (c.linha)
            host.executa(QStringLiteral("INSERT INTO KAVRO_PCP.PARAMETROS (CODIGO_EMPRESA, UTILIZA_PRODUCAO_ENCOMENDA) "
                                        "VALUES (1, %1)")
                             .arg(QLatin1String(c.linha)));
        // The window stays open throughout, so the new setting must be picked up by the refresh
        // itself and not just when the window opens.
        EXPECT_EQ(pedidosDe(lista(apoio::filho<QWidget>(j, "tabPedidoPendente"))), c.esperados)
            << (c.linha ? c.linha : "sem linha");
    }
}

TEST_F(Roteirizacao, DataDoPeriodoEscolhidaPeloParametro) {
    // Each of the three orders has exactly one date inside the period: the issue date of 301, the
    // delivery date of 302 and the billing date of 303. A filter that looked at the wrong column
    // would therefore list a different order.
    pedido(301, {{"DATA_ENTREGA", texto("2027-01-20 00:00:00")}, {"DATA_FATURAMENTO", texto("2026-10-01 00:00:00")}});
    pedido(302, {{"DATA_EMISSAO", texto("2026-10-01 00:00:00")}, {"DATA_ENTREGA", texto("2026-12-01 00:00:00")}});
    pedido(303, {{"DATA_EMISSAO", texto("2026-10-01 00:00:00")}, {"DATA_FATURAMENTO", texto("2026-12-15 16:00:00")}});
    struct Caso {
        const char* filtro;
        Pedidos esperados;
    };
    // E selects by issue date, T by delivery date and F by billing date; an unknown letter must
    // list nothing rather than fall back to one of them.
    const Caso casos[] = {{"E", {301}}, {"T", {302}}, {"F", {303}}, {"X", {}}};
    auto& j = abre();
    for (const Caso& c : casos) {
        host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET ROTEIRIZAR_PEDIDOS_FILTRO = '%1'")
                         .arg(QLatin1String(c.filtro)));
        EXPECT_EQ(pedidosDe(lista(apoio::filho<QWidget>(j, "tabPedidoPendente"))), c.esperados) << c.filtro;
    }
    // A period that starts after it ends lists nothing, without a word.
    apoio::filho<QDateEdit>(j, "edtDataInicial")->setDate(QDate(2026, 12, 20));
    // The loop ended on X, which lists nothing by itself. Going back to E, under which 301 was
    // listed, makes the reversed period the reason for the empty list.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET ROTEIRIZAR_PEDIDOS_FILTRO = 'E'"));
    EXPECT_TRUE(lista(apoio::filho<QWidget>(j, "tabPedidoPendente")).IsEmpty());
    EXPECT_TRUE(dialogos.textos().isEmpty());
}

TEST_F(Roteirizacao, JanelaDeEntregaFiltraAsListas) {
    // Window 3 is inactive, so typing its number must give an empty description instead of its
    // name.
    host.executa(
        QStringLiteral("INSERT INTO KAVRO_VEN.JANELA_ENTREGA (ID_JANELA_ENTREGA, DESCRICAO, ATIVO) VALUES "
                       "(2, 'Tarde', 1), (3, 'Noturna', 0)"));
    pedido(401);                                    // client 1, window 2
    pedido(402, {{"CODIGO_CLIENTE", inteiro(2)}});  // client 2, no window
    auto& j = abre();
    // Ticking the box is what enables the number field; the cases below rely on that.
    apoio::filho<QCheckBox>(j, "cbJanela")->click();
    EXPECT_TRUE(apoio::filho<TNumEdit>(j, "edtJanela")->isEnabled());
    struct Caso {
        double janela;
        const char* rotulo;
        Pedidos esperados;
    };
    // Window 2 matches client 1 and hence order 401. Window 3 matches no client. Zero stands for
    // no restriction, so 402, whose client has no window, comes back too.
    const Caso casos[] = {{2, "Tarde", {401}}, {3, "", {}}, {0, "<Todas>", {401, 402}}};
    for (const Caso& c : casos) {
        apoio::filho<TNumEdit>(j, "edtJanela")->setValue(c.janela);
        // Setting the value from code does not take the focus out of the field, so the exit
        // handler that updates the description is called directly.
        j.edtJanelaExit();
        EXPECT_EQ(apoio::filho<QLabel>(j, "lblJanela")->text(), QString::fromUtf8(c.rotulo)) << c.janela;
        EXPECT_EQ(pedidosDe(lista(apoio::filho<QWidget>(j, "tabPedidoPendente"))), c.esperados) << c.janela;
    }
    // The last case left the field at 0, so a non-zero value is put in first; otherwise the check
    // that unticking clears it would prove nothing.
    apoio::filho<TNumEdit>(j, "edtJanela")->setValue(2);
    apoio::filho<QCheckBox>(j, "cbJanela")->click();  // unticked: every window again
    EXPECT_FALSE(apoio::filho<TNumEdit>(j, "edtJanela")->isEnabled());
    EXPECT_EQ(apoio::filho<TNumEdit>(j, "edtJanela")->Value(), 0.0);
    EXPECT_EQ(apoio::filho<QLabel>(j, "lblJanela")->text(), QStringLiteral("<Todas>"));
    EXPECT_EQ(pedidosDe(lista(apoio::filho<QWidget>(j, "tabPedidoPendente"))), (Pedidos{401, 402}));
}

TEST_F(Roteirizacao, TotaisDoPedidoPorItem) {
    // For this product the number of pieces is derived from the weight: 30 kg / 12 = 2.5 volumes.
    // An average on the item takes precedence, so 30 kg / 10 = 3, and 5 kg, which would be 0.42 of
    // a piece, counts as 1.
    insere(QStringLiteral("KAVRO_VEN.PRODUTO"),  // sold by weight, 12 kg a piece on average
           {{"SEQUENCIAL_PRODUTO", inteiro(2)},
            {"PESO_LIQUIDO", real(12)},
            {"CODIGO_UNIDADE_MEDIDA", texto("KG")},
            {"TIPO_UNIDADE_MEDIDA", texto("P")}});
    // With no weight there is nothing to divide by, so 7 kg must count as one volume and not cause
    // a division by zero.
    insere(QStringLiteral("KAVRO_VEN.PRODUTO"),  // weightless
           {{"SEQUENCIAL_PRODUTO", inteiro(3)},
            {"PESO_LIQUIDO", real(0)},
            {"CODIGO_UNIDADE_MEDIDA", texto("CX")},
            {"TIPO_UNIDADE_MEDIDA", texto("P")}});
    // Having no weight unit, it is priced per piece: 3 pieces weigh 2.7 kg, but the value is 3 x
    // 0.3333 = 0.9999, rounded to 1.00 for the item.
    insere(QStringLiteral("KAVRO_VEN.PRODUTO"),  // by the unit, not by kg
           {{"SEQUENCIAL_PRODUTO", inteiro(4)},
            {"PESO_LIQUIDO", real(0.9)},
            {"CODIGO_UNIDADE_MEDIDA", texto("UN")},
            {"TIPO_UNIDADE_MEDIDA", texto("U")}});
    // item lists overrides on the default item, so a column left out keeps product 1, quantity 2
    // and price 10. The three numbers are the expected volumes, weight and value of the whole
    // order.
    struct Caso {
        const char* nome;
        Valores item;
        double volumes, peso, valor;
    };
    // For shipped items, 8 shipped pieces weighing 12.5 kg at 2 give 25, the ordered 10 being
    // ignored. Without a recorded weight, 3 serves as both volumes and weight, yet the value uses
    // the product's 5 kg: 3 x 5 x 2 = 30. In mode B the item's average applies, 10 x 0.5 = 5 kg,
    // and the value is 10 x 3 = 30. A recorded weight of 0 falls back to the quantity, so 9 kg at
    // 2 give 18. A missing quantity counts as one volume with no weight and no value.
    const Caso casos[] = {
        {"expedido U KG",
         {{"EXPEDIDO", inteiro(1)},
          {"MODO_EMBARQUE", texto("C")},
          {"QUANTIDADE", real(10)},
          {"QUANTIDADE_EXPEDIDO", real(8)},
          {"QUANTIDADE_PESO", real(12.5)},
          {"VALOR_UNITARIO", real(2)}},
         8,
         12.5,
         25},
        {"expedido U KG sem peso",
         {{"EXPEDIDO", inteiro(1)},
          {"MODO_EMBARQUE", texto("C")},
          {"QUANTIDADE", real(3)},
          {"VALOR_UNITARIO", real(2)}},
         3,
         3,
         30},  // 3 x 5 kg x 2
        {"expedido U embarque B",
         {{"EXPEDIDO", inteiro(1)},
          {"MODO_EMBARQUE", texto("B")},
          {"QUANTIDADE", real(10)},
          {"SEQUENCIAL_PRODUTO", inteiro(4)},
          {"PESO_MEDIO_ESTOQUE", real(0.5)},
          {"VALOR_UNITARIO", real(3)}},
         10,
         5,
         30},
        {"expedido por peso",
         {{"EXPEDIDO", inteiro(1)},
          {"MODO_EMBARQUE", texto("C")},
          {"QUANTIDADE", real(9)},
          {"QUANTIDADE_PESO", real(0)},
          {"SEQUENCIAL_PRODUTO", inteiro(2)},
          {"VALOR_UNITARIO", real(2)}},
         9,
         9,
         18},
        {"U KG", {{"QUANTIDADE", real(4)}, {"VALOR_UNITARIO", real(1.333)}}, 4, 20, 26.66},
        {"U sem quantidade", {{"QUANTIDADE", NULO}, {"SEQUENCIAL_PRODUTO", inteiro(4)}}, 1, 0, 0},
        {"por peso",
         {{"QUANTIDADE", real(30)}, {"SEQUENCIAL_PRODUTO", inteiro(2)}, {"VALOR_UNITARIO", real(1.5)}},
         2.5,
         30,
         45},
        {"peso médio do item",
         {{"QUANTIDADE", real(30)},
          {"SEQUENCIAL_PRODUTO", inteiro(2)},
          {"PESO_MEDIO_ESTOQUE", real(10)},
          {"VALOR_UNITARIO", real(1)}},
         3,
         30,
         30},
        {"menos de uma peça",
         {{"QUANTIDADE", real(5)}, {"SEQUENCIAL_PRODUTO", inteiro(2)}, {"VALOR_UNITARIO", real(1.5)}},
         1,
         5,
         7.5},
        {"sem peso",
         {{"QUANTIDADE", real(7)}, {"SEQUENCIAL_PRODUTO", inteiro(3)}, {"VALOR_UNITARIO", real(2)}},
         1,
         7,
         14},
        {"peso médio zero",
         {{"QUANTIDADE", real(7)},
          {"SEQUENCIAL_PRODUTO", inteiro(2)},
          {"PESO_MEDIO_ESTOQUE", real(0)},
          {"VALOR_UNITARIO", real(2)}},
         1,
         7,
         14},
        {"valor arredondado por item",
         {{"QUANTIDADE", real(3)}, {"SEQUENCIAL_PRODUTO", inteiro(4)}, {"VALOR_UNITARIO", real(0.3333)}},
         3,
         2.7,
         1.0},
    };
    int numero = 500;
    for (const Caso& c : casos) {
        pedido(++numero, {}, false);
        item(numero, c.item);
        // Each order also gets an item with no product and a quantity of 100, large enough to
        // upset every expected total if it were included.
        item(numero, {{"SEQUENCIAL_PRODUTO", NULO}, {"QUANTIDADE", real(100)}});  // no product: not counted
    }
    auto& j = abre();
    bd::TQuery& pendentes = lista(apoio::filho<QWidget>(j, "tabPedidoPendente"));
    // Restarting the count repeats the numbering of the first loop, which pairs order 501 with the
    // first case, 502 with the second, and so on.
    numero = 500;
    for (const Caso& c : casos) {
        ASSERT_TRUE(pendentes.Locate(QStringLiteral("SEQUENCIAL_PEDIDO"), inteiro(++numero))) << c.nome;
        // The totals are floating point, hence the tolerance; it is far smaller than a cent, so a
        // missing rounding such as 0.9999 for 1.00 would still fail.
        EXPECT_NEAR(pendentes.FieldByName(QStringLiteral("TOTAL_QTDE")).AsFloat(), c.volumes, 1e-9) << c.nome;
        EXPECT_NEAR(pendentes.FieldByName(QStringLiteral("TOTAL_PESO")).AsFloat(), c.peso, 1e-9) << c.nome;
        EXPECT_NEAR(pendentes.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat(), c.valor, 1e-9) << c.nome;
    }
    // The grid shows them with the lists' masks.
    const ui::ModeloGrade& modelo = apoio::filho<ui::GradeDados>(j, "cxGridPendentes")->modelo();
    // Row 0 is order 501, the first case: 12.5 kg must appear with a decimal comma and two places,
    // and 8 volumes with none.
    EXPECT_EQ(modelo.texto(0, modelo.colunaDoCampo(QStringLiteral("TOTAL_PESO"))), QStringLiteral("12,50"));
    EXPECT_EQ(modelo.texto(0, modelo.colunaDoCampo(QStringLiteral("TOTAL_QTDE"))), QStringLiteral("8"));
}

TEST_F(Roteirizacao, AberturaMostraEmpresaDaSessaoEPeriodoDoServidor) {
    host::EstadoHost::instancia().defineDeslocamentoRelogio(86400);  // the server is a day ahead
    // Something to list exists, so the closed queries checked at the end show that opening the
    // window does not search, and not that there was nothing to find.
    pedido(601);
    auto& j = abre();
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Integração Pedidos Pathfind"));
    QStringList empresas;
    // Codes are shown with two digits after a leading space. Company 4 must be absent because its
    // permission row denies it.
    for (int i = 0; i < apoio::filho<QComboBox>(j, "cmbEmpresa")->count(); ++i)
        empresas << apoio::filho<QComboBox>(j, "cmbEmpresa")->itemText(i);
    EXPECT_EQ(empresas, (QStringList{QStringLiteral(" 01 - Alfa Distribuidora"), QStringLiteral(" 02 - Beta Alimentos"),
                                     QStringLiteral(" 03 - Gama Sem Parâmetros")}));
    EXPECT_EQ(apoio::filho<QComboBox>(j, "cmbEmpresa")->currentText(), QStringLiteral(" 01 - Alfa Distribuidora"));
    EXPECT_EQ(j.CodigoEmpresa(), 1);
    EXPECT_EQ(j.Q_Empresa.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger(), 1);
    // The dates follow the server's 17/12/2026 and not the local 16/12/2026, so a window reading
    // the local clock would be one day off. The period for loading data starts 360 days earlier,
    // on 22/12/2025.
    EXPECT_EQ(apoio::filho<QDateEdit>(j, "edtDataInicial")->date(), QDate(2026, 11, 17));
    EXPECT_EQ(apoio::filho<QDateEdit>(j, "edtDataFinal")->date(), QDate(2026, 12, 17));
    EXPECT_EQ(apoio::filho<QDateEdit>(j, "cxDtInicialCargaDados")->date(), QDate(2025, 12, 22));
    EXPECT_EQ(apoio::filho<QDateEdit>(j, "cxDtFinalCargaDados")->date(), QDate(2026, 12, 17));
    EXPECT_EQ(apoio::filho<QTabWidget>(j, "pgPrincipal")->currentWidget(), apoio::filho<QWidget>(j, "tabPedidos"));
    EXPECT_EQ(apoio::filho<QTabWidget>(j, "pgPedidos")->currentWidget(), apoio::filho<QWidget>(j, "tabPedidoPendente"));
    EXPECT_FALSE(apoio::filho<QFrame>(j, "pnlProgressBar")->isVisible());
    for (bd::TQuery* q : {&j.Q_Pedidos, &j.Q_PedidosInconsistente, &j.Q_PedidosEnviados, &j.qryRetorno})
        EXPECT_FALSE(q->Active());
    EXPECT_TRUE(dialogos.textos().isEmpty());
}

TEST_F(Roteirizacao, EmpresaDaSessaoSemPermissaoDaLugarAPrimeira) {
    // Run for its side effect: it makes the denied company 4 the company of the session before the
    // window opens.
    host.executa(QStringLiteral("SELECT \"KAVRO.PKG_KAVRO.SET_EMPRESA\"(4)"));
    auto& j = abre();
    // Code, combo and both queries must all agree on the first allowed company; a query still on
    // company 4 would pair one company's name with another's settings.
    EXPECT_EQ(j.CodigoEmpresa(), 1);
    EXPECT_EQ(apoio::filho<QComboBox>(j, "cmbEmpresa")->currentIndex(), 0);
    EXPECT_EQ(j.Q_Empresa.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger(), 1);
    EXPECT_EQ(j.Q_Parametros.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger(), 1);
}

TEST_F(Roteirizacao, BotoesAbasETituloPorLayout) {
    struct Caso {
        const char* layout;  // nullptr: the company has no settings row
        const char* titulo;
        bool retorno, cargaInicial;
    };
    // Layout 9 is not a known one and must behave like a company without settings: the general
    // title, no return processing and no initial load.
    const Caso casos[] = {
        {"1", "Integração Pedidos Roteirizador", false, false}, {"2", "Integração Pedidos - Visilog", true, false},
        {"3", "Integração Pedidos Pathfind", true, true},       {"4", "Integração Pedidos Ravex 2.0", true, true},
        {"5", "Integração Pedidos Roadnet", true, true},        {"9", "Integração Roteirização", false, false},
        {nullptr, "Integração Roteirização", false, false},
    };
    for (const Caso& c : casos) {
        const std::string nome = c.layout ? c.layout : "sem parâmetros";
        // The row is removed and written again on every round, which also produces the case in
        // which the company has none.
        host.executa(QStringLiteral("DELETE FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
        if (c.layout)
            apoio::CadastroRoteirizacao(host.conexaoDono())
                .parametros(1, {{"LAYOUT_EXPORTACAO_DADOS", QByteArray(c.layout).toInt()}});
        // A new window is opened for each layout because the title and captions are set on opening
        // and do not follow a later change.
        auto& j = abre();
        // Layout 4 is the one that sends instead of writing files, so it alone changes the button
        // texts, hides the product and client tabs and shows the Ravex column.
        const bool rest = c.layout && QLatin1String(c.layout) == QLatin1String("4");
        EXPECT_EQ(j.windowTitle(), QString::fromUtf8(c.titulo)) << nome;
        EXPECT_EQ(apoio::filho<QToolButton>(j, "B_ProcessarRetorno")->isVisible(), c.retorno) << nome;
        // Tab visibility belongs to the tab bar and is asked by index, so the page is first turned
        // into its current index instead of relying on a fixed position.
        EXPECT_EQ(apoio::filho<QTabWidget>(j, "pgPedidos")
                      ->isTabVisible(apoio::filho<QTabWidget>(j, "pgPedidos")
                                         ->indexOf(apoio::filho<QWidget>(j, "tabPedidoRoteirizado"))),
                  c.retorno)
            << nome;
        EXPECT_EQ(
            apoio::filho<QTabWidget>(j, "pgPrincipal")
                ->isTabVisible(
                    apoio::filho<QTabWidget>(j, "pgPrincipal")->indexOf(apoio::filho<QWidget>(j, "tbCargaInicial"))),
            c.cargaInicial)
            << nome;
        EXPECT_EQ(apoio::filho<QToolButton>(j, "B_Gerar")->text(),
                  rest ? QStringLiteral("Enviar") : QStringLiteral("&Gerar"))
            << nome;
        EXPECT_EQ(apoio::filho<QToolButton>(j, "btnCargaVeiculos")->text(),
                  rest ? QStringLiteral("Enviar") : QStringLiteral("Gerar Carga"))
            << nome;
        EXPECT_EQ(
            apoio::filho<QTabWidget>(j, "pgCargaInicial")
                ->isTabVisible(
                    apoio::filho<QTabWidget>(j, "pgCargaInicial")->indexOf(apoio::filho<QWidget>(j, "tbProdutos"))),
            !rest)
            << nome;
        EXPECT_EQ(apoio::filho<QTabWidget>(j, "pgCargaInicial")
                      ->isTabVisible(apoio::filho<QTabWidget>(j, "pgCargaInicial")
                                         ->indexOf(apoio::filho<QWidget>(j, "tbCargaClientes"))),
                  !rest)
            << nome;
        // The column is found by its field name, so the check survives a reordering of the grid's
        // columns.
        const int idRavex = apoio::filho<ui::GradeDados>(j, "cxGridVeiculos")
                                ->modelo()
                                .colunaDoCampo(QStringLiteral("ID_INTEGRACAO_RAVEX"));
        EXPECT_EQ(apoio::filho<ui::GradeDados>(j, "cxGridVeiculos")->tabela()->isColumnHidden(idRavex), !rest) << nome;
        EXPECT_EQ(j.layoutExportacao(), c.layout ? QString::fromLatin1(c.layout).toInt() : 0) << nome;
    }
}

TEST_F(Roteirizacao, TrocaDeEmpresaSegueOLayoutMasMantemOsTitulos) {
    host.executa(
        QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_EXPORTACAO_DADOS = 4 WHERE CODIGO_EMPRESA = 1"));
    auto& j = abre();
    // Starts on the routed orders tab, which company 2 does not offer, so the change of company
    // has to move the window off a tab that is about to disappear.
    apoio::filho<QTabWidget>(j, "pgPedidos")->setCurrentWidget(apoio::filho<QWidget>(j, "tabPedidoRoteirizado"));
    apoio::filho<QComboBox>(j, "cmbEmpresa")->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, so after setting the index the test
    // emits it by hand; the index comes first so that the combo already shows the new company.
    Q_EMIT apoio::filho<QComboBox>(j, "cmbEmpresa")
        ->activated(1);  // the user closes the combo on company 2 (generic files)

    EXPECT_EQ(j.CodigoEmpresa(), 2);
    EXPECT_EQ(j.Q_Empresa.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger(), 2);
    EXPECT_EQ(j.Q_Parametros.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger(), 2);
    EXPECT_EQ(j.layoutExportacao(), 1);
    EXPECT_FALSE(apoio::filho<QToolButton>(j, "B_ProcessarRetorno")->isVisible());
    EXPECT_FALSE(
        apoio::filho<QTabWidget>(j, "pgPedidos")
            ->isTabVisible(
                apoio::filho<QTabWidget>(j, "pgPedidos")->indexOf(apoio::filho<QWidget>(j, "tabPedidoRoteirizado"))));
    EXPECT_FALSE(
        apoio::filho<QTabWidget>(j, "pgPrincipal")
            ->isTabVisible(
                apoio::filho<QTabWidget>(j, "pgPrincipal")->indexOf(apoio::filho<QWidget>(j, "tbCargaInicial"))));
    EXPECT_NE(apoio::filho<QTabWidget>(j, "pgPedidos")->currentWidget(),
              apoio::filho<QWidget>(j, "tabPedidoRoteirizado"));
    // The captions stay those of the company the window opened with; no list was refreshed.
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Integração Pedidos Ravex 2.0"));
    EXPECT_EQ(apoio::filho<QToolButton>(j, "B_Gerar")->text(), QStringLiteral("Enviar"));
    // Leaving the hidden tab changes the current tab, which normally refreshes a list. Here the
    // query must remain closed.
    EXPECT_FALSE(j.Q_Pedidos.Active());

    apoio::filho<QComboBox>(j, "cmbEmpresa")->setCurrentIndex(2);
    Q_EMIT apoio::filho<QComboBox>(j, "cmbEmpresa")->activated(2);  // company 3 has no settings row
    EXPECT_EQ(j.CodigoEmpresa(), 3);
    // Moving on to a company without settings must empty the settings query rather than leave
    // company 2's row in it, and the layout then reads 0.
    EXPECT_TRUE(j.Q_Parametros.IsEmpty());
    EXPECT_EQ(j.layoutExportacao(), 0);
}

TEST_F(Roteirizacao, TrocaDeEmpresaLimpaOsFiltros) {
    pedido(701);
    auto& j = abre();
    lista(apoio::filho<QWidget>(j, "tabPedidoPendente"));
    auto* grade = apoio::filho<ui::GradeDados>(j, "cxGridPendentes");
    // Order 701 is delivered in Campinas, so filtering on another city hides its row.
    grade->visao().defineFiltro(grade->modelo().colunaDoCampo(QStringLiteral("CIDADE")), QStringLiteral("Hortolândia"));
    // These two checks make sure the filter and its bar were really there; without them the
    // expectations after the change of company could pass for no reason.
    ASSERT_EQ(grade->visao().rowCount(), 0);
    ASSERT_FALSE(apoio::filho<QWidget>(*grade, "barraFiltro")->isHidden());

    apoio::filho<QComboBox>(j, "cmbEmpresa")->setCurrentIndex(1);
    Q_EMIT apoio::filho<QComboBox>(j, "cmbEmpresa")->activated(1);
    EXPECT_TRUE(grade->visao().textoFiltro().isEmpty());
    // The order of company 1 is back in view: the change of company removes the filter but does
    // not run the search again.
    EXPECT_EQ(grade->visao().rowCount(), 1);
    EXPECT_TRUE(apoio::filho<QWidget>(*grade, "barraFiltro")->isHidden());
}

TEST_F(Roteirizacao, MarcasSomemAoAtualizarEAoTrocarDeAba) {
    pedido(701);
    pedido(702);
    auto& j = abre();
    bd::TQuery& pendentes = lista(apoio::filho<QWidget>(j, "tabPedidoPendente"));
    apoio::filho<QToolButton>(j, "b_SelecionarTodos")->click();
    // The reference stays good across refreshes, since the query object is reopened and not
    // replaced.
    EXPECT_EQ(marcas(pendentes), (std::vector<int>{1, 1}));
    apoio::filho<QToolButton>(j, "B_Localizar")->click();
    EXPECT_EQ(marcas(pendentes), (std::vector<int>{0, 0}));

    // All ticks are 0 at this point, so inverting sets them all; leaving the tab and coming back
    // must clear them just as the search button does.
    apoio::filho<QToolButton>(j, "b_InverterSelecao")->click();
    lista(apoio::filho<QWidget>(j, "tabPedidoEnviado"));
    lista(apoio::filho<QWidget>(j, "tabPedidoPendente"));
    EXPECT_EQ(marcas(pendentes), (std::vector<int>{0, 0}));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN")), 0);  // no tick ever reaches the database
}

TEST_F(Roteirizacao, InverterComFiltroSoAlteraAsLinhasVisiveis) {
    // Orders 801 and 803 go to Campinas, 802 and 804 to Hortolândia, so a city filter hides every
    // second row and the ticks can be read as a pattern.
    pedido(801);
    pedido(802, {{"SEQUENCIAL_LOCAL_ENTREGA", inteiro(1)}});  // Hortolândia
    pedido(803);
    pedido(804, {{"SEQUENCIAL_LOCAL_ENTREGA", inteiro(1)}});
    auto& j = abre();
    bd::TQuery& pendentes = lista(apoio::filho<QWidget>(j, "tabPedidoPendente"));
    ui::ModeloGrade& modelo = apoio::filho<ui::GradeDados>(j, "cxGridPendentes")->modelo();
    modelo.alteraValor(0, QStringLiteral("SELECIONADO"), inteiro(1));  // 801
    modelo.alteraValor(1, QStringLiteral("SELECIONADO"), inteiro(1));  // 802
    apoio::filho<ui::GradeDados>(j, "cxGridPendentes")
        ->visao()
        .defineFiltro(modelo.colunaDoCampo(QStringLiteral("CIDADE")), QStringLiteral("Campinas"));

    apoio::filho<QToolButton>(j, "b_InverterSelecao")->click();
    // The ticks were 1, 1, 0, 0. With Campinas showing rows 1 and 3, inverting turns these into 0
    // and 1, while the hidden 802 keeps its 1 and 804 its 0.
    EXPECT_EQ(marcas(pendentes), (std::vector<int>{0, 1, 1, 0}));
    apoio::filho<QToolButton>(j, "b_SelecionarTodos")->click();
    EXPECT_EQ(marcas(pendentes), (std::vector<int>{1, 1, 1, 0}));
    apoio::filho<QToolButton>(j, "b_DesmarcarTodos")->click();
    // Clearing also stops at the filter: the hidden order 802 remains ticked, which the storing
    // step below depends on.
    EXPECT_EQ(marcas(pendentes), (std::vector<int>{0, 1, 0, 0}));

    // Storing the ticks takes every ticked row, also those the filter hides.
    modelo.alteraValor(0, QStringLiteral("SELECIONADO"), inteiro(1));
    // The stale 999 shares key 1 with the ticks about to be stored and must be gone afterwards,
    // whereas the row under key 2 must survive.
    InsereClausulaIn(1, inteiro(999));  // left from an earlier run
    InsereClausulaIn(2, inteiro(55));   // another list's key
    // Stores 801, just ticked again, and 802, which the filter hides, and returns their number.
    EXPECT_EQ(j.GravaPedidosSelecionados(pendentes), 2);
    // Storing walks the whole list and leaves the cursor on its last row, 804; a caller that needs
    // another position must restore it.
    EXPECT_TRUE(pendentes.Eof());
    EXPECT_EQ(pendentes.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsInteger(), 804);
    // The inner query sorts before the numbers are joined, so the text can be compared directly.
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT GROUP_CONCAT(NUMERO, ',') FROM "
                                        "(SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO)"))
                  .toString(),
              QStringLiteral("801,802"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 2")), 1);

    // Even with a closed list the call must work: it returns 0 and still clears key 1, so that an
    // earlier selection is not used again.
    pendentes.Close();
    EXPECT_EQ(j.GravaPedidosSelecionados(pendentes), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1")), 0);
}

TEST_F(Roteirizacao, ImpressaoEExcelDasListas) {
    auto& j = abre();
    apoio::filho<QToolButton>(j, "SpeedButton3")->click();     // the inconsistent list is closed
    apoio::filho<QToolButton>(j, "btnExportaExcel")->click();  // an empty list exports nothing and asks nothing
    // One message for two clicks: printing warns when there is nothing to print, while exporting
    // stays silent.
    EXPECT_EQ(dialogos.textos(),
              QStringList{QStringLiteral("ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão")});

    pedido(901, {{"SITUACAO_SINTEGRA", texto("B")}});
    // Drops the warning above, so that the single dialog counted below belongs to the second
    // print.
    dialogos.limpa();
    lista(apoio::filho<QWidget>(j, "tabPedidosInconsistente"));
    apoio::filho<QToolButton>(j, "SpeedButton3")->click();
    // Stops the test here when nothing was shown, as the next line reads the first element.
    ASSERT_EQ(dialogos.mostrados().size(), 1u);
    EXPECT_EQ(dialogos.mostrados()[0].tipo, apoio::TipoDialogo::Previa);
}

TEST_F(Roteirizacao, ListaDeRotasDoPeriodoEArquivoDoRetorno) {
    // Route 1 was imported an hour before the period begins, and route 4 belongs to company 2.
    // Route 3, at 21:00 on the last day, must still be listed. Route 2 has no file, which matters
    // for the button checked at the end.
    host.executa(
        QStringLiteral("INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, "
                       "DATA_IMPORTACAO, SITUACAO, "
                       "ARQUIVO, NOME_ARQUIVO, INCONSISTENCIAS) VALUES "
                       "(1, 1, '2026-11-15 23:00:00', 'F', 'x', 'a.txt', NULL),"
                       "(2, 1, '2026-11-16 07:00:00', 'P', NULL, NULL, 'Romaneio já faturado.'),"
                       "(3, 1, '2026-12-16 21:00:00', 'F', 'ROTA', 'b.txt', NULL),"
                       "(4, 2, '2026-12-01 10:00:00', 'F', NULL, NULL, NULL)"));
    auto& j = abre();
    apoio::filho<QTabWidget>(j, "pgPedidos")->setCurrentWidget(apoio::filho<QWidget>(j, "tabPedidoRoteirizado"));
    // Entering this tab opens the routes query and not the orders one, and the delivery window
    // filter, which concerns orders, is switched off.
    EXPECT_FALSE(j.Q_Pedidos.Active());
    EXPECT_FALSE(apoio::filho<QCheckBox>(j, "cbJanela")->isEnabled());
    bd::TQuery& rotas = j.qryRetorno;
    std::vector<QString> situacoes;
    // Joins key and description, so one comparison covers which routes are listed, their order and
    // the texts for P and F.
    for (rotas.First(); !rotas.Eof(); rotas.Next())
        situacoes.push_back(rotas.FieldByName(QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).AsString() + u'=' +
                            rotas.FieldByName(QStringLiteral("SITUACAODESC")).AsString());
    EXPECT_EQ(situacoes, (std::vector<QString>{QStringLiteral("2=Pendente"), QStringLiteral("3=Finalizado")}));
    rotas.First();
    // The button follows the current row: disabled on route 2, which has no file, and enabled
    // after moving on to route 3, which has one.
    EXPECT_FALSE(apoio::filho<QToolButton>(j, "btnVisualizarArq")->isEnabled());
    rotas.Next();
    EXPECT_TRUE(apoio::filho<QToolButton>(j, "btnVisualizarArq")->isEnabled());
}

// The demonstration database fills every list of the window; with
// KAVRO_CAPTURA_ROTEIRIZACAO set to a folder, each tab is saved there as a PNG.
TEST_F(Roteirizacao, DemonstracaoPreencheTodasAsListas) {
    // The rows written by the fixture are removed first, so that what the lists show comes from
    // the demonstration data.
    host.executa(QStringLiteral("DELETE FROM KAVRO_VEN.PARAMETROS"));
    host.executa(QStringLiteral("DELETE FROM KAVRO_FIS.EMPRESA"));
    host.executa(QStringLiteral("DELETE FROM KAVRO.PERMISSAO_USUARIO_EMPRESA"));
    for (const char* t :
         {"KAVRO_MAT.ESTADO", "KAVRO_FIN.REPRESENTANTE", "KAVRO_VEN.CATEGORIA_PEDIDO", "KAVRO_FIN.REGIAO_VENDA",
          "KAVRO_VEN.SETOR_ENTREGA", "KAVRO_FIN.TIPO_CLIENTE", "KAVRO_VEN.ENTIDADE_TELEFONE", "KAVRO_FIN.CLIENTE",
          "KAVRO_FIN.LOCAL_ENTREGA", "KAVRO_VEN.PRODUTO"})
        host.executa(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    // Must happen before the seeding: dates written under the real clock would fall outside a
    // period computed from the pinned one.
    rtl::TDateTime::trocaRelogio(nullptr);  // the demonstration dates follow the real clock
    host::semeiaDemonstracao(host.pasta());

    auto& j = abre();
    // The window is taken out of any maximised state so that the fixed size applies and the saved
    // images have equal dimensions.
    j.setWindowState(Qt::WindowNoState);
    j.resize(1400, 760);
    const QString pasta = qEnvironmentVariable("KAVRO_CAPTURA_ROTEIRIZACAO");
    auto captura = [&](const char* nome) {
        // Pending layout and paint work is handled first, so the image shows the finished tab.
        // With the variable unset, the folder is empty and nothing is saved.
        QApplication::processEvents();
        if (!pasta.isEmpty()) j.grab().save(pasta + QStringLiteral("/rota_%1.png").arg(QLatin1String(nome)));
    };
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Integração Pedidos Pathfind"));
    captura("abertura");
    const std::pair<QWidget*, const char*> abas[] = {
        {apoio::filho<QWidget>(j, "tabPedidoPendente"), "pendentes"},
        {apoio::filho<QWidget>(j, "tabPedidosInconsistente"), "inconsistentes"},
        {apoio::filho<QWidget>(j, "tabPedidoEnviado"), "enviados"}};
    // The first tab is already current, so lista() refreshes it through the search button; the
    // other two are refreshed by switching to them.
    for (const auto& [aba, nome] : abas) {
        EXPECT_FALSE(lista(aba).IsEmpty()) << nome;
        captura(nome);
    }
    apoio::filho<QTabWidget>(j, "pgPedidos")->setCurrentWidget(apoio::filho<QWidget>(j, "tabPedidoRoteirizado"));
    EXPECT_FALSE(j.qryRetorno.IsEmpty());
    captura("roteirizados");
    // The vehicles page lies inside the initial load tab, so both levels are switched before its
    // query is checked; no search is pressed, so the list must have been filled without one.
    apoio::filho<QTabWidget>(j, "pgPrincipal")->setCurrentWidget(apoio::filho<QWidget>(j, "tbCargaInicial"));
    apoio::filho<QTabWidget>(j, "pgCargaInicial")->setCurrentWidget(apoio::filho<QWidget>(j, "tbVeiculos"));
    EXPECT_FALSE(j.qryVeiculos.IsEmpty());
    captura("veiculos");
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join(u'\n').toStdString();
}

}  // namespace
