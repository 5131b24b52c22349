/*
 * Exercises the trip-monitoring form end to end: settings rows go into the database, the form is
 * opened for a company, and its public methods run against a scripted local HTTP peer. Each check
 * then looks at one or more of four places: the coloured console lines, the form's call state, the
 * log table and the requests the peer received. Control usually runs from the settings check to
 * the login and on to a resource operation, and entry handlers wrap that run and record its
 * failure. The form keeps its error state between calls, so several cases open it again or reset
 * that state before the next call. Times depend on a controlled clock that stands at 16/12/2026
 * 10:00:00 until a test moves it.
 */
#include <gmock/gmock.h>
#include <utility>

#include "base/U_RotinasBD.h"
#include "host/pares/AutoridadeTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/apoio/ConsoleMonitoramento.h"
#include "tests/apoio/ImpressaoQt.h"

using apoio::campo;
using apoio::RespostaRoteiro;
using apoio::s;
using monitoramento::CorLog;
using monitoramento::Entrada;
using monitoramento::IntegracaoMonitoramentoViagens;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Both tokens begin with the same characters, so a single search for that prefix finds either of
// them in captured output. Keep the prefix common when changing the values.
const QString TOKEN_NOVO = QStringLiteral("eyJ.token-novo.assinatura");
const QString TOKEN_ANTIGO = QStringLiteral("eyJ.token-antigo.assinatura");

// Shared fixture: adds shortcuts for the Ravex login row, the newest log entry and a sample order
// operation to the base that supplies the database, peer, clock and console capture. The ids in
// its SQL (API 10, login resource 1) must match the rows that the base sets up.
class Console : public apoio::ConsoleTeste {
protected:
    void respondeTokenRavex(int status, const QByteArray& corpo) {
        par.responde("POST", "/ravex/token", RespostaRoteiro::texto(status, corpo));
    }
    // Puts the login in a chosen starting state by writing the token and its time separately,
    // since they live in different tables. An empty argument is stored as NULL, which is how a
    // case expresses "no token" or "never fetched".
    void tokenGuardado(const QString& token, const QString& ponteiro) {
        host.executa(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET TOKEN = ?1 WHERE ID_INTEGRACAO_API = 10"),
                     {token.isEmpty() ? rtl::Variant::Null() : rtl::Variant(token)});
        host.executa(
            QStringLiteral(
                "UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = ?1 WHERE ID_INTEGRACAO_RECURSO = 1"),
            {ponteiro.isEmpty() ? rtl::Variant::Null() : rtl::Variant(ponteiro)});
    }
    // Time of the last accepted login, kept as dd/mm/yyyy text on the resource row. The age of the
    // stored token is measured from it, so a test that sees it unchanged knows the token's life
    // was not extended.
    QString ponteiroLogin() {
        return texto(QStringLiteral(
            "SELECT PONTEIRO_INTEGRACAO FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 1"));
    }
    int linhasLog() { return valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_LOG")).toInt(); }
    // Reads one column of the entry with the highest id, which is the latest one written. The
    // column name is spliced into the SQL because a bound parameter can only stand for a value;
    // pass literals only.
    QString ultimoLog(const char* coluna) {
        return texto(QStringLiteral("SELECT %1 FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG DESC LIMIT 1")
                         .arg(QLatin1String(coluna)));
    }
    // A read of a resource through the common frame, to see what the bearer carries.
    monitoramento::Operacao pedido() {
        monitoramento::Operacao op{
            .passo = QStringLiteral("Enviando Pedido"),
            .rotulo = QStringLiteral("enviarPedido"),
            .textoSucesso = QStringLiteral("Pedido enviado"),
            .identificadorPendente = QStringLiteral("Pedido Pendente"),
            .textoFalha = QStringLiteral("Falha ao enviar pedido: "),
            .conselho = monitoramento::VERIFIQUE_CONSOLE,
        };
        // The value holds a slash and a space on purpose. In the address it must become
        // 15%2FA%20B, so that the slash does not split the path; the peer is scripted for exactly
        // that form.
        op.substituicoes = {{QStringLiteral(":id_pedido"), QStringLiteral("15/A B")}};
        op.corpo = rede::textoJson(rede::Json{{"pedido", "15"}});
        op.chave = QStringLiteral("15");
        return op;
    }
    // Goes straight to the console's common frame, past the entry handlers. An abort therefore
    // reaches the test as an exception and no handler adds a log entry of its own.
    bool executaRecurso(IntegracaoMonitoramentoViagens& f, const QString& recurso, const monitoramento::Operacao& op) {
        return f.console().executa(f.vIdApi, recurso, op);
    }
};

// ---------------------------------------------------------------------------
// Showing the form

TEST_F(Console, AbrirLeParametrosEIdDaApiPorLayout) {
    struct Caso {
        const char* layout;
        const char* coluna;
        rtl::Variant id;
        int vIdApi;
        const char* legenda;
    };
    // One row per known layout letter, each reading its API id from a different column. The last
    // two rows cover the zero results: a NULL id keeps the caption but gives API 0, and an unknown
    // letter gives API 0 and no caption even though the Ravex column holds 12.
    const Caso casos[] = {
        {"X", "ID_API_RAVEX", rtl::Variant(12), 12, "Integração Monioramento de Viagem - Ravex"},
        {"P", "ID_API_CARGA_PATHFIND", rtl::Variant(13), 13, "Integração Monioramento de Viagem - PathFind"},
        {"T", "ID_API_CARGA_TRAFEGUS", rtl::Variant(14), 14, "Integração Monioramento de Viagem - Trafegus"},
        {"A", "ID_API_APISUL", rtl::Variant(15), 15, "Integração Monioramento de Viagem - ApisulLog"},
        {"X", "ID_API_RAVEX", rtl::Variant::Null(), 0, "Integração Monioramento de Viagem - Ravex"},
        {"Z", "ID_API_RAVEX", rtl::Variant(12), 0, ""},
    };
    // The Ravex column is cleared in the same statement that fills the column under test, so an id
    // read from the wrong column shows up. In the Ravex rows that column is named twice, and the
    // expected 12 relies on the later assignment winning.
    for (const Caso& c : casos) {
        host.executa(
            QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = ?1, ID_API_RAVEX = NULL, %1 = ?2 "
                           "WHERE CODIGO_EMPRESA = 1")
                .arg(QLatin1String(c.coluna)),
            {rtl::Variant(QString::fromLatin1(c.layout)), c.id});
        form = std::make_unique<IntegracaoMonitoramentoViagens>(saida);
        // The company must be set before the settings are opened, because it selects the row they
        // are read from.
        form->vCodigoEmpresa = 1;
        EXPECT_EQ(s(form->abreParametros()), c.legenda) << c.layout;
        EXPECT_EQ(form->vIdApi, c.vIdApi) << c.layout;
    }
    // No settings row: empty layout, API 0, caption as designed.
    form = std::make_unique<IntegracaoMonitoramentoViagens>(saida);
    form->vCodigoEmpresa = 9;
    EXPECT_EQ(s(form->abreParametros()), "");
    EXPECT_EQ(form->vIdApi, 0);
    EXPECT_EQ(s(form->layoutIntegracao()), "");
}

