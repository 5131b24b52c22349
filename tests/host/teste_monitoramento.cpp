// The demonstration's trip monitoring: the trip-monitoring window opened from
// the ERP's list of load records, its operations panel clicked, against the
// stand-ins the host starts; what they were sent and what the database holds.
#include <gmock/gmock.h>

#include <QDate>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>

#include "host/BancoHost.h"
#include "host/ServicosDemonstracao.h"
#include "host/monitoramento/JanelaMonitoramento.h"
#include "host/pares/ApisulLogTeste.h"
#include "host/pares/PathFindApiTeste.h"
#include "host/pares/RavexTeste.h"
#include "host/pares/TrafegusTeste.h"
#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/TelaTeste.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using apoio::retrata;

// Gives UTF-8 std::string, so gmock's string matchers and plain literals work on Qt text and a
// failed check prints it readably.
std::string s(const QString& t) { return t.toStdString(); }

// On either engine; on a server the owner seeds the demonstration and the
// windows run on a clerk's login.
class Monitoramento : public ::testing::TestWithParam<bd::Motor>, protected apoio::ModuloSobreHost {
protected:
    // The base class has already set up host by the time this body runs. The order inside matters:
    // the demonstration is seeded on the owner's address first, then the services start on the
    // same database with raiz as their folder, and the window is created last.
    Monitoramento() : ModuloSobreHost(1, GetParam()) {
        host::semeiaDemonstracao(host.enderecoDono());
        servicos = std::make_unique<host::ServicosDemonstracao>(host.enderecoDono(), raiz.path(), 1);
        janela = std::make_unique<host::JanelaMonitoramento>();
    }
    // The window is destroyed while the scripted dialogs, the services and the base's host still
    // exist. Reverse member order would do the same; the explicit reset keeps that true if the
    // fields are reordered.
    ~Monitoramento() override { janela.reset(); }

    // The pointer from the window is dereferenced at once, so the company and load record must be
    // a pair that the window can open.
    TF_IntegracaoMonitoramentoViagens& abre(int empresa, qint64 romaneio) {
        return *janela->abreMonitoramento(empresa, romaneio);
    }
    // Looks the button up by its Qt object name, which must exist in the form. click() runs
    // directly connected slots before it returns, so the tests check the log, the services and the
    // database right after it without waiting.
    static void clica(TF_IntegracaoMonitoramentoViagens& f, const char* botao) {
        f.findChild<QPushButton*>(QLatin1String(botao))->click();
    }
    // A NULL comes back as an empty string here. Checks that must recognise NULL ask for it in the
    // SQL or call host.Valor directly.
    QString texto(const QString& sql) { return host.Valor(sql).toString(); }
    // The call log's rows of the load record: identifier and situation.
    QStringList registros(qint64 romaneio) {
        // The rows are folded into one value because texto reads a single one, then split again.
        // Two rows become "A: x | B: y" and then two entries. The inner ORDER BY puts the calls in
        // identifier order, which the exact list comparison for load record 1601 depends on. With
        // no rows the result is a list holding one empty string, not an empty list.
        return texto(QStringLiteral("SELECT GROUP_CONCAT(IDENTIFICADOR || ': ' || SITUACAO, ' | ') FROM (SELECT * "
                                    "FROM KAVRO_MAT.INTEGRACAO_LOG WHERE CHAVE = '%1' ORDER BY ID_INTEGRACAO_LOG) L")
                         .arg(romaneio))
            .split(QStringLiteral(" | "));
    }
    // The list's "Monitoramento" column of a load record.
    QString situacaoNaLista(qint64 romaneio) {
        // Rows are matched on the text of column 1, the load record's number, and the answer is
        // the text of column 5.
        auto* lista = janela->findChild<QTableWidget*>(QStringLiteral("lstRomaneios"));
        for (int l = 0; l < lista->rowCount(); ++l)
            if (lista->item(l, 1)->text() == QString::number(romaneio)) return lista->item(l, 5)->text();
        // A marker instead of an empty string, so that a missing row can't be confused with a row
        // whose situation is blank.
        return QStringLiteral("<fora da lista>");
    }

    // Declared before the services so that it is destroyed after them: the folder they were given
    // outlives them.
    QTemporaryDir raiz;
    std::unique_ptr<host::ServicosDemonstracao> servicos;
    apoio::DialogosRoteiro dialogos;
    std::unique_ptr<host::JanelaMonitoramento> janela;
};

