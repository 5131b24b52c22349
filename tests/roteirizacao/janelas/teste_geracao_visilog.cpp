/*
 * Checks the generation of two Excel workbooks, one for clients and one for orders, and the rows
 * that record what was sent. The tests tick list rows in the window and click, then read the
 * workbooks back cell by cell. The client workbook comes first and is recorded on its own, so a
 * failure in the order workbook leaves the clients recorded and the orders pending. A client's
 * recorded situation decides whether a first generation includes it, while regenerating from the
 * sent tab includes the clients of the ticked orders again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <map>

#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/Filhos.h"
#include "tests/apoio/LeitorPlanilha.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

const QString SOBRESCREVE =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
// Both names are a prefix plus the fixed clock as day, month, year and time: 14/12/2026 22:15:30
// gives 14122026_221530.
const QString PED = QStringLiteral("PED14122026_221530.xls");
const QString CLI = QStringLiteral("CLI14122026_221530.xls");

// Sixty characters long, to go past the fifty the order workbook keeps of a trade name. The cut
// falls right after "do ", so the expected cell ends in a blank.
const QString FANTASIA_60 = QStringLiteral("Casa de Carnes e Frios Nossa Senhora Aparecida do Vale Verde");

// "&Gerar" of a Visilog company (3): client 1 never sent, client 2 marked
// "P", client 3 sent ("E"); order 701 of client 1 without a delivery date,
// 702 of client 2 for 14/12/2026, 703 of client 3. Server clock 14/12/2026
// 22:15:30.
class GeracaoVisilog : public ::testing::Test, public apoio::ModuloSobreHost {
public:
    GeracaoVisilog() {
        // Kept so the destructor can restore it, even when a test swaps the clock a second time
        // and drops that return value.
        relogioAnterior =
            rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30)); });
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        pasta = QDir(saida.path()).filePath(QStringLiteral("visilog"));
        QDir().mkpath(pasta);

        apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
        cadastro.empresa(3, QStringLiteral("Campo Verde"), 2, pasta)
            .cadastrosDosPedidos()
            .clienteEmCampinas(1, QStringLiteral("Açougue São José"))
            .clienteEmCampinas(2, QStringLiteral("Padaria Pão Dourado"))
            .clienteEmCampinas(3, QStringLiteral("Mercearia Central"))
            .pedido(701, 3, 1)
            .pedido(702, 3, 2)
            .pedido(703, 3, 3);
        // The name has 39 characters; the client workbook is expected to cut it at 30, giving
        // "Interior Paulista e Sul de Min".
        host.executa(
            QStringLiteral("INSERT INTO KAVRO_FIN.REGIAO_VENDA (SEQUENCIAL_REGIAO_VENDA, NOME) VALUES "
                           "(2, 'Interior Paulista e Sul de Minas Gerais')"));
        host.executa(QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET NOME_FANTAZIA = ?1, BAIRRO = 'Centro',"
                                    " SEQUENCIAL_REGIAO_VENDA = 2 WHERE CODIGO_CLIENTE = 1"),
                     {rtl::Variant(FANTASIA_60)});
        // The stored name holds a real tab; the order workbook is expected to show a blank in its
        // place.
        host.executa(
            QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET NOME_FANTAZIA = 'Pão\tDourado' WHERE CODIGO_CLIENTE = 2"));
        host.executa(QStringLiteral(
            "UPDATE KAVRO_VEN.PEDIDO SET DATA_ENTREGA = '2026-12-14 00:00:00' WHERE SEQUENCIAL_PEDIDO = 702"));
        // Client 1 gets no row, which is what never sent means here. The old file name lets a test
        // tell an untouched row from one rewritten by the generation.
        host.executa(
            QStringLiteral("INSERT INTO KAVRO_VEN.CLIENTE_INTEGRACAO (ID_CLIENTE_INTEGRACAO, CODIGO_CLIENTE,"
                           " SITUACAO_INTEGRACAO, NOME_ARQUIVO) VALUES (91, 2, 'P', 'CLI_ANTIGO.xls'),"
                           " (93, 3, 'E', 'CLI_ANTIGO.xls')"));
    }
    ~GeracaoVisilog() override {
        janela.reset();
        rtl::TDateTime::trocaRelogio(relogioAnterior);
    }

    // Replaces the window of an earlier call, so a loop can start its cases from a fresh one;
    // references to the old window end with it.
    TF_IntegracaoPedidosRoteirizacao& abre() {
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        QApplication::processEvents();
        apoio::filho<QToolButton>(*janela, "B_Localizar")->click();
        return *janela;
    }
    // Leaves the cursor past the last row; numbers that are not in the list are ignored.
    static void marca(bd::TQuery& lista, std::initializer_list<qint64> pedidos) {
        for (lista.First(); !lista.Eof(); lista.Next())
            for (qint64 p : pedidos)
                if (lista.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt() == p) {
                    lista.Edit();
                    lista.FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(1);
                    lista.Post();
                }
    }
    // The orders in the list's order.
    static std::vector<qint64> ordem(bd::TQuery& lista) {
        std::vector<qint64> r;
        for (lista.First(); !lista.Eof(); lista.Next())
            r.push_back(lista.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt());
        return r;
    }
    // Queues the answer before the click, since the click runs the whole generation. It answers
    // just the confirmation, so a test that expects the overwrite question queues its own answers
    // and clicks the button directly.
    void gera() {
        dialogos.responde(true);
        apoio::filho<QToolButton>(*janela, "B_Gerar")->click();
    }
    // "order:file" of every PEDIDO_INTEGRACAO row, "client:situation:file" of
    // every CLIENTE_INTEGRACAO row.
    QStringList integracao() {
        // The sort is by text: order rows begin with a digit and client rows with "C", so the
        // orders come first whatever the sequence of insertion.
        QStringList r;
        bd::TQuery q;
        q.SetDatabaseName(bd::nomeBancoModulo());
        q.SQL().SetText(
            QStringLiteral("SELECT SEQUENCIAL_PEDIDO || ':' || NOME_ARQUIVO FROM KAVRO_VEN.PEDIDO_INTEGRACAO UNION ALL "
                           "SELECT 'C' || CODIGO_CLIENTE || ':' || SITUACAO_INTEGRACAO || ':' || NOME_ARQUIVO "
                           "FROM KAVRO_VEN.CLIENTE_INTEGRACAO ORDER BY 1"));
        q.Open();
        for (; !q.Eof(); q.Next()) r << q.Fields(0).AsString();
        return r;
    }
    // Includes folders and hidden entries, so a leftover temporary file would show up, and so does
    // the folder that one case puts in place of a workbook.
    QStringList arquivos() const {
        return QDir(pasta).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QString caminho(const QString& nome) const { return QDir(pasta).filePath(nome); }

    apoio::DialogosRoteiro dialogos;
    QTemporaryDir saida;
    QString pasta;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;
    rtl::TDateTime::Relogio relogioAnterior = nullptr;
};

using Celulas = std::map<Posicao, QString>;

// The position in this list is the column number used in the expected cells, e.g. 4 is the planned
// date and 13 the district.
const QStringList CABECALHOS_PEDIDOS = {"Documento",
                                        "CNPJ Cliente",
                                        "Nome",
                                        "Dt. Registro",
                                        "Dt Prevista de Operacao",
                                        "Peso",
                                        "Volume",
                                        "Valor",
                                        "Tempo Servico",
                                        "Inicio Janela",
                                        "Fim Janela",
                                        "Endereco",
                                        "Numero",
                                        "Bairro",
                                        "Cidade",
                                        "Estado (UF)",
                                        "CEP",
                                        "Complemento",
                                        "Referencia",
                                        "Longitude",
                                        "Latitude",
                                        "Obs.",
                                        "Tipo Trans (D,I)",
                                        "Tipo Operacao"};
// Each width is the header's length plus three: "Documento" has 9 characters and gets 12, "CEP"
// has 3 and gets 6.
const std::vector<double> LARGURAS_PEDIDOS = {12, 15, 7, 15, 26, 7,  9,  8,  16, 16, 13, 11,
                                              9,  9,  9, 14, 6,  14, 13, 12, 11, 7,  19, 16};
const QStringList CABECALHOS_CLIENTES = {"ID_Entrada",
                                         "CNPJ",
                                         "Nome",
                                         "Endereco",
                                         "Numero",
                                         "Referencia",
                                         "Bairro",
                                         "Cidade",
                                         "Estado (UF)",
                                         "CEP",
                                         "Interface",
                                         "Complemento",
                                         "Latitude",
                                         "Longitude",
                                         "Tipo Transp (D,I)",
                                         "Dt. Registro",
                                         "Inicio Janela",
                                         "Fim Janela",
                                         "Tempo Servico",
                                         "Cod. Setor",
                                         "Descr. Setor",
                                         "Cod. SubSetor",
                                         "Descr. SubSetor",
                                         "Cod Regiao",
                                         "Descr. Regiao",
                                         "Obs.",
                                         "Endere. Transp",
                                         "Num. Transp",
                                         "CEP Transp",
                                         "Bairro Transp",
                                         "Cidade Transp",
                                         "Estado (UF) Transp",
                                         "Complemento Transp",
                                         "Nome Transp",
                                         "Latitude Transp",
                                         "Longitude Transp"};
// Same rule as for the orders, e.g. "ID_Entrada" 10 + 3 = 13 and "Estado (UF) Transp" 18 + 3 = 21.
// A renamed header needs its width changed too.
const std::vector<double> LARGURAS_CLIENTES = {13, 7,  7,  11, 9,  13, 9,  9, 14, 6,  12, 14, 11, 12, 20, 15, 16, 13,
                                               16, 13, 15, 16, 18, 13, 16, 7, 17, 14, 13, 16, 16, 21, 21, 14, 18, 19};

// Row 0 of the sheet: the headers and the widths.
void confereCabecalho(const PlanilhaLida& folha, const QStringList& cabecalhos, const std::vector<double>& larguras) {
    // Cell values carry a type letter: T for text, N for a number, D for a date. A header missing
    // from the sheet makes at() throw, which fails the test.
    for (int c = 0; c < int(cabecalhos.size()); ++c) {
        EXPECT_EQ(folha.valores.at({0, c}), "T:" + cabecalhos[c]) << c;
        EXPECT_DOUBLE_EQ(folha.larguras.at(c), larguras[size_t(c)]) << c;
    }
    EXPECT_EQ(folha.larguras.size(), larguras.size());
}

// The cells of one row below the header.
Celulas linha(const PlanilhaLida& folha, int l) {
    // The row number is dropped from the keys, so a row compares equal to an expected one wherever
    // it stands in the sheet. A row without cells gives an empty map, which the tests use to check
    // where the data ends.
    Celulas r;
    for (const auto& [p, v] : folha.valores)
        if (p.first == l) r[{0, p.second}] = v;
    return r;
}

// A row as "column=value" pairs, for readable failures.
std::string texto(const Celulas& celulas) {
    // The map is ordered by column, so equal rows give equal texts, e.g. "0=T:701 1=T:1 ...".
    QStringList r;
    for (const auto& [p, v] : celulas) r << QString::number(p.second) + "=" + v;
    return r.join(u' ').toStdString();
}

// What every order row of the fixture carries: one item (2 units of 1 kg at
// 10), the list's service time for an order without hours, the zero fields,
// the client's address; the list gives a blank for no district.
Celulas pedido(const QString& documento, const QString& cliente, const QString& nome, const QString& entrega) {
    // Columns left out, such as 3, 17, 18 and 21 to 23, are expected to have no cell at all, which
    // differs from the "T: " of a missing district. Weight and volume are both 2, the value is 2 x
    // 10 = 20, and the 20 in column 8 is the service time.
    Celulas c = {{{0, 0}, "T:" + documento},
                 {{0, 1}, "T:" + cliente},
                 {{0, 2}, "T:" + nome},
                 {{0, 5}, "N:2"},
                 {{0, 6}, "N:2"},
                 {{0, 7}, "N:20"},
                 {{0, 8}, "N:20"},
                 {{0, 9}, "N:0"},
                 {{0, 10}, "N:0"},
                 {{0, 11}, "T:Rua Um, 5"},
                 {{0, 12}, "T:5"},
                 {{0, 13}, "T: "},
                 {{0, 14}, "T:Campinas"},
                 {{0, 15}, "T:SP"},
                 {{0, 16}, "T:13000000"},
                 {{0, 19}, "N:0"},
                 {{0, 20}, "N:0"}};
    if (!entrega.isEmpty()) c[{0, 4}] = "D:" + entrega;
    return c;
}

TEST_F(GeracaoVisilog, GeraAsDuasPlanilhasERegistraPedidosEClientes) {
    auto& j = abre();
    marca(j.Q_Pedidos, {701, 702, 703});
    // Taken before generating, because the list is empty afterwards and the sheet's rows follow
    // this sequence.
    const std::vector<qint64> grade = ordem(j.Q_Pedidos);
    gera();

    EXPECT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_GERACAO, apoio::SUCESSO_GERACAO}));
    EXPECT_EQ(arquivos(), (QStringList{CLI, PED}));
    EXPECT_TRUE(ordem(j.Q_Pedidos).empty());  // all three went to "Enviados"
    // Client 3 was already sent, so its row keeps the old file name. Client 2's row changes from P
    // to E instead of being joined by a second one.
    EXPECT_EQ(integracao(), (QStringList{"701:" + PED, "702:" + PED, "703:" + PED, "C1:E:" + CLI, "C2:E:" + CLI,
                                         "C3:E:CLI_ANTIGO.xls"}));

    const auto pedidos = leXls(caminho(PED));
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].nome, "Pedidos_xls");
    confereCabecalho(pedidos[0], CABECALHOS_PEDIDOS, LARGURAS_PEDIDOS);
    const std::map<qint64, Celulas> esperados = {
        {701, pedido("701", "1", FANTASIA_60.left(50), {})},
        {702, pedido("702", "2", "Pão Dourado", "2026-12-14")},
        {703, pedido("703", "3", "", {})},
    };
    int l = 1;
    for (qint64 p : grade) {
        Celulas e = esperados.at(p);
        if (e.at({0, 2}) == "T:") e.erase({0, 2});  // no trade name: an empty cell
        if (p == 701) e[{0, 13}] = "T:Centro";
        EXPECT_EQ(texto(linha(pedidos[0], l++)), texto(e)) << p;
    }
    EXPECT_TRUE(linha(pedidos[0], l).empty());
    // The delivery date is a date cell of the language-independent format.
    const int linha702 = int(std::find(grade.begin(), grade.end(), 702) - grade.begin()) + 1;
    EXPECT_EQ(pedidos[0].formatos.at({linha702, 4}), "dd/mm/yyyy");

    const auto clientes = leXls(caminho(CLI));
    ASSERT_EQ(clientes.size(), 1u);
    EXPECT_EQ(clientes[0].nome, "Clientes_xls");
    confereCabecalho(clientes[0], CABECALHOS_CLIENTES, LARGURAS_CLIENTES);
    // Indexed by the code cell, such as "T:1", because the sequence of the client rows isn't part
    // of what is checked.
    std::map<QString, Celulas> porCliente;
    for (int i = 1; i <= 2; ++i) porCliente[linha(clientes[0], i).at({0, 1})] = linha(clientes[0], i);
    EXPECT_TRUE(linha(clientes[0], 3).empty());  // client 3 ("E") is not sent again
    Celulas zeros;
    for (int c : {12, 13, 16, 17, 18, 34, 35}) zeros[{0, c}] = "N:0";
    Celulas c1 = zeros, c2 = zeros;
    // insert() does not replace existing keys, which works because these columns and the zero
    // columns don't overlap. "I" marks a client never sent, and the name is the registered one,
    // not the trade name used in the order workbook.
    c1.insert({{{0, 0}, "T:I"},
               {{0, 1}, "T:1"},
               {{0, 2}, "T:Açougue São José"},
               {{0, 3}, "T:Rua Um, 5"},
               {{0, 4}, "T:5"},
               {{0, 6}, "T:Centro"},
               {{0, 7}, "T:Campinas"},
               {{0, 8}, "T:SP"},
               {{0, 9}, "T:13000000"},
               {{0, 23}, "T:2"},
               {{0, 24}, "T:Interior Paulista e Sul de Min"}});
    // "A" goes to a client that already has an integration row, here one in situation P. Without a
    // region, columns 23 and 24 have no cell.
    c2.insert({{{0, 0}, "T:A"},
               {{0, 1}, "T:2"},
               {{0, 2}, "T:Padaria Pão Dourado"},
               {{0, 3}, "T:Rua Um, 5"},
               {{0, 4}, "T:5"},
               {{0, 6}, "T: "},
               {{0, 7}, "T:Campinas"},
               {{0, 8}, "T:SP"},
               {{0, 9}, "T:13000000"}});
    EXPECT_EQ(texto(porCliente.at("T:1")), texto(c1));
    EXPECT_EQ(texto(porCliente.at("T:2")), texto(c2));
}

// Generates once, moves the clock and generates the same orders again from the sent tab. Client 1
// became E in the first run and client 3 was E from the start, yet both must be in the second
// client workbook.
TEST_F(GeracaoVisilog, RegeracaoReconstroiAsPlanilhasComTodosOsClientes) {
    auto& j = abre();
    marca(j.Q_Pedidos, {701, 703});
    gera();
    ASSERT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_GERACAO, apoio::SUCESSO_GERACAO}));

    // A minute later, from "Enviados".
    rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 16, 30)); });
    // The button works on the sent list once its tab is current, so the switch has to come before
    // the click. With the clock moved, the new names don't meet the files of the first run, which
    // would bring up the overwrite question.
    apoio::filho<QTabWidget>(j, "pgPedidos")->setCurrentWidget(apoio::filho<QWidget>(j, "tabPedidoEnviado"));
    marca(j.Q_PedidosEnviados, {701, 703});
    dialogos.limpa();
    gera();

    const QString ped = QStringLiteral("PED14122026_221630.xls"), cli = QStringLiteral("CLI14122026_221630.xls");
    EXPECT_EQ(dialogos.textos(),
              (QStringList{QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?"),
                           apoio::SUCESSO_GERACAO}));
    // The rows are rewritten, not added to: one per order and client, now naming the new files.
    // Client 2 had no order ticked and keeps P and its old file.
    EXPECT_EQ(integracao(),
              (QStringList{"701:" + ped, "703:" + ped, "C1:E:" + cli, "C2:P:CLI_ANTIGO.xls", "C3:E:" + cli}));
    const auto clientes = leXls(caminho(cli));
    ASSERT_EQ(clientes.size(), 1u);
    EXPECT_EQ(linha(clientes[0], 1).at({0, 0}), "T:A");
    EXPECT_EQ(linha(clientes[0], 2).at({0, 0}), "T:A");
    EXPECT_TRUE(linha(clientes[0], 3).empty());
    const auto pedidos = leXls(caminho(ped));
    // pedido() lists 17 cells; order 703 lacks the name cell because its client has no trade name,
    // so 16 are left.
    EXPECT_EQ(linha(pedidos.at(0), 2).size(), 16u);
    EXPECT_TRUE(linha(pedidos.at(0), 3).empty());
}

// Each way a workbook is not written: what the user saw, what is in the
// folder, what was recorded, and no success message.
TEST_F(GeracaoVisilog, PlanilhaNaoGravadaNaoRegistraOQueDelaDepende) {
    const QString erroSalvar = QStringLiteral("Erro ao Salvar o arquivo no caminho ");
    const QStringList antes = {"C2:P:CLI_ANTIGO.xls", "C3:E:CLI_ANTIGO.xls"};
    const QStringList clientesGravados = {"C1:E:" + CLI, "C2:E:" + CLI, "C3:E:CLI_ANTIGO.xls"};
    // One way for the generation to stop, with what it must leave behind.
    struct Caso {
        const char* nome;
        // Receives the fixture by reference; the fixture's members are public because a lambda
        // inside the test could not reach protected ones through that type.
        std::function<void(GeracaoVisilog&)> prepara;
        std::vector<bool> respostas;                            // after the confirmation
        // A function, called after the click, because some messages contain paths taken from the
        // fixture.
        std::function<QStringList(GeracaoVisilog&)> mensagens;  // after the confirmation
        QStringList arquivos;
        QStringList integracao;
    };
    const Caso casos[] = {
        {"pasta vazia",
         [](GeracaoVisilog& t) {
             t.host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET CAMINHO_GRAVACAO_ARQUIVO_EXP = '  '"));
         },
         {},
         [](GeracaoVisilog&) {
             return QStringList{
                 QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo "
                                "Exportação\" nos Parâmetros Venda aba \"Roteirização\". Por favor "
                                "verifique.")};
         },
         {},
         antes},
        {"não sobrescreve a de clientes",
         [](GeracaoVisilog& t) { QFile(t.caminho(CLI)).open(QIODevice::WriteOnly); },
         {false},
         [](GeracaoVisilog&) { return QStringList{SOBRESCREVE}; },
         {CLI},
         antes},
        {"não sobrescreve a de pedidos",
         [](GeracaoVisilog& t) { QFile(t.caminho(PED)).open(QIODevice::WriteOnly); },
         {false},
         [](GeracaoVisilog&) { return QStringList{SOBRESCREVE}; },
         {CLI, PED},
         clientesGravados},
        {"pasta sem gravação: a de clientes não salva",
         [](GeracaoVisilog& t) {
             // With a plain file in the folder's place the client workbook can't be saved, and the
             // run stops there: one error and no attempt at the order workbook.
             QDir(t.pasta).removeRecursively();
             QFile(t.pasta).open(QIODevice::WriteOnly);  // a file where the folder should be
         },
         {},
         [erroSalvar](GeracaoVisilog& t) { return QStringList{erroSalvar + t.caminho(CLI)}; },
         {},
         antes},
        {"a de pedidos não salva",
         [](GeracaoVisilog& t) { QDir().mkpath(t.caminho(PED)); },  // a folder in the workbook's place
         {true},
         [erroSalvar](GeracaoVisilog& t) {
             // The folder of that name counts as an existing file, so the question comes first and
             // the save fails after the yes. The client workbook is already written and recorded
             // by then.
             return QStringList{SOBRESCREVE, erroSalvar + t.caminho(PED)};
         },
         {CLI, PED},
         clientesGravados},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The cases share one database, so what an earlier case recorded is undone here. Client
        // 3's row is left alone since no case changes it, and no case records an order.
        host.executa(QStringLiteral("DELETE FROM KAVRO_VEN.CLIENTE_INTEGRACAO WHERE CODIGO_CLIENTE = 1"));
        host.executa(
            QStringLiteral("UPDATE KAVRO_VEN.CLIENTE_INTEGRACAO SET SITUACAO_INTEGRACAO = 'P',"
                           " NOME_ARQUIVO = 'CLI_ANTIGO.xls' WHERE CODIGO_CLIENTE = 2"));
        host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET CAMINHO_GRAVACAO_ARQUIVO_EXP = ?1"),
                     {rtl::Variant(pasta)});
        // Removes the plain file one case leaves in the folder's place; on a folder it just
        // returns false and the next line does the work.
        QFile::remove(pasta);
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
        caso.prepara(*this);
        auto& j = abre();
        marca(j.Q_Pedidos, {701, 702, 703});
        dialogos.limpa();
        // Answers are used in sequence: the confirmation first, then those of the case.
        dialogos.responde(true);
        for (bool r : caso.respostas) dialogos.responde(r);
        apoio::filho<QToolButton>(j, "B_Gerar")->click();

        EXPECT_EQ(dialogos.textos(), QStringList{apoio::CONFIRMA_GERACAO} + caso.mensagens(*this));
        if (QFileInfo(pasta).isDir()) {
            EXPECT_EQ(arquivos(), caso.arquivos);
        }
        EXPECT_EQ(integracao(), caso.integracao);
        EXPECT_EQ(ordem(j.Q_Pedidos).size(), 3u);  // still pending
        EXPECT_FALSE(apoio::filho<QWidget>(j, "pnlProgressBar")->isVisible());
    }
}

TEST_F(GeracaoVisilog, SobrescreveComSimENadaMarcadoNadaFaz) {
    auto& j = abre();
    // The confirmation is the one dialog shown, even though it is answered with yes: no error and
    // no success message follow.
    gera();  // nothing ticked
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::CONFIRMA_GERACAO});
    EXPECT_TRUE(arquivos().isEmpty());

    // The content isn't a workbook, so reading order 703 from this path afterwards proves that the
    // file was replaced.
    QFile antigo(caminho(PED));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo");
    antigo.close();
    marca(j.Q_Pedidos, {703});  // a client already sent: only the order workbook
    dialogos.limpa();
    // The first yes is for the confirmation, the second for the overwrite question.
    dialogos.responde(true).responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();
    EXPECT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_GERACAO, SOBRESCREVE, apoio::SUCESSO_GERACAO}));
    EXPECT_EQ(dialogos.mostrados()[1].tipo, apoio::TipoDialogo::SimNao);
    EXPECT_EQ(dialogos.mostrados()[1].icone, ui::Icone::Aviso);
    EXPECT_EQ(arquivos(), QStringList{PED});
    EXPECT_EQ(linha(leXls(caminho(PED)).at(0), 1).at({0, 0}), "T:703");
}

}  // namespace
