/*
 * Drives the "Carga Inicial" page of the order-routing window through its real buttons and checks
 * what comes out: query rows, export files, messages and the keys left in CLAUSULA_IN. The fixture
 * fixes the clock, registers three companies and gives each a folder under one temporary
 * directory. A test inserts its rows first, then opens the window with abre(), ticks grid rows and
 * clicks. Because a click returns only when its handler has finished, dialog answers are set
 * before it, and modal forms are closed by a timer already running. The last test leaves this page
 * and covers the delivery-window fields of the orders page.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "base/janelas/C_PesquisaGlobal5.h"
#include "base/janelas/NumEdit.h"
#include "host/FuncoesHost.h"
#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/ModeloGrade.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "tests/apoio/Arquivos.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/Filhos.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

using apoio::conteudo;

// These four texts are compared whole with what the dialogs showed, so accents, punctuation and
// spacing count.
const QString PERGUNTA_PRODUTOS = QStringLiteral("Deseja gerar a carga inicial dos produtos selecionados?");
const QString PERGUNTA_VEICULOS = QStringLiteral("Deseja gerar a carga inicial dos veículos selecionados?");
const QString SEM_REGISTRO =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um registro. Por favor verifique.");
const QString SEM_VEICULO =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um veículo. Por favor verifique.");

// A fixed-width field as the files carry it: text padded with blanks,
// numbers with zeros on the left.
QByteArray a(const QByteArray& texto, int largura) { return texto.leftJustified(largura, ' '); }
// Neither helper cuts: a text longer than the width makes the field longer and shifts what
// follows. n("6.00", 5) gives "06.00", and n("", 5) gives five zeros, which is how an empty number
// is expected in the files.
QByteArray n(const QByteArray& texto, int largura) { return texto.rightJustified(largura, '0'); }

// "Carga Inicial" of the routing window for a PathFind (1), a REST (4) and a
// Roadnet (5) company, each with its own export folder; the server's clock at
// 14/12/2026 22:15:30.
class CargaInicial : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    // The folders come from saida, a member already built when this body runs. The folders
    // themselves are not created here, so a test can take a missing folder as proof that nothing
    // was exported.
    CargaInicial() {
        // trocaRelogio hands back the clock it replaces; it is kept so that the destructor can put
        // it back for the tests that follow in the same process.
        relogioAnterior =
            rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30)); });
        // EstadoHost is one instance shared by the process, so the offset is set to zero here
        // rather than trusted to be so; file names and the default period depend on the fixed day.
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
        cadastro.empresa(1, QStringLiteral("Alfa"), 3, pasta(1))
            .empresa(4, QStringLiteral("Delta"), 4, pasta(4))
            .empresa(5, QStringLiteral("Épsilon"), 5, pasta(5));
    }
    ~CargaInicial() override {
        // The window goes first, while the fixed clock and the host connection still exist; left
        // to member destruction, it would close under the restored clock.
        janela.reset();
        rtl::TDateTime::trocaRelogio(relogioAnterior);
    }

    QString pasta(int empresa) const { return QDir(saida.path()).filePath(QStringLiteral("empresa%1").arg(empresa)); }
    // The day in the name is that of the fixed clock. For company 1 and "REMESSA_CLIENTE" this is
    // empresa1/REMESSA_CLIENTE-14-12-2026.txt.
    QString arquivo(int empresa, const char* prefixo) const {
        return QDir(pasta(empresa)).filePath(QString::fromLatin1(prefixo) + QStringLiteral("-14-12-2026.txt"));
    }

    // The window opened for the session's company, on "Carga Inicial" and
    // the given tab of it.
    TF_IntegracaoPedidosRoteirizacao& abre(int empresa, const char* aba = nullptr) {
        // The company has to be in the session before the window is built, since the window takes
        // it from there as it opens.
        host.Valor(QStringLiteral("SELECT \"KAVRO.PKG_KAVRO.SET_EMPRESA\"(?1)"), {rtl::Variant(empresa)});
        // The new window is built before the assignment destroys the previous one. References
        // returned by an earlier call, and widgets or queries reached through them, are dead
        // afterwards.
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        QApplication::processEvents();
        // Entering this page is a step under test too: it opens the list of the current inner tab
        // and sets tabs for some companies.
        apoio::filho<QTabWidget>(*janela, "pgPrincipal")
            ->setCurrentWidget(apoio::filho<QWidget>(*janela, "tbCargaInicial"));
        // Without a tab name the inner page stays where the window itself put it, which the test
        // of the visible tabs needs.
        if (aba)
            apoio::filho<QTabWidget>(*janela, "pgCargaInicial")->setCurrentWidget(apoio::filho<QWidget>(*janela, aba));
        return *janela;
    }
    bool abaVisivel(const char* aba) {
        auto* paginas = apoio::filho<QTabWidget>(*janela, "pgCargaInicial");
        return paginas->isTabVisible(paginas->indexOf(apoio::filho<QWidget>(*janela, aba)));
    }
    // isVisible() is also false when a parent is hidden, so a false says something about the panel
    // itself only while its window is shown, as abre() leaves it.
    bool painelVisivel() { return apoio::filho<QFrame>(*janela, "pnlProgressBar")->isVisible(); }
    // click() does nothing on a disabled button, and otherwise runs the whole handler, dialogs
    // included, before it returns.
    void clica(const char* botao) { apoio::filho<QToolButton>(*janela, botao)->click(); }

    // Reads the ticks in list order and leaves the query past its last row, so a caller that wants
    // a row afterwards must position it again.
    static std::vector<int> marcas(bd::TQuery& q) {
        std::vector<int> r;
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName(QStringLiteral("SELECIONADO")).AsInteger());
        return r;
    }
    // Joins the values stored under one key, in order, such as "11,13". With no rows GROUP_CONCAT
    // gives NULL, which reads as an empty string. In these tests key 2 carries the vehicles, 3 and
    // 4 the product pairs.
    QString clausula(int chave, const char* coluna = "NUMERO") {
        return host
            .Valor(QStringLiteral("SELECT GROUP_CONCAT(V, ',') FROM (SELECT %1 AS V FROM KAVRO.CLAUSULA_IN "
                                  "WHERE CHAVE = %2 ORDER BY NUMERO, CARACTER)")
                       .arg(QLatin1String(coluna))
                       .arg(chave))
            .toString();
    }

    // Families A (1) and B (2), each with groups 1 and 2 and a product in
    // each pair, plus a second active and an inactive product of A-1.
    void cadastraProdutos() {
        // Groups go in out of order, so a sorted list cannot come from insertion order by luck.
        // Product 104 has a description longer than 30 characters with an accent, 105 is inactive,
        // and 106 has no quantity or weights, to show how blanks are exported.
        const char* comandos[] = {
            "INSERT INTO KAVRO_MAT.FAMILIA (CODIGO_FAMILIA, DESCRICAO) VALUES (1, 'Família A'), (2, 'Família B')",
            "INSERT INTO KAVRO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO, ATIVO) VALUES"
            " (2, 2, 'Grupo B2', 1), (1, 2, 'Grupo A2', 1), (2, 1, 'Grupo B1', 1), (1, 1, 'Grupo A1', 1),"
            " (2, 3, 'Fora de uso', 0)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES"
            " (11, 1, 1), (12, 1, 2), (21, 2, 1), (22, 2, 2)",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL,"
            " SEQUENCIAL_LINHA, QUANTIDADE_CAIXA, PESO_BRUTO, PESO_LIQUIDO, SITUACAO) VALUES"
            " (101, 'A11', 'Arroz', 11, 7, 6, 5.1, 0.5, 0),"
            " (102, 'A12', 'Azeite', 12, 7, 1, 1, 1, 0),"
            " (103, 'B21', 'Batata', 21, 8, 1, 1, 1, 0),"
            " (104, 'B22', 'Brócolis congelado em bandeja de isopor', 22, 8, 12, 1234.5, 1200, 0),"
            " (105, 'A11X', 'Abacate', 11, 7, 1, 1, 1, 1),"
            " (106, 'A11B', 'Amendoim', 11, 7, NULL, NULL, NULL, 0)",
        };
        for (const char* c : comandos) host.executa(QString::fromUtf8(c));
    }

    void cadastraVeiculos() {
        // One active vehicle for each company, plus an inactive one of company 1. Vehicle 12 is
        // the one outside SP, for the filter test; 13 has a blank in its plate and a fractional
        // volume, both of which change on the way to the file.
        host.executa(QStringLiteral(
            "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, UF_PLACA, "
            "CAPACIDADE_CARGA, CAPACIDADE_M3, ATIVO_INATIVO) VALUES "
            "(11, 1, 'QWE4R56', 'SP', 12000, 48, 'A'), (12, 4, 'XYZ9K88', 'PR', 6000, 28, 'A'), "
            "(13, 5, 'ABC 1D23', 'SP', 4500, 22.5, 'A'), (14, 1, 'INA0T00', 'SP', 1000, 5, 'I')"));
    }

    // Records the messages shown and gives the answers set by responde(). Texts pile up until
    // limpa(), so a second click in one test needs it before its own texts can be compared as a
    // whole list.
    apoio::DialogosRoteiro dialogos;
    // Removed with its contents when the fixture ends. Within one test it is shared by the windows
    // opened, so files of an earlier case are still there in a later one.
    QTemporaryDir saida;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;

private:
    rtl::TDateTime::Relogio relogioAnterior = nullptr;
};

TEST_F(CargaInicial, AbasPorLayoutEListasAbertasUmaVez) {
    cadastraProdutos();
    struct Caso {
        int empresa;
        bool produtos, veiculos, clientes;
    };
    // REST: as the window opened; Roadnet: as entering "Carga Inicial" set them.
    const Caso casos[] = {{1, true, true, true}, {4, false, true, false}, {5, true, false, true}};
    // Each pass replaces the window, since the tabs shown are settled as it opens and as "Carga
    // Inicial" is entered.
    for (const Caso& c : casos) {
        abre(c.empresa);
        EXPECT_EQ(abaVisivel("tbProdutos"), c.produtos) << c.empresa;
        EXPECT_EQ(abaVisivel("tbVeiculos"), c.veiculos) << c.empresa;
        EXPECT_EQ(abaVisivel("tbCargaClientes"), c.clientes) << c.empresa;
    }

    // Opened again for company 1: the loop ended on the Roadnet company, whose window has no
    // vehicles tab.
    auto& j = abre(1);
    ASSERT_TRUE(j.qryProdutos.Active());
    // A list is opened when its tab is first entered, so the vehicles stay closed until the switch
    // below.
    EXPECT_FALSE(j.qryVeiculos.Active());
    // The list has one row for each family and group, not for each product: A-1 has three products
    // and still counts once.
    EXPECT_EQ(j.qryProdutos.RecordCount(), 4);  // the group out of use is not offered
    // Grid rows count from zero and the list is sorted by family and group, so row 1 is A-2. The
    // tick lives only in the open query, hence a reopened list would lose it.
    apoio::filho<ui::GradeDados>(j, "cxGridProdutos")
        ->modelo()
        .alteraValor(1, QStringLiteral("SELECIONADO"), rtl::Variant(1));
    apoio::filho<QTabWidget>(j, "pgCargaInicial")->setCurrentWidget(apoio::filho<QWidget>(j, "tbVeiculos"));
    EXPECT_TRUE(j.qryVeiculos.Active());
    apoio::filho<QTabWidget>(j, "pgCargaInicial")->setCurrentWidget(apoio::filho<QWidget>(j, "tbProdutos"));
    // The outer page is left and entered as well, because that path has its own chance of
    // reopening the list.
    apoio::filho<QTabWidget>(j, "pgPrincipal")->setCurrentWidget(apoio::filho<QWidget>(j, "tabPedidos"));
    apoio::filho<QTabWidget>(j, "pgPrincipal")->setCurrentWidget(apoio::filho<QWidget>(j, "tbCargaInicial"));
    // Not reopened: the tick is still there, and so is the order.
    EXPECT_EQ(marcas(j.qryProdutos), (std::vector<int>{0, 1, 0, 0}));
    j.qryProdutos.First();
    EXPECT_EQ(j.qryProdutos.FieldByName(QStringLiteral("GRUPO")).AsString(), QStringLiteral("Grupo A1"));
    EXPECT_EQ(j.qryProdutos.FieldByName(QStringLiteral("FAMILIA")).AsString(), QStringLiteral("Família A"));
}

TEST_F(CargaInicial, ListaDeClientesDoPeriodo) {
    // 8 + 52 = 60 characters, long enough to be cut at 45 before the number is added.
    const QString rua60 = QStringLiteral("Avenida ") + QString(52, u'B');
    // Client 10 has two delivery places and must give two rows; 50 has the same place twice and
    // must give one; 20 has none and falls back on its own address. Clients 30 and 40 have a
    // foreign and a missing state, and both must be left out.
    const char* comandos[] = {
        "INSERT INTO KAVRO_FIN.TIPO_CADASTRO (CODIGO_TIPO_CADASTRO, CODIGO) VALUES (1, 'VAREJO')",
        "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP,"
        " LATITUDE, LONGITUDE, SITUACAO, CODIGO_TIPO_CADASTRO) VALUES"
        " (10, 'Distribuidora AÇÃO e Comércio Ltda', '12.345.678/0001-95', 'Rua Própria', '1', 'Centro', 'Campinas',"
        "  'SP', '13000-000', '-22.123456789', NULL, 'A', 1),"
        " (20, 'Bar do Zé', NULL, 'Rua Dois', '77', 'Savassi', 'Belo Horizonte', 'MG', '30140-071', NULL, NULL, 'I', "
        "NULL),"
        " (30, 'Exterior Ltda', NULL, 'Calle 1', '1', NULL, 'Montevidéu', 'ex', NULL, NULL, NULL, 'A', NULL),"
        " (40, 'Sem Estado Ltda', NULL, 'Rua X', '1', NULL, 'Algum', NULL, NULL, NULL, NULL, 'A', NULL),"
        " (50, 'Mercado Duplo', NULL, 'Rua Própria', '2', NULL, 'Campinas', 'SP', NULL, NULL, NULL, 'A', NULL),"
        " (60, 'Emitido Ltda', NULL, 'Rua E', '6', NULL, 'Campinas', 'SP', NULL, NULL, NULL, 'A', NULL),"
        " (70, 'Faturado Ltda', NULL, 'Rua F', '7', NULL, 'Campinas', 'SP', NULL, NULL, NULL, 'A', NULL),"
        " (80, 'Cancelado Ltda', NULL, 'Rua C', '8', NULL, 'Campinas', 'SP', NULL, NULL, NULL, 'A', NULL),"
        " (90, 'Comprador Ltda', NULL, 'Rua G', '9', NULL, 'Campinas', 'SP', NULL, NULL, NULL, 'A', NULL),"
        " (95, 'Outra Empresa Ltda', NULL, 'Rua H', '9', NULL, 'Campinas', 'SP', NULL, NULL, NULL, 'A', NULL)",
        "INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO, "
        "CIDADE,"
        " UF, CEP, LATITUDE, LONGITUDE) VALUES"
        " (1, 10, ?1, '1234', 'Distrito', 'Sumaré', 'SP', '13170-000', '-99.9', '-47.987654321'),"
        " (2, 10, '  Rua Sem Número  ', NULL, NULL, 'Hortolândia', 'SP', NULL, NULL, NULL),"
        " (3, 50, 'Rua Doca', '5', NULL, 'Campinas', 'SP', NULL, NULL, NULL),"
        " (4, 50, 'Rua Doca', '5', NULL, 'Campinas', 'SP', NULL, NULL, NULL)",
    };
    for (const char* c : comandos) {
        const QString sql = QString::fromUtf8(c);
        // The value is bound just for the statement that holds the ?1 marker; the others take an
        // empty list, so that parameters and markers agree in number.
        host.executa(sql, sql.contains(QLatin1String("?1")) ? std::vector<rtl::Variant>{rtl::Variant(rua60)}
                                                            : std::vector<rtl::Variant>{});
    }
    // Issued in the period unless said; billed in it unless said.
    const struct {
        // Each order tests one rule: 1 and 2 share a client that must not repeat, 6 is billed
        // outside the period, 7 is issued outside it, 8 is cancelled, 10 belongs to another
        // company. In order 9 the shipping client 20 takes the place of buyer 90.
        qint64 pedido, empresa, cliente;
        rtl::Variant clienteRemessa;
        const char *situacao, *emissao, *faturamento;
    } pedidos[] = {
        {1, 1, 10, {}, "L", "2026-12-10 09:00:00", "2026-12-11 10:00:00"},
        {2, 1, 10, {}, "F", "2026-12-12 09:00:00", "2026-12-12 10:00:00"},
        {3, 1, 30, {}, "L", "2026-12-10 09:00:00", "2026-12-11 10:00:00"},
        {4, 1, 40, {}, "L", "2026-12-10 09:00:00", "2026-12-11 10:00:00"},
        {5, 1, 50, {}, "L", "2026-12-10 09:00:00", "2026-12-11 10:00:00"},
        {6, 1, 60, {}, "L", "2026-12-10 09:00:00", "2024-01-01 10:00:00"},
        {7, 1, 70, {}, "L", "2024-01-01 09:00:00", "2026-12-14 18:00:00"},
        {8, 1, 80, {}, "C", "2026-12-10 09:00:00", "2026-12-11 10:00:00"},
        {9, 1, 90, 20, "L", "2026-12-10 09:00:00", "2026-12-11 10:00:00"},
        {10, 5, 95, {}, "L", "2026-12-10 09:00:00", "2026-12-11 10:00:00"},
    };
    apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
    for (const auto& p : pedidos)
        cadastro.pedido(p.pedido, p.empresa,
                        {{"CODIGO_CLIENTE", p.cliente},
                         {"CODIGO_CLIENTE_REMESSA", p.clienteRemessa},
                         {"SITUACAO", p.situacao},
                         {"DATA_EMISSAO", p.emissao},
                         {"DATA_FATURAMENTO", p.faturamento}});

    auto& j = abre(1, "tbCargaClientes");
    EXPECT_FALSE(j.Q_CargaIinicialCliente.Active());  // opened by "&Localizar"
    // The default start lies 360 days before the fixed day, 14/12/2026. The orders' dates in
    // January 2024 are therefore out of the period and those of December 2026 are in.
    EXPECT_EQ(apoio::filho<QDateEdit>(j, "cxDtInicialCargaDados")->date(), QDate(2025, 12, 19));

    struct Linha {
        int cliente;
        QString razaoSocial, endereco, estado;
    };
    const QString acao = QStringLiteral("Distribuidora ACAO e Comércio ");  // replaced, then 30 characters
    // The long street is cut to 45 characters and then gets ",1234". The second place shows that
    // outer blanks are trimmed and that a missing number still leaves the comma.
    const std::vector<Linha> doDistribuidor{{10, acao, rua60.left(45) + QStringLiteral(",1234"), QStringLiteral("SP")},
                                            {10, acao, QStringLiteral("Rua Sem Número,"), QStringLiteral("SP")}};
    const Linha bar{20, QStringLiteral("Bar do Zé"), QStringLiteral("Rua Dois,77"), QStringLiteral("MG")};
    const Linha duplo{50, QStringLiteral("Mercado Duplo"), QStringLiteral("Rua Doca,5"), QStringLiteral("SP")};
    struct Caso {
        const char* filtro;
        std::vector<Linha> linhas;
    };
    // The two filters differ in one client: "E" goes by the issue date and brings 60, "F" by the
    // billing date and brings 70. Rows are expected by client name, then address, which is why 60
    // and 70 both stand before "Mercado Duplo".
    const Caso casos[] = {
        {"E",
         {bar,
          doDistribuidor[0],
          doDistribuidor[1],
          {60, QStringLiteral("Emitido Ltda"), QStringLiteral("Rua E,6"), QStringLiteral("SP")},
          duplo}},
        {"F",
         {bar,
          doDistribuidor[0],
          doDistribuidor[1],
          {70, QStringLiteral("Faturado Ltda"), QStringLiteral("Rua F,7"), QStringLiteral("SP")},
          duplo}},
    };
    for (const Caso& c : casos) {
        // The setting is changed under an open window, so the next search has to work with the
        // value now in the table, not the one present when the window opened.
        host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET ROTEIRIZAR_PEDIDOS_FILTRO = ?1"),
                     {rtl::Variant(QString::fromLatin1(c.filtro))});
        clica("B_Localizar");
        bd::TQuery& q = j.Q_CargaIinicialCliente;
        // The count must hold before the walk below, which pairs rows with expectations by
        // position and would otherwise report one missing row as many wrong fields.
        ASSERT_EQ(q.RecordCount(), static_cast<int>(c.linhas.size())) << c.filtro;
        q.First();
        for (const Linha& l : c.linhas) {
            EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsInteger(), l.cliente) << c.filtro;
            EXPECT_EQ(q.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString(), l.razaoSocial) << c.filtro;
            EXPECT_EQ(q.FieldByName(QStringLiteral("ENDERECO")).AsString(), l.endereco) << c.filtro;
            EXPECT_EQ(q.FieldByName(QStringLiteral("ESTADO")).AsString(), l.estado) << c.filtro;
            q.Next();
        }
    }
    // Checks the sample itself: 45 characters and ",1234" fill exactly the 50 of the address, so
    // the case does sit on the limit.
    EXPECT_EQ(rua60.left(45).size() + 5, 50);

    // The other columns, on the distributor's first location: the client's
    // own coordinate first, the location's where the client has none.
    bd::TQuery& q = j.Q_CargaIinicialCliente;
    // Record numbers start at 1. The list is still that of filter "F", with the bar in first place
    // and the distributor's first delivery place in second.
    q.SetRecNo(2);
    // Coordinates are cut, not rounded: -22.123456789 becomes -22.123456, where rounding would end
    // in 7. The place's own latitude of -99.9 must not appear, as the client has one. The channel
    // keeps five letters of VAREJO, and the postal code and CNPJ keep their digits alone.
    const std::pair<const char*, const char*> colunas[] = {
        {"MUNICIPIO", "Sumaré"}, {"BAIRRO", "Distrito"},     {"CEP", "13170000"},         {"CANAL", "VAREJ"},
        {"SITUACAO", "0"},       {"LATITUDE", "-22.123456"}, {"LONGITUDE", "-47.987654"}, {"HORA_INICIAL", "0000"},
        {"HORA_FINAL", "0000"},  {"CNPJ", "12345678000195"}};
    for (const auto& [coluna, valor] : colunas)
        EXPECT_EQ(q.FieldByName(QString::fromLatin1(coluna)).AsString(), QString::fromUtf8(valor)) << coluna;
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("1"));  // the bar is inactive

    // "Gerar Carga": the PathFind client file of every row, no question and no
    // message, and the list back again.
    clica("SpeedButton2");
    // Five records, each ended by a line break, split into six pieces, the last one empty. There
    // is no header, so piece 1 is the second row of the list.
    const QList<QByteArray> registros = conteudo(arquivo(1, "REMESSA_CLIENTE")).split('\n');
    ASSERT_EQ(registros.size(), 6);
    // The client code takes 15 bytes from offset 2, and the address 50 bytes from offset 47.
    // Without its comma the address has 49 characters, so one blank of padding is expected.
    EXPECT_EQ(registros[1].mid(2, 15), a("10", 15));
    EXPECT_EQ(registros[1].mid(47, 50),
              a((rua60.left(45) + QStringLiteral("1234")).toLatin1(), 50));  // the file drops commas
    EXPECT_TRUE(dialogos.textos().isEmpty());
    EXPECT_TRUE(j.Q_CargaIinicialCliente.Active());
    EXPECT_EQ(j.Q_CargaIinicialCliente.RecordCount(), 5);
}

TEST_F(CargaInicial, ClientesDoRoadnetComVirgulaNasCoordenadas) {
    // The coordinate is stored with a point; the export has to turn it into a comma for this
    // layout.
    apoio::CadastroRoteirizacao(host.conexaoDono())
        .clienteEmCampinas(7, QStringLiteral("Casa Sete"), QStringLiteral("-23.5505"))
        .pedido(1, 5, {{"CODIGO_CLIENTE", 7}, {"SITUACAO", "L"}, {"DATA_EMISSAO", "2026-12-10 09:00:00"}});
    auto& j = abre(5, "tbCargaClientes");
    clica("B_Localizar");
    ASSERT_EQ(j.Q_CargaIinicialCliente.RecordCount(), 1);
    clica("SpeedButton2");
    // Ten bytes from offset 193 hold the latitude: "-23,5505" has eight characters, so two blanks
    // follow.
    EXPECT_EQ(conteudo(arquivo(5, "REMESSA_CLIENTE")).mid(193, 10), QByteArray("-23,5505  "));
    // Unlike the PathFind client load, this one ends with a success message.
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::SUCESSO_GERACAO});
    EXPECT_EQ(j.Q_CargaIinicialCliente.RecordCount(), 1);
}

TEST_F(CargaInicial, ProdutosDosParesMarcadosNoArquivoDeCadaLayout) {
    cadastraProdutos();
    struct Caso {
        int empresa;
        QByteArray esperado;
    };
    const QByteArray zeros30(30, '0');
    // A11B comes before A11 because rows go by description, Amendoim before Arroz. The missing
    // quantity and weights become zeros, and 0.5 becomes ".50" before it is padded. The text is
    // Latin-1, one byte a letter, so widths hold. The literal is split after \xF3 because the "c"
    // that follows is a hex digit and would be read as part of the escape.
    const Caso casos[] = {
        {1, a("A11B", 15) + a("7", 10) + a("Amendoim", 60) + "  " + n("", 5) + n("", 15) + n("", 15) + zeros30 +
                "A\r\n" + a("A11", 15) + a("7", 10) + a("Arroz", 60) + "  " + n("6.00", 5) + n("5.10", 15) +
                n(".50", 15) + zeros30 + "A\r\n" + a("B22", 15) + a("8", 10) +
                a("Br\xF3"
                  "colis congelado em bandeja",
                  60) +
                "  " + n("12.00", 5) + n("1234.50", 15) + n("1200.00", 15) + zeros30 + "A\r\n"},
        {5, QByteArray("A11B;Amendoim;\r\nA11;Arroz;\r\nB22;Br\xF3"
                       "colis congelado em bandeja ;\r\n")},
    };
    for (const Caso& c : casos) {
        dialogos.limpa();
        auto& j = abre(c.empresa, "tbProdutos");
        ui::ModeloGrade& modelo = apoio::filho<ui::GradeDados>(j, "cxGridProdutos")->modelo();
        // Row 0 is A-1. With A-1 and B-2 ticked, families 1 and 2 and groups 1 and 2 are all
        // present, so matching the two lists separately would also let in A-2 and B-1. The
        // expected files hold neither Azeite nor Batata, which proves that pairs are matched.
        modelo.alteraValor(0, QStringLiteral("SELECIONADO"), rtl::Variant(1));
        modelo.alteraValor(3, QStringLiteral("SELECIONADO"), rtl::Variant(1));  // B-2
        // The cursor is put on a row of its own so that the check after the export can tell
        // whether reading the ticks moved it.
        j.qryProdutos.SetRecNo(3);
        dialogos.responde(true);
        clica("btnCargaProdutos");

        EXPECT_EQ(conteudo(arquivo(c.empresa, "REMESSA_PRODUTO")), c.esperado) << c.empresa;
        EXPECT_EQ(dialogos.textos(), (QStringList{PERGUNTA_PRODUTOS, apoio::SUCESSO_GERACAO})) << c.empresa;
        EXPECT_EQ(dialogos.mostrados().front().titulo, j.windowTitle());
        // The stored keys outlive the export and can be read here. Both cases expect the same
        // lists, so keys of the first run must not add up with those of the second.
        EXPECT_EQ(clausula(3), QStringLiteral("1,2"));
        EXPECT_EQ(clausula(3, "CARACTER"), QStringLiteral("1,2"));
        EXPECT_EQ(clausula(4), QStringLiteral("1,2"));
        EXPECT_EQ(j.qryProdutos.RecNo(), 3);
        EXPECT_FALSE(painelVisivel());
    }
    // The weights as Oracle's format writes them: no zero before the point.
    bd::TQuery& fonte = janela->qryCargaInicialProduto;
    fonte.Open();
    ASSERT_TRUE(fonte.Locate(QStringLiteral("CODIGO_PRODUTO"), rtl::Variant(QStringLiteral("A11"))));
    EXPECT_EQ(fonte.FieldByName(QStringLiteral("PESO_LIQUIDO")).AsString(), QStringLiteral(".50"));
    EXPECT_EQ(fonte.FieldByName(QStringLiteral("PESO_BRUTO")).AsString(), QStringLiteral("5.10"));
}

TEST_F(CargaInicial, ProdutosSemMarcaOuSemConfirmacaoNadaGravam) {
    cadastraProdutos();
    auto& j = abre(1, "tbProdutos");
    // Refusing ends the load at the question, although nothing is ticked: the selection is checked
    // after the confirmation, as the second click shows.
    dialogos.responde(false);
    clica("btnCargaProdutos");
    EXPECT_EQ(dialogos.textos(), QStringList{PERGUNTA_PRODUTOS});

    dialogos.limpa();
    dialogos.responde(true);
    clica("btnCargaProdutos");
    EXPECT_EQ(dialogos.textos(), (QStringList{PERGUNTA_PRODUTOS, SEM_REGISTRO}));
    EXPECT_EQ(dialogos.mostrados().back().icone, ui::Icone::Erro);
    // The refusal comes before any output, so not even the company's folder may have been created.
    EXPECT_FALSE(QFileInfo::exists(pasta(1)));
    EXPECT_FALSE(painelVisivel());
    EXPECT_TRUE(j.qryProdutos.Active());

    // No export folder: the writer refuses, and nothing lands anywhere else.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET CAMINHO_GRAVACAO_ARQUIVO_EXP = NULL"));
    j.cmbEmpresaCloseUp();  // the settings row read again
    // Without a tick the load would stop at the message for an empty selection and would not reach
    // the writer.
    apoio::filho<ui::GradeDados>(j, "cxGridProdutos")
        ->modelo()
        .alteraValor(0, QStringLiteral("SELECIONADO"), rtl::Variant(1));
    dialogos.limpa();
    dialogos.responde(true);
    clica("btnCargaProdutos");
    // Has to stop the test when it fails, since the next check reads the second text by index.
    // Only the start of that text is compared; the rest is the error's own wording.
    ASSERT_EQ(dialogos.textos().size(), 2);
    EXPECT_TRUE(dialogos.textos()[1].startsWith(
        QStringLiteral("Não foi possível gerar o arquivo de remessa para produtos! \nOcorreu o seguinte erro: ")))
        << dialogos.textos()[1].toStdString();
    EXPECT_FALSE(painelVisivel());
}

TEST_F(CargaInicial, MarcasDosVeiculosSeguemOFiltroDaGrade) {
    cadastraVeiculos();
    auto& j = abre(1, "tbVeiculos");
    ASSERT_EQ(j.qryVeiculos.RecordCount(), 3);  // of every company, the inactive one left out
    auto* grade = apoio::filho<ui::GradeDados>(j, "cxGridVeiculos");
    // Hides vehicle 12, of PR, from the grid while it stays in the query. The buttons must act on
    // the rows the user can see.
    grade->visao().defineFiltro(grade->modelo().colunaDoCampo(QStringLiteral("UF_PLACA")), QStringLiteral("SP"));

    struct Passo {
        const char* botao;
        std::vector<int> marcas;  // vehicles 11, 12, 13
    };
    // The steps build on each other, so their order matters. An inversion that reached hidden rows
    // would turn {1, 0, 1} into {0, 1, 0}; here 12 stays at 0. The last step leaves 11 and 13
    // ticked for the export below.
    const Passo passos[] = {
        {"btnSelecionarTodosVeiculos", {1, 0, 1}},
        {"btnInverterSelecaoVeiculos", {0, 0, 0}},
        {"btnInverterSelecaoVeiculos", {1, 0, 1}},
    };
    for (const Passo& p : passos) {
        clica(p.botao);
        std::vector<int> obtidas;
        for (int codigo : {11, 12, 13}) {
            // Locate searches the query, where the filtered-out vehicle can still be found, and
            // gives the ticks by code whatever the order of the list.
            ASSERT_TRUE(j.qryVeiculos.Locate(QStringLiteral("CODIGO"), rtl::Variant(codigo)));
            obtidas.push_back(j.qryVeiculos.FieldByName(QStringLiteral("SELECIONADO")).AsInteger());
        }
        EXPECT_EQ(obtidas, p.marcas) << p.botao;
        EXPECT_FALSE(painelVisivel()) << p.botao;
        EXPECT_TRUE(apoio::filho<QLabel>(j, "cxLblProgressBar")->text().isEmpty()) << p.botao;
        // The grid must accept repaints again after the bulk change, or it would stay frozen with
        // old ticks.
        EXPECT_TRUE(grade->updatesEnabled()) << p.botao;
    }

    // The file of the ticked vehicles, by plate.
    dialogos.responde(true);
    clica("btnCargaVeiculos");
    EXPECT_EQ(dialogos.textos(), (QStringList{PERGUNTA_VEICULOS, apoio::SUCESSO_GERACAO}));
    // Capacities are written in hundredths: 4500 becomes 450000 and 22.5 becomes 2250. The plate
    // loses its blank, and rows follow the plate, so 13 comes before 11. Vehicle 13 belongs to
    // company 5 and is still written to the file of company 1.
    EXPECT_EQ(conteudo(arquivo(1, "REMESSA_VEICULO")),
              a("ABC1D23", 20) + n("13", 15) + "000" + n("450000", 9) + n("", 14) + n("2250", 10) + "\r\n" +
                  a("QWE4R56", 20) + n("11", 15) + "000" + n("1200000", 9) + n("", 14) + n("4800", 10) + "\r\n");
    EXPECT_EQ(clausula(2), QStringLiteral("11,13"));
    EXPECT_FALSE(painelVisivel());

    dialogos.limpa();
    clica("btnDesmarcarTodosVeiculos");
    dialogos.responde(true);
    clica("btnCargaVeiculos");
    EXPECT_EQ(dialogos.textos(), (QStringList{PERGUNTA_VEICULOS, SEM_VEICULO}));
    // The keys 11 and 13 of the previous load are gone even though this load was refused, so a
    // stale selection cannot be taken for the current one.
    EXPECT_TRUE(clausula(2).isEmpty());
    EXPECT_FALSE(painelVisivel());
}

TEST_F(CargaInicial, EnviarDoRestGuardaOsVeiculosMarcados) {
    cadastraVeiculos();
    auto& j = abre(4, "tbVeiculos");
    EXPECT_EQ(apoio::filho<QToolButton>(j, "btnCargaVeiculos")->text(), QStringLiteral("Enviar"));
    ASSERT_TRUE(j.qryVeiculos.Locate(QStringLiteral("CODIGO"), rtl::Variant(12)));
    // RecNo counts from 1 and grid rows from 0, hence the subtraction. This holds while the grid
    // is neither filtered nor sorted apart from its query.
    apoio::filho<ui::GradeDados>(j, "cxGridVeiculos")
        ->modelo()
        .alteraValor(j.qryVeiculos.RecNo() - 1, QStringLiteral("SELECIONADO"), rtl::Variant(1));
    dialogos.responde(true);
    // The ticked vehicles go to the trip-monitoring form, whose log is closed as it comes up.
    bool log = false;
    // The click below does not return while the modal form is open. The timer fires inside the
    // form's own event loop, so it must be started before the click; without it the test would
    // hang.
    QTimer vigia;
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        TF_IntegracaoMonitoramentoViagens* f = F_IntegracaoMonitoramentoViagens;
        // The form may exist before it is on screen, so ticks are ignored until it is both visible
        // and modal; closing it earlier would not end the modal wait.
        if (!f || !f->isVisible() || !f->isModal()) return;
        log = true;
        f->close();
    });
    vigia.start();
    clica("btnCargaVeiculos");
    EXPECT_TRUE(log);
    // Only the first message is fixed here; what the monitoring form may add after it is left
    // open.
    ASSERT_FALSE(dialogos.textos().isEmpty());
    EXPECT_EQ(dialogos.textos().front(), PERGUNTA_VEICULOS);
    EXPECT_EQ(clausula(2), QStringLiteral("12"));
    EXPECT_FALSE(QFileInfo::exists(pasta(4)));
}

// The caption is set for the company the window opened with, and the vehicle
// load does what it reads, whichever company is chosen afterwards: a REST
// company (4) chosen in a window opened on a PathFind one writes the vehicle
// file, a window opened on the REST company keeps sending through the
// trip-monitoring form.
TEST_F(CargaInicial, CargaDeVeiculosSegueOTextoDoBotaoAposTrocarDeEmpresa) {
    cadastraVeiculos();
    // The second company of each pair is the one chosen in the combo box; envia tells whether the
    // monitoring form must come up.
    const struct {
        int abre, escolhe;
        const char* legenda;
        bool envia;
    } casos[] = {
        {1, 4, "Gerar Carga", false},
        {4, 1, "Enviar", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.abre);
        auto& j = abre(c.abre, "tbVeiculos");
        auto* combo = apoio::filho<QComboBox>(j, "cmbEmpresa");
        combo->setCurrentIndex(combo->findData(c.escolhe));
        // Setting the index from code does not close a drop-down list, so the handler that reacts
        // to the user's choice is called by hand.
        j.cmbEmpresaCloseUp();
        EXPECT_EQ(apoio::filho<QToolButton>(j, "btnCargaVeiculos")->text(), QString::fromUtf8(c.legenda));
        ASSERT_TRUE(j.qryVeiculos.Locate(QStringLiteral("CODIGO"), rtl::Variant(12)));
        apoio::filho<ui::GradeDados>(j, "cxGridVeiculos")
            ->modelo()
            .alteraValor(j.qryVeiculos.RecNo() - 1, QStringLiteral("SELECIONADO"), rtl::Variant(1));
        // The watch runs in the file-writing case as well, where log staying false proves that the
        // form did not open.
        bool log = false;
        QTimer vigia;
        vigia.setInterval(10);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            TF_IntegracaoMonitoramentoViagens* f = F_IntegracaoMonitoramentoViagens;
            if (!f || !f->isVisible() || !f->isModal()) return;
            log = true;
            f->close();
        });
        vigia.start();
        dialogos.limpa();
        dialogos.responde(true);
        clica("btnCargaVeiculos");
        EXPECT_EQ(log, c.envia);
        ASSERT_FALSE(dialogos.textos().isEmpty());
        EXPECT_EQ(dialogos.textos().front(), PERGUNTA_VEICULOS);
        if (c.envia) {
            // The first case wrote to the folder of company 4 and this one looks in that of
            // company 1, so no file from an earlier pass can disturb the check.
            EXPECT_FALSE(QFileInfo::exists(arquivo(c.escolhe, "REMESSA_VEICULO")));
        } else {
            EXPECT_EQ(dialogos.textos(), (QStringList{PERGUNTA_VEICULOS, apoio::SUCESSO_GERACAO}));
            // The caption decides what is done, but the company chosen afterwards decides the
            // folder.
            EXPECT_TRUE(conteudo(arquivo(c.escolhe, "REMESSA_VEICULO")).startsWith("XYZ9K88"));
        }
    }
}

// The lookup of the delivery window, answered by closing it.
class PesquisaCancelada {
public:
    PesquisaCancelada() {
        // The window reaches the lookup through this global pointer, so swapping it puts pesquisa_
        // in its place. The old value is kept for the destructor.
        anterior_ = F_PesquisaGlobal5;
        F_PesquisaGlobal5 = &pesquisa_;
        QObject::connect(&relogio_, &QTimer::timeout, [this] {
            // Acts only when its own dialog is the active modal window, so other dialogs are left
            // alone and abertas counts just the lookups it closed.
            if (QWidget* w = QApplication::activeModalWidget(); w == &pesquisa_) {
                ++abertas;
                pesquisa_.reject();
            }
        });
        relogio_.start(5);
    }
    // The pointer is restored in the body, before the members are destroyed, so it does not point
    // at a dead dialog.
    ~PesquisaCancelada() { F_PesquisaGlobal5 = anterior_; }
    int abertas = 0;

private:
    TF_PesquisaGlobal5 pesquisa_;
    TF_PesquisaGlobal5* anterior_;
    // Declared last and so destroyed first: no tick can reach pesquisa_ once it is gone.
    QTimer relogio_;
};

TEST_F(CargaInicial, JanelaDeEntregaPorAbaTeclaEPesquisaCancelada) {
    apoio::CadastroRoteirizacao(host.conexaoDono()).cadastrosDosPedidos();
    auto& j = abre(1);
    apoio::filho<QTabWidget>(j, "pgPrincipal")->setCurrentWidget(apoio::filho<QWidget>(j, "tabPedidos"));
    auto* caixa = apoio::filho<QCheckBox>(j, "cbJanela");
    auto* edicao = apoio::filho<TNumEdit>(j, "edtJanela");
    auto* rotulo = apoio::filho<QLabel>(j, "lblJanela");
    PesquisaCancelada pesquisa;

    QTest::keyClick(edicao, Qt::Key_F3);  // the button is disabled: nothing opens
    // Gives the 5 ms timer several turns, so that a lookup opened late would still be counted.
    QTest::qWait(30);
    EXPECT_EQ(pesquisa.abertas, 0);

    caixa->click();
    // Both values are set directly, with no lookup, so that they can be recognised after the tab
    // changes below.
    edicao->setValue(2);
    rotulo->setText(QStringLiteral("Tarde"));
    auto* paginas = apoio::filho<QTabWidget>(j, "pgPedidos");
    paginas->setCurrentWidget(apoio::filho<QWidget>(j, "tabPedidoRoteirizado"));
    // The routed orders' tab switches off the four controls together; coming back to the sent
    // orders must enable them without clearing the value or the label.
    for (const char* nome : {"cbJanela", "edtJanela", "btnJanela", "lblJanela"})
        EXPECT_FALSE(apoio::filho<QWidget>(j, nome)->isEnabled()) << nome;
    paginas->setCurrentWidget(apoio::filho<QWidget>(j, "tabPedidoEnviado"));
    for (const char* nome : {"cbJanela", "edtJanela", "btnJanela", "lblJanela"})
        EXPECT_TRUE(apoio::filho<QWidget>(j, nome)->isEnabled()) << nome;
    EXPECT_EQ(edicao->Value(), 2.0);
    EXPECT_EQ(rotulo->text(), QStringLiteral("Tarde"));

    // With the box ticked the same key opens the lookup. The call returns once the timer has
    // rejected it, so the count can be read at once. Cancelling does not keep the old choice: 2
    // and "Tarde" give way to 0 and "<Todas>".
    QTest::keyClick(edicao, Qt::Key_F3);
    EXPECT_EQ(pesquisa.abertas, 1);
    EXPECT_EQ(edicao->Value(), 0.0);
    EXPECT_EQ(rotulo->text(), QStringLiteral("<Todas>"));
}

}  // namespace
