#include "monitoramento/PainelOperacoes.h"

#include "monitoramento/ConsoleIntegracao.h"
#include "monitoramento/ServicoMonitoramento.h"
#include "plataforma/bd/TField.h"

namespace monitoramento {

PainelOperacoes::PainelOperacoes(ConsoleIntegracao& console) : console_(console) {}

void PainelOperacoes::executaBotao(BotaoPainel botao) {
    using Tratador = ConsoleIntegracao::Tratador;
    static const char* const acoes[] = {"Envia", "Resolve", "Cancela"};
    // "Envia" shows its failure in red, by the status of the last answer,
    // under the failing resource; the others in black under the row read last.
    const bool envia = botao == BotaoPainel::Envia;
    const Tratador t{.acao = QString::fromLatin1(acoes[int(botao)]),
                     .textos = envia ? Tratador::Textos::daResposta : Tratador::Textos::nenhum,
                     .recursoDoEstado = envia};
    console_.executaTratador(t, [&] {
        const QString layout = console_.layout();
        const qint64 idApi = console_.contexto.idApi;
        if (botao == BotaoPainel::Envia) OperacaoEnvia(idApi, layout);
        if (botao == BotaoPainel::Resolve) OperacaoResolve(idApi, layout);
        if (botao == BotaoPainel::Cancela) OperacaoCancela(idApi, layout);
    });
}

ServicoMonitoramento* PainelOperacoes::preambulo(qint64 idApi, const QString& AIntegracao, int& status,
                                                 bool envioOuCancelamento) {
    // Every run starts clean and on the load record as it is now.
    console_.limpaErro();
    ServicoMonitoramento* servico = console_.servico(AIntegracao);
    if (servico)
        servico->abreRomaneio();
    else
        console_.carregaRomaneio();
    const bool verifica = !servico || servico->descricao().parametrizacaoNoPainel;
    if (verifica && !console_.validaParametrizacao(AIntegracao)) return nullptr;
    const bd::TQuery& q = console_.statusRomaneio();
    status = q.Active() && !q.IsEmpty() ? q.FieldByName(QStringLiteral("STATUS_MONITORAMENTO")).AsInteger() : 0;
    if (servico && !servico->prontoParaChamar(envioOuCancelamento)) return nullptr;
    const QString login = QLatin1String(servico ? servico->descricao().recursoLogin : "Authenticate");
    if (!console_.autentica(idApi, login)) return nullptr;
    return console_.erro() ? nullptr : servico;
}

QString PainelOperacoes::OperacaoEnvia(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    const qint64 idApi = qint64(AIdAPI);
    if (ServicoMonitoramento* s = preambulo(idApi, AIntegracao, status, true)) s->aoEnviar(idApi);
    return QString();
}

QString PainelOperacoes::OperacaoResolve(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    const qint64 idApi = qint64(AIdAPI);
    if (ServicoMonitoramento* s = preambulo(idApi, AIntegracao, status)) s->aoResolver(idApi, status);
    return QString();
}

QString PainelOperacoes::OperacaoCancela(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    const qint64 idApi = qint64(AIdAPI);
    if (ServicoMonitoramento* s = preambulo(idApi, AIntegracao, status, true)) s->aoCancelar(idApi, status);
    return QString();
}

}  // namespace monitoramento
