#pragma once
// The operations panel of the trip-monitoring window without the window: its
// three buttons act on the form's load record with the company's monitoring
// service. Each run checks the settings and the load record's status, logs
// in, then calls the service's steps in a fixed order.
#include <QString>

#include "monitoramento/IntegracaoTrafegus.h"
#include "monitoramento/LiberacaoPathFind.h"
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "monitoramento/ViagemFaturadaRavex.h"

namespace monitoramento {

enum class BotaoPainel { Envia, Resolve, Cancela };

class PainelOperacoes {
public:
    PainelOperacoes(IntegracaoMonitoramentoViagens& form, SaidaLog& saida);

    IntegracaoTrafegus trafegus;
    LiberacaoPathFind pathfind;
    ViagemFaturadaRavex ravex;

    // A button's run with its handler's frame: what the run raises is shown
    // and written as the run's failure entry. The question before
    // "Cancela" is the window's.
    void executaBotao(BotaoPainel botao);

    QString OperacaoEnvia(double AIdAPI, const QString& AIntegracao);
    QString OperacaoResolve(double AIdAPI, const QString& AIntegracao);
    QString OperacaoCancela(double AIdAPI, const QString& AIntegracao);

private:
    // The checks and the login every run starts with; False stops the run.
    // The status is the load record's as the checks read it.
    bool preambulo(double AIdAPI, const QString& AIntegracao, int& status, bool exigeViagemFaturada = false);
    bool aplicacaoTrafegusConfigurada();
    void linha(const QString& texto, CorLog cor) { saida_.exibirLog(texto, cor); }

    IntegracaoMonitoramentoViagens& f_;
    SaidaLog& saida_;
};

}  // namespace monitoramento
