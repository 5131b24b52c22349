#pragma once
// The operations panel of the trip-monitoring window without the window: its
// three buttons act on the form's load record with the company's monitoring
// service. Each run checks the settings and the load record's status, logs
// in, then calls the service's steps in a fixed order.
#include <QString>

namespace monitoramento {

class ConsoleIntegracao;
class IntegracaoMonitoramentoViagens;
class IntegracaoTrafegus;
class LiberacaoPathFind;
class ViagemFaturadaRavex;
class SolicitacaoSmp;

enum class BotaoPainel { Envia, Resolve, Cancela };

class PainelOperacoes {
public:
    explicit PainelOperacoes(IntegracaoMonitoramentoViagens& form);

    // The form's services the panel dispatches to.
    IntegracaoTrafegus& trafegus;
    LiberacaoPathFind& pathfind;
    ViagemFaturadaRavex& ravex;
    SolicitacaoSmp& apisul;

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

    ConsoleIntegracao& console_;
};

}  // namespace monitoramento
