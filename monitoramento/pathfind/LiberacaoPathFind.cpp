/*
 * Runs a trip's release at the monitoring service as fixed operation rows: a method copies its
 * row, adds what this load record needs and hands it to the console, which makes the call and
 * reports back through callbacks. The load record's monitoring status says how far the release
 * got, and it is written from the row's store callback. The route id and points come from the
 * console's route-point query, which verificaParametrizacao opens, so that check has to run before
 * the calls. A release is also kept as an intention, so that a later run can find one left open
 * and settle it before another is sent.
 */
#include "monitoramento/pathfind/LiberacaoPathFind.h"

#include "monitoramento/ConsoleIntegracao.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TField.h"
#include "plataforma/bd/TQuery.h"

namespace monitoramento {

namespace {

constexpr NaFalha FALHA_PATHFIND{.status = NaFalha::Status::sempre, .detalhe = NaFalha::Detalhe::somenteResposta};

// The release calls, one row each. All but the confirmation send "{}" and
// keep the address called as what they sent.
struct Tabela {
    Operacao confirma{
        .passo = QStringLiteral("Enviando Carregamento dos Pedidos"),
        .rotulo = QStringLiteral("confirmarCarregamento"),
        .respostaObjeto = true,
        .sucesso = {.tipo = Sucesso::status},
        .textoSucesso = QStringLiteral("Carregamento de Pedidos confirmado"),
        .registro = {.identificador = QStringLiteral("Confirmação de Careregamento Concluído")},
        .identificadorPendente = QStringLiteral("Confirmação de Careregamento Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - "),
        .conselho = VERIQUE_CONSOLE,
        .naFalha = FALHA_PATHFIND,
    };
    // 202 is HTTP's "Accepted": the service took the request but has not finished it. That is why
    // the success text points to Resolve and LiberarViagem stores status 2, not 3.
    Operacao libera{
        .passo = QStringLiteral("Enviando Liberação de Viagem"),
        .rotulo = QStringLiteral("liberarViagem"),
        .respostaObjeto = true,
        .sucesso = {.tipo = Sucesso::status, .status = 202},
        .textoSucesso = QStringLiteral("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a "
                                       "Viagem foi Liberada pelo sistema de monitoramento"),
        .corSucesso = CorLog::destaque,
        .registro = {.identificador = QStringLiteral("Liberação de Viagem Concluído"),
                     .envio = Operacao::Envio::endereco},
        .identificadorPendente = QStringLiteral("Liberação de Viagem Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na Liberação da Viagem - "),
        .naFalha = FALHA_PATHFIND,
        .envioFalha = Operacao::Envio::endereco,
        .textoEnvio = QStringLiteral("Apenas url: "),
    };
    // Success is read from the answer's "status" member, not from the HTTP code: until it says
    // DONE the row's refusal text tells the user the release is still pending.
    Operacao consulta{
        .passo = QStringLiteral("Consultando Liberação de Viagem"),
        .rotulo = QStringLiteral("ConsultarLiberacaoViagem"),
        .metodo = "GET",
        .respostaObjeto = true,
        .sucesso = {.tipo = Sucesso::membro, .campo = QStringLiteral("status"), .valor = QStringLiteral("DONE")},
        .textoSucesso = QStringLiteral("Processo de Liberação de Viagem Concluído"),
        .registro = {.identificador = QStringLiteral("Processo de Liberação de Viagem Concluído"),
                     .envio = Operacao::Envio::endereco},
        .recusa = Recusa::aviso,
        .textoRecusa = QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"),
        .identificadorPendente = QStringLiteral("Processo de Liberação de Viagem Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na Liberação da Viagem - "),
        .naFalha = {.status = NaFalha::Status::sempre, .recurso = false, .detalhe = NaFalha::Detalhe::somenteResposta},
        .envioFalha = Operacao::Envio::endereco,
        .textoEnvio = QStringLiteral("Apenas url: "),
    };
    // The release's state asked before a release whose answer a run that
    // died never stored.
    Operacao consultaPendente{
        .passo = QStringLiteral("Consultando Liberação de Viagem enviada"),
        .rotulo = QStringLiteral("ConsultarLiberacaoViagem"),
        .abortaSemRecurso = false,
        .metodo = "GET",
        .respostaObjeto = true,
        .sucesso = {.tipo = Sucesso::status},
        .registro = {.tipo = TipoRegistro::consulta,
                     .identificador = QStringLiteral("Liberação de Viagem já enviada"),
                     .envio = Operacao::Envio::endereco},
        .identificadorPendente = QStringLiteral("Processo de Liberação de Viagem Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na Consulta da Liberação da Viagem - "),
        .naFalha = {.status = NaFalha::Status::sempre,
                    .recurso = false,
                    .erro = true,
                    .detalhe = NaFalha::Detalhe::somenteResposta,
                    .fim = NaFalha::Fim::falso},
        .envioFalha = Operacao::Envio::endereco,
        .textoEnvio = QStringLiteral("Apenas url: "),
    };
    // A failure ends only the reversal: no failure entry.
    Operacao reverte{
        .passo = QStringLiteral("Cancelando Liberação de Viagem"),
        .rotulo = QStringLiteral("ReverterLiberacaoViagem"),
        .respostaObjeto = true,
        .sucesso = {.tipo = Sucesso::membro, .campo = QStringLiteral("status"), .valor = QStringLiteral("REVERTED")},
        .textoSucesso = QStringLiteral("Liberação de Viagem Cancelada"),
        .registro = {.identificador = QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído"),
                     .envio = Operacao::Envio::endereco},
        .textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Liberação da Viagem - "),
        .naFalha = {.status = NaFalha::Status::sempre,
                    .recurso = false,
                    .envio = false,
                    .identificador = false,
                    .detalhe = NaFalha::Detalhe::somenteResposta,
                    .fim = NaFalha::Fim::falso},
    };
};

// Built on the first call and shared from then on. It is const, so a method copies a row before
// filling in the route, body or callbacks, and one call's values can't leak into the next.
const Tabela& tabela() {
    static const Tabela t;
    return t;
}

}  // namespace

LiberacaoPathFind::LiberacaoPathFind(ConsoleIntegracao& console) : ServicoMonitoramento(console, "P") {}

void LiberacaoPathFind::aoEnviar(qint64 idApi) {
    console_.linha(QStringLiteral("Integração Monitoramento de Viagens.."), CorLog::preto);
    // The && keeps the order: an open release that stops the run also stops the confirmation, and
    // a loading that was not confirmed is not released.
    if (liquidaLiberacao(idApi) && ConfirmarCarregamento(idApi, QStringLiteral("confirmarCarregamento")))
        LiberarViagem(idApi, QStringLiteral("consultarliberacaoViagem"));
}

void LiberacaoPathFind::aoResolver(qint64 idApi, int status) {
    // Both tests use the status received, so a release asked for here is not also consulted in the
    // same click. With status 0 or 3 nothing is called.
    if (status == 1 && liquidaLiberacao(idApi)) LiberarViagem(idApi, QStringLiteral("liberarViagem"));
    if (status == 2) ConsultarLiberacaoViagem(idApi, QStringLiteral("consultaliberacaoViagem"));
}

void LiberacaoPathFind::aoCancelar(qint64 idApi, int) {
    ReverterLiberacaoViagem(idApi, QStringLiteral("reverterliberacaoViagem"));
}

QString LiberacaoPathFind::campoMotorista() const { return QStringLiteral("codigo_motorista"); }

void LiberacaoPathFind::verificaParametrizacao(VerificacaoParametrizacao& v) {
    // Only a released trip (status 3) can be cancelled. This is the guard for aoCancelar, which
    // ignores the status it gets.
    if (v.exigeApi() && v.status != 3 && v.acao == QLatin1String("Cancela"))
        v.reprova(QStringLiteral("Validação Romaneio "), QStringLiteral("Viagem não liberada"),
                  QStringLiteral("Atenção viagem não liberada!"));
    v.verificaSituacao(QStringLiteral("Validação Romaneio Pathfind"), QStringLiteral("Viagem Liberada"),
                       QStringLiteral("Viagem em Liberação, utilize a opção Resolve"));
    bd::TQuery& semId = console_.rotasSemId();
    bd::TQuery& pontos = console_.pontosRota();
    // Both queries are closed before the parameters change, so rows of a load record checked
    // earlier can't be taken for this one's. From here until pontos is opened again, rota()
    // answers "0".
    for (bd::TQuery* q : {&semId, &pontos}) {
        q->Close();
        q->ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
        q->ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
    }
    semId.Open();
    // A row here is an order without its id, so an empty result is the good case. Only the first
    // such order is named in the message.
    if (!semId.IsEmpty())
        v.reprova(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem id de monitoramento"),
                  QStringLiteral("Atenção, pedido ") +
                      semId.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsString() +
                      QStringLiteral(" não possui id de monitoramento informado "));
    // After a failed check the route points stay closed.
    if (!v.resultado) return;
    // Left open on purpose: rota() and ConfirmarCarregamento read these rows later.
    pontos.Open();
    if (pontos.IsEmpty())
        v.reprova(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem poi de monitoramento"),
                  QStringLiteral("Atenção, pedido ") + QStringLiteral(" não possui poi de monitoramento informado "));
}

QString LiberacaoPathFind::rota() const {
    const bd::TQuery& q = console_.pontosRota();
    // Tested first because there is no row 0 to read when the check has not run, stopped early or
    // found no points. "0" then goes out as the route id.
    if (!q.Active() || q.IsEmpty()) return QStringLiteral("0");
    return q.valorEm(0, q.FieldByName(QStringLiteral("ROTA_MONITORAMENTO_ID")).Index()).toString();
}

// Completes any row with what the calls share. It overwrites substituicoes, chave and armazena, so
// a caller sets only other fields, such as corpo, intencao or aoRecusar. The row comes by value,
// which leaves the shared table unchanged.
bool LiberacaoPathFind::executa(double AIdAPI, const QString& ARecurso, Operacao op, int status) {
    op.substituicoes = {{QStringLiteral(":idRoute"), rota()}};
    op.chave = console_.chaveRomaneio();
    // The new status is captured by value, while the load record's number is read from the context
    // when the callback runs, so the context must not move to another record during the call.
    op.armazena = [this, status](const QString&) {
        bd::ConsultaModulo q(
            QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :status\n"
                           "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
        q.ParamByName(QStringLiteral("status")).SetAsInteger(status);
        q.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
        q.ExecSQL();
    };
    return console_.executa(AIdAPI, ARecurso, std::move(op));
}

bool LiberacaoPathFind::ConfirmarCarregamento(double AIdAPI, const QString& ARecurso) {
    // The route's points, from the first to the last row the check read.
    rede::Json pois = rede::Json::array();
    const bd::TQuery& q = console_.pontosRota();
    // With the query closed the list stays empty and the body is still sent, with route "0" and no
    // points.
    if (q.Active()) {
        const int coluna = q.FieldByName(QStringLiteral("ROTA_MONITORAMENTO_POI")).Index();
        for (int i = 0; i < q.RecordCount(); ++i) pois.push_back(q.valorEm(i, coluna).toString().toStdString());
    }
    rede::Json confirmacao = rede::Json::object();
    confirmacao["idRoute"] = rota().toStdString();
    confirmacao["pois"] = pois;
    Operacao op = tabela().confirma;
    // The service gets a list holding one confirmation. For route 15 with points 7 and 9 the body
    // is [{"idRoute":"15","pois":["7","9"]}]; the ids go as text.
    op.corpo = '[' + rede::textoJson(confirmacao) + ']';
    return executa(AIdAPI, ARecurso, std::move(op), 1);
}

bool LiberacaoPathFind::LiberarViagem(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().libera;
    // The same pair, the row's label and the load record's key, is what liquidaLiberacao searches
    // for. If the two stop matching, an open release is no longer found and could be sent twice.
    op.intencao = {op.rotulo, console_.chaveRomaneio()};
    return executa(AIdAPI, ARecurso, std::move(op), 2);
}

// Has three ways out once an intention is open. No release at the service: the intention is closed
// and the caller may send. A release found: its state is stored and the run stops. State unknown:
// the user is warned and the run stops, since sending again could release the trip twice.
bool LiberacaoPathFind::liquidaLiberacao(double AIdAPI) {
    const Intencao intencao{tabela().libera.rotulo, console_.chaveRomaneio()};
    const auto quando = console_.intencaoAberta(AIdAPI, intencao);
    if (!quando) return true;
    const Operacao& linha = tabela().consultaPendente;
    const QString recurso = QStringLiteral("consultaliberacaoViagem");
    console_.localizaRecurso(AIdAPI, recurso);
    // The lookup is checked by comparing names, in upper case. Without this resource the state
    // can't be asked, so the run stops with the message instead of guessing.
    if (console_.recursoAtual().campoTexto(QStringLiteral("nome_recurso")) != recurso.toUpper()) {
        console_.pendencia(QStringLiteral("da liberação da viagem"), QStringLiteral("Pathfind"), *quando,
                           intencao.operacao, intencao);
        return false;
    }
    // The release's state at the service: asked (PENDING) or given (DONE)
    // is the release sent, kept as the load record's state; anything else
    // is none, and the run goes on to send it.
    Operacao op = linha;
    // Filled here rather than through the private executa, because the status to store depends on
    // the answer and is not known beforehand.
    op.substituicoes = {{QStringLiteral(":idRoute"), rota()}};
    op.chave = console_.chaveRomaneio();
    op.liquida = intencao;
    // The callbacks below hold these two locals by reference, so they must run before
    // console_.executa returns; the results are read right after it.
    QString estado;
    bool semLiberacao = false;  // the service answered, with no release of the route
    op.aoSucesso = [&estado, &semLiberacao](const Resposta& r) {
        const auto it = r.json.find("status");
        // The type test keeps get<std::string> from throwing on a number or null. Such an answer
        // leaves estado empty, which counts as no release, just as "REVERTED" does.
        if (it != r.json.end() && it->is_string()) estado = QString::fromStdString(it->get<std::string>());
        semLiberacao = estado != QLatin1String("PENDING") && estado != QLatin1String("DONE");
        return !semLiberacao;
    };
    op.armazena = [this, &estado](const QString&) {
        bd::ConsultaModulo q(
            QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :status\n"
                           "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
        // Relies on aoSucesso having filled estado: DONE stores 3, and PENDING, the only other
        // state it accepts, stores 2.
        q.ParamByName(QStringLiteral("status")).SetAsInteger(estado == QLatin1String("DONE") ? 3 : 2);
        q.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
        q.ExecSQL();
    };
    // An assignment, not a comparison: a refused answer marks the route as having no release and
    // returns true.
    op.aoRecusar = [&semLiberacao](const Resposta&) { return semLiberacao = true; };
    const bool adotada = console_.executa(AIdAPI, recurso, std::move(op));
    if (semLiberacao) {
        // Closed before the caller sends again, so that the old intention is not mistaken for the
        // new release.
        console_.encerraIntencao(AIdAPI, intencao);
        return true;
    }
    if (adotada) {
        console_.linha(estado == QLatin1String("DONE")
                           ? QStringLiteral("Viagem já liberada pelo Pathfind")
                           : QStringLiteral("Liberação de Viagem já enviada, utilize o botão Resolve para verificar se "
                                            "a Viagem foi Liberada pelo sistema de monitoramento"),
                       CorLog::destaque);
        return false;
    }
    // Neither callback settled the state. The intention is not closed here, so the next run can
    // ask again.
    console_.pendencia(QStringLiteral("da liberação da viagem"), QStringLiteral("Pathfind"), *quando, intencao.operacao,
                       intencao);
    return false;
}

bool LiberacaoPathFind::ConsultarLiberacaoViagem(double AIdAPI, const QString& ARecurso) {
    return executa(AIdAPI, ARecurso, tabela().consulta, 3);
}

bool LiberacaoPathFind::ReverterLiberacaoViagem(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().reverte;
    // The row has no refusal text of its own, so the service's code and message are shown to the
    // user here.
    op.aoRecusar = [this](const Resposta& r) {
        console_.linha(QStringLiteral("statuscode: ") + QString::number(r.status) + QStringLiteral(" error: ") +
                           textoDoServico(r.texto),
                       CorLog::vermelho);
        return true;
    };
    return executa(AIdAPI, ARecurso, std::move(op), 0);
}

}  // namespace monitoramento
