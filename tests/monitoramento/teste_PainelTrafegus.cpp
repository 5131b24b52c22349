/*
 * Presses the monitoring panel's buttons and compares what comes out on three sides: the requests
 * the HTTP peer received, the coloured lines of the log window, and what the database then holds
 * in the call log, the load's status and the stored codes. The runs work on load 900 and on a test
 * service that knows a record once conhece names it or an insertion creates it. Between presses
 * recomeca empties the collected requests, lines and call log but leaves the load record and the
 * scripted answers, so a second press carries on from the state the first one left. The later
 * groups kill a child run halfway and send again, then feed the trip insertion with extreme
 * answers.
 */
#include <gmock/gmock.h>

#include <QFile>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "tests/apoio/CadastroTrafegus.h"
#include "tests/apoio/ImpressaoQt.h"
#include "tests/monitoramento/FilhoMonitoramento.h"

using apoio::RespostaRoteiro;
using apoio::s;
using monitoramento::BotaoPainel;
using monitoramento::CorLog;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Readers shared by the tests below. They turn rows and log lines into plain strings, so that one
// matcher can check order, wording and number of entries at once.
class Trafegus : public apoio::CadastroTrafegus {
protected:
    // IDENTIFICADOR | CHAVE | SITUACAO | MENSAGEM_RETORNO of every call-log row
    std::vector<std::string> registros() {
        // The text of a row begins with the resource's name, ahead of the four columns listed
        // above. The join needs the resource's row, so an entry whose resource was deleted would
        // not appear here.
        std::vector<std::string> r;
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        // COALESCE guards the columns that may be NULL: joined with ||, a single NULL would make
        // the text of the whole row NULL. Ordering by the log's own id gives the sequence in which
        // the entries were written, which the matchers rely on.
        q.SQL().Add(QStringLiteral(
            "SELECT R.NOME_RECURSO || ' | ' || L.IDENTIFICADOR || ' | ' || COALESCE(L.CHAVE, '') || ' | ' || "
            "L.SITUACAO || ' | ' || COALESCE(L.MENSAGEM_RETORNO, '') AS T FROM KAVRO_MAT.INTEGRACAO_LOG L "
            "JOIN KAVRO_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO "
            "ORDER BY L.ID_INTEGRACAO_LOG"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName(QStringLiteral("T")).AsString().toStdString());
        return r;
    }
    std::vector<std::string> linhas() {
        // Indexed by the numeric value of CorLog, so the names must stand in the order of that
        // enumeration. A colour added there needs its name here at the same position, or the
        // lookup reads a wrong name or past the end.
        static const char* const cores[] = {"preto", "vermelho", "verde", "destaque", "azul"};
        std::vector<std::string> r;
        for (const auto& l : saida.linhas) r.push_back(std::string(cores[int(l.cor)]) + ": " + s(l.texto));
        return r;
    }
    // The load's progress as the tests see it: 0 not sent (a NULL reads the same), 1 trip
    // inserted, 2 put into effect, 3 cancelled.
    int statusRomaneio() {
        return valor(QStringLiteral("SELECT COALESCE(STATUS_MONITORAMENTO, 0) FROM KAVRO_VEN.ROMANEIO WHERE "
                                    "SEQUENCIAL_ROMANEIO = 900"))
            .toInt();
    }
};

// The longest path: nothing is known to the service, so each search is followed by an insertion.
// The service numbers what it creates in sequence: vehicle 501, driver 502, assistant 503, carrier
// 504, trip 505, which is why the last address carries 505.
TEST_F(Trafegus, EnviaRegistraOQueOServicoNaoConheceEEfetivaAViagem) {
    painel().executaBotao(BotaoPainel::Envia);

    // The slash in the carrier's document goes out as %2F; unescaped it would split the document
    // into two path segments.
    EXPECT_THAT(pedidos(), ElementsAre("GET /tg/veiculo/ABC1D23", "POST /tg/veiculo", "GET /tg/motorista/12345678901",
                                       "POST /tg/motorista", "GET /tg/ajudante/98765432100", "POST /tg/ajudante",
                                       "GET /tg/transportador/12.345.678%2F0001-90", "POST /tg/transportador",
                                       "POST /tg/viagem", "PUT /tg/viagem/505/status"));
    const QByteArray basico = "Basic " + QByteArray("tg.usuario:tg-senha").toBase64();
    const auto recebidas = par.recebidas();
    for (const auto& r : recebidas) {
        EXPECT_EQ(r.cabecalho("X-App-Trafegus"), "123") << r.caminho.constData();
        EXPECT_EQ(r.cabecalho("Authorization"), basico) << r.caminho.constData();
        EXPECT_EQ(r.cabecalho("Content-Type"), "application/json") << r.caminho.constData();
    }
    // The searches are sent with an empty JSON object as body, even though they are GET requests.
    EXPECT_EQ(recebidas[0].corpo, "{}");
    EXPECT_EQ(recebidas[1].corpo, "{\"veiculo\":[{\"placa\":\"ABC1D23\",\"tipo_veiculo\":\"3\"}]}");
    EXPECT_EQ(recebidas[3].corpo, "{\"motorista\":[{\"cpf_motorista\":\"12345678901\",\"nome\":\"João Motorista\"}]}");
    EXPECT_EQ(recebidas[5].corpo, "{\"ajudante\":[{\"cpf_ajudante\":\"98765432100\",\"nome\":\"Pedro Ajudante\"}]}");
    EXPECT_EQ(recebidas[7].corpo,
              "{\"transportador\":[{\"documento_transportador\":\"12.345.678/0001-90\","
              "\"tipo_pessoa\":\"pjur\",\"nome\":\"Rápido Cargas Ltda\",\"razao_social\":\"Rápido "
              "Cargas Ltda\"}]}");
    // The leading space belongs to the expected bytes, the comparison being exact. The
    // cancellation test expects the same form with status 2.
    EXPECT_EQ(recebidas[9].corpo, " {\"status_viagem\": {\"id_novo_status\": 1}}");
    EXPECT_EQ(recebidas[9].metodo, "PUT");

    // The codes: the vehicle's, the driver's and the assistant's (every staff row of the entity).
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT ID_INTEGRACAO_TRAFEGUS FROM KAVRO_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 5"))),
              "501");
    // Staff row 9 keeps no code, while 8 and 10 both receive the assistant's 503.
    EXPECT_EQ(s(texto(QStringLiteral("SELECT GROUP_CONCAT(CODIGO_FUNCIONARIO || '=' || COALESCE(ID_MOTORISTA_TRAFEGUS, "
                                     "'-'), ' ') FROM KAVRO_RH.FUNCIONARIO"))),
              "7=502 8=503 9=- 10=503");
    // Two separate numberings: the service marks a trip in effect with 1, the load record marks
    // the same moment with 2.
    EXPECT_EQ(servico.statusViagem(505), 1);
    EXPECT_EQ(statusRomaneio(), 2);
    EXPECT_EQ(
        s(texto(QStringLiteral("SELECT ID_VIAGEM_TRAFEGUS FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 900"))),
        "505");

