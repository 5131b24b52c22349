// The trip request through the window's hidden ApisulLog buttons.
#include <gmock/gmock.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"
#include "tests/apoio/ConsoleApisul.h"
#include "tests/apoio/DialogosRoteiro.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string s(const QString& t) { return t.toStdString(); }

using SolicitacaoSmpJanela = apoio::ConsoleApisul;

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
    responde("InsereSMP", apoio::transacaoOk(false) + apoio::mensagensSmp("MensagensErro", {{10, "Placa inválida"}}));
    envia->click();
    const QString memo = janela.findChild<QPlainTextEdit*>(QStringLiteral("mmRequest"))->toPlainText();
    EXPECT_THAT(s(memo), HasSubstr("<tem:token>********</tem:token>"));
    EXPECT_THAT(s(memo), Not(HasSubstr(apoio::TOKEN_SMP)));
    const QString log = janela.findChild<QTextEdit*>(QStringLiteral("memoRetorno"))->toPlainText();
    EXPECT_THAT(s(log), HasSubstr("Enviando Romaneio:9001"));
    EXPECT_THAT(s(log), HasSubstr("Código: 10 - Mensagem: Placa inválida"));
    EXPECT_EQ(janela.textoLog(), log);

    busca->click();
    EXPECT_THAT(s(janela.textoLog()), HasSubstr("Romaneio não possui SMP, necessita ser enviado"));
}

TEST_F(SolicitacaoSmpJanela, painelDoApisulLogAutenticaNoRecursoSmpEUsaOsBotoesOcultos) {
    apoio::DialogosRoteiro dialogos;
    TF_IntegracaoMonitoramentoViagens janela;
    janela.nucleo().vCodigoEmpresa = 5;
    janela.nucleo().vSequencialRomaneio = 9001;
    janela.show();
    responde("InsereSMP", apoio::transacaoOk(true) + "<a:AnoSMP>2026</a:AnoSMP><a:NumeroSMP>31</a:NumeroSMP>");
    janela.findChild<QPushButton*>(QStringLiteral("btn_Envia"))->click();
    EXPECT_EQ(par.recebidas().size(), 1u);
    EXPECT_THAT(s(janela.textoLog()), HasSubstr("SMP Inserido"));
    EXPECT_THAT(s(janela.findChild<QPlainTextEdit*>(QStringLiteral("mmRequest"))->toPlainText()),
                HasSubstr("<tem:token>********</tem:token>"));
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT ID_INTEGRACAO_APISUL FROM KAVRO_VEN.ROMANEIO")).toString(),
              QStringLiteral("31/2026"));

    // "Cancela" answered No: nothing is sent.
    dialogos.responde(false);
    janela.findChild<QPushButton*>(QStringLiteral("btnCancela"))->click();
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Atenção! Confirma o cancelamento?!")});
    EXPECT_EQ(par.recebidas().size(), 1u);

    responde("CancelaSMP", apoio::transacaoOk(true) + "<a:SMPCancelada>true</a:SMPCancelada>");
    dialogos.responde(true);
    janela.findChild<QPushButton*>(QStringLiteral("btnCancela"))->click();
    EXPECT_EQ(par.recebidas().size(), 2u);
    EXPECT_TRUE(host.Valor(QStringLiteral("SELECT ID_INTEGRACAO_APISUL FROM KAVRO_VEN.ROMANEIO")).isNull());
}

}  // namespace
