// The load record's trip request at the risk manager: insertion, query and
// cancellation against a loopback HTTPS service that speaks the contract.
#include <gmock/gmock.h>

#include <QDate>

#include "monitoramento/PainelOperacoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/apoio/ConsoleApisul.h"
#include "tests/apoio/ImpressaoQt.h"
#include "tests/monitoramento/FilhoMonitoramento.h"

using apoio::RespostaRoteiro;
using apoio::s;
using monitoramento::CorLog;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using apoio::ApisulLogTeste;
using SolicitacaoSmp = apoio::ConsoleApisul;

// Inner pieces of an accepted insertion, joined with further messages where a test needs them.
// Number 4455 and year 2026 become "4455/2026" on the load record.
const QByteArray ACEITA = ApisulLogTeste::transacaoOk(true) +
                          ApisulLogTeste::mensagens("MensagensSucesso", {{1, "SMP gerada"}}) +
                          "<a:AnoSMP>2026</a:AnoSMP><a:NumeroSMP>4455</a:NumeroSMP>";

TEST_F(SolicitacaoSmp, insercaoEnviaOPedidoDoContratoEMarcaORomaneio) {
    // The added warning makes one reply produce both green and blue lines, which shows that a
    // warning does not turn an accepted request into a failure.
    responde("InsereSMP", ACEITA + ApisulLogTeste::mensagens("MensagensAviso", {{7, "Rastreador sem sinal"}}));
    form->btnApisulEnviaClick();

    const auto r = par.recebidas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].caminho, ApisulLogTeste::CAMINHO);
    EXPECT_EQ(r[0].cabecalho("SOAPAction"), "\"http://tempuri.org/ISMP/InsereSMP\"");
    // The whole body is compared with a stored file, so a change in element order, spacing or
    // formatting fails here even if the values are the same.
    EXPECT_EQ(r[0].corpo, apoio::goldenApisul("InsereSMP_romaneio.xml"));
    // The service has the token; the memo and the log have it masked.
    EXPECT_THAT(r[0].corpo.toStdString(), HasSubstr("<tem:token>4321</tem:token>"));
    // The expected memo text is built from the bytes really sent, with just the token replaced.
    // This proves that masking alters nothing else and that the service still got the real token.
    QByteArray mascarado = r[0].corpo;
    mascarado.replace("<tem:token>4321</tem:token>", "<tem:token>********</tem:token>");
    EXPECT_EQ(form->ultimaRequisicao, QString::fromUtf8(mascarado));

    // The state reads as status, colon, request number: "7:4455/2026" is a marked load record, and
    // "0:-" one that is free to be sent.
    EXPECT_EQ(s(estado()), "7:4455/2026");
    EXPECT_THAT(linhas(CorLog::preto), ElementsAre("Enviando Romaneio:9001"));
    EXPECT_THAT(linhas(CorLog::verde), ElementsAre("Código: 1 - SMP gerada", "SMP Inserido"));
    EXPECT_THAT(linhas(CorLog::azul), ElementsAre("Código: 7 - Rastreador sem sinal"));
    // The columns used from a log row are 0 for the operation, 1 for the outcome, 2 for the
    // console text and 3 for the masked request.
    const auto l = log();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(s(l[0][0]), "InsereSMP INCLUSÃO");
    EXPECT_EQ(s(l[0][1]), "Integração Concluida");
    EXPECT_EQ(l[0][2], saida.textoLog());
    EXPECT_EQ(l[0][3], form->ultimaRequisicao);
    EXPECT_THAT(s(l[0][3] + l[0][2]), Not(HasSubstr(apoio::TOKEN_SMP)));

    // Sent: a second "Envia" refuses without a call.
    form->btnApisulEnviaClick();
    // The count is still 1, so the refusal came from the number on the load record and not from
    // the service.
    EXPECT_EQ(par.recebidas().size(), 1u);
    EXPECT_EQ(s(linhas(CorLog::verde).last()), "Romaneio já possui SMP");
}