    // The colour is part of what is checked. "Not found" is black for the vehicle and the driver
    // but green for the assistant and the carrier, so the lines can't be made uniform without
    // changing this list.
    EXPECT_THAT(
        linhas(),
        ElementsAre("preto: Executando Autenticação", "preto: Buscando veículo",
                    "preto: Veículo não encontrado, iniciando inclusão do veículo", "preto: Enviando veículo",
                    "verde: Veículo enviado com sucesso!", "preto: Buscando motorista",
                    "preto: Motorista não encontrado, iniciando inclusão do motorista", "preto: Enviando Motorista",
                    "verde: Motorista enviado com sucesso!", "preto: Buscando Ajudante",
                    "verde: Ajudante não encontrado, iniciando inclusão do ajudante", "preto: Enviando ajudante",
                    "verde: Ajudante enviado com sucesso!", "preto: Buscando Transportador",
                    "verde: Transportador não encontrado, iniciando inclusão do transportador",
                    "preto: Enviando Transportador", "verde: Transportador enviado com sucesso!",
                    "preto: Enviando Viagem", "verde: Viagem enviado com sucesso!", "preto: Efetivando Viagem",
                    "verde: Viagem Efetivada com sucesso!"));
    // Of the four searches that found nothing, the assistant's alone leaves an entry; the others
    // show up through their insertion. The third column is the key of the record concerned: 900
    // for the load, 700 for the driver, 800 for the assistant, and the document itself for the
    // carrier.
    EXPECT_THAT(
        registros(),
        ElementsAre("EnviarVeiculo | EnviarVeiculo Placa: ABC1D23 INCLUSÃO | 900 | Integração Concluida | Sucesso",
                    "EnviarMotorista | EnviarMotorista Romaneio: 900 INCLUSÃO | 700 | Integração Concluida | Sucesso",
                    "BuscarAjudante | BuscarAjudante Romaneio:900 CONSULTA | 800 | Integração Concluida | Sucesso",
                    "EnviarAjudante | EnviarAjudante Romaneio: 900 INCLUSÃO | 800 | Integração Concluida | Sucesso",
                    "EnviarTransportador | EnviarTransportador Romaneio: 900 INCLUSÃO | 12.345.678/0001-90 | "
                    "Integração Concluida | Sucesso",
                    "InserirViagem | InserirViagem Romaneio: 900 INCLUSÃO | 900 | Integração Concluida | Sucesso",
                    "AtualizarViagem | Efetivando viagem INCLUSÃO | 900 | Integração Concluida | Sucesso"));
    // The searches log what they sent as the address; the trip its document.
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT JSON_ENVIO FROM KAVRO_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE 'BuscarAjudante%'"))),
              s(par.endereco()) + "/tg/ajudante/98765432100");
    // The entry for putting the trip into effect keeps an empty object, not the status body that
    // went out in the request.
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT JSON_ENVIO FROM KAVRO_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE 'Efetivando%'"))),
              "{}");
    // Index 8 is the ninth request, POST /tg/viagem. Both sides are compared as UTF-8 bytes, so
    // the log must hold the very document that was sent.
    EXPECT_EQ(texto(QStringLiteral(
                        "SELECT JSON_ENVIO FROM KAVRO_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE 'InserirViagem%'"))
                  .toUtf8(),
              recebidas[8].corpo);
}

// With the four records already known, no insertion but the trip's takes a number, so the trip
// becomes 501 instead of 505. The codes 41 to 43 returned by the searches must end up in the
// vehicle and staff tables.
TEST_F(Trafegus, RegistrosConhecidosSoTemOCodigoGuardado) {
    servico.conhece("veiculo", "ABC1D23", 41);
    servico.conhece("motorista", "12345678901", 42);
    servico.conhece("ajudante", "98765432100", 43);
    servico.conhece("transportador", "12.345.678/0001-90", 44);
    painel().executaBotao(BotaoPainel::Envia);

    EXPECT_THAT(pedidos(), ElementsAre("GET /tg/veiculo/ABC1D23", "GET /tg/motorista/12345678901",
                                       "GET /tg/ajudante/98765432100", "GET /tg/transportador/12.345.678%2F0001-90",
                                       "POST /tg/viagem", "PUT /tg/viagem/501/status"));
    EXPECT_EQ(s(texto(QStringLiteral("SELECT ID_INTEGRACAO_TRAFEGUS FROM KAVRO_FRO.EQUIPAMENTO"))), "41");
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT GROUP_CONCAT(COALESCE(ID_MOTORISTA_TRAFEGUS, '-'), ' ') FROM KAVRO_RH.FUNCIONARIO"))),
              "42 43 - 43");
    // The assistant's "found" line is missing from the green ones because it is written in black,
    // which the next check covers.
    EXPECT_THAT(saida.textos(CorLog::verde),
                ElementsAre("Veículo encontrado, iniciando atualização do veículo",
                            "Motorista encontrado, iniciando atualização do motorista", "Transportador encontrado",
                            "Viagem enviado com sucesso!", "Viagem Efetivada com sucesso!"));
    EXPECT_THAT(saida.textos(CorLog::preto),
                ::testing::Contains("Ajudante encontrado, iniciando atualização do ajudante"));
    // A search that finds its record does leave an entry, marked CONSULTA, in contrast to the run
    // where three of the searches left none.
    EXPECT_THAT(
        registros(),
        ElementsAre("BuscarVeiculo | BuscarVeiculo Placa: ABC1D23 CONSULTA | 900 | Integração Concluida | Sucesso",
                    "BuscarMotorista | BuscarMotorista Romaneio: 900 CONSULTA | 700 | Integração Concluida | Sucesso",
                    "BuscarAjudante | BuscarAjudante Romaneio:900 CONSULTA | 800 | Integração Concluida | Sucesso",
                    "BuscarTransportador | BuscarTransportador Romaneio: 900 CONSULTA | 12.345.678/0001-90 | "
                    "Integração Concluida | Sucesso",
                    "InserirViagem | InserirViagem Romaneio: 900 INCLUSÃO | 900 | Integração Concluida | Sucesso",
                    "AtualizarViagem | Efetivando viagem INCLUSÃO | 900 | Integração Concluida | Sucesso"));
    // A loaded trip is not sent twice.
    recomeca();
    // The status left at 2 by the first press survives recomeca, and this refusal depends on it:
    // one red line and no request.
    painel_->executaBotao(BotaoPainel::Envia);
    EXPECT_TRUE(par.recebidas().empty());
    EXPECT_THAT(saida.textos(CorLog::vermelho), ElementsAre("Atenção Viagem Enviada!"));
}

