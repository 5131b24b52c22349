/*
 * Runs the export of the routing window through its real buttons and checks the messages, the
 * files in a temporary folder and the rows of PEDIDO_INTEGRACAO. The fixture registers two
 * companies with different layouts and fixes the clock, on which the file names depend. A test
 * opens the window with abre(), ticks orders in the dataset with marca(), queues the answer to the
 * confirmation and clicks B_Gerar; the answer has to be queued first because the click returns
 * after the whole run. Later tests cover repeated runs, failures halfway and a change of company.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>
#include <set>

#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/ModeloGrade.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/Filhos.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

using Pedidos = std::set<int64_t>;

// The export's refusal. The sending through the service uses a text without the opening phrase,
// which is how the last test tells the two routes apart.
const QString SEM_PEDIDO =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.");

// "&Gerar" of the routing window on a PathFind company (1) and a generic one
// (2), the server's clock at 14/12/2026 22:15:30.
class Geracao : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    Geracao() {
        relogioAnterior =
            rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30)); });
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        // Just the name of a folder that does not exist yet. Tests rely on that: one checks that a
        // refused run does not create it, another puts a file in its place.
        pasta = QDir(saida.path()).filePath(QStringLiteral("roteirizador"));
        cadastra();
    }
    // The window is destroyed while the fixed clock is still in force, and the former clock is
    // then put back for the tests that follow.
    ~Geracao() override {
        janela.reset();
        rtl::TDateTime::trocaRelogio(relogioAnterior);
    }

    void cadastra() {
        apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
        // The third argument is the layout: 3 for company 1, 1 for company 2. Both export to the
        // same folder and share one client, so the generic layout has two orders but a single
        // client line.
        cadastro.empresa(1, QStringLiteral("Alfa"), 3, pasta)
            .empresa(2, QStringLiteral("Beta"), 1, pasta)
            .cadastrosDosPedidos()
            .clienteEmCampinas(1, QStringLiteral("Açougue São José"));
        for (int pedido : {501, 502, 503}) cadastro.pedido(pedido, 1);
        for (int pedido : {601, 602}) cadastro.pedido(pedido, 2);
    }

    // Company 1 is the one the window starts with, so it needs no selection. The click on
    // B_Localizar comes last because the list has to be loaded for the chosen company.
    TF_IntegracaoPedidosRoteirizacao& abre(int empresa = 1) {
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        QApplication::processEvents();
        if (empresa != 1) {
            apoio::filho<QComboBox>(*janela, "cmbEmpresa")
                ->setCurrentIndex(apoio::filho<QComboBox>(*janela, "cmbEmpresa")->findData(empresa));
            // setCurrentIndex() does not open or close the popup, so the handler that reacts to
            // its closing is called by hand.
            janela->cmbEmpresaCloseUp();
        }
        apoio::filho<QToolButton>(*janela, "B_Localizar")->click();
        return *janela;
    }

    // Ticks the rows of the list whose orders are given.
    static void marca(bd::TQuery& lista, const Pedidos& pedidos) {
        // Goes through the dataset, not the grid, so rows hidden by a filter can be ticked too.
        for (lista.First(); !lista.Eof(); lista.Next())
            if (pedidos.count(lista.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt())) {
                lista.Edit();
                lista.FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(1);
                lista.Post();
            }
    }
    static Pedidos pedidosDe(bd::TQuery& lista) {
        Pedidos r;
        for (lista.First(); !lista.Eof(); lista.Next())
            r.insert(lista.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt());
        return r;
    }
    // Sums the column rather than counting rows, which gives the number of ticks because
    // SELECIONADO holds 0 or 1.
    static int marcados(bd::TQuery& lista) {
        int n = 0;
        for (lista.First(); !lista.Eof(); lista.Next())
            n += lista.FieldByName(QStringLiteral("SELECIONADO")).AsInteger();
        return n;
    }
    // A "$" in the name stands for the export folder, so "$/X.txt" looks for the full path. The
    // generic layout records the bare name and is asked for without the "$".
    Pedidos integrados(const char* arquivo) {
        Pedidos r;
        bd::TQuery q;
        q.SetDatabaseName(bd::nomeBancoModulo());
        q.SQL().SetText(
            QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE NOME_ARQUIVO = :N"));
        q.ParamByName(QStringLiteral("N")).SetAsString(QString::fromUtf8(arquivo).replace(QStringLiteral("$"), pasta));
        q.Open();
        for (; !q.Eof(); q.Next()) r.insert(q.Fields(0).AsLargeInt());
        return r;
    }
    int linhasIntegracao() {
        return host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO")).toInt();
    }
    // Counts line ends, so a last line without one would not be counted. A file that cannot be
    // opened gives -1, which keeps it apart from an empty one.
    int linhasDoArquivo(const QString& nome) {
        QFile f(QDir(pasta).filePath(nome));
        return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : -1;
    }

    apoio::DialogosRoteiro dialogos;
    QTemporaryDir saida;
    QString pasta;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;

private:
    rtl::TDateTime::Relogio relogioAnterior = nullptr;
};

// The confirmation is asked before the selection is checked, hence two messages. The refusal must
// leave no trace: no record, no folder and no progress panel on screen.
TEST_F(Geracao, SemPedidoMarcadoRecusaENadaGrava) {
    auto& j = abre();
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();
    EXPECT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_GERACAO, SEM_PEDIDO}));
    EXPECT_EQ(linhasIntegracao(), 0);
    EXPECT_FALSE(QFileInfo::exists(pasta));
    EXPECT_FALSE(apoio::filho<QFrame>(j, "pnlProgressBar")->isVisible());
}

TEST_F(Geracao, PedidoMarcadoEscondidoPeloFiltroEGravadoERegistrado) {
    auto& j = abre();
    marca(j.Q_Pedidos, {501, 502});
    // The filter leaves one row in view while 501 and 502 are both ticked. The export must follow
    // the ticks in the dataset and not what the grid shows, so both orders are expected in the
    // file.
    apoio::filho<ui::GradeDados>(j, "cxGridPendentes")->visao().defineFiltro(1, QStringLiteral("501"));  // "Pedido"
    ASSERT_EQ(apoio::filho<ui::GradeDados>(j, "cxGridPendentes")->visao().linhasVisiveis().size(), 1u);
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();

    const QString pedidos = QStringLiteral("REMESSA_PEDIDO-14-12-2026.txt");
    EXPECT_EQ(dialogos.textos(),
              (QStringList{apoio::CONFIRMA_GERACAO, QStringLiteral("Arquivos gerados com sucesso!")}));
    EXPECT_EQ(linhasDoArquivo(pedidos), 2);
    EXPECT_EQ(integrados("$/REMESSA_PEDIDO-14-12-2026.txt"), (Pedidos{501, 502}));
    // The exported orders leave the pending list, which is reloaded by the run; 503 remains
    // without a tick.
    EXPECT_EQ(pedidosDe(j.Q_Pedidos), (Pedidos{503}));
    EXPECT_EQ(marcados(j.Q_Pedidos), 0);
    EXPECT_FALSE(apoio::filho<QFrame>(j, "pnlProgressBar")->isVisible());

    // The same day again: "_1", the first file untouched.
    QFile primeiro(QDir(pasta).filePath(pedidos));
    ASSERT_TRUE(primeiro.open(QIODevice::ReadOnly));
    // The content is kept to be compared after the second run, since a run that reused the name
    // would overwrite it.
    const QByteArray antes = primeiro.readAll();
    marca(j.Q_Pedidos, {503});
    dialogos.limpa();
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();
    EXPECT_EQ(integrados("$/REMESSA_PEDIDO-14-12-2026_1.txt"), (Pedidos{503}));
    primeiro.seek(0);
    EXPECT_EQ(primeiro.readAll(), antes);
}

// The pending list repaints while a box is up: a box over a frozen list
// leaves stale pixels behind it on a real display.
TEST_F(Geracao, ListaPintaEnquantoUmaCaixaEstaAberta) {
    // Notes whether the grid accepts painting at the moment a box comes up, then hands over to the
    // base class, which supplies the answers and keeps the texts.
    struct AnotaPintura : apoio::DialogosRoteiro {
        QWidget* grade = nullptr;
        std::vector<bool> pintando;
        void mostraMensagem(ui::Icone icone, const QString& texto, const QString& titulo) override {
            pintando.push_back(grade->updatesEnabled());
            DialogosRoteiro::mostraMensagem(icone, texto, titulo);
        }
        bool perguntaSimNao(ui::Icone icone, const QString& texto, const QString& titulo) override {
            pintando.push_back(grade->updatesEnabled());
            return DialogosRoteiro::perguntaSimNao(icone, texto, titulo);
        }
    } caixas;
    auto& j = abre();
    // Must be set before the first box, because both overrides use the pointer without testing it.
    caixas.grade = apoio::filho<QWidget>(j, "cxGridPendentes");
    marca(j.Q_Pedidos, {501});
    caixas.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();
    EXPECT_EQ(caixas.textos(), (QStringList{apoio::CONFIRMA_GERACAO, QStringLiteral("Arquivos gerados com sucesso!")}));
    // One entry for the confirmation and one for the success message. The second matters more, as
    // it comes after the work during which a list might be frozen.
    EXPECT_EQ(caixas.pintando, (std::vector<bool>{true, true}));
    EXPECT_TRUE(caixas.grade->updatesEnabled());
}

// Exporting an order again from the list of sent ones must update its record: the same key and a
// single row, with the file name changed to the "_1" of the second run.
TEST_F(Geracao, RegeracaoMantemAChaveETrocaOArquivo) {
    auto& j = abre();
    marca(j.Q_Pedidos, {501});
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();
    // Without a WHERE this is unambiguous, since 501 is the one order recorded so far.
    const auto chave =
        host.Valor(QStringLiteral("SELECT ID_PEDIDO_INTEGRACAO FROM KAVRO_VEN.PEDIDO_INTEGRACAO")).toInt64();

    // Changing the tab is enough to load the list of sent orders; B_Localizar is not clicked
    // again.
    apoio::filho<QTabWidget>(j, "pgPedidos")->setCurrentWidget(apoio::filho<QWidget>(j, "tabPedidoEnviado"));
    ASSERT_EQ(pedidosDe(j.Q_PedidosEnviados), (Pedidos{501}));
    marca(j.Q_PedidosEnviados, {501});
    dialogos.limpa();
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();

    EXPECT_EQ(dialogos.textos().first(),
              QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?"));
    EXPECT_EQ(integrados("$/REMESSA_PEDIDO-14-12-2026_1.txt"), (Pedidos{501}));
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT ID_PEDIDO_INTEGRACAO FROM KAVRO_VEN.PEDIDO_INTEGRACAO")).toInt64(),
              chave);
    EXPECT_EQ(linhasIntegracao(), 1);
    EXPECT_EQ(marcados(j.Q_PedidosEnviados), 0);
}

TEST_F(Geracao, PastaSemGravacaoMostraAMensagemENadaRegistra) {
    // A plain file under the folder's name keeps the folder from being created, on any system and
    // whatever the user's permissions.
    QFile bloqueio(pasta);  // a file where the folder should be
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    auto& j = abre();
    marca(j.Q_Pedidos, {501});
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();

    ASSERT_EQ(dialogos.textos().size(), 2);
    // The start alone is compared, because the text goes on with a reason that depends on the
    // system.
    EXPECT_TRUE(
        dialogos.textos()[1].startsWith(QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! ")));
    EXPECT_EQ(linhasIntegracao(), 0);
    EXPECT_FALSE(apoio::filho<QFrame>(j, "pnlProgressBar")->isVisible());
}

TEST_F(Geracao, LayoutGenericoGravaPedidosEClientesComNomeSemPasta) {
    // The fixture only names the folder, so this test creates it before the export.
    QDir().mkpath(pasta);
    auto& j = abre(2);
    marca(j.Q_Pedidos, {601, 602});
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();

    EXPECT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_GERACAO, QStringLiteral("Arquivo gerado com sucesso!")}));
    // The name carries the fixed clock, 14/12/2026 22:15:30, as PED14122026_221530. A clock left
    // running would make it unpredictable.
    EXPECT_EQ(linhasDoArquivo(QStringLiteral("PED14122026_221530.txt")), 2);
    EXPECT_EQ(linhasDoArquivo(QStringLiteral("CLI14122026_221530.txt")), 1);  // one client of both orders
    EXPECT_EQ(integrados("PED14122026_221530.txt"), (Pedidos{601, 602}));

    // Answering No writes and records nothing more.
    dialogos.limpa();
    // The two records counted below are those of the run above.
    dialogos.responde(false);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::CONFIRMA_GERACAO});
    EXPECT_EQ(linhasIntegracao(), 2);
}

// A run that fails at its second or third file, or at recording its
// orders, leaves the folder with nothing of it and records nothing; the
// error names the file and the system's reason.
TEST_F(Geracao, FalhaNoMeioDaExecucaoNaoDeixaArquivosNemRegistros) {
    QDir().mkpath(pasta);
    {
        // Generic layout: the client file is written, the order file cannot
        // be (a folder stands under its name).
        QDir().mkpath(QDir(pasta).filePath(QStringLiteral("PED14122026_221530.txt")));
        auto& j = abre(2);
        marca(j.Q_Pedidos, {601, 602});
        dialogos.responde(true);
        apoio::filho<QToolButton>(j, "B_Gerar")->click();
        ASSERT_EQ(dialogos.textos().size(), 2);
        const QString esperado =
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": ")
                .arg(QDir::toNativeSeparators(QDir(pasta).filePath(QStringLiteral("PED14122026_221530.txt"))));
        EXPECT_TRUE(dialogos.textos()[1].startsWith(esperado)) << dialogos.textos()[1].toStdString();
        // The message must be longer than its fixed part, which means that a reason follows the
        // file name.
        EXPECT_GT(dialogos.textos()[1].size(), esperado.size());
        EXPECT_FALSE(dialogos.textos()[1].contains(QStringLiteral("Unknown error")));
        // Hidden is included so that a temporary file left behind would show as well. The folder
        // standing in for the order file is not listed, as the filter asks for files.
        EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden), QStringList{});
        EXPECT_EQ(linhasIntegracao(), 0);
        QDir(QDir(pasta).filePath(QStringLiteral("PED14122026_221530.txt"))).removeRecursively();
    }
    {
        // PathFind: clients and products written, the order file fails.
        auto& j = abre();
        // The change is made on this window's query alone. The next block opens a new window and
        // so starts with the query intact.
        j.qryRemessaPedido.SQL().SetText(QStringLiteral("SELECT * FROM KAVRO_VEN.TABELA_QUE_NAO_EXISTE"));
        marca(j.Q_Pedidos, {501, 502});
        dialogos.limpa();
        dialogos.responde(true);
        apoio::filho<QToolButton>(j, "B_Gerar")->click();
        ASSERT_EQ(dialogos.textos().size(), 2);
        EXPECT_TRUE(dialogos.textos()[1].startsWith(
            QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! ")));
        EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden), QStringList{});
        EXPECT_EQ(linhasIntegracao(), 0);
    }
    {
        // PathFind: the three files written, the recording of 502 fails.
        host.executa(QStringLiteral(
            "CREATE TRIGGER KAVRO_VEN.RECUSA_502 BEFORE INSERT ON PEDIDO_INTEGRACAO WHEN NEW.SEQUENCIAL_PEDIDO = 502"
            " BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
        auto& j = abre();
        marca(j.Q_Pedidos, {501, 502});
        dialogos.limpa();
        dialogos.responde(true);
        apoio::filho<QToolButton>(j, "B_Gerar")->click();
        // Two more boxes follow the confirmation here, one more than in the failures above; the
        // texts are printed if the number differs.
        EXPECT_EQ(dialogos.textos().size(), 3) << dialogos.textos().join(u'|').toStdString();
        EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden), QStringList{});
        EXPECT_EQ(linhasIntegracao(), 0);
        // The orders have to stay pending so that the run can be repeated.
        EXPECT_EQ(pedidosDe(j.Q_Pedidos), (Pedidos{501, 502, 503}));
    }
}

// The caption is set for the company the window opened with, and "&Gerar"
// does what it reads, whichever company is chosen afterwards: a REST company
// (4) chosen in a window opened on a PathFind one exports PathFind's files,
// a window opened on the REST company keeps sending through the service.
TEST_F(Geracao, GerarSegueOTextoDoBotaoAposTrocarDeEmpresa) {
    const QString ENVIAR_SEM_PEDIDO =
        QStringLiteral("É necessário selecionar ao menos um pedido. Por favor verifique.");
    // Registered before the first window opens, so that company 4 is already there to be found in
    // the combo.
    apoio::CadastroRoteirizacao(host.conexaoDono()).empresa(4, QStringLiteral("Delta"), 4, pasta).pedido(701, 4);
    // The same steps as in abre(), but on a window that is already open and for company 1 as well,
    // which abre() does not select.
    const auto escolhe = [](TF_IntegracaoPedidosRoteirizacao& j, int empresa) {
        auto* combo = apoio::filho<QComboBox>(j, "cmbEmpresa");
        combo->setCurrentIndex(combo->findData(empresa));
        j.cmbEmpresaCloseUp();
        apoio::filho<QToolButton>(j, "B_Localizar")->click();
    };
    {
        auto& j = abre();
        escolhe(j, 4);
        auto* gerar = apoio::filho<QToolButton>(j, "B_Gerar");
        EXPECT_EQ(gerar->text(), QStringLiteral("&Gerar"));
        dialogos.responde(true);
        gerar->click();
        // Nothing ticked: the export's refusal, not the sending's.
        ASSERT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_GERACAO, SEM_PEDIDO}));
        marca(j.Q_Pedidos, {701});
        dialogos.limpa();
        dialogos.responde(true);
        gerar->click();
        EXPECT_EQ(dialogos.textos(),
                  (QStringList{apoio::CONFIRMA_GERACAO, QStringLiteral("Arquivos gerados com sucesso!")}));
        // The name is that of the files of company 1's layout although the order belongs to
        // company 4, which confirms the route taken.
        EXPECT_EQ(integrados("$/REMESSA_PEDIDO-14-12-2026.txt"), (Pedidos{701}));
    }
    {
        // Makes 4 the current company of the session. It has to run before the window is built, as
        // the caption is chosen for the company the window opens with.
        host.executa(QStringLiteral("SELECT \"KAVRO.PKG_KAVRO.SET_EMPRESA\"(4)"));
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        QApplication::processEvents();
        auto* gerar = apoio::filho<QToolButton>(*janela, "B_Gerar");
        EXPECT_EQ(gerar->text(), QStringLiteral("Enviar"));
        escolhe(*janela, 1);
        EXPECT_EQ(gerar->text(), QStringLiteral("Enviar"));
        dialogos.limpa();
        // No answer is queued, because the sending refuses an empty selection without asking for
        // confirmation first.
        gerar->click();
        EXPECT_EQ(dialogos.textos(), QStringList{ENVIAR_SEM_PEDIDO});
        // The single row is the one recorded for 701 in the first block; the refused sending adds
        // none.
        EXPECT_EQ(linhasIntegracao(), 1);
    }
}

}  // namespace
