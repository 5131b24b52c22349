#include <gmock/gmock.h>

#include <QPushButton>
#include <QTextEdit>

#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"
#include "tests/apoio/CadastroTrafegus.h"
#include "tests/apoio/DialogosRoteiro.h"

using ::testing::ElementsAre;

namespace {

class PainelJanela : public apoio::CadastroTrafegus {
protected:
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> mostra() {
        auto janela = std::make_unique<TF_IntegracaoMonitoramentoViagens>();
        janela->nucleo().vCodigoEmpresa = 3;
        janela->nucleo().vSequencialRomaneio = 900;
        janela->show();
        return janela;
    }
    // An ASSERT leaves this helper but not the calling test, so after a missing or hidden button
    // the caller still goes on to its next check.
    static void clica(QWidget& janela, const char* botao) {
        auto* b = janela.findChild<QPushButton*>(QLatin1String(botao));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        b->click();
    }
    int status() {
        return valor(QStringLiteral("SELECT COALESCE(STATUS_MONITORAMENTO, 0) FROM KAVRO_VEN.ROMANEIO WHERE "
                                    "SEQUENCIAL_ROMANEIO = 900"))
            .toInt();
    }
    apoio::DialogosRoteiro dialogos;
};

TEST_F(PainelJanela, EnviaECancelaPelosBotoes) {
    auto janela = mostra();
    clica(*janela, "btn_Envia");
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(par.recebidas().size(), 10u);

    // "Não": nothing is run, nothing logged.
    const int registros = valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_LOG")).toInt();
    // Forgets the ten requests of the send, so that the checks below count what the cancel clicks
    // alone sent.
    par.limpa();
    dialogos.responde(false);
    clica(*janela, "btnCancela");
    EXPECT_TRUE(par.recebidas().empty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_LOG")).toInt(), registros);
    EXPECT_EQ(status(), 2);

    dialogos.responde(true);
    clica(*janela, "btnCancela");
    EXPECT_EQ(status(), 3);
    EXPECT_EQ(par.recebidas().size(), 1u);
    EXPECT_EQ(dialogos.textos(), QStringList({QStringLiteral("Atenção! Confirma o cancelamento?!"),
                                              QStringLiteral("Atenção! Confirma o cancelamento?!")}));
    EXPECT_EQ(dialogos.mostrados().back().tipo, apoio::TipoDialogo::SimNao);
}

TEST_F(PainelJanela, ResolveMostraOAbortoEmPretoSobORecursoLidoPorUltimo) {
    // The id stored here, 55, is the one in the scripted path below; with another id the PUT would
    // not meet the 502 answer.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 1, ID_VIAGEM_TRAFEGUS = 55"));
    par.responde("PUT", "/tg/viagem/55/status", apoio::RespostaRoteiro::texto(502, "Bad Gateway", "text/plain"));
    auto janela = mostra();
    clica(*janela, "btnCorrige");
    const QString memo = janela->findChild<QTextEdit*>(QStringLiteral("memoRetorno"))->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Atenção! Falha na efetivação da viagem - Bad Gateway")))
        << memo.toStdString();
    EXPECT_TRUE(memo.trimmed().endsWith(QStringLiteral("Operation aborted"))) << memo.toStdString();
    // The memo keeps both the service's text and the abort, while the log row holds the abort
    // alone.
    EXPECT_EQ((texto(QStringLiteral("SELECT JSON_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG")).toStdString()),
              "Operation aborted");
    EXPECT_EQ((texto(QStringLiteral(
                         "SELECT R.NOME_RECURSO || ' ' || L.IDENTIFICADOR FROM KAVRO_MAT.INTEGRACAO_LOG L "
                         "JOIN KAVRO_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO"))
                   .toStdString()),
              "AtualizarViagem Efetivando viagem Pendente INCLUSÃO");
    EXPECT_EQ(status(), 1);
}

}  // namespace