// Builds the trip document without sending it. abreRomaneio has to come first, as it opens the
// load the document is made from.
TEST_F(Trafegus, DocumentoDaViagem) {
    painel();
    form->trafegus().abreRomaneio();
    const QByteArray documento = form->trafegus().documentoViagem();
    QFile f(QStringLiteral(KAVRO_DADOS_TESTE "/monitoramento/viagem_trafegus.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray esperado = f.readAll();
    // The planned times: 10 minutes and 24 hours from the test's clock, with the local offset.
    auto iso = [](const QDateTime& t) {
        // The sign is taken apart from the digits, with hours and minutes both computed from the
        // absolute value. An offset of -12600 seconds gives m = -210 and "-03:30"; dividing the
        // negative number directly would put a minus in both halves.
        const int m = t.offsetFromUtc() / 60;
        return (t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (m < 0 ? u'-' : u'+') +
                QStringLiteral("%1:%2").arg(qAbs(m) / 60, 2, 10, QChar(u'0')).arg(qAbs(m) % 60, 2, 10, QChar(u'0')))
            .toUtf8();
    };
    // Has to agree with the clock the fixtures run on, otherwise the two planned times in the
    // expected document drift away from the built one.
    const QDateTime agora(QDate(2026, 12, 16), QTime(10, 0, 0));
    // 600 seconds after 10:00 gives 10:10 on the same day, and addDays(1) gives 10:00 on the 17th.
    // The offset is worked out for each moment separately, as the two may differ in a zone that
    // changes its clocks.
    esperado.replace("{inicio}", iso(agora.addSecs(600))).replace("{fim}", iso(agora.addDays(1)));
    // trimmed drops the line break at the end of the stored file, which the built document doesn't
    // have.
    EXPECT_EQ(documento.toStdString(), esperado.trimmed().toStdString());

    // Without an outgoing invoice the trip is one empty object.
    host.executa(QStringLiteral("DELETE FROM KAVRO_MAT.NOTA_SAIDA"));
    // The deletion takes effect without another abreRomaneio, so the invoices are read when the
    // document is built, not when the load is opened.
    EXPECT_EQ(form->trafegus().documentoViagem().toStdString(), "{\n  \"viagem\": [\n    {}\n  ]\n}");
}

// What a failing vehicle search leaves: its red line, the handler's text and
// one failure entry under the search.
TEST_F(Trafegus, FalhasDaBuscaNoHandler) {
    // One way for the vehicle search to go wrong, with the second red line and the call-log state
    // it must produce. nome only labels the case in a failure report.
    struct Caso {
        const char* nome;
        RespostaRoteiro resposta;
        const char* linhaHandler;  // null: the exception's own text, checked by prefix below
        // Depends on how far the call got: a 4xx answer leaves the client state, a 500 the server
        // state, a 200 with an unusable body still counts as concluded, and a dropped connection
        // is unknown.
        const char* situacao;
    };
    // The peer drops the connection for this case, so it is expected under a state of its own and
    // not under one of the HTTP failures.
    RespostaRoteiro derruba = RespostaRoteiro::texto(200, "{\"veiculo\":");
    derruba.modo = RespostaRoteiro::Modo::derrubaConexao;
    // The handler's wording is chosen by status: 404 and 400 share a text, 401 and 403 have their
    // own, and 402 gets the short general one. A 404 here is a failed call that ends the run; it
    // does not start the insertion of the vehicle.
    const Caso casos[] = {
        {"404", RespostaRoteiro::texto(404, "{\"error\":[\"não achei\"]}"),
         "Falha de Comunicação, verifique a URL no Cadastro de API", "Integração Pendente (Cliente)"},
        {"400", RespostaRoteiro::texto(400, "{}"), "Falha de Comunicação, verifique a URL no Cadastro de API",
         "Integração Pendente (Cliente)"},
        {"401", RespostaRoteiro::texto(401, "{}"), "Acesso não Autorizado, verifique as Credenciais no Cadastro de API",
         "Integração Pendente (Cliente)"},
        {"403", RespostaRoteiro::texto(403, "{}"), "Falha de Comunicação, verifique as regras de Acesso a Internet",
         "Integração Pendente (Cliente)"},
        {"402", RespostaRoteiro::texto(402, "{}"), "Falha de Comunicação", "Integração Pendente (Cliente)"},
        {"500", RespostaRoteiro::texto(500, "{\"error\":\"fora\"}"), nullptr, "Integração Pendente (Servidor)"},
        {"sem JSON", RespostaRoteiro::texto(200, "<html>ok</html>", "text/html"), nullptr, "Integração Concluida"},
        {"lista", RespostaRoteiro::texto(200, "[{\"codigo\":1}]"), nullptr, "Integração Concluida"},
        {"conexão caída", derruba, nullptr, "ERRO DESCONHECIDO"},
    };
    // One panel serves all the cases. That works because a failed search leaves the load at status
    // 0, so the next press isn't refused as already sent.
    auto& p = painel();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        recomeca();
        par.responde("GET", "/tg/veiculo/ABC1D23", c.resposta);
        p.executaBotao(BotaoPainel::Envia);
        EXPECT_THAT(pedidos(), ElementsAre("GET /tg/veiculo/ABC1D23"));
        const QStringList vermelhas = saida.textos(CorLog::vermelho);
        // Stops the test here if the count is off, since the lines below index both entries.
        ASSERT_EQ(vermelhas.size(), 2);
        EXPECT_TRUE(vermelhas[0].startsWith(QStringLiteral("Atenção! Falha na Busca de Veículo - ")))
            << s(vermelhas[0]);
        // With a null linhaHandler only the presence of a text is asked for; the JSON_RETORNO
        // comparison further down then ties that text to the log entry.
        if (c.linhaHandler)
            EXPECT_EQ(s(vermelhas[1]), c.linhaHandler);
        else
            EXPECT_FALSE(vermelhas[1].isEmpty());
        const auto r = registros();
        ASSERT_EQ(r.size(), 1u);
        // A failed search is logged with INCLUSÃO in its identifier, whereas a successful one
        // carries CONSULTA.
        EXPECT_EQ(r[0], std::string("BuscarVeiculo | BuscarVeiculo Placa: ABC1D23 INCLUSÃO | 900 | ") + c.situacao +
                            " | Falha");
        // The handler stores the very text it shows in red.
        EXPECT_EQ(s(texto(QStringLiteral("SELECT JSON_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG"))), s(vermelhas[1]));
        EXPECT_EQ(statusRomaneio(), 0);
    }
}

// The vehicle's insertion runs inside its search, so a failure there surfaces twice before the
// handler adds its own text. The handler picks that text by the status of the last answer
// received, the insertion's, not by that of the search.
TEST_F(Trafegus, AbortoDoRegistroNoHandlerPeloStatusDaUltimaResposta) {
    auto& p = painel();
    // 401 without JSON: the registration aborts, the search passes it on.
    par.responde("POST", "/tg/veiculo", RespostaRoteiro::texto(401, "Unauthorized", "text/plain"));
    p.executaBotao(BotaoPainel::Envia);
    // Reading order from the inside out: the insertion's line with nothing after the dash, the
    // search's line quoting the search answer, then the handler's text for 401.
    EXPECT_THAT(saida.textos(CorLog::vermelho),
                ElementsAre("Atenção! Falha no Envio de Veículo - ",
                            "Atenção! Falha na Busca de Veículo - {\"mensagem\":[\"Nenhum registro encontrado\"]}",
                            "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"));
    // A single entry, filed under the search and not under EnviarVeiculo. Its state is Concluida
    // although the last answer was a 401.
    EXPECT_THAT(registros(), ElementsAre("BuscarVeiculo | BuscarVeiculo Placa: ABC1D23 INCLUSÃO | 900 | Integração "
                                         "Concluida | Falha"));
    // 500: the silent abort shows an empty red line.
    recomeca();
    par.responde("POST", "/tg/veiculo", RespostaRoteiro::texto(500, "{\"error\":[\"pane\"]}"));
    p.executaBotao(BotaoPainel::Envia);
    // The line is red but carries no text, so colour and text are checked separately.
    EXPECT_EQ(saida.linhas.back().cor, CorLog::vermelho);
    EXPECT_EQ(s(saida.linhas.back().texto), "");
    EXPECT_EQ(registros().size(), 1u);
    EXPECT_EQ(s(texto(QStringLiteral("SELECT COALESCE(JSON_RETORNO, '') FROM KAVRO_MAT.INTEGRACAO_LOG"))), "");
}

// Answers with status 200 whose body reports an error. How far the run goes depends on the record:
// a refused vehicle ends it, a refused assistant doesn't keep the trip from being sent.
TEST_F(Trafegus, FalhasSuavesDosRegistros) {
    auto& p = painel();
    // The vehicle: the run stops, nothing logged by the handler or the registration.
    par.responde("POST", "/tg/veiculo", RespostaRoteiro::texto(200, "{\"error\":[\"placa inválida\"]}"));
    p.executaBotao(BotaoPainel::Envia);
    EXPECT_THAT(pedidos(), ElementsAre("GET /tg/veiculo/ABC1D23", "POST /tg/veiculo"));
    EXPECT_EQ(s(saida.linhas.back().texto), "Falha! [\"placa inválida\"]");
    EXPECT_TRUE(form->trafegus().Q_BuscaAjudanteRomaneio.Active());
    EXPECT_TRUE(registros().empty());
    EXPECT_TRUE(form->vErro);

    // The assistant: a second entry with 999, and the run goes on.
    recomeca();
    par.responde("POST", "/tg/veiculo", RespostaRoteiro::texto(200, "{\"codigo_veiculo\":9}"));
    par.responde("POST", "/tg/ajudante", RespostaRoteiro::texto(200, "{\"error\":\"cpf inválido\"}"));
    p.executaBotao(BotaoPainel::Envia);
    // The answer's field reader keeps accented letters.
    EXPECT_THAT(saida.textos(CorLog::vermelho), ElementsAre(QString::fromUtf8("Falha! cpf inválido")));
    // The scripted answers take no number from the service: vehicle and assistant are answered by
    // script, so the driver becomes 501, the carrier 502 and the trip 503.
    EXPECT_EQ(pedidos().back(), "PUT /tg/viagem/503/status");
    const auto r = registros();
    // Vehicle, driver, assistant search, two for the assistant's insertion, carrier, trip and its
    // putting into effect make eight; the assistant's pair therefore sits at 3 and 4.
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[3], "EnviarAjudante | EnviarAjudante Romaneio: 900 INCLUSÃO | 800 | Integração Concluida | Sucesso");
    // Only the fourth column tells the pair apart; the last one says Sucesso in both.
    EXPECT_EQ(r[4],
              "EnviarAjudante | EnviarAjudante Romaneio: 900 INCLUSÃO | 800 | Integração Pendente (Falha) | Sucesso");
    EXPECT_EQ(statusRomaneio(), 2);
}