TEST_F(Console, DadosDoRomaneioComRodadoEMotorista) {
    cadastro.funcionario(7, {campo("NOME", "João Motorista"), campo("CPF", "12345678901"), campo("ID_ENTIDADE", 700)});
    cadastro.veiculo(5, QStringLiteral("ABC 1D23"), {campo("CODIGO_EMPRESA", 1), campo("TIPO_RODADO", "04")});
    cadastro.romaneio(900, 2, {campo("CODIGO_VEICULO", 5), campo("CODIGO_MOTORISTA", 7)});
    // Two orders on one load, one without a monitoring route and one with route R-1. Only the
    // first is examined below, as it shows what a NULL route turns into.
    for (const auto& [pedido, rota] : {std::pair{42, rtl::Variant::Null()}, {43, rtl::Variant("R-1")}})
        cadastro.pedido(
            pedido, 2,
            {campo("CODIGO_CLIENTE", 1), campo("SEQUENCIAL_ROMANEIO", 900), campo("ROTA_MONITORAMENTO_ID", rota)});
    auto& f = abre(2);
    EXPECT_TRUE(f.Q_Romaneio.IsEmpty());  // load record 0: an empty panel
    // The load number is read from the form's field, not from the arguments, so it has to be
    // assigned before loading.
    f.vSequencialRomaneio = 900;
    f.CarregaDadosRomaneio(0, 0);
    auto& q = f.Q_Romaneio;
    ASSERT_EQ(q.RecordCount(), 2);
    // The order number comes back as text padded with zeros on the left, so 42 must be compared as
    // text and not as a plain number.
    EXPECT_EQ(s(q.FieldByName(QStringLiteral("sequencial_pedido")).AsString()), "000000000000042");
    // A NULL route appears twice in the panel: as the pending flag 1 and as the id "0". Code that
    // reads the id must not take "0" for a real route.
    EXPECT_EQ(q.FieldByName(QStringLiteral("rota_monitoramento_pendente")).AsInteger(), 1);
    EXPECT_EQ(s(q.FieldByName(QStringLiteral("rota_monitoramento_id")).AsString()), "0");
    // The plate was stored as "ABC 1D23"; the query drops the space. The wheel type is translated
    // as well: the stored code "04" is delivered as 5.
    EXPECT_EQ(s(q.FieldByName(QStringLiteral("placa_veiculo")).AsString()), "ABC1D23");
    EXPECT_EQ(q.FieldByName(QStringLiteral("tipo_rodado")).AsInteger(), 5);
    EXPECT_EQ(s(q.FieldByName(QStringLiteral("nome")).AsString()), "João Motorista");
    EXPECT_EQ(s(f.campoCodTransportador()), "codigo_motorista");  // PathFind: the driver's code
    EXPECT_EQ(s(abre(1).campoCodTransportador()), "id_entidade_motorista");
}

// ---------------------------------------------------------------------------
// Settings check

TEST_F(Console, ValidaParametrizacaoPorLayoutStatusEAcao) {
    // The texts are compared whole, so trailing and doubled spaces count. Changing a message in
    // the form means changing it here to the letter.
    const char* const SEM_API =
        "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros "
        "Comerciais, aba Sistema Monitoramento";
    const char* const SEM_PGR =
        "Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
        "Parâmetros Comerciais, aba Sistema Monitoramento";
    const char* const SEM_POI = "Atenção, pedido  não possui poi de monitoramento informado ";
    // One combination of settings, load status and pressed button, with the outcome expected from
    // it. comApi and comPgr say whether those ids are filled in, comPoi whether the order has its
    // monitoring point, and linhas lists the red lines in the order they must appear.
    struct Caso {
        const char* layout;
        bool comApi;
        bool comPgr;
        int status;
        const char* acao;
        bool comPoi;
        bool resultado;
        std::vector<std::string> linhas;
        const char* recurso;
        const char* identificador;
    };
    // The same status means different things per layout and button. With P, status 3 lets Cancela
    // through but stops Envia with "Viagem Liberada"; with T, status 3 stops both Cancela and
    // Resolve as already cancelled. A missing API is reported alone, even where the PGR code is
    // missing too.
    const std::vector<Caso> casos = {
        {"X", true, true, 3, "Envia Pedido", false, true, {}, "", ""},
        {"X", false, true, 0, "Envia Pedido", false, false, {SEM_API}, "Parametrização", "API não encontrada"},
        {"P", false, true, 0, "Envia", true, false, {SEM_API}, "Parametrização", "API não encontrada"},
        {"P",
         true,
         true,
         1,
         "Cancela",
         true,
         false,
         {"Atenção viagem não liberada!"},
         "Validação Romaneio ",
         "Viagem não liberada"},
        {"P", true, true, 3, "Cancela", true, true, {}, "", ""},
        {"P",
         true,
         true,
         0,
         "Resolve",
         true,
         false,
         {"Atenção, viagem não enviada, utilize o botão Envia"},
         "Validação Romaneio Pathfind",
         "900"},
        {"P", true, true, 3, "Envia", true, false, {"Viagem Liberada"}, "Validação Romaneio Pathfind", "900"},
        {"P",
         true,
         true,
         2,
         "Envia",
         true,
         false,
         {"Viagem em Liberação, utilize a opção Resolve"},
         "Validação Romaneio Pathfind",
         "900"},
        {"P", true, true, 1, "Envia", false, false, {SEM_POI}, "Validação Romaneio", "Pedido sem poi de monitoramento"},
        {"T", false, false, 0, "Envia", false, false, {SEM_API}, "Parametrização", "API não encontrada"},
        {"T", true, false, 0, "Envia", false, false, {SEM_PGR}, "Parametrização", "Código PGR Padrão não encontrada"},
        {"T",
         true,
         true,
         1,
         "Envia",
         false,
         false,
         {"Atenção Viagem Agendada, utilize a opção resolve!"},
         "Validação Romaneio Trafegus",
         "900"},
        {"T",
         true,
         true,
         3,
         "Cancela",
         false,
         false,
         {"Atenção, Viagem Cancelada"},
         "Validação Romaneio Trafegus",
         "900"},
        {"T",
         true,
         true,
         3,
         "Resolve",
         false,
         false,
         {"Atenção Viagem Cancelada"},
         "Validação Romaneio Trafegus",
         "900"},
        {"T", true, true, 2, "Envia", false, false, {"Atenção Viagem Enviada!"}, "Validação Romaneio Trafegus", "900"},
        // Both failures of Trafegus: the PGR line, then the status line.
        {"T",
         true,
         false,
         1,
         "Envia",
         false,
         false,
         {SEM_PGR, "Atenção Viagem Agendada, utilize a opção resolve!"},
         "Validação Romaneio Trafegus",
         "900"},
        {"A",
         true,
         true,
         0,
         "Resolve",
         false,
         false,
         {"Atenção, viagem não enviada, utilize o botão Envia"},
         "",
         "900"},
        // Other layouts: the state is set, nothing fails.
        {"A", true, true, 3, "Envia", false, true, {}, "", "900"},
        {"Z", true, true, 2, "Envia", false, true, {}, "", "900"},
    };
    // The load and its order are created once and then altered by each case. The order always has
    // a route id, so the P rows get past that check and reach the one for the monitoring point.
    cadastro.romaneio(900, 1);
    cadastro.pedido(
        42, 1, {campo("CODIGO_CLIENTE", 1), campo("SEQUENCIAL_ROMANEIO", 900), campo("ROTA_MONITORAMENTO_ID", "R-1")});
    for (const Caso& c : casos) {
        const QString layout = QString::fromLatin1(c.layout);
        // One value feeds the three API columns, so the layout alone decides which is read. The
        // ApisulLog column is not touched here, which means comApi has no influence on the A and Z
        // rows.
        host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = ?1, ID_API_RAVEX = ?2, "
                                    "ID_API_CARGA_PATHFIND = ?2, "
                                    "ID_API_CARGA_TRAFEGUS = ?2, CODIGO_PGR_PADRAO = ?3 WHERE CODIGO_EMPRESA = 1"),
                     {rtl::Variant(layout), c.comApi ? rtl::Variant(10) : rtl::Variant::Null(),
                      c.comPgr ? rtl::Variant(77) : rtl::Variant::Null()});
        // Status 0 in the table is written as NULL: a load that was never sent has no status, and
        // the check must treat it as 0.
        host.executa(
            QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = ?1 WHERE SEQUENCIAL_ROMANEIO = 900"),
            {c.status == 0 ? rtl::Variant::Null() : rtl::Variant(c.status)});
        host.executa(
            QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ROTA_MONITORAMENTO_POI = ?1 WHERE SEQUENCIAL_PEDIDO = 42"),
            {c.comPoi ? rtl::Variant(QStringLiteral("POI-9")) : rtl::Variant::Null()});
        // Cleared before opening, so a line written while the form opens would also count and
        // break the comparison.
        saida.linhas.clear();
        auto& f = abre(1);
        f.vSequencialRomaneio = 900;
        f.actionButton = QString::fromUtf8(c.acao);
        const std::string caso = std::string(c.layout) + " " + std::to_string(c.status) + " " + c.acao;
        EXPECT_EQ(f.ValidaParametrizacao(f.vIdApi, layout), c.resultado) << caso;
        std::vector<std::string> linhas;
        for (const auto& l : saida.linhas) {
            EXPECT_EQ(l.cor, CorLog::vermelho) << caso;
            linhas.push_back(s(l.texto));
        }
        EXPECT_EQ(linhas, c.linhas) << caso;
        EXPECT_EQ(s(f.vRecurso), c.recurso) << caso;
        EXPECT_EQ(s(f.vIdentificador), c.identificador) << caso;
        EXPECT_EQ(f.vErro, !c.resultado) << caso;
        // Status 999 marks a result decided locally, without an HTTP answer. It is expected on
        // each failure and also on the passing A and Z rows, which fill in the identifier; the
        // other passing rows leave the status unchecked.
        if (!c.resultado || c.identificador[0]) {
            EXPECT_EQ(f.vStatusCode, 999) << caso;
        }
    }
    EXPECT_EQ(linhasLog(), 0);  // a settings check writes no call log
    EXPECT_TRUE(par.recebidas().empty());
}

