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
        const double idApi = console_.contexto.idApi;
        if (botao == BotaoPainel::Envia) OperacaoEnvia(idApi, layout);
        if (botao == BotaoPainel::Resolve) OperacaoResolve(idApi, layout);
        if (botao == BotaoPainel::Cancela) OperacaoCancela(idApi, layout);
    });
}

ServicoMonitoramento* PainelOperacoes::preambulo(double AIdAPI, const QString& AIntegracao, int& status,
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
    if (!console_.autentica(AIdAPI, login)) return nullptr;
    return console_.erro() ? nullptr : servico;
}

QString PainelOperacoes::OperacaoEnvia(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    if (ServicoMonitoramento* s = preambulo(AIdAPI, AIntegracao, status, true)) s->aoEnviar(AIdAPI);
    return QString();
}

QString PainelOperacoes::OperacaoResolve(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    if (ServicoMonitoramento* s = preambulo(AIdAPI, AIntegracao, status)) s->aoResolver(AIdAPI, status);
    return QString();
}

QString PainelOperacoes::OperacaoCancela(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    if (ServicoMonitoramento* s = preambulo(AIdAPI, AIntegracao, status, true)) s->aoCancelar(AIdAPI, status);
    return QString();
}

}  // namespace monitoramento