// The three scripted trip answers are used up one per press, in order, and recomeca doesn't rewind
// them. The first two leave the load at status 0, which is what allows the third press to send
// again.
TEST_F(Trafegus, ViagemSemCodigoEEfetivacaoRecusada) {
    auto& p = painel();
    // A trip answer without "cod_viagem": the message list in red, no putting into effect.
    par.responde("POST", "/tg/viagem",
                 {RespostaRoteiro::texto(200, "{\"error\":[\"rota sem pontos\",\"pgr\"]}"),
                  RespostaRoteiro::texto(200, "{\"resultado\":\"recusada\"}"),
                  RespostaRoteiro::texto(200, "{\"cod_viagem\":987}")});
    p.executaBotao(BotaoPainel::Envia);
    // The list is shown as its JSON text, brackets and quotes included, and not as separate lines.
    EXPECT_EQ(s(saida.linhas.back().texto), "[\"rota sem pontos\",\"pgr\"]");
    EXPECT_EQ(registros().back(),
              "InserirViagem | InserirViagem Romaneio: 900 INCLUSÃO | 900 | Integração Pendente (Falha) | Falha");
    EXPECT_EQ(statusRomaneio(), 0);
    // Neither "mensagem" nor "error": the answer itself.
    recomeca();
    p.executaBotao(BotaoPainel::Envia);
    EXPECT_EQ(s(saida.linhas.back().texto), "{\"resultado\":\"recusada\"}");

    // Put into effect answered 200: a soft failure, the trip stays inserted.
    recomeca();
    par.responde("PUT", "/tg/viagem/987/status", RespostaRoteiro::texto(200, "{\"mensagem\":[\"aguarde\"]}"));
    p.executaBotao(BotaoPainel::Envia);
    // Status 1 together with the stored 987 is the halfway state: the trip exists at the service,
    // so finishing it needs the status call and no new insertion.
    EXPECT_EQ(statusRomaneio(), 1);
    EXPECT_EQ(
        s(texto(QStringLiteral("SELECT ID_VIAGEM_TRAFEGUS FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 900"))),
        "987");
    EXPECT_EQ(s(saida.linhas.back().texto), "{\"mensagem\":[\"aguarde\"]}");
    // The call itself was answered, hence Concluida, while the last column records that the trip
    // was not put into effect.
    EXPECT_EQ(registros().back(), "AtualizarViagem | Efetivando viagem INCLUSÃO | 900 | Integração Concluida | Falha");

    // "Resolve" at status 1 puts it into effect.
    recomeca();
    par.responde("PUT", "/tg/viagem/987/status", RespostaRoteiro::texto(201, "{}"));
    p.executaBotao(BotaoPainel::Resolve);
    // Resolve goes straight to the status call with the stored code, with no searches and no
    // insertion before it. The 201 with an empty object is enough to count as done.
    EXPECT_THAT(pedidos(), ElementsAre("PUT /tg/viagem/987/status"));
    EXPECT_EQ(statusRomaneio(), 2);
    EXPECT_FALSE(form->vErro);
}