TEST_F(Console, PathFindPedidoSemIdDeMonitoramentoParaAntesDoPoi) {
    // Status 1 gets a P load with Envia past the status check, so the orders are examined. The
    // stored "123/2026" is split at the slash by the status query, giving number 123 and year
    // 2026.
    cadastro.romaneio(900, 2, {campo("STATUS_MONITORAMENTO", 1), campo("ID_INTEGRACAO_APISUL", "123/2026")});
    // The complete order 44 is inserted first, so the check has to look beyond a single good order
    // to find 42.
    for (const auto& [pedido, rota] : {std::pair{44, rtl::Variant("R")}, {42, rtl::Variant::Null()}})
        cadastro.pedido(
            pedido, 2,
            {campo("CODIGO_CLIENTE", 1), campo("SEQUENCIAL_ROMANEIO", 900), campo("ROTA_MONITORAMENTO_ID", rota)});
    auto& f = abre(2);
    f.vSequencialRomaneio = 900;
    f.actionButton = QStringLiteral("Envia");
    EXPECT_FALSE(f.ValidaParametrizacao(f.vIdApi, QStringLiteral("P")));
    // Exactly one red line is allowed: once the route id is found missing, the monitoring point is
    // not checked, so no second message may follow.
    EXPECT_THAT(saida.textos(CorLog::vermelho),
                ElementsAre("Atenção, pedido 42 não possui id de monitoramento informado "));
    EXPECT_EQ(s(f.vIdentificador), "Pedido sem id de monitoramento");
    EXPECT_EQ(s(f.Q_ValidaStatusRomaneio.FieldByName(QStringLiteral("NumeroSMP")).AsString()), "123");
    EXPECT_EQ(s(f.Q_ValidaStatusRomaneio.FieldByName(QStringLiteral("AnoSMP")).AsString()), "2026");
}

TEST_F(Console, SequenceConfereONomeAntesDoComando) {
    auto& f = abre(1);
    // Surrounding spaces are trimmed before the name is looked up. Both spellings therefore draw
    // from the same counter, the first call giving 1 and the second 2.
    EXPECT_EQ(f.Sequence(QStringLiteral(" KAVRO_MAT.SQ_INTEGRACAO_LOG ")), 1.0);
    EXPECT_EQ(f.Sequence(QStringLiteral("KAVRO_MAT.SQ_INTEGRACAO_LOG")), 2.0);
    // The name becomes part of a command and cannot be bound as a value, so it has to match an
    // existing sequence first. Names carrying SQL get the same "não existe!" error as one that is
    // merely unknown.
    for (const char* nome : {"KAVRO_MAT.NAO_HA", "DUAL; DROP TABLE X", "1=1) --"}) {
        try {
            f.Sequence(QString::fromLatin1(nome));
            // Reached only if no exception came, which would otherwise let the loop pass in
            // silence.
            ADD_FAILURE() << nome;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(s(e.Message()), "Sequence " + QString::fromLatin1(nome).trimmed().toStdString() + " não existe!");
        }
    }
}

// ---------------------------------------------------------------------------
// Authentication

