/*
 * Presses the panel's buttons for one load and checks the outcome in up to four places: the
 * requests the peer received, the coloured lines shown, the integration log and the load's
 * STATUS_MONITORAMENTO. That column carries the progress from one press to the next: 0 nothing
 * done, 1 load confirmed, 2 release asked for, 3 released, and a successful Cancela goes from 3
 * back to 0. servico plays the remote service on par, and par.responde scripts one path where a
 * test needs an unusual answer. recomeca() parts the phases of a test: requests, lines and log
 * start empty again, while the status stays in the database.
 */
#include <gmock/gmock.h>
#include <tuple>
#include <utility>

#include "host/pares/PathFindApiTeste.h"
#include "tests/apoio/ImpressaoQt.h"
#include "tests/apoio/PainelTeste.h"
#include "tests/monitoramento/FilhoMonitoramento.h"

using apoio::campo;
using apoio::RespostaRoteiro;
using apoio::s;
using monitoramento::BotaoPainel;
using monitoramento::CorLog;
using ::testing::ElementsAre;

namespace {

// Company 2 on the PathFind API (API 20), load record 901 with three orders
// on route R-77 and three distinct points (one of them twice).
class PathFind : public apoio::PainelTeste {
protected:
    // Three of the five resources share one path, so the verb tells the requests apart: POST asks
    // for the release, GET queries it. The load's route replaces :idRoute percent-encoded, so the
    // space in R 77 gives rota/R%2077/liberacao.
    PathFind() {
        for (const auto& [id, nome, caminho] : {std::tuple{122, "confirmarCarregamento", "carregamento"},
                                                {123, "consultarliberacaoViagem", "rota/:idRoute/liberacao"},
                                                {124, "liberarViagem", "rota/:idRoute/liberacao"},
                                                {125, "consultaliberacaoViagem", "rota/:idRoute/liberacao"},
                                                {126, "reverterliberacaoViagem", "rota/:idRoute/reverter"}})
            cadastro.recurso(id, 20, QString::fromUtf8(nome), caminho);
        cadastro.romaneio(901, 2);
        // The orders go in as 14, 11, 12, 13, with P1 on both 11 and 13. A body listing P1, P2, P3
        // therefore shows that the repeat is dropped and that insertion order, which would put P3
        // first, is not followed.
        for (const auto& [pedido, poi] : {std::pair{14, "P3"}, {11, "P1"}, {12, "P2"}, {13, "P1"}})
            cadastro.pedido(pedido, 2,
                            {campo("CODIGO_CLIENTE", 1), campo("SEQUENCIAL_ROMANEIO", 901),
                             campo("ROTA_MONITORAMENTO_ID", "R 77"), campo("ROTA_MONITORAMENTO_POI", poi)});
    }
    monitoramento::PainelOperacoes& painel() { return PainelTeste::painel(2, 901); }
    // Needs no WHERE because the fixture writes a single load. A status that was never stored
    // reads as 0, the same as one reset by a cancellation.
    int status() {
        return valor(QStringLiteral("SELECT COALESCE(STATUS_MONITORAMENTO, 0) FROM KAVRO_VEN.ROMANEIO")).toInt();
    }
    void defineStatus(int st) {
        host.executa(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = %1").arg(st));
    }
    // Gives each log row as one string, oldest first. JSON_ENVIO is coalesced because joining a
    // NULL in SQL would turn the whole text into NULL.
    std::vector<std::string> registros() {
        std::vector<std::string> r;
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(
            QStringLiteral("SELECT IDENTIFICADOR || ' | ' || CHAVE || ' | ' || COALESCE(JSON_ENVIO, '') AS T "
                           "FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) r.push_back(s(q.FieldByName(QStringLiteral("T")).AsString()));
        return r;
    }

    // Besides answering under /pf/, it keeps each route's release state and the number of releases
    // asked for, which the tests read back through estado() and liberacoes().
    apoio::PathFindApiTeste servico{par, "/pf/", "tk-pathfind", LOGIN_PATHFIND};
};

TEST_F(PathFind, EnviaConfirmaOCarregamentoEPedeALiberacao) {
    painel().executaBotao(BotaoPainel::Envia);
    EXPECT_THAT(pedidos(), ElementsAre("POST /pf/login", "POST /pf/carregamento", "POST /pf/rota/R%2077/liberacao"));
    // Index 0 is the login, so 1 is the load's confirmation and 2 the release request. The
    // confirmation's body keeps the route as R 77; only addresses are encoded.
    const auto recebidas = par.recebidas();
    EXPECT_EQ(recebidas[1].corpo, "[{\"idRoute\":\"R 77\",\"pois\":[\"P1\",\"P2\",\"P3\"]}]");
    EXPECT_EQ(recebidas[2].corpo, "{}");
    EXPECT_EQ(recebidas[2].cabecalho("Authorization"), "Bearer tk-pathfind");
    EXPECT_EQ(servico.estado("R 77"), "PENDING");
    EXPECT_EQ(status(), 2);
    EXPECT_THAT(saida.textos(CorLog::destaque),
                ElementsAre("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi "
                            "Liberada pelo sistema de monitoramento"));
    EXPECT_THAT(saida.textos(CorLog::verde), ElementsAre("Carregamento de Pedidos confirmado"));
    const std::string endereco = s(par.endereco()) + "/pf/rota/R%2077/liberacao";
    const auto r = registros();
    // The first entry belongs to the login's token and is not compared. The ASSERT ends the test
    // before r[1] and r[2] could be read out of range.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1], "Confirmação de Careregamento Concluído INCLUSÃO | 901 | " + recebidas[1].corpo.toStdString());
    // The release sends only {}, so its entry stores the address called, whereas the
    // confirmation's entry stores the JSON it sent.
    EXPECT_EQ(r[2], "Liberação de Viagem Concluído INCLUSÃO | 901 | " + endereco);

    // "Resolve" at 2 asks once per click: pending, then done.
    recomeca();
    painel_->executaBotao(BotaoPainel::Resolve);
    EXPECT_THAT(saida.textos(CorLog::destaque), ElementsAre("Processo de Liberação Viagem pendente no Pathfind"));
    EXPECT_EQ(status(), 2);
    // Changes the state at the service only. The panel learns of it by asking again, hence the
    // second GET expected below.
    servico.concluiLiberacao("R 77");
    painel_->executaBotao(BotaoPainel::Resolve);
    EXPECT_EQ(status(), 3);
    EXPECT_THAT(saida.textos(CorLog::verde), ElementsAre("Processo de Liberação de Viagem Concluído"));
    EXPECT_THAT(pedidos(), ElementsAre("GET /pf/rota/R%2077/liberacao", "GET /pf/rota/R%2077/liberacao"));

    // "Cancela" at 3 reverts it.
    recomeca();
    painel_->executaBotao(BotaoPainel::Cancela);
    // No login comes first: the token obtained by the first run is still in use.
    EXPECT_THAT(pedidos(), ElementsAre("POST /pf/rota/R%2077/reverter"));
    EXPECT_EQ(status(), 0);
    EXPECT_THAT(registros(), ElementsAre("Processo de Cancelamento da Liberação de Viagem Concluído INCLUSÃO | 901 | " +
                                         s(par.endereco()) + "/pf/rota/R%2077/reverter"));
}

// A login answer whose token carries CR LF: the next request is never sent,
// so no header of the peer's making reaches it, and the run takes its
// failure path.
TEST_F(PathFind, TokenComQuebraDeLinhaNaoViraCabecalho) {
    // Takes over the login on the peer and prefix that servico already answers, so it has to exist
    // before the button is pressed.
    apoio::PathFindApiTeste injetor{par, "/pf/", "tk\r\nX-Injetado: sim", LOGIN_PATHFIND};
    painel().executaBotao(BotaoPainel::Envia);
    EXPECT_THAT(pedidos(), ElementsAre("POST /pf/login"));
    for (const auto& r : par.recebidas()) EXPECT_FALSE(r.temCabecalho("X-Injetado"));
    EXPECT_EQ(status(), 0);
    // The answer's text belongs after the dash. It is empty here because the confirmation was
    // never sent and so has no answer to quote.
    EXPECT_THAT(saida.textos(CorLog::vermelho),
                ElementsAre("Atenção! Falha na Confirmação do Carregamento de Pedidos - , verique no console de "
                            "integração",
                            ""));
}

// The PathFind login takes the console's operation, user and uuid only:
// another uuid is refused, shown as the login's error, and nothing else is sent.
TEST_F(PathFind, LoginComOutroUuidRecusado) {
    // The login takes its uuid from SENHA, so the change has to be stored before the click that
    // logs in.
    host.executa(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET SENHA = 'errado' WHERE ID_INTEGRACAO_API = 20"));
    painel().executaBotao(BotaoPainel::Envia);
    EXPECT_THAT(pedidos(), ElementsAre("POST /pf/login"));
    EXPECT_THAT(saida.textos(CorLog::vermelho),
                ::testing::Contains(QStringLiteral("Erro ao executar {\"message\":\"usuário ou uuid inválido\"}")));
    EXPECT_EQ(status(), 0);
}

// The HTTP code decides whether a release was accepted: this body with 200 is a failure, and the
// same body with 202 is a success further down.
TEST_F(PathFind, LiberacaoRespondida200EFalhaComAborto) {
    par.responde("POST", "/pf/rota/R%2077/liberacao", RespostaRoteiro::texto(200, "{\"status\":\"PENDING\"}"));
    painel().executaBotao(BotaoPainel::Envia);
    // The confirmation was stored before the release was tried, so the failure leaves 1 rather
    // than 0 and a retry need not send the load again.
    EXPECT_EQ(status(), 1);
    EXPECT_THAT(saida.textos(CorLog::vermelho),
                ElementsAre("Atenção! Falha na Liberação da Viagem - {\"status\":\"PENDING\"}", ""));
    const auto r = registros();
    ASSERT_EQ(r.size(), 3u);
    // A failed call is logged as Pendente with "Apenas url: " before the address; a successful one
    // is logged as Concluído with the bare address.
    EXPECT_EQ(r[2], "Liberação de Viagem Pendente INCLUSÃO | 901 | Apenas url: " + s(par.endereco()) +
                        "/pf/rota/R%2077/liberacao");

    // "Resolve" at 1 runs only the release.
    recomeca();
    par.responde("POST", "/pf/rota/R%2077/liberacao", RespostaRoteiro::texto(202, "{\"status\":\"PENDING\"}"));
    painel_->executaBotao(BotaoPainel::Resolve);
    EXPECT_THAT(pedidos(), ElementsAre("POST /pf/rota/R%2077/liberacao"));
    EXPECT_EQ(status(), 2);
}

TEST_F(PathFind, ConsultaEReversaoPeloMembroStatus) {
    // The stages are written straight into the table, so no Envia has to run before the query or
    // the reversal.
    auto& p = painel();
    // The query without "status": the failure path, the run's entry in black.
    defineStatus(2);
    // A 200 with valid JSON is not enough: the answer is judged by its status member, and situacao
    // is not taken instead.
    par.responde("GET", "/pf/rota/R%2077/liberacao", RespostaRoteiro::texto(200, "{\"situacao\":\"DONE\"}"));
    p.executaBotao(BotaoPainel::Resolve);
    EXPECT_EQ(status(), 2);
    EXPECT_EQ(s(saida.linhas.back().texto), "Operation aborted");
    EXPECT_EQ(saida.linhas.back().cor, CorLog::preto);
    // This is the test's first call, so the token's entry comes before the query's.
    EXPECT_THAT(registros(), ElementsAre(::testing::StartsWith("Atualização Token"),
                                         "Processo de Liberação de Viagem Pendente INCLUSÃO | 901 | Apenas url: " +
                                             s(par.endereco()) + "/pf/rota/R%2077/liberacao"));

    // The reversal answered 409 with another status: its red line, nothing stored.
    defineStatus(3);
    recomeca();
    par.responde("POST", "/pf/rota/R%2077/reverter", RespostaRoteiro::texto(409, "{\"status\":\"IN_ROUTE\"}"));
    p.executaBotao(BotaoPainel::Cancela);
    EXPECT_THAT(saida.textos(CorLog::vermelho), ElementsAre("statuscode: 409 error: {\"status\":\"IN_ROUTE\"}"));
    // Staying at 3 keeps the reversal open; the steps below press Cancela again from this stage.
    EXPECT_EQ(status(), 3);
    EXPECT_TRUE(registros().empty());

    // A failure of the reversal ends without an abort and without an entry.
    recomeca();
    // This body is not JSON, so its plain text is what follows the dash in the message.
    par.responde("POST", "/pf/rota/R%2077/reverter", RespostaRoteiro::texto(503, "fora do ar", "text/plain"));
    p.executaBotao(BotaoPainel::Cancela);
    EXPECT_THAT(saida.textos(CorLog::vermelho),
                ElementsAre("Atenção! Falha no Cancelamento da Liberação da Viagem - fora do ar"));
    EXPECT_TRUE(registros().empty());
    EXPECT_EQ(status(), 3);

    // An address without ":idRoute" is used as it is.
    recomeca();
    // STORED_PROCEDURE holds the resource's path, and 126 is the reversal.
    host.executa(QStringLiteral(
        "UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = 'reversao' WHERE ID_INTEGRACAO_RECURSO = 126"));
    par.responde("POST", "/pf/reversao", RespostaRoteiro::texto(200, "{\"status\":\"REVERTED\"}"));
    p.executaBotao(BotaoPainel::Cancela);
    EXPECT_THAT(pedidos(), ElementsAre("POST /pf/reversao"));
    EXPECT_EQ(status(), 0);
}

// The release's answer lost with a run killed before its write: the next
// "Envia" asks the release's state first, keeps it and sends nothing again.
TEST_F(PathFind, LiberacaoInterrompidaNaoEPedidaDuasVezes) {
    // The killed run uses the same database folder and stops at the statement containing this SQL
    // text, so the text has to match the one the panel executes.
    ASSERT_TRUE(apoio::morreNoTrecho(host.pasta(), 2, 901, QStringLiteral("SET STATUS_MONITORAMENTO = 2"), 1,
                                     apoio::RelogioTeste::agora()));
    // Service and database now disagree: one release is registered there, yet the load is still at
    // 1, the stage from which a plain retry would post it again.
    EXPECT_EQ(servico.liberacoes("R 77"), 1);
    EXPECT_EQ(status(), 1);

    recomeca();
    painel().executaBotao(BotaoPainel::Envia);
    EXPECT_THAT(pedidos(), ElementsAre("GET /pf/rota/R%2077/liberacao"));
    EXPECT_EQ(servico.liberacoes("R 77"), 1);
    EXPECT_EQ(status(), 2);
    EXPECT_THAT(saida.textos(CorLog::destaque),
                ElementsAre("Liberação de Viagem já enviada, utilize o botão Resolve para verificar se a Viagem foi "
                            "Liberada pelo sistema de monitoramento"));
    EXPECT_THAT(registros(), ElementsAre("Liberação de Viagem já enviada CONSULTA | 901 | " + s(par.endereco()) +
                                         "/pf/rota/R%2077/liberacao"));
    // No intent row may outlive the release once its state is settled.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_INTENCAO")).toInt(), 0);

    // Released meanwhile: "Resolve" finds it done, as without the kill.
    recomeca();
    servico.concluiLiberacao("R 77");
    painel_->executaBotao(BotaoPainel::Resolve);
    EXPECT_EQ(status(), 3);
    EXPECT_EQ(servico.liberacoes("R 77"), 1);
}

// The release's state answered with more than a million characters: every
// line and every call-log column within the cut.
TEST_F(PathFind, RespostaDeUmMilhaoDeCaracteresCortada) {
    constexpr int TAMANHO = 1100046;
    auto resposta = [](const QByteArray& inicio) {
        // The 11 is the fixed text around the filler: 9 bytes for "texto":" and 2 for the closing
        // quote and brace. With "{" the filler is 1100046 - 1 - 11 = 1100034 bytes, and the sum is
        // TAMANHO again.
        return inicio + "\"texto\":\"" + QByteArray(TAMANHO - inicio.size() - 11, 'x') + "\"}";
    };
    auto& p = painel();
    // The four answers take different ways through the panel: no status member, pending, done, and
    // a text that is not valid JSON because the string ends right after the x and texto follows
    // without a comma.
    for (const QByteArray& r : {resposta("{"), resposta("{\"status\":\"PENDING\","), resposta("{\"status\":\"DONE\","),
                                resposta("{\"status\":\"x")}) {
        ASSERT_EQ(r.size(), TAMANHO);
        SCOPED_TRACE(r.left(30).toStdString());
        recomeca();
        // Set again in every round because the DONE answer moves the load on to 3, while this
        // query belongs to 2.
        defineStatus(2);
        par.responde("GET", "/pf/rota/R%2077/liberacao", RespostaRoteiro::texto(200, r));
        p.executaBotao(BotaoPainel::Resolve);
        // With no line shown, the check of the cut would have nothing to look at and would pass.
        ASSERT_FALSE(saida.linhas.empty());
        tudoNoCorte();
    }
}

}  // namespace