// Cancels from status 2 and later from 1, and is refused at 3. The load is prepared by SQL with
// trip 77, so nothing has to be sent beforehand.
TEST_F(Trafegus, CancelamentoPorStatus) {
    auto& p = painel();
    host.executa(
        QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 2, ID_VIAGEM_TRAFEGUS = 77 WHERE "
                       "SEQUENCIAL_ROMANEIO = 900"));
    par.responde("PUT", "/tg/viagem/77/status",
                 {RespostaRoteiro::texto(409, "{\"error\":[\"viagem em curso\"]}"),
                  RespostaRoteiro::texto(201, "{\"ok\":true}")});
    p.executaBotao(BotaoPainel::Cancela);
    // In the service's numbering 2 means cancelled; on the load record 2 still means in effect and
    // cancelled is 3. The two must not be mixed up.
    EXPECT_EQ(par.recebidas().back().corpo, " {\"status_viagem\": {\"id_novo_status\": 2}}");
    EXPECT_EQ(s(saida.linhas.back().texto), "{\"error\":[\"viagem em curso\"]}");
    EXPECT_EQ(statusRomaneio(), 2);
    // A refused cancellation leaves a red line with the whole answer but no call-log entry, and
    // the status stays as it was, so the next press can try again.
    EXPECT_TRUE(registros().empty());

    recomeca();
    p.executaBotao(BotaoPainel::Cancela);
    EXPECT_EQ(statusRomaneio(), 3);
    EXPECT_THAT(saida.textos(CorLog::verde), ElementsAre("Viagem Cancelada com sucesso!"));
    EXPECT_EQ(registros().size(), 1u);
    EXPECT_EQ(s(texto(QStringLiteral("SELECT IDENTIFICADOR FROM KAVRO_MAT.INTEGRACAO_LOG"))),
              "Cancelamento viagem INCLUSÃO");
    // Cancelled: a third time is refused before any call; the code stays.
    recomeca();
    p.executaBotao(BotaoPainel::Cancela);
    EXPECT_TRUE(par.recebidas().empty());
    EXPECT_THAT(saida.textos(CorLog::vermelho), ElementsAre("Atenção, Viagem Cancelada"));
    // The status alone marks the cancellation; the trip's code is kept on the load.
    EXPECT_EQ(valor(QStringLiteral("SELECT ID_VIAGEM_TRAFEGUS FROM KAVRO_VEN.ROMANEIO")).toInt(), 77);

    // A failure without an answer ends the cancellation without an entry.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 1"));
    recomeca();
    // No complete answer arrives, so the message is built around the error's own text. Only its
    // fixed beginning and end are compared, as the middle comes from the failed connection.
    RespostaRoteiro derruba = RespostaRoteiro::texto(200, "{");
    derruba.modo = RespostaRoteiro::Modo::derrubaConexao;
    par.responde("PUT", "/tg/viagem/77/status", derruba);
    p.executaBotao(BotaoPainel::Cancela);
    ASSERT_FALSE(saida.linhas.empty());
    EXPECT_TRUE(saida.linhas.back().texto.startsWith(QStringLiteral("Atenção! Falha no cancelamento da viagem - ")));
    EXPECT_TRUE(saida.linhas.back().texto.endsWith(QStringLiteral(", verique no console de integração")));
    EXPECT_TRUE(registros().empty());
    // Still 1, so the trip counts as inserted and the cancellation can be repeated.
    EXPECT_EQ(statusRomaneio(), 1);
}

// Two conditions tested before or during the searches: the application code in the settings, and
// which assistants the load has.
TEST_F(Trafegus, CodigoDeAplicacaoEAjudantes) {
    auto& p = painel();
    // Empty, too short, a letter among the digits, and too long. The code accepted in the other
    // tests, "123", has three digits. Each refusal comes before the first request and leaves no
    // call-log entry.
    for (const char* codigo : {"", "12", "12a", "1234"}) {
        recomeca();
        configuracao.define(QStringLiteral("trafegus/codigo_aplicacao"), QString::fromLatin1(codigo));
        p.executaBotao(BotaoPainel::Envia);
        EXPECT_TRUE(par.recebidas().empty()) << codigo;
        EXPECT_THAT(saida.textos(CorLog::vermelho),
                    ElementsAre("Atenção, código de aplicação Trafegus não configurado."));
        EXPECT_TRUE(registros().empty());
    }
    // Takes effect on the panel already built, the same one that refused the earlier codes.
    configuracao.define(QStringLiteral("trafegus/codigo_aplicacao"), QStringLiteral("123"));

    // Only the second assistant: no search by an empty document.
    recomeca();
    // Staff member 9 is the assistant without a document. Searching with it would produce an
    // address ending in a bare slash, so the run reports the skip and moves on.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET CODIGO_ENTREGADOR = NULL, CODIGO_ENTREGADOR2 = 9"));
    p.executaBotao(BotaoPainel::Envia);
    EXPECT_THAT(saida.textos(CorLog::destaque), ElementsAre("Ajudante sem documento, busca não realizada"));
    // Search and insertion of the vehicle, then of the driver, take positions 0 to 3, so position
    // 4 shows that the carrier comes right after the driver.
    EXPECT_EQ(pedidos()[4], "GET /tg/transportador/12.345.678%2F0001-90");

    // No assistant: the carrier follows the driver.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET CODIGO_ENTREGADOR2 = NULL, STATUS_MONITORAMENTO = 0"));
    recomeca();
    p.executaBotao(BotaoPainel::Envia);
    // The service still knows the records from the previous press, so these are plain searches.
    // That press used 501 for the vehicle, 502 for the driver, 503 for the carrier and 504 for the
    // trip, which makes this trip 505.
    EXPECT_THAT(pedidos(), ElementsAre("GET /tg/veiculo/ABC1D23", "GET /tg/motorista/12345678901",
                                       "GET /tg/transportador/12.345.678%2F0001-90", "POST /tg/viagem",
                                       "PUT /tg/viagem/505/status"));
    EXPECT_TRUE(saida.textos(CorLog::destaque).isEmpty());
}