// Runs each test once per engine in MOTORES, with the engine reaching the fixture through
// GetParam().
INSTANTIATE_TEST_SUITE_P(Motores, Monitoramento, ::testing::ValuesIn(apoio::MOTORES), apoio::NomeDoParametroMotor());

// Campo Verde's load record goes to Trafegus (vehicle, driver, assistant and
// carrier registered, the trip inserted and put into effect); Ponte Alta's
// becomes an ApisulLog trip request, asked after and cancelled.
TEST_P(Monitoramento, PainelEnviaViagemTrafegusEPedidoApisulLogAosServicos) {
    apoio::TrafegusTeste* trafegus = servicos->trafegus();
    apoio::ApisulLogTeste* apisul = servicos->apisulLog();
    // ASSERT leaves the test here, before either pointer is used, and prints the reasons the
    // services recorded for not starting.
    ASSERT_TRUE(trafegus && apisul) << servicos->falhas().join(u'\n').toStdString();
    std::vector<std::pair<int, qint64>> listados;
    // Reduced to pairs of company and load record, which Contains can compare with ==. Further
    // records in the list don't fail the check.
    for (const auto& r : janela->romaneios()) listados.emplace_back(r.empresa, r.romaneio);
    for (const auto& r : std::vector<std::pair<int, qint64>>{{1, 1101}, {3, 1301}, {6, 1601}, {8, 1801}})
        EXPECT_THAT(listados, Contains(r));

    TF_IntegracaoMonitoramentoViagens& tg = abre(3, 1301);
    // The title names the service, so this shows that opening a record of company 3 led to
    // Trafegus; the other companies are checked the same way below.
    EXPECT_EQ(s(tg.windowTitle()), "Integração Monioramento de Viagem - Trafegus");
    EXPECT_TRUE(tg.findChild<QWidget*>(QStringLiteral("pnlOperacoes"))->isVisible());
    EXPECT_EQ(s(tg.findChild<QLabel*>(QStringLiteral("dbPlaca"))->text()), "HNT7C45");
    EXPECT_EQ(s(tg.findChild<QLabel*>(QStringLiteral("dbTransportador"))->text()), "Marcos Pereira da Silva");
    clica(tg, "btn_Envia");
    retrata(tg, "painel_trafegus");
    EXPECT_THAT(s(tg.textoLog()), HasSubstr("Viagem Efetivada com sucesso!"));
    // The success message belongs to the last step, so an earlier step's failure has to be ruled
    // out separately.
    EXPECT_THAT(s(tg.textoLog()), Not(HasSubstr("Falha")));

    // toInt() gives 0 for a NULL or non-numeric value, so the assertion that follows covers a trip
    // number that was never stored. The number then serves as the key for the lookups in the
    // service.
    const int viagem = texto(QStringLiteral("SELECT ID_VIAGEM_TRAFEGUS FROM KAVRO_VEN.ROMANEIO "
                                            "WHERE SEQUENCIAL_ROMANEIO = 1301"))
                           .toInt();
    ASSERT_GT(viagem, 0);
    EXPECT_EQ(trafegus->statusViagem(viagem), 1);  // put into effect
    // The database and the service number their states differently: a trip in effect is 2 here and
    // 1 in Trafegus, and after the cancellation below it is 3 here and 2 there.
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT STATUS_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1301"))),
              "2");
    const int motorista = trafegus->codigo("motorista", "52998224725");
    ASSERT_GT(motorista, 0);
    EXPECT_GT(trafegus->codigo("ajudante", "39053344705"), 0);
    EXPECT_GT(trafegus->codigo("transportador", "21.333.444/0001-09"), 0);
    // The code stored on the employee must be the one the service issued, not merely some value.
    EXPECT_EQ(
        texto(QStringLiteral("SELECT ID_MOTORISTA_TRAFEGUS FROM KAVRO_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = 31")),
        QString::number(motorista));
    EXPECT_EQ(texto(QStringLiteral(
                  "SELECT ID_INTEGRACAO_TRAFEGUS FROM KAVRO_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 108")),
              QString::number(trafegus->codigo("veiculo", "HNT7C45")));
    // parse() throws on malformed text and at() on a missing key, so either one fails the test.
    // The codes are compared as JSON strings: "1301" matches, the number 1301 would not.
    const nlohmann::json documento = nlohmann::json::parse(trafegus->documentoViagem(viagem).toStdString());
    const nlohmann::json& v = documento.at("viagem").at(0);
    EXPECT_EQ(v.at("viag_codigo_externo"), "1301");
    EXPECT_EQ(v.at("viag_ttra_codigo"), "2");  // one invoice leaves the state
    EXPECT_EQ(v.at("documento_transportador"), "21.333.444/0001-09");
    // Comparing the dumped array fixes its whole content: one driver, with no field besides the
    // CPF.
    EXPECT_EQ(v.at("motoristas").dump(), R"([{"cpf_moto":"52998224725"}])");
    ASSERT_EQ(v.at("locais").size(), 2u);
    EXPECT_EQ(v.at("locais").at(0).at("conhecimentos").at(0).at("vlco_numero"), "7301");
    // Contains needs one entry equal to the whole text, but allows other calls in the log.
    EXPECT_THAT(registros(1301),
                Contains(QString::fromUtf8("InserirViagem Romaneio: 1301 INCLUSÃO: Integração Concluida")));
    EXPECT_THAT(registros(1301), Contains(QString::fromUtf8("Efetivando viagem INCLUSÃO: Integração Concluida")));
    tg.close();
    EXPECT_EQ(s(situacaoNaLista(1301)), "Viagem efetivada");
    TF_IntegracaoMonitoramentoViagens& tg2 = abre(3, 1301);
    // The answer is set before the click, because the click doesn't return until the cancellation,
    // with its question, has run.
    dialogos.responde(true);
    clica(tg2, "btnCancela");
    EXPECT_EQ(trafegus->statusViagem(viagem), 2);
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT STATUS_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1301"))),
              "3");
    tg2.close();

    TF_IntegracaoMonitoramentoViagens& ap = abre(6, 1601);
    EXPECT_EQ(s(ap.windowTitle()), "Integração Monioramento de Viagem - ApisulLog");
    clica(ap, "btn_Envia");
    retrata(ap, "painel_apisullog");
    // The request number ends in the current year, so it is built at run time: in 2025 the row
    // below must read "7 1001/2025".
    const QString numero = QStringLiteral("1001/%1").arg(QDate::currentDate().year());
    EXPECT_EQ(texto(QStringLiteral("SELECT STATUS_MONITORAMENTO || ' ' || ID_INTEGRACAO_APISUL FROM KAVRO_VEN.ROMANEIO "
                                   "WHERE SEQUENCIAL_ROMANEIO = 1601")),
              QStringLiteral("7 ") + numero);
    ASSERT_EQ(apisul->solicitacoes().size(), 1u) << s(ap.textoLog());
    // A copy, so it keeps the request as it was when sent. The status after the cancellation is
    // therefore read from solicitacoes() again.
    const apoio::ApisulLogTeste::Solicitacao pedido = apisul->solicitacoes()[0];
    EXPECT_EQ(pedido.placas, QStringList({"PTA2C61", "PTB4D09"}));
    EXPECT_EQ(pedido.motoristas, QStringList{QString::fromUtf8("Sebastião Costa Lima")});
    // Digits alone, unlike the carrier's document sent to Trafegus, which keeps its punctuation.
    EXPECT_EQ(s(pedido.cnpjEmbarcador), "66777888000136");
    EXPECT_EQ(pedido.pontos.size(), 3);  // the company, then each client
    EXPECT_EQ(s(pedido.observacao), "Carga paletizada, descarga com agendamento");

    // The same button acts according to the service: here it asks after the request, while for
    // PathFind it confirms the release.
    clica(ap, "btnCorrige");
    EXPECT_THAT(s(ap.textoLog()), HasSubstr(apoio::ApisulLogTeste::EM_ANALISE));
    dialogos.responde(true);
    clica(ap, "btnCancela");
    EXPECT_THAT(s(ap.textoLog()), HasSubstr("Cancelamento SMP Concluído"));
    EXPECT_EQ(s(apisul->solicitacoes()[0].status), "Cancelada");
    // COALESCE gives cleared columns a visible form, "0 -". A NULL status and a stored 0 both
    // pass.
    EXPECT_EQ(
        s(texto(QStringLiteral("SELECT COALESCE(STATUS_MONITORAMENTO, 0) || ' ' || COALESCE(ID_INTEGRACAO_APISUL, "
                               "'-') FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1601"))),
        "0 -");
    // Equality on the whole list, unlike the Contains checks for Trafegus: exactly these three
    // calls, in this order.
    EXPECT_EQ(registros(1601), QStringList({QString::fromUtf8("InsereSMP INCLUSÃO: Integração Concluida"),
                                            QString::fromUtf8("BuscaSMP INCLUSÃO: Integração Concluida"),
                                            QString::fromUtf8("CancelamentoSMP INCLUSÃO: Integração Concluida")}));
}

