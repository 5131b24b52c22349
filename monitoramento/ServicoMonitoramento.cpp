/*
 * Keeps one fixed row for each monitoring service, finds a row by its letter and words where a
 * load record stands with its service. The base class of the services is here too: an object
 * enters itself in the console when it is built and leaves it when destroyed, and its default
 * methods do nothing, agree, or pass the work to the console or the settings check.
 */
#include "monitoramento/ServicoMonitoramento.h"

#include "monitoramento/ConsoleIntegracao.h"

namespace monitoramento {

namespace {

const DescricaoServico SERVICOS[] = {
    {.letra = "P",
     .colunaApi = "ID_API_CARGA_PATHFIND",
     .nome = "PathFind",
     .login = Login::tokenJson,
     .campoToken = "token",
     .situacoes = {"Carregamento não confirmado", "Carregamento confirmado", "Liberação solicitada",
                   "Viagem liberada"}},
    {.letra = "T",
     .colunaApi = "ID_API_CARGA_TRAFEGUS",
     .nome = "Trafegus",
     .login = Login::basica,
     .mensagemNoRegistro = true,
     .situacoes = {"Viagem não enviada", "Viagem inserida", "Viagem efetivada", "Viagem cancelada"}},
    {.letra = "X",
     .colunaApi = "ID_API_RAVEX",
     .nome = "Ravex",
     .login = Login::tokenSenha,
     .campoToken = "access_token",
     .colunaId = "ID_VIAGEM_MONITORAMENTO",
     .semId = "Viagem faturada não enviada",
     .comId = "Viagem faturada %1"},
    {.letra = "A",
     .colunaApi = "ID_API_APISUL",
     .nome = "ApisulLog",
     .recursoLogin = "SMP",
     .parametrizacaoNoPainel = false,
     .colunaId = "ID_INTEGRACAO_APISUL",
     .semId = "Sem SMP",
     .comId = "SMP %1"},
};

}  // namespace

std::span<const DescricaoServico> servicosMonitoramento() { return SERVICOS; }

const DescricaoServico* descricaoServico(const QString& letra) {
    for (const DescricaoServico& s : SERVICOS)
        if (letra == QLatin1String(s.letra)) return &s;
    return nullptr;
}

// A row with colunaId goes by the id and ignores the status: for "X" an id of 812 gives "Viagem
// faturada 812" and an empty one "Viagem faturada não enviada". Otherwise the status picks the
// text: for "T", 2 gives "Viagem efetivada" and 7, outside the four texts, "Situação 7".
QString situacaoRomaneio(const DescricaoServico& s, int status, const QString& id) {
    if (s.colunaId) return id.isEmpty() ? QString::fromUtf8(s.semId) : QString::fromUtf8(s.comId).arg(id);
    if (status >= 0 && status < 4 && s.situacoes[status]) return QString::fromUtf8(s.situacoes[status]);
    return QStringLiteral("Situação %1").arg(status);
}

// The letter must have a row in SERVICOS, as the result of the lookup is dereferenced at once. The
// derived part is not built yet when registra runs, so a virtual call made from there would not
// reach it.
ServicoMonitoramento::ServicoMonitoramento(ConsoleIntegracao& console, const char* letra)
    : console_(console), descricao_(*descricaoServico(QString::fromLatin1(letra))) {
    console_.registra(*this);
}

ServicoMonitoramento::~ServicoMonitoramento() { console_.retira(*this); }

void ServicoMonitoramento::aoResolver(qint64, int) {}

void ServicoMonitoramento::aoCancelar(qint64, int) {}

void ServicoMonitoramento::abreRomaneio() { console_.carregaRomaneio(); }

bool ServicoMonitoramento::prontoParaChamar(bool) { return true; }

void ServicoMonitoramento::verificaParametrizacao(VerificacaoParametrizacao& v) { v.verificaSituacao({}, {}, {}); }

QString ServicoMonitoramento::campoMotorista() const { return QStringLiteral("id_entidade_motorista"); }

}  // namespace monitoramento