// The assistant's code is read at the top level of the answer. With the code one level down, under
// "ajudante", the search counts as failed even though the status is 200, and the run ends at that
// request.
TEST_F(Trafegus, BuscaAchaAjudanteSoComCodigoNoTopo) {
    auto& p = painel();
    par.responde("GET", "/tg/ajudante/98765432100", RespostaRoteiro::texto(200, "{\"ajudante\":{\"codigo\":5}}"));
    p.executaBotao(BotaoPainel::Envia);
    EXPECT_EQ(pedidos().back(), "GET /tg/ajudante/98765432100");
    // The second line is the handler's; its wording is left open here.
    EXPECT_THAT(saida.textos(CorLog::vermelho),
                ElementsAre("Atenção! Falha na Busca do Ajudante - {\"ajudante\":{\"codigo\":5}}", ::testing::_));
    // After the failure the form's fields still describe the search that failed, not a later call.
    EXPECT_EQ(s(form->vJsonEnvio), "{}");
    EXPECT_EQ(s(form->vRecurso), "BuscarAjudante");
}

// Calls the three update methods directly, without a button. The test therefore does by hand what
// they need beforehand: the load opened and the authentication made.
TEST_F(Trafegus, AtualizacoesSemChamador) {
    painel();
    form->trafegus().abreRomaneio();
    form->Autenticacao(form->vIdApi, QStringLiteral("Authenticate"));
    host.executa(
        QStringLiteral("UPDATE KAVRO_RH.FUNCIONARIO SET ID_MOTORISTA_TRAFEGUS = 42 WHERE CODIGO_FUNCIONARIO = 7"));
    // Opened again so that the queries carry the code 42 just written; the driver's address is
    // built from it. The assistant is addressed by document and the vehicle by plate.
    form->trafegus().abreRomaneio();
    par.responde("PUT", "/tg/motorista/42", RespostaRoteiro::texto(200, "{\"codigo\":43}"));
    // The code sits under a different field in each answer: "codigo" for the driver,
    // "codigo_embarcador" for the assistant, and "codigo" inside the "veiculo" list for the
    // vehicle.
    par.responde("PUT", "/tg/ajudante/98765432100", RespostaRoteiro::texto(200, "{\"codigo_embarcador\":44}"));
    par.responde("PUT", "/tg/veiculo/ABC1D23",
                 {RespostaRoteiro::texto(200, "{\"veiculo\":[{\"codigo\":45}]}"), RespostaRoteiro::texto(404, "{}")});
    EXPECT_TRUE(form->trafegus().AtualizarMotorista(form->vIdApi, QStringLiteral("AtualizarMotorista")));
    EXPECT_TRUE(form->trafegus().AtualizarAjudante(form->vIdApi, QStringLiteral("AtualizarAjudante")));
    EXPECT_TRUE(form->trafegus().AtualizarVeiculo(form->vIdApi, QStringLiteral("AtualizarVeiculo")));
    EXPECT_TRUE(form->trafegus().AtualizarVeiculo(form->vIdApi, QStringLiteral("AtualizarVeiculo")));  // 404: nothing
    EXPECT_EQ(par.recebidas()[0].corpo, "{\"cpf_motorista\":\"12345678901\",\"nome\":\"João Motorista\"}");
    // The driver's 42 is replaced by the 43 that came back, and the assistant's 44 again reaches
    // both staff rows of the same person.
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT GROUP_CONCAT(COALESCE(ID_MOTORISTA_TRAFEGUS, '-'), ' ') FROM KAVRO_RH.FUNCIONARIO"))),
              "43 44 - 44");
    EXPECT_EQ(s(texto(QStringLiteral("SELECT ID_INTEGRACAO_TRAFEGUS FROM KAVRO_FRO.EQUIPAMENTO"))), "45");
    EXPECT_THAT(saida.textos(CorLog::preto), ::testing::Contains("Atualizando judante"));
    // Four calls but three entries: the vehicle's 404 leaves none. The last column is empty for
    // updates, unlike in the searches and insertions.
    EXPECT_THAT(registros(), ElementsAre("AtualizarMotorista | 900 ALTERAÇÃO | 700 | Integração Concluida | ",
                                         "AtualizarAjudante | 900 ALTERAÇÃO | 800 | Integração Concluida | ",
                                         "AtualizarVeiculo | ABC1D23 ALTERAÇÃO | 900 | Integração Concluida | "));
    // A code missing at the top level: the failure path.
    par.responde("PUT", "/tg/motorista/43", RespostaRoteiro::texto(200, "{\"motorista\":{\"codigo\":1}}"));
    // Picks up the 43 stored by the first update, so that the request goes to the address scripted
    // just above.
    form->trafegus().abreRomaneio();
    EXPECT_THROW(form->trafegus().AtualizarMotorista(form->vIdApi, QStringLiteral("AtualizarMotorista")), rtl::EAbort);
    EXPECT_EQ(s(saida.linhas.back().texto),
              "Atenção! Falha na Atualização do Motorista - {\"motorista\":{\"codigo\":1}}");
}

// ---------------------------------------------------------------------------
// A run killed between a creating call's answer and the write it leads to,
// then "Envia" again: the service holds one of what was created.

struct Interrupcao {
    // Also becomes the end of the generated test's name, where googletest accepts letters, digits
    // and underscores only.
    const char* nome;
    const char* trecho;  // the statement the child dies at, as it starts
    // Which run of that statement is fatal, counted from 1. It matters where two steps use the
    // same statement, as the driver and the assistant do.
    int vez;
    const char* tipo;  // what the stand-in counts
};
// googletest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const Interrupcao& i, std::ostream* os) { *os << i.nome; }