TEST_F(SolicitacaoSmp, insercaoRecusadaOuComFalhaNaoMarcaORomaneio) {
    // Pairs two ways of failing. A refusal is a normal reply with a list of errors, and the click
    // returns; a SOAP fault raises EAbort. Both leave the load record free, but the log files the
    // first under "Cliente" and the second under "Servidor".
    struct Caso {
        const char* nome;
        RespostaRoteiro resposta;
        QStringList vermelhas;
        const char* situacao;
        bool aborta;
    } casos[] = {
        {"recusada",
         RespostaRoteiro::soap(
             200, ApisulLogTeste::resposta(
                      "InsereSMP", ApisulLogTeste::transacaoOk(false) +
                                       ApisulLogTeste::mensagens(
                                           "MensagensErro", {{10, "Placa inválida"}, {11, "Motorista bloqueado"}}))),
         {"Código: 10 - Mensagem: Placa inválida", "Código: 11 - Mensagem: Motorista bloqueado"},
         "Integração Pendente (Cliente)",
         false},
        {"falha do serviço",
         RespostaRoteiro::falhaSoap(QStringLiteral("Erro interno no serviço")),
         {"Erro: Erro interno no serviço"},
         "Integração Pendente (Servidor)",
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        saida.linhas.clear();
        // Lines and log rows are cleared on each pass, because the checks below expect exactly one
        // row and just this case's red lines.
        host.executa(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG"));
        responde("InsereSMP", c.resposta);
        bool abortou = false;
        // The abort is caught and remembered instead of being expected outright, since one case
        // must raise it and the other must not.
        try {
            form->btnApisulEnviaClick();
        } catch (const rtl::EAbort&) {
            abortou = true;
        }
        EXPECT_EQ(abortou, c.aborta);
        EXPECT_EQ(linhas(CorLog::vermelho), c.vermelhas);
        EXPECT_EQ(s(estado()), "0:-");
        const auto l = log();
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(s(l[0][1]), c.situacao);
        // The request is logged even when it fails, and the token is masked on that path too.
        EXPECT_THAT(s(l[0][3]), HasSubstr("<tem:token>********</tem:token>"));
    }
}

// A fault of megabytes reaches the line and the call log as its quoted start.
TEST_F(SolicitacaoSmp, falhaEnormeDoServicoCitadaPeloInicio) {
    const QString enorme = QStringLiteral("Falha ") + QString(2'000'000, u'x');
    // The query needs a request number on the load record, otherwise it would stop before calling
    // the service.
    marca("12/2026");
    responde("BuscaSMP", RespostaRoteiro::falhaSoap(enorme));
    EXPECT_THROW(form->btnApisulBuscaClick(), rtl::EAbort);
    // The failed query left the number in place. It has to be removed, or the insertion would
    // refuse with "Romaneio já possui SMP" and the second fault would not be reached.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 0, ID_INTEGRACAO_APISUL = NULL"));
    responde("InsereSMP", RespostaRoteiro::falhaSoap(enorme));
    EXPECT_THROW(form->btnApisulEnviaClick(), rtl::EAbort);

    const QStringList vermelhas = linhas(CorLog::vermelho);
    ASSERT_EQ(vermelhas.size(), 2);
    const auto l = log();
    ASSERT_EQ(l.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(vermelhas[i].startsWith(QStringLiteral("Erro: "))) << s(vermelhas[i].left(80));
        // The 6 is the length of "Erro: ", which leaves at most 61 characters for the quoted
        // fault: 67 in total, out of a text of two million.
        EXPECT_LE(vermelhas[i].size(), 6 + 61) << s(vermelhas[i].left(80));
        EXPECT_EQ(l[i][2], vermelhas[i]);
    }
}

TEST_F(SolicitacaoSmp, insercaoAceitaSemMensagensMarcaEMarcacaoFalhaDizONumero) {
    // The reply carries no messages, so the marking depends on the accepted transaction with its
    // number and year, not on a success message.
    responde("InsereSMP", ApisulLogTeste::transacaoOk(true) + "<a:AnoSMP>2026</a:AnoSMP><a:NumeroSMP>17</a:NumeroSMP>");
    form->btnApisulEnviaClick();
    EXPECT_EQ(s(estado()), "7:17/2026");

    // The service accepts, the database refuses the marking.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 0, ID_INTEGRACAO_APISUL = NULL"));
    // The trigger rejects each update of the load record table. It must come after the reset just
    // above, which is itself such an update.
    host.executa(QStringLiteral(
        "CREATE TRIGGER KAVRO_VEN.TRAVA BEFORE UPDATE ON ROMANEIO BEGIN SELECT RAISE(ABORT, 'romaneio travado'); END"));
    responde("InsereSMP", ApisulLogTeste::transacaoOk(true) + "<a:AnoSMP>2026</a:AnoSMP><a:NumeroSMP>18</a:NumeroSMP>");
    saida.linhas.clear();
    // No EAbort is expected here: the database error is reported as a red line and the click
    // returns normally.
    form->btnApisulEnviaClick();
    ASSERT_EQ(linhas(CorLog::vermelho).size(), 1);
    EXPECT_THAT(s(linhas(CorLog::vermelho)[0]), HasSubstr("romaneio travado"));
    // The service already holds request 18 while the load record does not show it, so the number
    // in the message is what lets an operator find it.
    EXPECT_THAT(s(linhas(CorLog::vermelho)[0]), HasSubstr("18/2026"));
    EXPECT_THAT(linhas(CorLog::verde), Not(::testing::Contains("SMP Inserido")));
    EXPECT_EQ(s(log().back()[1]), "Integração Pendente (Servidor)");
}

TEST_F(SolicitacaoSmp, insercaoSemRespostaNoTempoLimite) {
    RespostaRoteiro calado;
    calado.modo = RespostaRoteiro::Modo::nuncaResponde;
    responde("InsereSMP", calado);
    // The form's client is replaced by one with a short time limit, set before the click, so that
    // the silent service does not hold up the test.
    form->HTTPRIO = std::make_shared<rede::soap::ClienteSoap>(smp::contratoSMP());
    form->HTTPRIO->defineTempoLimite(300);
    EXPECT_THROW(form->btnApisulEnviaClick(), rtl::EAbort);
    ASSERT_EQ(linhas(CorLog::vermelho).size(), 1);
    EXPECT_THAT(s(linhas(CorLog::vermelho)[0]), HasSubstr("Erro: "));
    // A timeout leaves the load record unmarked, with the call logged as pending on the server
    // side.
    EXPECT_EQ(s(estado()), "0:-");
    EXPECT_EQ(s(log().back()[1]), "Integração Pendente (Servidor)");
}

TEST_F(SolicitacaoSmp, tokenQueNaoEInteiroParaSemMostrarOTexto) {
    host.executa(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET TOKEN = 'abc-segredo'"));
    // With a number in place, the query and the cancellation get past their own check and reach
    // the one on the token.
    marca("12/2026");
    for (auto handler : {&monitoramento::IntegracaoMonitoramentoViagens::btnApisulBuscaClick,
                         &monitoramento::IntegracaoMonitoramentoViagens::btnApisulCancelaClick}) {
        (form.get()->*handler)();
    }
    // The insertion needs the opposite: with a number still there it would have nothing to send
    // and would not report the token.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET ID_INTEGRACAO_APISUL = NULL"));
    form->btnApisulEnviaClick();
    EXPECT_EQ(par.recebidas().size(), 0u);
    // One identical line for each of the three buttons. The message names the setting to correct
    // and leaves out its value.
    EXPECT_EQ(linhas(CorLog::vermelho),
              QStringList(3, QStringLiteral("Atenção! Token do recurso SMP inválido no Console de Integração.")));
    EXPECT_EQ(log().size(), 3u);
    // Goes through the lines of every colour, so the token text cannot slip into one that the red
    // filter above leaves out.
    for (const auto& l : saida.linhas) EXPECT_THAT(s(l.texto), Not(HasSubstr("segredo")));
}

TEST_F(SolicitacaoSmp, buscaLiberaORomaneioSoNosEstadosFinais) {
    // The first three states free the load record, so it can be sent again. "Em análise" is still
    // open and keeps its number.
    struct Caso {
        const char* status;
        const char* depois;
    } casos[] = {{"Cancelada", "0:-"}, {"Não aprovada", "0:-"}, {"Recusada", "0:-"}, {"Em análise", "7:12/2026"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.status);
        // Marked again on each pass, because the case before may have freed the load record.
        marca("12/2026");
        saida.linhas.clear();
        responde("BuscaSMP", ApisulLogTeste::transacaoOk(true) + "<a:SMP><m:Status>" + QByteArray(c.status) +
                                 "</m:Status></a:SMP>");
        form->btnApisulBuscaClick();
        EXPECT_EQ(s(estado()), c.depois);
        EXPECT_EQ(s(linhas(CorLog::verde).first()), c.status);
        EXPECT_EQ(s(log().back()[1]), "Integração Concluida");
        // "12/2026" is split at the slash and sent in the contract's order, year first: AnoSMP
        // 2026, then NumeroSMP 12.
        EXPECT_THAT(par.recebidas().back().corpo.toStdString(),
                    HasSubstr("<tem:buscaSMPModeloIntegracao><c:AnoSMP>2026</c:AnoSMP><c:NumeroSMP>12</c:NumeroSMP>"));
    }
    EXPECT_THAT(linhas(CorLog::azul), ElementsAre());

    // Accepted without the request: said, logged as refused, nothing changes.
    saida.linhas.clear();
    responde("BuscaSMP", ApisulLogTeste::transacaoOk(true));
    form->btnApisulBuscaClick();
    EXPECT_THAT(linhas(CorLog::vermelho), ElementsAre("Atenção! Resposta da busca sem SMP."));
    EXPECT_EQ(s(log().back()[1]), "Integração Pendente (Cliente)");
    // The last case of the loop left the load record marked, and this reply must not free it:
    // without a status there is no final state to act on.
    EXPECT_EQ(s(estado()), "7:12/2026");
}

TEST_F(SolicitacaoSmp, semNumeroDeSmpNaoHaBuscaNemCancelamento) {
    // Without a "/" the insertion sees a request and the other two see none.
    marca("998");
    form->btnApisulEnviaClick();
    form->btnApisulBuscaClick();
    form->btnApisulCancelaClick();
    EXPECT_EQ(par.recebidas().size(), 0u);
    EXPECT_THAT(linhas(CorLog::verde), ElementsAre("Romaneio já possui SMP"));
    EXPECT_THAT(linhas(CorLog::azul), ElementsAre("Romaneio não possui SMP, necessita ser enviado",
                                                  "Romaneio não possui SMP, necessita ser enviado"));
    // These refusals happen before any call is made, so they show on the console but leave no log
    // row.
    EXPECT_TRUE(log().empty());
}

TEST_F(SolicitacaoSmp, cancelamentoConfirmadoNaoConfirmadoERecusado) {
    marca("12/2026");
    // The transaction succeeds but the service does not confirm the cancellation. Success alone
    // must not free the load record, or a second request could be made while the first is still
    // live.
    responde("CancelaSMP", ApisulLogTeste::transacaoOk(true) + "<a:SMPCancelada>false</a:SMPCancelada>");
    form->btnApisulCancelaClick();
    EXPECT_EQ(s(estado()), "7:12/2026");
    EXPECT_THAT(linhas(CorLog::azul), ElementsAre("Cancelamento SMP não confirmado pelo serviço"));
    EXPECT_EQ(s(log().back()[1]), "Integração Pendente (Cliente)");

    responde("CancelaSMP",
             ApisulLogTeste::transacaoOk(false) + ApisulLogTeste::mensagens("MensagensErro", {{30, "SMP em viagem"}}));
    form->btnApisulCancelaClick();
    EXPECT_EQ(s(estado()), "7:12/2026");
    EXPECT_THAT(linhas(CorLog::vermelho), ElementsAre("Código: 30 - Mensagem: SMP em viagem"));

    // Both conditions hold now, an accepted transaction and SMPCancelada true, and the load record
    // is freed.
    responde("CancelaSMP", ApisulLogTeste::transacaoOk(true) + "<a:SMPCancelada>true</a:SMPCancelada>");
    form->btnApisulCancelaClick();
    EXPECT_EQ(s(estado()), "0:-");
    EXPECT_EQ(s(linhas(CorLog::verde).last()), "Cancelamento SMP Concluído");
    EXPECT_EQ(s(log().back()[0]), "CancelamentoSMP INCLUSÃO");
    EXPECT_EQ(s(log().back()[1]), "Integração Concluida");
    EXPECT_THAT(par.recebidas().back().corpo.toStdString(), HasSubstr("<tem:token>4321</tem:token>"));

    // Freed: a new insertion goes.
    responde("InsereSMP", ACEITA);
    // Goes through just because the cancellation removed the number as well as the status.
    form->btnApisulEnviaClick();
    EXPECT_EQ(s(estado()), "7:4455/2026");
}

// Unscripted, the service keeps the request: the query answers its state,
// a refusal found by the query or a cancellation frees the load record, and
// a request cancelled once is not cancelled twice.
TEST_F(SolicitacaoSmp, oServicoGuardaOPedidoEntreInsercaoBuscaECancelamento) {
    // The service files requests under number and year, so the expected year follows the clock
    // instead of being written into the test.
    const qint16 ano = qint16(QDate::currentDate().year());
    const std::string ano_ = std::to_string(ano);
    form->btnApisulEnviaClick();
    EXPECT_EQ(s(estado()), "7:1001/" + ano_);
    const auto pedido = servico.solicitacao(1001, ano);
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->placas, QStringList({"ABC1D23", "CRT0001", "CRT0002"}));
    EXPECT_EQ(pedido->motoristas, QStringList{QString::fromUtf8("JOSÉ DA SILVA")});
    // The points are compared in the order sent: code 5 first, then 1002 before 1001, so they are
    // not sorted by code.
    EXPECT_EQ(pedido->pontos, QStringList({"5 - Omega Distribuidora Ltda", "1002 - MERCADO BOA VISTA",
                                           "1001 - PADARIA SAO JOAO ACOES LTDA"}));
    EXPECT_EQ(s(pedido->dataInicioViagem), "2026-12-17T07:45:30");

    saida.linhas.clear();
    form->btnApisulBuscaClick();
    EXPECT_THAT(linhas(CorLog::verde), ElementsAre(QString::fromUtf8(ApisulLogTeste::EM_ANALISE)));
    EXPECT_EQ(s(estado()), "7:1001/" + ano_);
    // The state is changed at the service alone; the load record learns of it through the next
    // query, which then frees it.
    servico.defineStatus(1001, ano, QStringLiteral("Recusada"));
    form->btnApisulBuscaClick();
    EXPECT_EQ(s(estado()), "0:-");

    form->btnApisulEnviaClick();
    EXPECT_EQ(s(estado()), "7:1002/" + ano_);
    form->btnApisulCancelaClick();
    EXPECT_EQ(s(estado()), "0:-");
    EXPECT_EQ(s(servico.solicitacao(1002, ano)->status), "Cancelada");
    // The number is put back by hand. The cancellation above removed it, and without it the click
    // would stop locally and the service's own refusal would go untested.
    marca(("1002/" + ano_).c_str());
    saida.linhas.clear();
    form->btnApisulCancelaClick();
    EXPECT_THAT(linhas(CorLog::vermelho),
                ElementsAre(QString::fromUtf8("Código: 21 - Mensagem: SMP já está cancelada.")));
    // Refused and cancelled requests stay on the service's list: 1001 and 1002, with none added by
    // the repeated cancellation.
    EXPECT_EQ(servico.solicitacoes().size(), 2u);
}

// A token the account does not have is refused by the service with its reason.
TEST_F(SolicitacaoSmp, tokenQueOServicoNaoConheceERecusado) {
    // The value is an integer, so it passes the form's own check and the refusal has to come from
    // the service.
    host.executa(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET TOKEN = '9999'"));
    form->btnApisulEnviaClick();
    EXPECT_THAT(linhas(CorLog::vermelho),
                ElementsAre(QString::fromUtf8("Código: 1 - Mensagem: Token de acesso inválido.")));
    EXPECT_EQ(s(estado()), "0:-");
    EXPECT_TRUE(servico.solicitacoes().empty());
    EXPECT_EQ(s(log().back()[1]), "Integração Pendente (Cliente)");
}

// A request the service took, lost with a run killed before the load record
// was marked: only its number and year find it at the service, so the next
// "Envia" sends nothing and says what to check; the intent stays.
TEST_F(SolicitacaoSmp, insercaoInterrompidaAntesDaMarcaNaoEEnviadaDeNovo) {
    // The run is killed at the statement that would mark load record 9001, after the service has
    // answered. That leaves one request at the service and a load record that still looks unsent.
    ASSERT_TRUE(apoio::morreNoTrecho(host.pasta(), 5, 9001, QStringLiteral("STATUS_MONITORAMENTO = 7"), 1));
    ASSERT_EQ(servico.solicitacoes().size(), 1u);
    EXPECT_EQ(s(estado()), "0:-");

    saida.linhas.clear();
    // The killed run may have left log rows; they are removed so that the single row checked below
    // belongs to the new attempt.
    host.executa(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG"));
    form->painel().executaBotao(monitoramento::BotaoPainel::Envia);
    EXPECT_EQ(servico.solicitacoes().size(), 1u);
    EXPECT_EQ(s(estado()), "0:-");
    // The warning quotes when the interrupted send began, so the date is read from the stored
    // intent and formatted as the message shows it.
    const QString data = host.Valor(QStringLiteral("SELECT STRFTIME('%d/%m/%Y %H:%M:%S', DATA_INTENCAO) FROM "
                                                   "KAVRO_MAT.INTEGRACAO_INTENCAO WHERE OPERACAO = 'InsereSMP' AND "
                                                   "CHAVE = '9001' AND ID_INTEGRACAO_API = 50"))
                             .toString();
    ASSERT_FALSE(data.isEmpty());
    const QString aviso = QStringLiteral(
                              "Atenção! O envio da SMP do romaneio 9001 ao ApisulLog em %1 não teve a resposta "
                              "registrada. Verifique no ApisulLog o que há para este romaneio e, conferido, remova a "
                              "pendência (KAVRO_MAT.INTEGRACAO_INTENCAO, operação InsereSMP, chave 9001): README, "
                              "\"Pendências de envio\".")
                              .arg(data);
    EXPECT_EQ(linhas(CorLog::vermelho), QStringList{aviso});
    const auto l = log();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(s(l[0][0]), "InsereSMP INCLUSÃO");
    EXPECT_EQ(s(l[0][1]), "Integração Pendente (Falha)");
    // The log row carries the same full warning as the console, so the instructions can still be
    // read later.
    EXPECT_EQ(l[0][2], aviso);

    // Checked at the service and removed as the README says: the next
    // "Envia" sends a new request.
    host.executa(
        QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_INTENCAO WHERE ID_INTEGRACAO_API = 50 AND "
                       "OPERACAO = 'InsereSMP' AND CHAVE = '9001'"));
    form->painel().executaBotao(monitoramento::BotaoPainel::Envia);
    EXPECT_EQ(servico.solicitacoes().size(), 2u);
    // Just the status is compared, because the number and year are given by the service.
    EXPECT_EQ(s(estado()).substr(0, 2), "7:");
    // A send that completes removes its own intent. A row left behind would block the next
    // insertion for that load record.
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_INTENCAO")).toInt(), 0);
}

}  // namespace
