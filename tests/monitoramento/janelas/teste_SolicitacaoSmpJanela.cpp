// The trip request through the window's hidden ApisulLog buttons.
#include <gmock/gmock.h>

#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"
#include "tests/apoio/ConsoleApisul.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ImpressaoQt.h"

using apoio::s;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using apoio::ApisulLogTeste;

using SolicitacaoSmpJanela = apoio::ConsoleApisul;

// click() works on a hidden button as long as it is enabled, so the test can press what the user
// cannot see. Both buttons are looked up and checked for null before either is used.
TEST_F(SolicitacaoSmpJanela, botoesOcultosEnviamEBuscamComOPedidoMascaradoNoMemo) {
    TF_IntegracaoMonitoramentoViagens janela;
    janela.nucleo().vCodigoEmpresa = 5;
    janela.nucleo().vSequencialRomaneio = 9001;
    janela.show();
    auto* envia = janela.findChild<QPushButton*>(QStringLiteral("btnApisulEnvia"));
    auto* busca = janela.findChild<QPushButton*>(QStringLiteral("btnApisulBusca"));
    ASSERT_TRUE(envia && busca);
    EXPECT_FALSE(envia->isVisible());

    // Refused: the memo still gets the request, masked.
    responde("InsereSMP",
             ApisulLogTeste::transacaoOk(false) + ApisulLogTeste::mensagens("MensagensErro", {{10, "Placa inválida"}}));
    // The scripted refusal carries error 10 with "Placa inválida", which has to reach the log as
    // "Código: 10 - Mensagem: Placa inválida".
    envia->click();
    const QString memo = janela.findChild<QPlainTextEdit*>(QStringLiteral("mmRequest"))->toPlainText();
    EXPECT_THAT(s(memo), HasSubstr("<tem:token>********</tem:token>"));
    EXPECT_THAT(s(memo), Not(HasSubstr(apoio::TOKEN_SMP)));
    const QString log = janela.findChild<QTextEdit*>(QStringLiteral("memoRetorno"))->toPlainText();
    EXPECT_THAT(s(log), HasSubstr("Enviando Romaneio:9001"));
    EXPECT_THAT(s(log), HasSubstr("Código: 10 - Mensagem: Placa inválida"));
    // Shows that textoLog() gives the same text as the memo widget, so the later checks can read
    // it directly.
    EXPECT_EQ(janela.textoLog(), log);

    // The refused request left the romaneio without an SMP number, so the search ends in this
    // message.
    busca->click();
    EXPECT_THAT(s(janela.textoLog()), HasSubstr("Romaneio não possui SMP, necessita ser enviado"));
}

TEST_F(SolicitacaoSmpJanela, painelDoApisulLogAutenticaNoRecursoSmpEUsaOsBotoesOcultos) {
    apoio::DialogosRoteiro dialogos;
    TF_IntegracaoMonitoramentoViagens janela;
    janela.nucleo().vCodigoEmpresa = 5;
    janela.nucleo().vSequencialRomaneio = 9001;
    janela.show();
    // The stored number ends in the current year, so the expected text is built from today's date:
    // in 2025 it is 1001/2025.
    const QString numero = QStringLiteral("1001/%1").arg(QDate::currentDate().year());
    janela.findChild<QPushButton*>(QStringLiteral("btn_Envia"))->click();
    // One request for the whole click: authenticating adds no call of its own to the service.
    EXPECT_EQ(par.recebidas().size(), 1u);
    EXPECT_THAT(s(janela.textoLog()), HasSubstr("SMP Inserido"));
    EXPECT_THAT(s(janela.findChild<QPlainTextEdit*>(QStringLiteral("mmRequest"))->toPlainText()),
                HasSubstr("<tem:token>********</tem:token>"));
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT ID_INTEGRACAO_APISUL FROM KAVRO_VEN.ROMANEIO")).toString(), numero);

    // "Resolve" asks the service, which is still analysing it.
    janela.findChild<QPushButton*>(QStringLiteral("btnCorrige"))->click();
    EXPECT_EQ(par.recebidas().size(), 2u);
    EXPECT_THAT(s(janela.textoLog()), HasSubstr(ApisulLogTeste::EM_ANALISE));

    // "Cancela" answered No: nothing is sent.
    dialogos.responde(false);
    // The count stays at 2, the send and the query made so far, because the answer No stops the
    // operation before it reaches the service.
    janela.findChild<QPushButton*>(QStringLiteral("btnCancela"))->click();
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Atenção! Confirma o cancelamento?!")});
    EXPECT_EQ(par.recebidas().size(), 2u);

    dialogos.responde(true);
    janela.findChild<QPushButton*>(QStringLiteral("btnCancela"))->click();
    EXPECT_EQ(par.recebidas().size(), 3u);
    // Cancelling clears the number on the romaneio, but the service keeps its own request and
    // marks it "Cancelada".
    EXPECT_TRUE(host.Valor(QStringLiteral("SELECT ID_INTEGRACAO_APISUL FROM KAVRO_VEN.ROMANEIO")).isNull());
    EXPECT_EQ(s(servico.solicitacoes().at(0).status), "Cancelada");
}

}  // namespace
