/*
 * Clicks the routing window's return button for a company whose routes come from a web service,
 * and checks the request sent, the orders imported and the boxes shown. The fixture prepares the
 * database, the clock, the login and a test service, then opens the window with its period filled
 * in. A test first decides how the service answers and then clicks, since the click runs the
 * request and the import to their end. Unlike an import from a file, no file picker is involved.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include "host/FuncoesHost.h"
#include "host/pares/AutoridadeTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/ServicoRotasVisilogTeste.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "roteirizacao/janelas/U_ImportacaoVisilogRotas.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/Filhos.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

using apoio::ServicoRotasVisilogTeste;

const QString SEM_ROTAS = QStringLiteral("Não foi Encontrada rotas Ativas nesse Período!");
// A password with a quote and a backslash, as the settings row may hold it.
const QString SENHA = QStringLiteral("se\"nh\\a");
const QString USUARIO = QStringLiteral("roteiro");

// The plate and the order number match the vehicle and order 701 inserted by the fixture; the
// import needs both to find its rows.
const QString ROTA = QStringLiteral(
    R"([{"ROT_PLACA":"ABC-1234","ROT_CODROTA":"R1","ROT_LISTPED":[{"PED_DOC":701,"PED_ROTA_SEQ":1,"PED_ROTA":51}]}])");

// "&Processar Retorno" of a Visilog company (3) against the stand-in
// service, for the period 01/12/2026 to 14/12/2026.
class RotasVisilog : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    RotasVisilog() : configuracao(&autoridade), servico(autoridade, configuracao, USUARIO, SENHA) {
        // The import runs within the period.
        relogioAnterior = rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(12, 0)); });
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        apoio::CadastroRoteirizacao(host.conexaoDono())
            .empresa(3, QStringLiteral("Campo Verde"), 2, QStringLiteral("/tmp/visilog"))
            .cadastrosDosPedidos()
            .clienteEmCampinas(1, QStringLiteral("Açougue São José"))
            .pedido(701, 3, 1);
        // The login stored here is the same one given to the test service. The default freight is
        // emptied on purpose, for the check that it stays null in the load record.
        host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET SENHA_WS_VISILOG = ?1, USUARIO_WS_VISILOG = ?2, "
                                    "FRETE_PADRAO = NULL"),
                     {rtl::Variant(SENHA), rtl::Variant(USUARIO)});
        host.executa(
            QStringLiteral("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, ATIVO_INATIVO) "
                           "VALUES (10, 'ABC-1234', 'A')"));
        // The window is built last, when the settings, orders and clock are in place. The dates
        // are set after it is shown, replacing whatever period it opened with.
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        QApplication::processEvents();
        apoio::filho<QDateEdit>(*janela, "edtDataInicial")->setDate(QDate(2026, 12, 1));
        apoio::filho<QDateEdit>(*janela, "edtDataFinal")->setDate(QDate(2026, 12, 14));
    }
    ~RotasVisilog() override {
        // The window goes before the clock is put back, so it never runs with the restored one.
        janela.reset();
        rtl::TDateTime::trocaRelogio(relogioAnterior);
    }

    // Queues a single yes, for the confirmation, and clicks. It returns when the import has ended,
    // so results can be checked right after.
    void processaRetorno() {
        dialogos.responde(true);
        apoio::filho<QToolButton>(*janela, "B_ProcessarRetorno")->click();
    }
    int retornos() { return host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR")).toInt(); }

    // The order of these members matters: they are built in this order, configuracao takes the
    // address of autoridade, and servico uses both.
    apoio::AutoridadeTeste autoridade;
    apoio::ConfiguracaoTeste configuracao;
    ServicoRotasVisilogTeste servico;
    apoio::DialogosRoteiro dialogos;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;

private:
    rtl::TDateTime::Relogio relogioAnterior = nullptr;
};

TEST_F(RotasVisilog, PedeAsRotasDoPeriodoEImportaARespostaSemOPrefixo) {
    // The answer carries a "T|" mark before its JSON, which has to be cut off before parsing.
    servico.respondeCom("T|" + ROTA);
    processaRetorno();

    const auto recebidas = servico.par.recebidas();
    // Exactly one request is expected, and the assertion also guards the indexing below.
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].caminho, ServicoRotasVisilogTeste::CAMINHO);
    EXPECT_EQ(recebidas[0].cabecalho("SOAPAction"), "\"http://tempuri.org/getRotasPer\"");
    EXPECT_EQ(recebidas[0].cabecalho("Content-Type"), "text/xml; charset=utf-8");
    // The body is compared whole, so element order and the empty elements count too. The login is
    // escaped twice: for JSON, a quote in the password gains a backslash and a backslash is
    // doubled; then XML turns each quote into an entity and leaves the backslashes. AUT_LOCAL is
    // sent as a string, which keeps its leading zeros.
    EXPECT_EQ(recebidas[0].corpo.toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>"
              "<n1:getRotasPer xmlns:n1=\"http://tempuri.org/\">"
              "<n1:SeacAut>[{&quot;AUT_CONTA&quot;:40217,&quot;AUT_LOCAL&quot;:&quot;007&quot;,"
              "&quot;AUT_SENHA&quot;:&quot;se\\&quot;nh\\\\a&quot;,&quot;AUT_USUARIO&quot;:&quot;roteiro&quot;}]"
              "</n1:SeacAut><n1:Lote></n1:Lote><n1:status></n1:status><n1:codRota></n1:codRota>"
              "<n1:dateI>01/12/2026</n1:dateI><n1:dateF>14/12/2026</n1:dateF></n1:getRotasPer></soap:Body>"
              "</soap:Envelope>\n");

    EXPECT_EQ(dialogos.textos(),
              (QStringList{apoio::CONFIRMA_RETORNO, QStringLiteral("Arquivo importado com sucesso!")}));
    EXPECT_EQ(
        host.Valor(QStringLiteral("SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 701"))
            .toInt(),
        1);
    // The empty default freight stays empty.
    EXPECT_TRUE(host.Valor(QStringLiteral("SELECT CODIGO_MODALIDADE_FRETE FROM KAVRO_VEN.ROMANEIO")).isNull());
    EXPECT_EQ(janela->qryRetorno.RecordCount(), 1);  // the routed list reopened
    EXPECT_EQ(F_ImportacaoVisilogRotas, nullptr);
}

TEST_F(RotasVisilog, SemRotasAvisaENadaImporta) {
    // An empty list may come bare or after a mark, here ending in a semicolon instead of a bar.
    // Both must read as "no routes" and not as a malformed answer.
    for (const QString& resposta : {QStringLiteral("[]"), QStringLiteral("T;[]")}) {
        SCOPED_TRACE(resposta.toStdString());
        servico.respondeCom(resposta);
        dialogos.limpa();
        processaRetorno();
        EXPECT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_RETORNO, SEM_ROTAS}));
        EXPECT_EQ(retornos(), 0);
        EXPECT_EQ(F_ImportacaoVisilogRotas, nullptr);
    }
}

// The service's faults reach the error dialog; nothing is imported, the
// form is released and the login shows nowhere.
TEST_F(RotasVisilog, FalhaDoServicoChegaAoDialogoDeErro) {
    // Each case sets up its own fault through prepara, run just before the click, and texto is a
    // part the error must contain.
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString texto;
    };
    // The cases share one fixture, so order matters: the last removes the account setting and
    // nothing puts it back, so a case added after it would meet that error instead. The long fault
    // is cut to 60 characters, "Lote " (5) plus 55 x, followed by an ellipsis.
    const Caso casos[] = {
        {"falha SOAP", [this] { servico.respondeFalha(QStringLiteral("Lote inexistente")); },
         QStringLiteral("Lote inexistente")},
        {"falha SOAP de meio milhão de caracteres, citada pelo início",
         [this] { servico.respondeFalha(QStringLiteral("Lote ") + QString(500'000, u'x')); },
         QStringLiteral("Lote ") + QString(55, u'x') + QChar(0x2026)},
        {"HTTP 500", [this] { servico.respondeErroHttp(500); }, QStringLiteral("500")},
        {"sem resposta", [this] { servico.naoResponde(); }, QStringLiteral("não respondeu dentro do tempo limite")},
        {"sem conta configurada", [this] { configuracao.remove(QStringLiteral("visilog/conta")); },
         QStringLiteral("A conta e o local do serviço de rotas Visilog não estão configurados")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        dialogos.limpa();
        processaRetorno();
        ASSERT_EQ(dialogos.textos().size(), 2);
        EXPECT_TRUE(dialogos.textos()[1].contains(c.texto)) << dialogos.textos()[1].left(200).toStdString();
        // An upper limit on the whole message, so a huge fault from the service cannot fill the
        // dialog.
        EXPECT_LE(dialogos.textos()[1].size(), 300);
        // The fragment is a stretch of the password without the characters that get escaped, so it
        // would be found in the raw, JSON or XML form alike.
        EXPECT_FALSE(dialogos.textos()[1].contains(QStringLiteral("nh"))) << dialogos.textos()[1].toStdString();
        EXPECT_EQ(retornos(), 0);
        EXPECT_EQ(F_ImportacaoVisilogRotas, nullptr);
    }
}

// The window's progress panel follows the import route by route and is gone
// when the result is shown.
TEST_F(RotasVisilog, ImportacaoMostraOProgressoPorRota) {
    // With order 701 from the fixture this makes three orders, one for each route built below.
    apoio::CadastroRoteirizacao(host.conexaoDono()).pedido(702, 3, 1).pedido(703, 3, 1);
    QString rotas = QStringLiteral("[");
    // Pass 2, for example, adds a comma, route R2 and order 702; only the first route has no comma
    // before it.
    for (int i = 1; i <= 3; ++i)
        rotas += QStringLiteral(R"(%1{"ROT_PLACA":"ABC-1234","ROT_CODROTA":"R%2","ROT_LISTPED":[{"PED_DOC":%3,)"
                                R"("PED_ROTA_SEQ":1,"PED_ROTA":51}]})")
                     .arg(i > 1 ? QStringLiteral(",") : QString())
                     .arg(i)
                     .arg(700 + i);
    servico.respondeCom("T|" + rotas.toUtf8() + "]");

    auto* painel = apoio::filho<QWidget>(*janela, "pnlProgressBar");
    auto* barra = apoio::filho<QProgressBar>(*janela, "cxProgressBar");
    auto* rotulo = apoio::filho<QLabel>(*janela, "cxLblProgressBar");
    struct Passo {
        int valor, maximo;
        bool visivel;
        QString rotulo;
        bool operator==(const Passo&) const = default;
    };
    std::vector<Passo> passos;
    // The panel and label are read at the moment of each change, because by the end of the import
    // the panel is hidden again.
    QObject::connect(barra, &QProgressBar::valueChanged, [&](int valor) {
        passos.push_back({valor, barra->maximum(), painel->isVisible(), rotulo->text()});
    });
    // Whether the panel is up when each box shows.
    struct AnotaPainel : apoio::DialogosRoteiro {
        QWidget* painel = nullptr;
        std::vector<bool> visivel;
        void mostraMensagem(ui::Icone icone, const QString& texto, const QString& titulo) override {
            visivel.push_back(painel->isVisible());
            DialogosRoteiro::mostraMensagem(icone, texto, titulo);
        }
    } caixas;
    caixas.painel = painel;
    // The answer goes to this recorder, which takes the boxes while it exists. The processaRetorno
    // helper would queue it on the fixture's recorder instead, so the button is clicked directly.
    caixas.responde(true);
    apoio::filho<QToolButton>(*janela, "B_ProcessarRetorno")->click();

    EXPECT_EQ(caixas.textos(),
              (QStringList{apoio::CONFIRMA_RETORNO, QStringLiteral("Arquivo importado com sucesso!")}));
    // One message, the result, and the panel was already hidden when it appeared.
    EXPECT_EQ(caixas.visivel, std::vector<bool>{false});
    const QString importando = QStringLiteral("Importando rotas...");
    EXPECT_EQ(passos,
              (std::vector<Passo>{{1, 3, true, importando}, {2, 3, true, importando}, {3, 3, true, importando}}));
    EXPECT_FALSE(painel->isVisible());
}

}  // namespace