// Serra Azul's invoiced load record is a Ravex billed trip with its
// deliveries, invoices and items; Rota Certa's PathFind route is loaded,
// its release asked for and, once the monitoring completed it, confirmed.
TEST_P(Monitoramento, PainelEnviaViagemFaturadaRavexELiberaARotaPathFind) {
    ASSERT_TRUE(servicos->ravex() && servicos->pathFind()) << servicos->falhas().join(u'\n').toStdString();
    TF_IntegracaoMonitoramentoViagens& rv = abre(1, 1101);
    EXPECT_EQ(s(rv.windowTitle()), "Integração Monioramento de Viagem - Ravex");
    clica(rv, "btn_Envia");
    EXPECT_THAT(s(rv.textoLog()), HasSubstr("Notas Fiscal Concluída"));
    // The trip that the service holds under the load record's number must carry the identifier
    // stored in the database.
    EXPECT_EQ(
        servicos->ravex()->faturadas().viagem("1101"),
        texto(QStringLiteral("SELECT ID_VIAGEM_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1101"))
            .toInt());
    EXPECT_EQ(servicos->ravex()->faturadas().quantos("entrega"), 3);
    EXPECT_EQ(servicos->ravex()->faturadas().quantos("notafiscal"), 3);
    EXPECT_EQ(servicos->ravex()->faturadas().quantos("item"), 7);
    // Counts the items of the three invoices still without an identifier; 0 means that each one
    // received its own.
    EXPECT_EQ(s(texto(QStringLiteral("SELECT COUNT(*) FROM KAVRO_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL BETWEEN 100951 AND "
                                     "100953 AND ID_INTEGRACAO_MONITORAMENTO IS NULL"))),
              "0");
    dialogos.responde(true);
    clica(rv, "btnCancela");
    EXPECT_EQ(servicos->ravex()->faturadas().viagem("1101"), 0);
    // Read through host.Valor because texto would turn the NULL into an empty string and hide the
    // difference.
    EXPECT_TRUE(host.Valor(QStringLiteral("SELECT ID_VIAGEM_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO "
                                          "WHERE SEQUENCIAL_ROMANEIO = 1101"))
                    .isNull());
    rv.close();

    TF_IntegracaoMonitoramentoViagens& pf = abre(8, 1801);
    EXPECT_EQ(s(pf.windowTitle()), "Integração Monioramento de Viagem - PathFind");
    clica(pf, "btn_Envia");
    EXPECT_EQ(servicos->pathFind()->estado("RT-1801"), "PENDING");
    EXPECT_EQ(servicos->pathFind()->pontos("RT-1801"), std::vector<QByteArray>({"POI-04", "POI-07"}));
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT STATUS_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1801"))),
              "2");
    servicos->pathFind()->concluiLiberacao("RT-1801");
    clica(pf, "btnCorrige");
    EXPECT_THAT(s(pf.textoLog()), HasSubstr("Processo de Liberação de Viagem Concluído"));
    // The meaning of the status depends on the service: 3 is a released trip here, but was a
    // cancelled one for Trafegus. Cancelling a PathFind trip takes it back to 0, as the end of the
    // test checks.
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT STATUS_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1801"))),
              "3");
    pf.close();
    EXPECT_EQ(s(situacaoNaLista(1801)), "Viagem liberada");
    // The panel is opened again after the release, so the cancellation starts from a trip already
    // at status 3.
    TF_IntegracaoMonitoramentoViagens& pf2 = abre(8, 1801);
    dialogos.responde(true);
    clica(pf2, "btnCancela");
    EXPECT_EQ(servicos->pathFind()->estado("RT-1801"), "REVERTED");
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT STATUS_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1801"))),
              "0");
}

}  // namespace