TEST_F(Console, RavexPedeTokenComCamposNaOrdemEGuardaMascarado) {
    respondeTokenRavex(
        200, "{\"access_token\":\"" + TOKEN_NOVO.toUtf8() + "\",\"token_type\":\"bearer\",\"expires_in\":7200}");
    auto& f = abre(1);
    // The load number becomes the key of the log entry, so 0 here is what the CHAVE check below
    // expects.
    f.vSequencialRomaneio = 0;
    EXPECT_TRUE(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")));
    const auto rec = par.recebidas();
    ASSERT_EQ(rec.size(), 1u);
    // Fields must keep this order, and reserved characters in the values are percent-encoded: "@"
    // becomes %40 and "!" becomes %21. Without the encoding, a password holding "&" would be read
    // as two fields.
    EXPECT_EQ(rec[0].corpo, "password=S3nh%40Ravex%21&username=usuario.ravex&grant_type=password");
    EXPECT_THAT(rec[0].cabecalho("Content-Type").toStdString(), HasSubstr("application/x-www-form-urlencoded"));
    // The login itself must go out without a bearer, since it is the call that obtains one.
    EXPECT_FALSE(rec[0].temCabecalho("Authorization"));
    EXPECT_EQ(f.accessToken, TOKEN_NOVO);
    EXPECT_EQ(texto(QStringLiteral("SELECT TOKEN FROM KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 10")),
              TOKEN_NOVO);
    // A successful login stamps the resource with the current clock time. From here the token
    // counts as usable for 120 minutes.
    EXPECT_EQ(s(ponteiroLogin()), "16/12/2026 10:00:00");
    EXPECT_EQ(s(ultimoLog("IDENTIFICADOR")), "Atualização Token INCLUSÃO");
    EXPECT_EQ(s(ultimoLog("SITUACAO")), "Integração Concluida");
    // The sent credentials are logged as an empty object. The reply is logged, but with the token
    // value masked and harmless fields such as expires_in left readable.
    EXPECT_EQ(s(ultimoLog("JSON_ENVIO")), "{}");
    EXPECT_EQ(s(ultimoLog("JSON_RETORNO")),
              "{\"access_token\":\"********\",\"token_type\":\"bearer\",\"expires_in\":7200}");
    EXPECT_EQ(s(ultimoLog("CHAVE")), "0");
    EXPECT_THAT(saida.textos(CorLog::preto), ElementsAre("Executando Autenticação"));
    // The full token may live only in the form and in the API row; neither it nor the password may
    // show up in the collected output.
    EXPECT_THAT(s(tudoQueSaiu()), Not(HasSubstr(s(TOKEN_NOVO))));
    EXPECT_THAT(s(tudoQueSaiu()), Not(HasSubstr(SENHA_RAVEX)));

    // The next call carries the bearer.
    par.responde("POST", "/ravex/pedido/15%2FA%20B",
                 RespostaRoteiro::texto(200, "{\"success\":true,\"data\":\"P-9\"}"));
    EXPECT_TRUE(executaRecurso(f, QStringLiteral("enviarPedido"), pedido()));
    EXPECT_EQ(par.recebidas().back().cabecalho("Authorization"), "Bearer " + TOKEN_NOVO.toUtf8());
}

// PathFind logs in with a JSON body instead of form fields. Unlike the Ravex login, the request is
// logged, so the uuid has to be masked in what was sent and the token in what came back, while the
// peer must still receive the real uuid.
TEST_F(Console, PathFindEnviaLoginJsonEMascaraOUuid) {
    par.responde("POST", "/pf/login", RespostaRoteiro::texto(200, "{\"token\":\"pf-token-1\"}"));
    auto& f = abre(2);
    EXPECT_TRUE(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")));
    const auto rec = par.recebidas();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].corpo, QByteArray("{\"operationCode\":\"OP01\",\"userCode\":\"pf.usuario\",\"uuid\":\"") +
                                UUID_PATHFIND + "\"}");
    EXPECT_THAT(rec[0].cabecalho("Content-Type").toStdString(), HasSubstr("application/json"));
    EXPECT_EQ(s(f.accessToken), "pf-token-1");
    EXPECT_EQ(s(ultimoLog("JSON_ENVIO")),
              "{\"operationCode\":\"OP01\",\"userCode\":\"pf.usuario\",\"uuid\":\"********\"}");
    EXPECT_EQ(s(ultimoLog("JSON_RETORNO")), "{\"token\":\"********\"}");
    EXPECT_THAT(s(tudoQueSaiu()), Not(HasSubstr(UUID_PATHFIND)));
}

