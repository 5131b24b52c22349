/*
 * Runs the Roadnet export writers against a small order base and compares the text files they
 * leave with golden files, byte by byte. The fixture freezes the clock, so the date in file names
 * is known, and gives each test a temporary folder, a progress recorder and a dialog recorder. A
 * test normally loads the rows with cadastra(), then runs exporta() or a single writer over
 * queries that are set up but not opened, and finally checks paths, contents, dialogs and panel
 * state. Number separators are module-wide state, so tests that depend on them hold a guard that
 * restores them. One test needs no order base and formats order lines straight from literal
 * SELECTs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include "base/U_RotinasBD.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"
#include "roteirizacao/U_ExportacaoRoadnetClientes.h"
#include "roteirizacao/U_ExportacaoRoadnetPedidos.h"
#include "roteirizacao/U_ExportacaoRoadnetProdutos.h"
#include "tests/apoio/Arquivos.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/ProgressoTeste.h"

namespace {

using apoio::conteudo;

const QString DADOS_ROADNET = QStringLiteral(KAVRO_DADOS_TESTE "/roadnet/");
// Day, month and year as they appear in the exported file names. It has to agree with the clock
// set in the fixture's constructor; changing one without the other makes every path from arquivo()
// miss.
const QString DATA = QStringLiteral("14-12-2026");

// The module's separators for one test: decimal comma and thousands point
// unless told otherwise.
class Separadores {
public:
    // The whole settings object is copied in the initializer list, before the body changes the two
    // separators. Copying it later would save the changed values and leak them into the tests that
    // follow.
    Separadores(QChar decimal = u',', QChar milhar = u'.') : anterior_(rtl::FormatSettings()) {
        rtl::FormatSettings().DecimalSeparator = decimal;
        rtl::FormatSettings().ThousandSeparator = milhar;
    }
    // Runs on scope exit, so the settings come back even when a failed ASSERT leaves the test
    // early.
    ~Separadores() { rtl::FormatSettings() = anterior_; }

private:
    rtl::TFormatSettings anterior_;
};

// The module over the host's session, the server's clock at 14/12/2026 22:15:30.
class Roadnet : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    Roadnet() {
        // trocaRelogio installs the new clock and hands back the one it replaces, which the
        // destructor reinstalls; without that, later tests in the process would stay in December
        // 2026.
        relogioAnterior =
            rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30)); });
        // The host's clock offset is state shared beyond this fixture. At 22:15:30 a shift forward
        // of 1 h 44 min 30 s already reaches the 15th, and the names would no longer match DATA.
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        // Only the path is built here. The folder does not exist yet, so a test that does not call
        // criaVazio() also shows that the writer creates it.
        pasta = QDir(saida.path()).filePath(QStringLiteral("roadnet"));
    }
    ~Roadnet() override { rtl::TDateTime::trocaRelogio(relogioAnterior); }

    // Leaves the query closed: the writers open it themselves, and tests check that it is closed
    // again afterwards.
    void consulta(bd::TQuery& q, const QString& sql) {
        q.SetDatabaseName(bd::nomeBancoModulo());
        q.SQL().SetText(sql);
    }

    // Two orders of company 1 with two and three items, weights of products
    // classified CCO, a representative whose name holds a ";", a client with
    // a delivery location; one order of company 2.
    void cadastra() {
        // A default Variant stands for NULL in the columns below.
        const rtl::Variant nulo;
        // Some rows are there to force a choice. Order 1002 names client 999, which is not
        // registered, so its client data can only come from 456 and delivery location 9; 456
        // itself has no coordinates, while the location has them. Item 1's quantity of 1234.5 is
        // large enough to need a thousands separator. Expected values in the golden files rest on
        // these rows, so a change here means changing those too.
        apoio::CadastroRoteirizacao(host.conexaoDono())
            .empresa(1, {{"RAZAO_SOCIAL", "Laticínios Campo Verde"}})
            .empresa(2, {{"RAZAO_SOCIAL", "Outra"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "SP"}, {"NOME", "São Paulo"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "MG"}, {"NOME", "Minas Gerais"}})
            .linha(QStringLiteral("KAVRO_FIN.TIPO_CADASTRO"),
                   {{"CODIGO_TIPO_CADASTRO", 1}, {"CODIGO", "VAREJO01"}, {"DESCRICAO", "Varejo"}})
            .linha(QStringLiteral("KAVRO_FIN.REPRESENTANTE"), {{"CODIGO_REPRESENTANTE", 7},
                                                               {"RAZAO_SOCIAL", "CONCEIÇÃO; REPRESENTAÇÕES"},
                                                               {"NOME_FANTASIA", "Conceição"}})
            .cliente(123, {{"RAZAO_SOCIAL", "JOSÉ DA CONCEIÇÃO & FILHOS"},
                           {"ENDERECO", "Avenida Paulista"},
                           {"NUMERO", "1500"},
                           {"BAIRRO", "Bela Vista"},
                           {"CIDADE", "São Paulo"},
                           {"UF", "SP"},
                           {"CEP", "01310-100"},
                           {"LATITUDE", "-23.5505"},
                           {"LONGITUDE", "-46.633308123"},
                           {"SITUACAO", "A"},
                           {"CGC", "12.345.678/0001-95"},
                           {"CODIGO_TIPO_CADASTRO", 1}})
            .cliente(456, {{"RAZAO_SOCIAL", "Mercado Boa Vista"},
                           {"ENDERECO", "Rua Principal"},
                           {"NUMERO", nulo},
                           {"BAIRRO", "Vila Nova"},
                           {"CIDADE", "Uberlândia"},
                           {"UF", "MG"},
                           {"CEP", "38400-000"},
                           {"LATITUDE", nulo},
                           {"LONGITUDE", nulo},
                           {"SITUACAO", "I"},
                           {"CGC", "98.765.432/0001-10"},
                           {"CODIGO_TIPO_CADASTRO", 1}})
            .localEntrega(9, 456,
                          {{"ENDERECO", "Rua das Flores"},
                           {"NUMERO", "22"},
                           {"BAIRRO", "Jardim"},
                           {"CIDADE", "Belo Horizonte"},
                           {"UF", "MG"},
                           {"CEP", "30140-071"},
                           {"LATITUDE", "-19.9"},
                           {"LONGITUDE", "-43.95"}})
            .produto(1, {{"CODIGO_PRODUTO", "P001"},
                         {"DESCRICAO", "Queijo Prato"},
                         {"SEQUENCIAL_LINHA", 3},
                         {"QUANTIDADE_CAIXA", 1},
                         {"PESO_BRUTO", 1},
                         {"PESO_LIQUIDO", 1},
                         {"CODIGO_UNIDADE_MEDIDA", "KG"},
                         {"TIPO_UNIDADE_MEDIDA", "P"},
                         {"TIPO_CLASSIFICACAO", "CCO"},
                         {"SITUACAO", 0}})
            .produto(2, {{"CODIGO_PRODUTO", "P002"},
                         {"DESCRICAO", "Requeijão"},
                         {"SEQUENCIAL_LINHA", 3},
                         {"QUANTIDADE_CAIXA", 24},
                         {"PESO_BRUTO", 0.25},
                         {"PESO_LIQUIDO", 0.2},
                         {"CODIGO_UNIDADE_MEDIDA", "UN"},
                         {"TIPO_UNIDADE_MEDIDA", "U"},
                         {"TIPO_CLASSIFICACAO", nulo},
                         {"SITUACAO", 0}})
            .produto(3, {{"CODIGO_PRODUTO", "P003"},
                         {"DESCRICAO", "Manteiga; sem sal"},
                         {"SEQUENCIAL_LINHA", 4},
                         {"QUANTIDADE_CAIXA", 12},
                         {"PESO_BRUTO", 0.5},
                         {"PESO_LIQUIDO", 0.5},
                         {"CODIGO_UNIDADE_MEDIDA", "UN"},
                         {"TIPO_UNIDADE_MEDIDA", "U"},
                         {"TIPO_CLASSIFICACAO", "CCO"},
                         {"SITUACAO", 0}})
            .pedido(1001, 1,
                    {{"CODIGO_CLIENTE", 123},
                     {"CODIGO_CLIENTE_REMESSA", nulo},
                     {"SEQUENCIAL_LOCAL_ENTREGA", nulo},
                     {"CODIGO_REPRESENTANTE", 7},
                     {"SITUACAO", "L"},
                     {"DATA_EMISSAO", "2026-12-10 00:00:00"},
                     {"DATA_ENTREGA", "2026-12-15 00:00:00"}})
            .pedido(1002, 1,
                    {{"CODIGO_CLIENTE", 999},
                     {"CODIGO_CLIENTE_REMESSA", 456},
                     {"SEQUENCIAL_LOCAL_ENTREGA", 9},
                     {"CODIGO_REPRESENTANTE", 7},
                     {"SITUACAO", "L"},
                     {"DATA_EMISSAO", "2026-12-11 00:00:00"},
                     {"DATA_ENTREGA", nulo}})
            .pedido(1004, 2,
                    {{"CODIGO_CLIENTE", 123},
                     {"CODIGO_CLIENTE_REMESSA", nulo},
                     {"SEQUENCIAL_LOCAL_ENTREGA", nulo},
                     {"CODIGO_REPRESENTANTE", 7},
                     {"SITUACAO", "L"},
                     {"DATA_EMISSAO", "2026-12-12 00:00:00"},
                     {"DATA_ENTREGA", nulo}})
            .item(1, 1001,
                  {{"SEQUENCIAL_PRODUTO", 1},
                   {"QUANTIDADE", 1234.5},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 20},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}})
            .item(2, 1001,
                  {{"SEQUENCIAL_PRODUTO", 2},
                   {"QUANTIDADE", 10},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 3.5},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}})
            .item(3, 1002,
                  {{"SEQUENCIAL_PRODUTO", 1},
                   {"QUANTIDADE", 2.25},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 20},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}})
            .item(4, 1002,
                  {{"SEQUENCIAL_PRODUTO", 2},
                   {"QUANTIDADE", 5},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 3.5},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}})
            .item(5, 1002,
                  {{"SEQUENCIAL_PRODUTO", 3},
                   {"QUANTIDADE", 4},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 8},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}})
            .item(6, 1004,
                  {{"SEQUENCIAL_PRODUTO", 1},
                   {"QUANTIDADE", 1},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 20},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}});
        // Emptied first, so that orders selected earlier do not join this run. Order 1004 is put
        // in the list on purpose: since it is selected like the others, only its company can keep
        // it out, and the progress maximum of 2 in the golden test confirms that it stays out.
        LimpaClausulaIn(1);
        for (int pedido : {1001, 1002, 1004}) InsereClausulaIn(1, rtl::Variant(pedido));
    }

    // Full paths as the writers return them. The run also produces a Produto file whose path is
    // not returned, so tests rebuild that one with arquivo().
    struct Nomes {
        QString clientes, pedidos;
    };
    // The export run's writers, in its order.
    Nomes exporta() {
        bd::TQuery clientes, pedidos, itens;
        consulta(clientes, roteirizacao::sqlRemessaCliente());
        consulta(pedidos, roteirizacao::sqlRemessaPedido());
        consulta(itens, roteirizacao::sqlRemessaItensPedido());
        Nomes n;
        // Clients go before orders on the same progress object, so what it holds afterwards, such
        // as the maximum and the hidden flag, is what the order writer left.
        n.clientes = ExportaClientesRoadnet(pasta, 1, clientes, progresso);
        n.pedidos = ExportaPedidosRoadnet(pasta, 1, pedidos, itens, progresso);
        return n;
    }

    // Counter 0 means no suffix: "Pedido" gives Pedido-14-12-2026.txt, and with counter 1
    // Pedido-14-12-2026_1.txt.
    QString arquivo(const QString& prefixo, int contador = 0) const {
        return QDir(pasta).filePath(prefixo + u'-' + DATA + (contador ? u'_' + QString::number(contador) : QString()) +
                                    QStringLiteral(".txt"));
    }
    // Creates the current pasta, not the parent of caminho, and empties a file that already
    // exists. A failed ASSERT returns from this helper only; the calling test goes on.
    void criaVazio(const QString& caminho) {
        QDir().mkpath(pasta);
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    rtl::TDateTime::Relogio relogioAnterior;
    QTemporaryDir saida;
    QString pasta;
    apoio::ProgressoGravado progresso;
    apoio::DialogosRoteiro dialogos;
};

TEST_F(Roadnet, ArquivosComoOsDourados) {
    // Fixed because coordinates and weights are written with separators, and the golden files hold
    // a decimal comma.
    Separadores separadores;
    cadastra();
    const Nomes nomes = exporta();

    EXPECT_EQ(nomes.clientes, arquivo(QStringLiteral("REMESSA_CLIENTE")));
    EXPECT_EQ(nomes.pedidos, arquivo(QStringLiteral("Pedido")));
    EXPECT_EQ(conteudo(nomes.clientes), conteudo(DADOS_ROADNET + QStringLiteral("REMESSA_CLIENTE.txt")));
    EXPECT_EQ(conteudo(nomes.pedidos), conteudo(DADOS_ROADNET + QStringLiteral("Pedido.txt")));
    EXPECT_EQ(conteudo(arquivo(QStringLiteral("Produto"))), conteudo(DADOS_ROADNET + QStringLiteral("Produto.txt")));

    // The client record is PathFind's but for the coordinates' comma.
    const QList<QByteArray> clientes = conteudo(nomes.clientes).split('\n');
    // Splitting at the line feed leaves the carriage return on the record: 237 columns plus that
    // one byte.
    EXPECT_EQ(clientes[0].size(), 237 + 1);
    // Coordinates fill ten columns each. "-23,5505" has eight characters and gets two spaces;
    // "-46,633308123" is cut after its tenth.
    EXPECT_EQ(clientes[0].mid(193, 10), QByteArray("-23,5505  "));
    EXPECT_EQ(clientes[0].mid(204, 10), QByteArray("-46,633308"));

    EXPECT_EQ(dialogos.textos(), (QStringList{QStringLiteral("Arquivo gerado com sucesso!"),
                                              QStringLiteral("Arquivos gerados com sucesso!")}));
    EXPECT_TRUE(progresso.escondido);
    EXPECT_EQ(progresso.maximoAtual, 2);  // counted over the orders
    EXPECT_EQ(progresso.rotulos.last(), QStringLiteral("Gerando arquivo ") + nomes.pedidos + QStringLiteral("..."));
}

TEST_F(Roadnet, ClientesNaoEscondemOPainel) {
    cadastra();
    bd::TQuery clientes;
    consulta(clientes, roteirizacao::sqlRemessaCliente());
    ExportaClientesRoadnet(pasta, 1, clientes, progresso);
    // In a full run the order writer comes next on the same panel, and that one leaves it hidden.
    EXPECT_FALSE(progresso.escondido);
    EXPECT_FALSE(clientes.Active());
}

TEST_F(Roadnet, CadaArquivoTemSeuContador) {
    cadastra();
    // Only the order file of an earlier run is still there.
    criaVazio(arquivo(QStringLiteral("Pedido")));
    // Pedido is taken and becomes _1, while Produto, absent so far, keeps its plain name although
    // both come from the same run. The older file must remain empty, not be overwritten.
    const Nomes primeira = exporta();
    EXPECT_EQ(primeira.pedidos, arquivo(QStringLiteral("Pedido"), 1));
    EXPECT_TRUE(QFileInfo::exists(arquivo(QStringLiteral("Produto"))));
    EXPECT_EQ(conteudo(arquivo(QStringLiteral("Pedido"))), QByteArray());

    const Nomes segunda = exporta();
    // Each name moves on from its own last number: clients to _1, orders to _2, products to _1.
    EXPECT_EQ(segunda.clientes, arquivo(QStringLiteral("REMESSA_CLIENTE"), 1));
    EXPECT_EQ(segunda.pedidos, arquivo(QStringLiteral("Pedido"), 2));
    EXPECT_EQ(conteudo(arquivo(QStringLiteral("Produto"), 1)), conteudo(arquivo(QStringLiteral("Produto"))));
    // Two client files, two product files and three order files, counting the empty one. Hidden
    // entries are included so that a leftover with a hidden name would also raise the count.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden).size(), 7);  // no temporary left
}

// Lines of the order file from rows as the order query gives them.
TEST(LinhasRoadnet, SeparadoresDoModuloESemCampoDeslocado) {
    // pesoCco is pasted into the SQL as a bare number, whereas the other amounts are quoted text.
    struct Caso {
        QChar decimal, milhar;
        const char* pesoCco;
        const char* esperado;
    };
    // Total weight and quantity keep a decimal comma in every case, even when the module uses a
    // point. Only the CCO weight follows the module's separators, with grouping and three
    // decimals: 1234567.8915 becomes 1.234.567,892. In the name, the ";" and the tab each turn
    // into one space, so "A; B" gets two spaces and no field shifts.
    const Caso casos[] = {
        {u',', u'.', "1234.5", "1001;123;7;A  B C;1234,500;1.234,500;12,50"},
        {u'.', u',', "1234.5", "1001;123;7;A  B C;1234,500;1,234.500;12,50"},
        {u',', u'.', "0", "1001;123;7;A  B C;1234,500;0,000;12,50"},
        {u',', u'.', "1234567.8915", "1001;123;7;A  B C;1234,500;1.234.567,892;12,50"},
    };
    // This test has no fixture, so the module must be set up here before the first query and
    // outlive them all.
    const apoio::ModuloSobreHost modulo;
    for (const Caso& c : casos) {
        Separadores separadores(c.decimal, c.milhar);
        bd::TQuery q;
        q.SetDatabaseName(bd::nomeBancoModulo());
        q.SQL().SetText(
            QStringLiteral("SELECT 1001 AS SEQUENCIAL_PEDIDO, 123 AS CODIGO_CLIENTE, 7 AS CODIGO_REPRESENTANTE,"
                           " 'A; B' || CHAR(9) || 'C' AS NOME_REPRESENTANTE, '1234.500' AS TOTAL_PESO,"
                           " %1 AS PESO_CCO, '12.50' AS TOTAL_QTDE")
                .arg(QString::fromLatin1(c.pesoCco)));
        // Opened by hand, since the line is built from the query's current row.
        q.Open();
        EXPECT_EQ(roteirizacao::linhaPedidoRoadnet(q), QString::fromLatin1(c.esperado)) << c.pesoCco;
    }
}

TEST_F(Roadnet, ProdutosDaCargaInicial) {
    cadastra();
    bd::TQuery produtos;
    // The ORDER BY matters because the whole file is compared, lines in sequence.
    consulta(produtos,
             QStringLiteral("SELECT CODIGO_PRODUTO, DESCRICAO FROM KAVRO_VEN.PRODUTO ORDER BY CODIGO_PRODUTO"));
    ExportaProdutosRoadnet(pasta, 1, true, produtos, progresso);
    // \xE3 is "ã" as a single Latin-1 byte, not UTF-8. The ";" inside the product name becomes a
    // space, next to the one already there, and each line closes with its own ";".
    EXPECT_EQ(conteudo(arquivo(QStringLiteral("REMESSA_PRODUTO"))),
              QByteArray("P001;Queijo Prato;\r\nP002;Requeij\xE3o;\r\nP003;Manteiga  sem sal;\r\n"));
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
    EXPECT_TRUE(progresso.escondido);
}

TEST_F(Roadnet, FalhaDoEscritorDePedidosMostraAMensagem) {
    cadastra();
    // Must come before pasta changes. criaVazio() creates pasta first, so with the new path it
    // would make "arquivo" a folder and then fail to open it as a file.
    criaVazio(QDir(saida.path()).filePath(QStringLiteral("arquivo")));
    pasta = QDir(saida.path()).filePath(QStringLiteral("arquivo/roadnet"));  // a folder under a file
    bd::TQuery pedidos, itens;
    consulta(pedidos, roteirizacao::sqlRemessaPedido());
    consulta(itens, roteirizacao::sqlRemessaItensPedido());
    // The error reaches the user as a dialog and the caller as EAbort, so a caller that shows its
    // own message would repeat it.
    EXPECT_THROW(ExportaPedidosRoadnet(pasta, 1, pedidos, itens, progresso), rtl::EAbort);
    // ASSERT, because the next check reads element 0.
    ASSERT_EQ(dialogos.textos().size(), 1);
    // Only the fixed beginning is compared; the rest is the text of the underlying error.
    EXPECT_TRUE(dialogos.textos()[0].startsWith(
        QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \nOcorreu o seguinte erro: ")))
        << dialogos.textos()[0].toStdString();
    // Both queries must end closed on the failure path as well.
    EXPECT_FALSE(pedidos.Active());
    EXPECT_FALSE(itens.Active());
}

}  // namespace