// Serves both TEST_P and TEST_F. A TEST_F on it has no parameter, so GetParam must be left to the
// parameterised test.
class TrafegusInterrompido : public Trafegus, public ::testing::WithParamInterface<Interrupcao> {
protected:
    // Counts the pending intents: a row stands for a creating call whose outcome has not been
    // stored yet. Zero after a run means that nothing was left open.
    int intencoes() { return valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_INTENCAO")).toInt(); }
};

TEST_P(TrafegusInterrompido, ReenvioNaoCriaDuasVezes) {
    const Interrupcao& c = GetParam();
    // The child works on the same data folder and dies as the given statement starts. Without that
    // death the rest would prove nothing, hence the assertion that ends the test.
    ASSERT_TRUE(
        apoio::morreNoTrecho(host.pasta(), 3, 900, QString::fromUtf8(c.trecho), c.vez, apoio::RelogioTeste::agora()));
    // The record exists at the service while the database knows nothing of its code: this is the
    // gap the second sending has to close.
    EXPECT_EQ(servico.quantos(c.tipo), 1);

    painel().executaBotao(BotaoPainel::Envia);
    // One of each, whichever step was interrupted: what the child created is found again and the
    // remainder is created now.
    for (const char* tipo : {"veiculo", "motorista", "ajudante", "transportador", "viagem"})
        EXPECT_EQ(servico.quantos(tipo), 1) << tipo;
    const int viagem = valor(QStringLiteral("SELECT ID_VIAGEM_TRAFEGUS FROM KAVRO_VEN.ROMANEIO")).toInt();
    EXPECT_EQ(servico.statusViagem(viagem), 1);
    EXPECT_EQ(statusRomaneio(), 2);
    EXPECT_EQ(intencoes(), 0);
    EXPECT_TRUE(saida.textos(CorLog::vermelho).isEmpty()) << s(saida.textos(CorLog::vermelho).join(u'\n'));
}

// The driver and the assistant store their code with the same UPDATE, so the second occurrence is
// the assistant's. The carrier's case dies at the statement holding its call-log identifier, and
// the trip's at the one that stores status and code together.
INSTANTIATE_TEST_SUITE_P(
    CadaCriacao, TrafegusInterrompido,
    ::testing::Values(Interrupcao{"veiculo", "UPDATE KAVRO_FRO.EQUIPAMENTO SET ID_INTEGRACAO_TRAFEGUS", 1, "veiculo"},
                      Interrupcao{"motorista", "UPDATE KAVRO_RH.FUNCIONARIO SET ID_MOTORISTA_TRAFEGUS", 1, "motorista"},
                      Interrupcao{"ajudante", "UPDATE KAVRO_RH.FUNCIONARIO SET ID_MOTORISTA_TRAFEGUS", 2, "ajudante"},
                      Interrupcao{"transportador", "'EnviarTransportador Romaneio: 900 INCLUSÃO'", 1, "transportador"},
                      Interrupcao{"viagem", "SET STATUS_MONITORAMENTO = 1, ID_VIAGEM_TRAFEGUS", 1, "viagem"}),
    [](const auto& info) { return std::string(info.param.nome); });

// The trip found by the lookup is adopted: its code stored with the state,
// the intent gone, the adoption in the call log; then the trip is put into
// effect as after its insertion.
TEST_F(TrafegusInterrompido, ViagemAchadaNaConsultaEAdotada) {
    // Dies with the trip 505 already created but neither its code nor the status stored.
    ASSERT_TRUE(apoio::morreNoTrecho(host.pasta(), 3, 900, QStringLiteral("SET STATUS_MONITORAMENTO = 1"), 1,
                                     apoio::RelogioTeste::agora()));
    recomeca();
    painel().executaBotao(BotaoPainel::Envia);
    // The first four are ordinary searches, answered from what the child created. The trip is
    // looked up by the load's number, and the 505 it returns goes into the status call; no POST
    // appears at all.
    EXPECT_THAT(pedidos(), ElementsAre("GET /tg/veiculo/ABC1D23", "GET /tg/motorista/12345678901",
                                       "GET /tg/ajudante/98765432100", "GET /tg/transportador/12.345.678%2F0001-90",
                                       "GET /tg/viagem/externo/900", "PUT /tg/viagem/505/status"));
    EXPECT_THAT(saida.textos(CorLog::verde),
                ::testing::Contains("Viagem já recebida pelo Trafegus, código guardado no romaneio"));
    EXPECT_THAT(registros(), ::testing::Contains("ConsultarViagem | ConsultarViagem Romaneio: 900 CONSULTA | 900 | "
                                                 "Integração Concluida | Sucesso"));
    EXPECT_EQ(servico.statusViagem(505), 1);
    EXPECT_EQ(intencoes(), 0);
}

// An intent with nothing at the service (the run died before the service
// took the trip): the lookup finds none and the insertion goes on, once.
TEST_F(TrafegusInterrompido, IntencaoSemViagemNoServicoSegueComAInsercao) {
    // Writes the intent by hand, dated two minutes before the test's clock, with the service
    // holding no trip for the load.
    host.executa(
        QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_INTENCAO (ID_INTEGRACAO_API, OPERACAO, CHAVE, "
                       "SEQUENCIAL_ROMANEIO, DATA_INTENCAO) VALUES (30, 'InserirViagem', '900', 900, "
                       "'2026-12-16 09:58:00')"));
    painel().executaBotao(BotaoPainel::Envia);
    EXPECT_THAT(saida.textos(CorLog::preto),
                ::testing::Contains("Nenhuma viagem do romaneio no Trafegus, enviando a viagem"));
    EXPECT_EQ(servico.quantos("viagem"), 1);
    EXPECT_EQ(statusRomaneio(), 2);
    EXPECT_EQ(intencoes(), 0);
}

// Without the lookup in the console the run stops before the insertion with
// the message that names the load record; the intent stays for a person.
TEST_F(TrafegusInterrompido, SemConsultaParaComAMensagemEMantemAIntencao) {
    // Same interruption as in the adoption test. The difference is the resource row removed next,
    // without which the lookup cannot be made.
    ASSERT_TRUE(apoio::morreNoTrecho(host.pasta(), 3, 900, QStringLiteral("SET STATUS_MONITORAMENTO = 1"), 1,
                                     apoio::RelogioTeste::agora()));
    host.executa(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 146"));
    recomeca();
    painel().executaBotao(BotaoPainel::Envia);
    // Still the child's single trip: with its outcome unknown, the run prefers to stop over
    // risking a second one.
    EXPECT_EQ(servico.quantos("viagem"), 1);
    // The time in the message is the intent's, written when the child sent the trip, and so
    // matches the DATA_INTENCAO checked at the end.
    EXPECT_THAT(saida.textos(CorLog::vermelho),
                ElementsAre("Atenção! O envio da viagem do romaneio 900 ao Trafegus em 16/12/2026 10:00:00 não teve "
                            "a resposta registrada. Verifique no Trafegus o que há para este romaneio e, conferido, "
                            "remova a pendência (KAVRO_MAT.INTEGRACAO_INTENCAO, operação InserirViagem, chave 900): "
                            "README, \"Pendências de envio\"."));
    // rfind with position 0 can match only at the start of the string, so this asks that each
    // request begin with "GET ": searches were made, nothing was created or changed.
    for (const auto& p : pedidos()) EXPECT_EQ(p.rfind("GET ", 0), 0u) << p;
    EXPECT_EQ(statusRomaneio(), 0);
    EXPECT_EQ(intencoes(), 1);
    EXPECT_EQ(s(texto(QStringLiteral("SELECT OPERACAO || ' ' || CHAVE || ' ' || SEQUENCIAL_ROMANEIO || ' ' || "
                                     "DATA_INTENCAO FROM KAVRO_MAT.INTEGRACAO_INTENCAO"))),
              "InserirViagem 900 900 2026-12-16 10:00:00");
}

// ---------------------------------------------------------------------------
// The trip's code as the service gave it, or refused naming its field; the
// status call's address carries the stored digits.

TEST_F(Trafegus, CodigoDaViagemSoInteiroQueAColunaGuarda) {
    // An insertion answer and the value the error message must quote from it, as written in the
    // answer; for null and for an empty text the quotes stay empty.
    struct Caso {
        const char* resposta;
        const char* citado;
    };
    // The column's limit is fifteen digits: 1000000000000000 is the first value beyond it. The
    // others fail by sign, fraction, letters, leading zeros, zero or absence. The long numbers and
    // 1e308 must be quoted as received, which a detour through a floating-point number would not
    // preserve.
    for (const Caso& c : {Caso{"{\"cod_viagem\":1e308}", "1e308"},
                          {"{\"cod_viagem\":123456789012345678901234567890}", "123456789012345678901234567890"},
                          {"{\"cod_viagem\":\"123456789012345678901234567890\"}", "123456789012345678901234567890"},
                          {"{\"cod_viagem\":1000000000000000}", "1000000000000000"},
                          {"{\"cod_viagem\":-1}", "-1"},
                          {"{\"cod_viagem\":1.5}", "1.5"},
                          {"{\"cod_viagem\":\"1,5\"}", "1,5"},
                          {"{\"cod_viagem\":\"abc\"}", "abc"},
                          {"{\"cod_viagem\":\"0042\"}", "0042"},
                          {"{\"cod_viagem\":0}", "0"},
                          {"{\"cod_viagem\":\"\"}", ""},
                          {"{\"cod_viagem\":null}", ""}}) {
        SCOPED_TRACE(c.resposta);
        recomeca();
        par.responde("POST", "/tg/viagem", RespostaRoteiro::texto(200, c.resposta));
        painel().executaBotao(BotaoPainel::Envia);
        EXPECT_EQ(
            s(saida.linhas.back().texto),
            std::string("O campo \"cod_viagem\" da resposta não traz um código inteiro válido: '") + c.citado + "'");
        // A rejected code must not reach an address, so no request may begin with "PUT ".
        for (const auto& p : pedidos()) EXPECT_NE(p.rfind("PUT ", 0), 0u) << p;
        EXPECT_EQ(statusRomaneio(), 0);
        // NULL and not 0: the refused value is not stored in any form.
        EXPECT_TRUE(valor(QStringLiteral("SELECT ID_VIAGEM_TRAFEGUS FROM KAVRO_VEN.ROMANEIO")).isNull());
    }
    // The largest the column holds, as a JSON integer and as text, in the
    // user's settings with a decimal comma: the address carries its digits.
    struct Restaura {
        // Keeps a copy of the process-wide format settings and puts it back on leaving the scope,
        // even when an assertion fails, so the comma set below doesn't leak into other tests.
        rtl::TFormatSettings anterior = rtl::FormatSettings();
        ~Restaura() { rtl::FormatSettings() = anterior; }
    } restaura;
    // With these separators, a code formatted as a number for the user could gain points or a
    // comma; the address and the column must show bare digits.
    rtl::FormatSettings().DecimalSeparator = u',';
    rtl::FormatSettings().ThousandSeparator = u'.';
    for (const char* resposta : {"{\"cod_viagem\":999999999999999}", "{\"cod_viagem\":\"999999999999998\"}"}) {
        SCOPED_TRACE(resposta);
        recomeca();
        // Takes the load back to "not sent", otherwise the second value would be refused as a trip
        // already sent.
        host.executa(
            QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 0, ID_VIAGEM_TRAFEGUS = NULL"));
        // A leftover intent would make the run look the trip up before inserting it; here the
        // plain insertion is wanted.
        host.executa(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_INTENCAO"));
        par.responde("POST", "/tg/viagem", RespostaRoteiro::texto(200, resposta));
        // Cuts the code out of the answer. Both values start at the first 9 and are fifteen
        // characters long, so the second gives 999999999999998.
        const std::string codigo = std::string(resposta).substr(std::string(resposta).find_first_of("9"), 15);
        par.responde("PUT", QByteArray::fromStdString("/tg/viagem/" + codigo + "/status"),
                     RespostaRoteiro::texto(201, "{}"));
        painel().executaBotao(BotaoPainel::Envia);
        EXPECT_EQ(pedidos().back(), "PUT /tg/viagem/" + codigo + "/status");
        // Read as text so that the digits are compared exactly, without a numeric conversion on
        // the test's side.
        EXPECT_EQ(s(texto(QStringLiteral("SELECT CAST(ID_VIAGEM_TRAFEGUS AS VARCHAR(20)) FROM KAVRO_VEN.ROMANEIO"))),
                  codigo);
        EXPECT_EQ(statusRomaneio(), 2);
    }
}

// ---------------------------------------------------------------------------
// Whatever the service answers, what reaches the log window and the call
// log is cut: an insertion answer nested a hundred thousand deep.

TEST_F(Trafegus, RespostaAninhadaCemMilNiveisCortadaNoLogENoRegistro) {
    // Deep enough that code descending one call per level could exhaust the stack, so the answer
    // has to be handled without relying on its depth.
    const int niveis = 100000;
    const QByteArray abre(niveis, '['), fecha(niveis, ']');
    // Each answer reaches the log by a different way: the "mensagem" list, "error", the whole
    // answer when neither is present, one very long text, and a refused code that the error
    // message quotes.
    for (const QByteArray& resposta :
         {"{\"mensagem\":" + abre + "{\"token\":\"segredo\"}" + fecha + "}", "{\"error\":" + abre + fecha + "}",
          "{\"x\":" + abre + fecha + "}", "{\"mensagem\":[\"" + QByteArray(1100000, 'm') + "\"]}",
          "{\"cod_viagem\":\"" + QByteArray(1100000, '7') + "\"}"}) {
        // Forty characters are enough to tell the cases apart; the whole answer would flood a
        // failure report.
        SCOPED_TRACE(resposta.left(40).toStdString());
        recomeca();
        par.responde("POST", "/tg/viagem", RespostaRoteiro::texto(200, resposta));
        painel().executaBotao(BotaoPainel::Envia);
        ASSERT_FALSE(saida.linhas.empty());
        EXPECT_GT(tudoNoCorte(), 0);
        // The token's value lies at the deepest level of the first answer and must not appear in
        // anything written out.
        EXPECT_FALSE(tudoQueSaiu().contains(QStringLiteral("segredo")));
        // None of these answers yields a usable code, so the trip must not be put into effect.
        for (const auto& p : pedidos()) EXPECT_NE(p.rfind("PUT ", 0), 0u) << p;
    }
}

}  // namespace
