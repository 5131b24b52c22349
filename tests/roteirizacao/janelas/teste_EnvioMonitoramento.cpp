/*
 * Drives the routing window against a local HTTP counterpart and checks what reaches the
 * monitoring service, what the log says and what the window shows afterwards. The fixture seeds
 * the database, stores the counterpart's address as the API's URL and pins the clock; the tests
 * then open the window, tick rows and start an action. Because the log window is modal, the action
 * blocks, so its text is collected by a timer that runs meanwhile and closes it. Outcomes are read
 * from the recorded requests, the database and the reopened lists.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"
#include "monitoramento/ravex/IntegracaoRavex.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TField.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/MemoLog.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "tests/apoio/CadastroRavex.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/Filhos.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/RelogioTeste.h"

namespace {

using apoio::RavexTeste;

// The routing window of company 1 on the REST layout 4, its trip-monitoring
// form on Ravex (API 10) against the stand-in; pending orders 15, 16, 17 of
// one new client.
class EnvioMonitoramento : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    // The body runs after the members are initialised, so the local address is already known and
    // the clock is already pinned when the rows are written.
    EnvioMonitoramento() {
        host.executa(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa')"));
        host.executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_EXPORTACAO_DADOS, ROTEIRIZAR_PEDIDOS, "
            "ROTEIRIZAR_PEDIDOS_FILTRO, LAYOUT_INTEGRACAO, ID_API_RAVEX, ID_EMPRESA_RAVEX) VALUES (1, 4, 'L', 'E', "
            "'X', 10, 'un-77')"));
        // The address exists only at run time, so it is bound as a parameter. User and password
        // repeat those given to the ravex member; change them together.
        host.executa(
            QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                           "VALUES (10, 'Ravex', ?1, 'usuario.ravex', 'S3nh@')"),
            {rtl::Variant(par.endereco() + QStringLiteral("/ravex/"))});
        apoio::cadastraConsoleRavex(host, 10, 1);
        host.executa(QStringLiteral("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('SP', 'São Paulo')"));
        host.executa(QStringLiteral(
            "INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, NOME_FANTASIA) VALUES (1, 'Carlos')"));
        host.executa(QStringLiteral("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (CODIGO_CATEGORIA_PEDIDO) VALUES (1)"));
        apoio::cadastroBaseRavex(host);
        apoio::clienteRavex(host, 1);
        for (int p : {15, 16, 17}) {
            apoio::pedidoRavex(host, 1, p, 1);
            apoio::itemRavex(host, p * 10, p, 1, 2);
        }
        // There is no WHERE, so this must follow the loop to reach all three orders. The issue
        // date lies six days before the pinned clock.
        host.executa(
            QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET DATA_EMISSAO = '2026-12-10 09:00:00', "
                           "CODIGO_CATEGORIA_PEDIDO = 1, CODIGO_REPRESENTANTE = 1"));
        apoio::frotaRavex(host);
        // The plate is built from the vehicle number, so 501 becomes PLA-501; the request bodies
        // are searched for these plates.
        for (int v : {501, 502, 503}) apoio::veiculoRavex(host, v, QStringLiteral("PLA-%1").arg(v), 1500);
    }
    // As the last member, the window would be destroyed first anyway; the explicit reset keeps it
    // ahead of the clock, the dialogs and the local server if the members are rearranged.
    ~EnvioMonitoramento() override { janela.reset(); }
    // Handling the pending events after show() lets the window finish appearing before a test
    // clicks on it. The caller gets a reference that stays valid until the next call or the end of
    // the test.
    TF_IntegracaoPedidosRoteirizacao& abre() {
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        QApplication::processEvents();
        return *janela;
    }
    // Runs `acao`; once the log window is up modally, reads its lines and
    // closes it. (The HTTP calls' own waits run timers too.)
    QString comLog(const std::function<void()>& acao) {
        QString log;
        bool modal = false;
        QTimer vigia;
        vigia.setInterval(10);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            TF_IntegracaoMonitoramentoViagens* f = F_IntegracaoMonitoramentoViagens;
            // The form is looked up afresh on each tick, since it does not exist when the timer
            // starts. Until it is visible and modal the tick does nothing, and the next one comes
            // 10 ms later.
            if (!f || !f->isVisible() || !f->isModal()) return;
            // Stopping first keeps another tick from entering here while the form is being read
            // and closed.
            vigia.stop();
            // The conditions are stored instead of asserted here, so the form is closed even when
            // one fails and the action can return; the failure is reported afterwards.
            modal = f->parent() == janela.get() && !apoio::filho<QWidget>(*f, "pnlRomaneio")->isVisibleTo(f) &&
                    !apoio::filho<QWidget>(*f, "pnlOperacoes")->isVisibleTo(f);
            log = apoio::filho<ui::MemoLog>(*f, "memoRetorno")->toPlainText();
            f->close();
        });
        // The timer must be running before the action, which does not return while the modal form
        // is open. If no form appears, modal stays false and the check below fails.
        vigia.start();
        acao();
        EXPECT_TRUE(modal);
        EXPECT_EQ(F_IntegracaoMonitoramentoViagens, nullptr) << "released";
        return log;
    }
    // Walks the whole query and leaves it at its end, so a test that needs a certain row must
    // locate it again.
    static std::set<qint64> pedidosDe(bd::TQuery& q) {
        std::set<qint64> r;
        for (q.First(); !q.Eof(); q.Next()) r.insert(q.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt());
        return r;
    }

    // Members are built in this order: par must come before ravex, which is constructed on it.
    apoio::RelogioTeste relogio{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0))};
    apoio::DialogosRoteiro dialogos;
    apoio::ParLocal par;
    RavexTeste ravex{par, QStringLiteral("usuario.ravex"), QStringLiteral("S3nh@")};
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;
};

TEST_F(EnvioMonitoramento, EnviarMandaOsMarcadosMesmoOcultosEAtualiza) {
    auto& j = abre();
    apoio::filho<QToolButton>(j, "B_Localizar")->click();
    ASSERT_EQ(pedidosDe(j.Q_Pedidos), (std::set<qint64>{15, 16, 17}));
    auto* grade = apoio::filho<ui::GradeDados>(j, "cxGridPendentes");
    ui::ModeloGrade& modelo = grade->modelo();
    modelo.alteraValor(0, QStringLiteral("SELECIONADO"), rtl::Variant(1));  // 15
    modelo.alteraValor(1, QStringLiteral("SELECIONADO"), rtl::Variant(1));  // 16
    // A filter that hides every row: the ticks still count.
    grade->visao().defineFiltro(modelo.colunaDoCampo(QStringLiteral("CIDADE")), QStringLiteral("Nenhuma"));

    // The click is wrapped because it returns only after the log window has been closed.
    const QString log = comLog([&] { apoio::filho<QToolButton>(j, "B_Gerar")->click(); });
    EXPECT_TRUE(log.contains(QStringLiteral("Pedido 15 integrado com sucesso...")));
    EXPECT_TRUE(log.contains(QStringLiteral("Pedido 16 integrado com sucesso...")));
    EXPECT_FALSE(log.contains(QStringLiteral("Pedido 17")));
    EXPECT_EQ(ravex.doRecurso(QStringLiteral("enviarPedido")).size(), 2u);
    // Refreshed on close: the sent orders are no longer pending.
    EXPECT_EQ(pedidosDe(j.Q_Pedidos), (std::set<qint64>{17}));
    // Order number and situation are glued together, so order 15 in situation E reads 15E; order
    // 17 must have no row at all.
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT GROUP_CONCAT(SEQUENCIAL_PEDIDO || SITUACAO_INTEGRACAO) FROM "
                                        "KAVRO_VEN.PEDIDO_INTEGRACAO"))
                  .toString(),
              QStringLiteral("15E,16E"));
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join(u'|').toStdString();
}

TEST_F(EnvioMonitoramento, EnviarSemMarcaAvisaENadaChama) {
    auto& j = abre();
    apoio::filho<QToolButton>(j, "B_Localizar")->click();
    // Clicked without comLog, since no log window may open here and comLog would count that as a
    // failure.
    apoio::filho<QToolButton>(j, "B_Gerar")->click();
    EXPECT_EQ(dialogos.textos(),
              QStringList{QStringLiteral("É necessário selecionar ao menos um pedido. Por favor verifique.")});
    EXPECT_TRUE(ravex.chamadas().empty());
    EXPECT_EQ(F_IntegracaoMonitoramentoViagens, nullptr);
}

TEST_F(EnvioMonitoramento, VeiculosMarcadosUmAUmNumSoLog) {
    auto& j = abre();
    j.qryVeiculos.Open();
    for (j.qryVeiculos.First(); !j.qryVeiculos.Eof(); j.qryVeiculos.Next()) {
        if (j.qryVeiculos.FieldByName(QStringLiteral("CODIGO")).AsInteger() == 502) continue;
        j.qryVeiculos.Edit();
        j.qryVeiculos.FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(1);
        j.qryVeiculos.Post();
    }
    // Makes the unticked vehicle the current row, so the check after sending can tell a restored
    // position from a plain return to the first row.
    ASSERT_TRUE(j.qryVeiculos.Locate(QStringLiteral("CODIGO"), rtl::Variant(502)));

    const QString log = comLog([&] { j.enviaVeiculosMonitoramento(); });
    // Whole lines are compared because the type's message contains the vehicle's message; a
    // substring count would find three instead of two.
    const QStringList linhas = log.split(u'\n');
    EXPECT_EQ(linhas.count(QStringLiteral("Tipo Veículo enviado com sucesso...")), 1) << "the type goes once";
    EXPECT_EQ(linhas.count(QStringLiteral("Veículo enviado com sucesso...")), 2);
    const auto veiculos = ravex.doRecurso(QStringLiteral("enviarVeiculo"));
    ASSERT_EQ(veiculos.size(), 2u);
    EXPECT_TRUE(veiculos[0].corpo.contains("\"placa\":\"PLA-501\""));
    EXPECT_TRUE(veiculos[1].corpo.contains("\"placa\":\"PLA-503\""));
    // The list reopened without ticks, on the row that was current.
    EXPECT_EQ(j.qryVeiculos.FieldByName(QStringLiteral("CODIGO")).AsInteger(), 502);
    // A tick is stored as 1 and its absence as 0, so the sum is the number of ticked rows.
    int marcados = 0;
    for (j.qryVeiculos.First(); !j.qryVeiculos.Eof(); j.qryVeiculos.Next())
        marcados += j.qryVeiculos.FieldByName(QStringLiteral("SELECIONADO")).AsInteger();
    EXPECT_EQ(marcados, 0);
}

TEST_F(EnvioMonitoramento, ProcessarRetornoBuscaAsRotasEAtualiza) {
    host.executa(
        QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '01/12/2026 08:00:00' "
                       "WHERE NOME_RECURSO = 'obterRotas'"));
    // The two raw strings join into one JSON text, in which the distance is the string "1000" and
    // not a number.
    ravex.responde(
        QStringLiteral("obterRotas"),
        apoio::RespostaRoteiro::texto(200, R"({"success":true,"data":[{"id":"r-1","distanciaAjustadaemMetros":)"
                                           R"("1000","veiculo":{"Placa":"PLA-501"}}]})"));
    // Ties route r-1 to order 15, the order whose load number is checked at the end.
    ravex.respondeItensRota(
        QStringLiteral("r-1"),
        apoio::RespostaRoteiro::texto(200, R"({"success":true,"data":[{"pedido":{"numero":15},"sequencia":1}]})"));
    auto& j = abre();
    apoio::filho<QToolButton>(j, "B_Localizar")->click();
    // This tick is there to be lost: its absence afterwards shows that the list was reopened.
    apoio::filho<ui::GradeDados>(j, "cxGridPendentes")
        ->modelo()
        .alteraValor(0, QStringLiteral("SELECIONADO"), rtl::Variant(1));
    // The answer is queued before the click, because the question is asked while the click is
    // still running.
    dialogos.responde(true);
    const QString log = comLog([&] { apoio::filho<QToolButton>(j, "B_ProcessarRetorno")->click(); });
    EXPECT_TRUE(log.contains(QStringLiteral("Roteirização id: r-1 concluída...")));
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Deseja Confirmar o Processo de Retorno?")});
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 15 AND "
                                        "SEQUENCIAL_ROMANEIO IS NOT NULL"))
                  .toInt(),
              1);
    // Refreshed on close: the list was reopened, its tick gone.
    int marcados = 0;
    for (j.Q_Pedidos.First(); !j.Q_Pedidos.Eof(); j.Q_Pedidos.Next())
        marcados += j.Q_Pedidos.FieldByName(QStringLiteral("SELECIONADO")).AsInteger();
    EXPECT_EQ(marcados, 0);
}

}  // namespace