TEST_F(Console, TokenPorHttpsComACertificadoraDaInstalacao) {
    // Declared before the peer, which receives a pointer to it; reverse destruction then ends the
    // peer first.
    apoio::AutoridadeTeste ca;
    apoio::ParLocal seguro{apoio::ParLocal::Opcoes{&ca}};
    seguro.responde("POST", "/ravex/token", RespostaRoteiro::texto(200, "{\"access_token\":\"tls-token\"}"));
    // Points the Ravex API at the TLS peer. The base address keeps its closing slash because the
    // resource path is joined to it.
    host.executa(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = ?1 WHERE ID_INTEGRACAO_API = 10"),
                 {rtl::Variant(seguro.endereco() + QStringLiteral("/ravex/"))});
    {
        // Without the deployment's CA the certificate is refused: no token, the failure logged.
        auto& f = abre(1);
        EXPECT_FALSE(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")));
        EXPECT_EQ(s(f.vIdentificador), "Validação Token Pendente");
        // The handshake fails before any HTTP is sent, so the peer must not have seen the
        // credentials.
        EXPECT_TRUE(seguro.recebidas().empty());
    }
    // Makes the authority known to the client. It has to stay alive until the login below has
    // finished, so do not move it into a smaller scope.
    apoio::ConfiguracaoTeste configuracao(&ca);
    // The form is opened again because a form whose login has failed aborts each later attempt
    // instead of trying once more.
    auto& f = abre(1);
    EXPECT_TRUE(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")));
    EXPECT_EQ(s(f.accessToken), "tls-token");
    ASSERT_EQ(seguro.recebidas().size(), 1u);
}

TEST_F(Console, TokenReusadoAte120MinutosDoPonteiro) {
    respondeTokenRavex(200, "{\"access_token\":\"" + TOKEN_NOVO.toUtf8() + "\"}");
    struct Caso {
        const char* token;
        const char* ponteiro;
        bool pede;
    };
    // With the clock at 10:00 the limit falls at 08:00. A pointer of 08:00 is exactly 120 minutes
    // old and the token is reused; one of 07:59 makes it 121 and a new one is requested. A missing
    // token or a missing pointer forces a request whatever the other value is.
    const Caso casos[] = {
        {"eyJ.token-antigo.assinatura", "16/12/2026 08:01:00", false},  // 119 minutes
        {"eyJ.token-antigo.assinatura", "16/12/2026 08:00:00", false},  // 120: still valid
        {"eyJ.token-antigo.assinatura", "16/12/2026 07:59:00", true},   // 121
        {"", "16/12/2026 09:59:00", true},
        {"eyJ.token-antigo.assinatura", "", true},
    };
    for (const Caso& c : casos) {
        // Drops the requests received so far but keeps the scripted reply, which is set up only
        // once before the loop.
        par.limpa();
        // Needed in each round, because a case that requests a token overwrites both the stored
        // token and the pointer.
        tokenGuardado(QString::fromLatin1(c.token), QString::fromLatin1(c.ponteiro));
        auto& f = abre(1);
        EXPECT_TRUE(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate"))) << c.ponteiro;
        EXPECT_EQ(par.recebidas().size(), c.pede ? 1u : 0u) << c.token << " " << c.ponteiro;
        EXPECT_EQ(f.accessToken, c.pede ? TOKEN_NOVO : TOKEN_ANTIGO) << c.ponteiro;
    }
}

TEST_F(Console, TokenRecusadoNaoMoveOPonteiroEMantemOPortadorAnterior) {
    respondeTokenRavex(200, "{\"access_token\":\"" + TOKEN_ANTIGO.toUtf8() + "\"}");
    auto& f = abre(1);
    ASSERT_TRUE(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")));
    const QString ponteiro = ponteiroLogin();
    // One minute past the limit, so the next login cannot reuse the stored token and has to ask
    // the peer.
    relogio.avanca(121);
    // The refusal repeats the password on purpose: the body ends up in the red line and in the
    // log, so this shows that masking also covers error replies.
    const QByteArray erro = "{\"error\":\"invalid_grant\",\"password\":\"S3nh@Ravex!\"}";
    respondeTokenRavex(401, erro);
    saida.linhas.clear();
    EXPECT_FALSE(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")));
    EXPECT_EQ(f.vStatusCode, 401);
    EXPECT_EQ(s(f.vRecurso), "Authenticate");
    EXPECT_EQ(s(f.vIdentificador), "Validação Token Pendente");
    EXPECT_EQ(s(f.vJsonEnvio), "{}");
    EXPECT_TRUE(f.vErro);
    const QStringList vermelhas = saida.textos(CorLog::vermelho);
    ASSERT_EQ(vermelhas.size(), 1);
    EXPECT_THAT(s(vermelhas[0]), HasSubstr("Erro ao executar {\"error\":\"invalid_grant\""));
    // A failed login adds "Falha" to the identifier. The situation is the one that belongs to
    // status 999, although the form itself keeps the HTTP status 401.
    EXPECT_EQ(s(ultimoLog("IDENTIFICADOR")), "Atualização Token Falha INCLUSÃO");
    EXPECT_EQ(s(ultimoLog("SITUACAO")), "Integração Pendente (Falha)");
    EXPECT_EQ(ponteiroLogin(), ponteiro);  // the stored token does not get two more hours
    EXPECT_EQ(f.accessToken, TOKEN_ANTIGO);
    EXPECT_EQ(texto(QStringLiteral("SELECT TOKEN FROM KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 10")),
              TOKEN_ANTIGO);

    // The bearer still carries the token held before.
    par.responde("POST", "/ravex/pedido/15%2FA%20B", RespostaRoteiro::texto(200, "{\"success\":true}"));
    // The result is ignored; the request is made only to read the bearer it carried. It also shows
    // that a failed login does not keep a resource call from being sent.
    executaRecurso(f, QStringLiteral("enviarPedido"), pedido());
    EXPECT_EQ(par.recebidas().back().cabecalho("Authorization"), "Bearer " + TOKEN_ANTIGO.toUtf8());
    // A failure entry of the login resource does not move the pointer either.
    f.GravaLogIntegracao(QStringLiteral("AUTHENTICATE"), 0, 10, 999, QStringLiteral("0"), {}, {}, {});
    EXPECT_EQ(ponteiroLogin(), ponteiro);

    // Once failed, every later authentication of the form aborts at once.
    par.limpa();
    saida.linhas.clear();
    // The earlier failure is remembered in the form. The repeat must end in a silent abort: no
    // request to the peer and no second red line for the same cause.
    EXPECT_THROW(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")), rtl::EAbort);
    EXPECT_TRUE(par.recebidas().empty());
    EXPECT_TRUE(saida.textos(CorLog::vermelho).isEmpty());

    const QString tudo = tudoQueSaiu();
    // The second entry is the common beginning of both tokens, so one search covers the old and
    // the new one.
    for (const char* segredo : {SENHA_RAVEX, "eyJ.token"}) EXPECT_THAT(s(tudo), Not(HasSubstr(segredo))) << segredo;
}

TEST_F(Console, FalhasDeConexaoEServidorNaAutenticacao) {
    struct Caso {
        RespostaRoteiro resposta;
        int status;
    };
    // The reply body holds a valid token, so if the connection were not cut the login would
    // succeed and the case would fail.
    RespostaRoteiro derruba = RespostaRoteiro::texto(200, "{\"access_token\":\"x\"}");
    derruba.modo = RespostaRoteiro::Modo::derrubaConexao;
    // Status 200 alone is not a login: an HTML page or a JSON object without access_token fails
    // just like a 500. A dropped connection has no HTTP status and is expected to leave 0.
    const Caso casos[] = {
        {RespostaRoteiro::texto(500, "{\"message\":\"falha interna\"}"), 500},
        {RespostaRoteiro::texto(200, "<html>não é JSON</html>", "text/html"), 200},
        {RespostaRoteiro::texto(200, "{\"token_type\":\"bearer\"}"), 200},
        {derruba, 0},
    };
    for (const Caso& c : casos) {
        respondeTokenRavex(200, "");
        par.responde("POST", "/ravex/token", c.resposta);
        auto& f = abre(1);
        // Sets the status to 0 beforehand, so that the value checked after the call does not come
        // from an earlier one.
        f.console().sucesso({.status = 0});
        EXPECT_FALSE(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate"))) << c.status;
        EXPECT_EQ(f.vStatusCode, c.status == 0 ? 0 : c.status);
        EXPECT_EQ(s(f.vIdentificador), "Validação Token Pendente");
        EXPECT_THAT(s(saida.textos(CorLog::vermelho).join(u'|')), HasSubstr("Erro ao executar "));
        // The text belongs to status 999 and not to 200 or 500, so the log entry is written as a
        // failure even where the peer answered 200.
        EXPECT_EQ(s(ultimoLog("SITUACAO")), "Integração Pendente (Falha)");
    }
}

TEST_F(Console, ApiSemRecursoDeLoginMostraAsDuasLinhasEAborta) {
    auto& f = abre(4);
    // With no login resource there is no address to call, so the run aborts instead of returning
    // false. Two lines explain it: a general one and one naming the resource and the API.
    EXPECT_THROW(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")), rtl::EAbort);
    EXPECT_THAT(
        saida.textos(CorLog::vermelho),
        ElementsAre("Atenção, recurso login não parametrizado no Console de Integração",
                    "Atenção, recurso Authenticate não parametrizado na API 40, verifique no console de Integração."));
    EXPECT_TRUE(f.vErro);
    EXPECT_EQ(f.vStatusCode, 999);
    EXPECT_EQ(s(f.vRecurso), "Authenticate");
    EXPECT_EQ(s(f.vIdentificador), "Recurso Pendente");
    EXPECT_TRUE(par.recebidas().empty());

    // Unknown layout letter and no settings row: API 0, the same two lines.
    for (int empresa : {1, 9}) {
        if (empresa == 1)
            host.executa(
                QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'Q' WHERE CODIGO_EMPRESA = 1"));
        saida.linhas.clear();
        auto& g = abre(empresa);
        // The settings check lets an unknown layout pass. It is the login that stops the run, so a
        // caller must not take a passing check as proof that an API exists.
        EXPECT_TRUE(g.ValidaParametrizacao(g.vIdApi, g.layoutIntegracao()));
        EXPECT_THROW(g.Autenticacao(g.vIdApi, QStringLiteral("Authenticate")), rtl::EAbort);
        EXPECT_EQ(saida.textos(CorLog::vermelho).size(), 2);
    }
    EXPECT_TRUE(par.recebidas().empty());
}

TEST_F(Console, SenhaVaziaOuNulaELoginNaoParametrizado) {
    // A password made only of spaces is treated like an empty one: the login aborts before any
    // request is made.
    for (const char* senha : {"", "   "}) {
        host.executa(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET SENHA = ?1 WHERE ID_INTEGRACAO_API = 10"),
                     {rtl::Variant(QString::fromLatin1(senha))});
        saida.linhas.clear();
        auto& f = abre(1);
        EXPECT_THROW(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")), rtl::EAbort);
        // One line only, as the login resource exists here and just its credentials are missing.
        // The identifier differs too: "Autenticação Pendente" instead of "Recurso Pendente".
        EXPECT_THAT(saida.textos(CorLog::vermelho),
                    ElementsAre("Atenção, recurso login não parametrizado no Console de Integração"));
        EXPECT_EQ(s(f.vIdentificador), "Autenticação Pendente");
        // Every resource of the service refuses alike.
        f.console().limpaErro();
        saida.linhas.clear();
        EXPECT_THROW(executaRecurso(f, QStringLiteral("enviarPedido"), pedido()), rtl::EAbort);
        EXPECT_THAT(saida.textos(CorLog::vermelho),
                    ElementsAre("Atenção, recurso login não parametrizado no Console de Integração"));
    }
    EXPECT_TRUE(par.recebidas().empty());
}

TEST_F(Console, TrafegusUsaAutenticacaoBasica) {
    auto& f = abre(3);
    // Basic authentication needs no token, so the login step succeeds without contacting the peer.
    EXPECT_TRUE(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")));
    EXPECT_TRUE(par.recebidas().empty());
    par.responde("POST", "/tg/login", RespostaRoteiro::texto(200, "{\"success\":\"true\",\"id\":5}"));
    auto op = pedido();
    // The login address has no order placeholder to fill, unlike the one the sample operation was
    // made for.
    op.substituicoes.clear();
    EXPECT_TRUE(executaRecurso(f, QStringLiteral("Authenticate"), op));
    // User and password are joined by a colon and Base64-encoded, and travel with the request
    // itself.
    EXPECT_EQ(par.recebidas().back().cabecalho("Authorization"),
              "Basic " + QByteArray("tg.usuario:tg-senha").toBase64());
}

// ---------------------------------------------------------------------------
// Common frame of a resource operation

TEST_F(Console, OperacaoDeRecursoSucessoEFalhas) {
    // The token is 60 minutes old at 10:00, well inside the limit, so the login below reuses it
    // and needs no scripted reply.
    tokenGuardado(TOKEN_ANTIGO, QStringLiteral("16/12/2026 09:00:00"));
    auto& f = abre(1);
    ASSERT_TRUE(f.Autenticacao(f.vIdApi, QStringLiteral("Authenticate")));
    QString guardado;
    auto op = pedido();
    // Receives the id taken from the reply field named in campoRetorno. The capture is by
    // reference, so guardado must outlive op.
    op.armazena = [&](const QString& id) { guardado = id; };
    op.campoRetorno = QStringLiteral("data");
    struct Caso {
        int status;
        QByteArray corpo;
        bool sucesso;
    };
    // Success needs status 200 together with a success field that is true or exactly the text
    // "true". "True" with a capital, the number 1 and a 201 with a proper true are all failures.
    const Caso casos[] = {
        {200, "{\"success\":true,\"data\":\"P-77\"}", true},
        {200, "{\"success\":\"true\",\"data\":\"P-78\"}", true},
        {200, "{\"success\":\"True\",\"data\":\"P-79\"}", false},
        {200, "{\"success\":1}", false},
        {201, "{\"success\":true}", false},
        {400, "{\"success\":false,\"message\":\"pedido inválido\",\"token\":\"vazou\"}", false},
        {503, "{\"message\":\"fora do ar\"}", false},
    };
    for (const Caso& c : casos) {
        par.responde("POST", "/ravex/pedido/15%2FA%20B", RespostaRoteiro::texto(c.status, c.corpo));
        saida.linhas.clear();
        guardado.clear();
        // Resets the call state between rounds, since most rounds leave a failure behind on the
        // same form.
        f.console().sucesso({.status = 0});
        if (c.sucesso) {
            EXPECT_TRUE(executaRecurso(f, QStringLiteral("enviarPedido"), op)) << c.corpo.constData();
            EXPECT_EQ(s(guardado), rede::campoJson(c.corpo, QStringLiteral("data")).toStdString());
            EXPECT_THAT(saida.textos(CorLog::verde), ElementsAre("Pedido enviado"));
            // On success the id returned by the service replaces the pending identifier in the
            // log, so the first row yields "P-77 INCLUSÃO".
            EXPECT_EQ(s(ultimoLog("IDENTIFICADOR")), s(guardado) + " INCLUSÃO");
            EXPECT_EQ(s(ultimoLog("JSON_ENVIO")), "{\"pedido\":\"15\"}");
            EXPECT_EQ(s(ultimoLog("CHAVE")), "15");
        } else {
            EXPECT_THROW(executaRecurso(f, QStringLiteral("enviarPedido"), op), rtl::EAbort) << c.corpo.constData();
            // The storing callback must not run on failure, or an id would be saved for an order
            // that the service did not accept.
            EXPECT_TRUE(guardado.isEmpty());
            EXPECT_EQ(f.vStatusCode, c.status);
            EXPECT_EQ(s(f.vIdentificador), "Pedido Pendente");
            EXPECT_EQ(s(f.vRecurso), "enviarPedido");
            EXPECT_EQ(s(f.vJsonEnvio), "{\"pedido\":\"15\"}");
            const QStringList vermelhas = saida.textos(CorLog::vermelho);
            ASSERT_EQ(vermelhas.size(), 1);
            EXPECT_TRUE(vermelhas[0].startsWith(QStringLiteral("Falha ao enviar pedido: ")));
            EXPECT_TRUE(vermelhas[0].endsWith(QStringLiteral(", verifique no console de integração")));
            // The 400 reply carries a token field. The reply is shown to the user inside the
            // message, so it has to be masked there as well as in the log.
            EXPECT_THAT(s(vermelhas[0]), Not(HasSubstr("vazou")));
        }
        EXPECT_EQ(par.recebidas().back().corpo, "{\"pedido\":\"15\"}");
    }
    // Returning False instead of aborting, where an operation says so.
    op.naFalha.fim = monitoramento::NaFalha::Fim::falso;
    // The last scripted reply, the 503, is still in place, so this call fails as before; only the
    // way the failure is handed back changes.
    EXPECT_FALSE(executaRecurso(f, QStringLiteral("enviarPedido"), op));
}

// ---------------------------------------------------------------------------
// Call log

TEST_F(Console, SituacaoPorStatus) {
    // Pairs on both sides of each limit: 200 to 299 is concluded, 300 to 414 pending at the client
    // and 500 to 511 pending at the server. 415 and 512 fall just outside and become unknown, and
    // 999 stands for a failure found locally.
    const std::pair<int, const char*> casos[] = {
        {0, "ERRO DESCONHECIDO"},
        {199, "ERRO DESCONHECIDO"},
        {200, "Integração Concluida"},
        {299, "Integração Concluida"},
        {300, "Integração Pendente (Cliente)"},
        {404, "Integração Pendente (Cliente)"},
        {414, "Integração Pendente (Cliente)"},
        {415, "ERRO DESCONHECIDO"},
        {500, "Integração Pendente (Servidor)"},
        {503, "Integração Pendente (Servidor)"},
        {511, "Integração Pendente (Servidor)"},
        {512, "ERRO DESCONHECIDO"},
        {999, "Integração Pendente (Falha)"},
    };
    auto& f = abre(1);
    for (const auto& [status, situacao] : casos) {
        f.GravaLogIntegracao(QStringLiteral("enviarPedido"), 0, 10, status, QStringLiteral("1"), {}, {},
                             QStringLiteral("X"));
        EXPECT_EQ(s(ultimoLog("SITUACAO")), situacao) << status;
        // The flag marks entries still to be resolved. It is 0 for 2xx and 1 for everything else,
        // unknown statuses included.
        EXPECT_EQ(
            valor(
                QStringLiteral(
                    "SELECT RESOLVE_INTEGRACAO FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG DESC LIMIT 1"))
                .toInt(),
            status >= 200 && status <= 299 ? 0 : 1)
            << status;
    }
    // One entry per row of the table: a status without a known situation is still logged.
    EXPECT_EQ(linhasLog(), 13);
}

TEST_F(Console, EntradaDoLogCortaRetornoEMantemEnvio) {
    auto& f = abre(1);
    // 3000 characters, accented ones included: characters, not bytes.
    const QString resposta = QString(2990, u'é') + QStringLiteral("0123456789");
    const QString envio = QString(2500, u'a');
    f.GravaLogIntegracao(QStringLiteral("enviarPedido"), 3, 10, 200, QStringLiteral("15"), envio, resposta, QString());
    EXPECT_EQ(ultimoLog("JSON_RETORNO"), QString(2000, u'é'));
    EXPECT_EQ(ultimoLog("MENSAGEM_RETORNO"), QString(2000, u'é'));
    // The sent text is longer than the limit for replies and must still be stored whole.
    EXPECT_EQ(ultimoLog("JSON_ENVIO"), envio);
    EXPECT_EQ(s(ultimoLog("IDENTIFICADOR")), "EXCLUSÃO");  // empty identifier: the word alone
    EXPECT_EQ(s(ultimoLog("TIMESTAMP_LOG")), "16/12/2026 10:00:00");
    // The enviarPedido entry was logged with status 200, so this resource's pointer moves to the
    // current time, as it does for the login.
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT PONTEIRO_INTEGRACAO FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 3"))),
              "16/12/2026 10:00:00");
    // The position in the list is the operation number passed as second argument: 0 gives INCLUSÃO
    // and 4 gives PATCH.
    const char* const palavras[] = {"INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH"};
    for (int k = 0; k < 5; ++k) {
        // The resource is named in capitals here and as enviarPedido above. If case mattered,
        // nothing would be written and the previous entry would be read back.
        f.GravaLogIntegracao(QStringLiteral("ENVIARPEDIDO"), k, 10, 200, {}, {}, {}, QStringLiteral("Pedido 15"));
        EXPECT_EQ(s(ultimoLog("IDENTIFICADOR")), std::string("Pedido 15 ") + palavras[k]);
    }
    // Trafegus logs its own return message.
    auto& t = abre(3);
    // The message has to be in the call state before logging, because for this layout
    // MENSAGEM_RETORNO is taken from there while JSON_RETORNO keeps the raw reply. For Ravex
    // above, both columns held the same text.
    t.console().sucesso({.mensagem = QStringLiteral("Viagem inserida")});
    t.GravaLogIntegracao(QStringLiteral("Authenticate"), 0, 30, 200, {}, {}, QStringLiteral("{}"),
                         QStringLiteral("Viagem"));
    EXPECT_EQ(s(ultimoLog("MENSAGEM_RETORNO")), "Viagem inserida");
    EXPECT_EQ(s(ultimoLog("JSON_RETORNO")), "{}");
    // An unknown resource writes nothing.
    const int antes = linhasLog();
    t.GravaLogIntegracao(QStringLiteral("naoExiste"), 0, 30, 200, {}, {}, {}, {});
    EXPECT_EQ(linhasLog(), antes);
}

TEST_F(Console, FalhaSobORecursoDeRotasNaoMoveSeuPonteiro) {
    auto& f = abre(1);
    // The failure is logged, but the routes pointer must keep its old date. Moving it would make a
    // failed read look like a completed one.
    f.GravaLogIntegracao(QStringLiteral("OBTERROTAS"), 0, 10, 999, QStringLiteral("0"), {}, QStringLiteral("falhou"),
                         QStringLiteral("Rotas Pendente"));
    EXPECT_EQ(linhasLog(), 1);
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT PONTEIRO_INTEGRACAO FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 2"))),
              "01/12/2026 08:00:00");
}

TEST_F(Console, LogDuranteTransacaoDeRetornoSobreviveAoRollback) {
    auto& f = abre(1);
    {
        // Opens a transaction around the handling of a reply. The insert below belongs to it,
        // while the log entry must not, or the rollback would erase the trace of the failure that
        // caused it.
        monitoramento::ConsoleIntegracao::TransacaoRetorno transacao(f.console());
        host.executa(QStringLiteral("SELECT 1"));
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(
            QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (77, 1)"));
        q.ExecSQL();
        f.GravaLogIntegracao(QStringLiteral("enviarPedido"), 0, 10, 400, QStringLiteral("77"), {}, {},
                             QStringLiteral("Rota"));
        // After this the load row must be gone and the log entry still there, which the two counts
        // below confirm.
        transacao.Rollback();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 77")).toInt(),
              0);
    EXPECT_EQ(linhasLog(), 1);
    EXPECT_EQ(s(ultimoLog("CHAVE")), "77");
    {
        // This block ends without a commit or a rollback, leaving the outcome to the destructor.
        monitoramento::ConsoleIntegracao::TransacaoRetorno transacao(f.console());
        f.GravaLogIntegracao(QStringLiteral("enviarPedido"), 0, 10, 200, QStringLiteral("78"), {}, {}, {});
        // Leaving through an error rolls back; the entry stays.
    }
    EXPECT_EQ(linhasLog(), 2);
}

TEST_F(Console, MascaraCobreOsCamposDeSegredo) {
    // Field names match without regard to case, and the rest of the body stays as it was. The
    // escaped quote in senha must not end the value early, or the "d" after it would leak. A
    // number is replaced by quoted text, so the result is still valid JSON. Form bodies are masked
    // too, and token_type is left alone because it is not a secret.
    const std::pair<const char*, const char*> casos[] = {
        {"{\"uuid\":\"a\",\"Password\":\"b\",\"senha\":\"c\\\"d\",\"access_token\":\"e\",\"token\":12,"
         "\"refresh_token\":\"f\",\"id_token\":\"g\",\"usuario\":\"h\"}",
         "{\"uuid\":\"********\",\"Password\":\"********\",\"senha\":\"********\",\"access_token\":\"********\","
         "\"token\":\"********\",\"refresh_token\":\"********\",\"id_token\":\"********\",\"usuario\":\"h\"}"},
        {"password=x%40y&username=u&grant_type=password", "password=********&username=u&grant_type=password"},
        {"{\"token_type\":\"bearer\"}", "{\"token_type\":\"bearer\"}"},
    };
    for (const auto& [entrada, saidaEsperada] : casos)
        EXPECT_EQ(s(monitoramento::mascaraSegredos(QString::fromUtf8(entrada))), saidaEsperada);
}

TEST_F(Console, CamposJson) {
    // The field is looked up inside the first object of the data array, which is where the
    // services wrap their record.
    EXPECT_EQ(s(IntegracaoMonitoramentoViagens::getCamposJsonString(
                  QStringLiteral("{\"success\": true, \"data\": [{\"id\": 7}]}"), QStringLiteral("id"))),
              "7");
    // Order of the fields matters. When data comes before the field, the search moves into the
    // array and does not return, so an empty array gives empty text although an id of 5 follows.
    // With the id in front of data, further down, the 4 is found.
    EXPECT_EQ(s(IntegracaoMonitoramentoViagens::getCamposJsonString(QStringLiteral("{\"data\": [], \"id\": 5}"),
                                                                    QStringLiteral("id"))),
              "");
    // The first element of the array is not an object in either case, so the result is empty:
    // neither the 9 deeper inside nor the 5 outside is used.
    for (const char* json : {"{\"data\": [1, {\"id\": 9}], \"id\": 5}", "{\"data\": [[{\"id\": 9}]], \"id\": 5}"})
        EXPECT_EQ(
            s(IntegracaoMonitoramentoViagens::getCamposJsonString(QString::fromLatin1(json), QStringLiteral("id"))), "")
            << json;
    EXPECT_EQ(s(IntegracaoMonitoramentoViagens::getCamposJsonString(QStringLiteral("{\"id\": 4, \"data\": []}"),
                                                                    QStringLiteral("id"))),
              "4");
    // The truck lies outside the basic Unicode plane and takes two UTF-16 units in a QString, so
    // this also guards against splitting such pairs.
    EXPECT_EQ(s(IntegracaoMonitoramentoViagens::getCamposJsonString(QStringLiteral("{\"nome\": \"São José 🚚\"}"),
                                                                    QStringLiteral("nome"))),
              "São José 🚚");
    EXPECT_EQ(IntegracaoMonitoramentoViagens::getCamposJsonString(
                  QString::fromUtf8("{\"e\":\"Cidade não encontrada\"}"), QStringLiteral("e")),
              QString::fromUtf8("Cidade não encontrada"));
}

// ---------------------------------------------------------------------------
// Entry handlers

TEST_F(Console, EntradaRegistraAFalhaQueEncerraARodada) {
    auto& f = abre(1);
    f.vSequencialRomaneio = 900;
    // Leaves a reply from an earlier call in the state; the handler has to clear it before running
    // the body, which the check inside the lambda confirms.
    f.console().falha({.retorno = QStringLiteral("anterior")});
    // The handler opens the settings, sets the button's caption and passes API id and layout to
    // the body. An abort raised in the body does not leave executaEntrada: it becomes a console
    // line and a log entry.
    f.executaEntrada(Entrada::EnviaPedidos, [&](double idApi, const QString& layout) {
        EXPECT_EQ(idApi, 10);
        EXPECT_EQ(s(layout), "X");
        EXPECT_EQ(s(f.actionButton), "Envia Pedido");
        EXPECT_TRUE(f.vJsonRetorno.isEmpty());
        return f.console().executa(idApi, QStringLiteral("enviarPedido"), pedido());  // 404: unscripted
    });
    EXPECT_EQ(s(saida.linhas.back().texto), "Operation aborted");
    EXPECT_EQ(saida.linhas.back().cor, CorLog::preto);
    EXPECT_EQ(s(ultimoLog("IDENTIFICADOR")), "Pedido Pendente INCLUSÃO");
    // The peer's 404 is still in the call state when the handler logs the failure, hence "Cliente"
    // and not the text for 999.
    EXPECT_EQ(s(ultimoLog("SITUACAO")), "Integração Pendente (Cliente)");
    EXPECT_EQ(s(ultimoLog("CHAVE")), "900");
    EXPECT_EQ(s(ultimoLog("JSON_RETORNO")), "Operation aborted");
    EXPECT_EQ(s(ultimoLog("JSON_ENVIO")), "{\"pedido\":\"15\"}");

    // A run ending with False writes no failure entry.
    const int antes = linhasLog();
    // Only an exception counts as a failed run. A body returning false is taken to have reported
    // its own problem.
    f.executaEntrada(Entrada::ProcessaRetorno, [](double, const QString&) { return false; });
    EXPECT_EQ(linhasLog(), antes);
}

TEST_F(Console, EnviaCargaMostraOTextoDoStatusEmVermelho) {
    // Three statuses have a fixed hint that replaces the exception's text. Any other one shows the
    // message of the exception itself, as 409 does, except that a plain abort shows an empty line.
    const std::pair<int, const char*> casos[] = {
        {400, "Falha de Comunicação, verifique a URL no Cadastro de API"},
        {403, "Falha de Comunicação, verifique as regras de Acesso a Internet"},
        {401, "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"},
        {404, ""},  // the silent abort's text is not shown
        {409, "Veículo recusado"},
    };
    for (const auto& [status, linha] : casos) {
        auto& f = abre(1);
        saida.linhas.clear();
        f.executaEntrada(Entrada::EnviaCarga, [&, st = status](double, const QString&) -> bool {
            f.console().falha({.status = st});
            // Selects the resource before the error is raised, so that the failure entry has one
            // to be written under; a log call for an unknown resource writes nothing.
            f.console().localizaRecurso(10, QStringLiteral("enviarPedido"));
            if (st == 409) throw rtl::Exception(QStringLiteral("Veículo recusado"));
            rtl::Abort();
        });
        EXPECT_EQ(s(saida.linhas.back().texto), linha) << status;
        EXPECT_EQ(saida.linhas.back().cor, CorLog::vermelho) << status;
        // Screen, form state and log must carry the same text, even when it is empty.
        EXPECT_EQ(s(f.vJsonRetorno), linha);
        EXPECT_EQ(s(ultimoLog("JSON_RETORNO")), linha);
    }
    // Cancela Rota keeps the call state of before.
    auto& f = abre(1);
    // Unlike the other entries, this one must not clear the state first: the identifier set here
    // has to be visible inside the body and end up in the log entry.
    f.console().falha({.identificador = QStringLiteral("Rota 5")});
    f.executaEntrada(Entrada::CancelaRota, [&](double, const QString&) -> bool {
        EXPECT_EQ(s(f.vIdentificador), "Rota 5");
        f.console().localizaRecurso(10, QStringLiteral("obterRotas"));
        throw rtl::Exception(QStringLiteral("Rota não cancelada"));
    });
    EXPECT_EQ(s(saida.linhas.back().texto), "Rota não cancelada");
    // The message is shown in black; the red line is particular to sending the load.
    EXPECT_EQ(saida.linhas.back().cor, CorLog::preto);
    EXPECT_EQ(s(ultimoLog("IDENTIFICADOR")), "Rota 5 INCLUSÃO");
}

}  // namespace
