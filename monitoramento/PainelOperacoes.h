#pragma once
// The operations panel of the trip-monitoring window without the window: its
// three buttons act on the form's load record with the company's monitoring
// service, the one the console holds for the layout letter. Each run checks
// the settings and the load record's status, logs in, then hands the button
// to the service.
#include <QString>

namespace monitoramento {

class ConsoleIntegracao;
class ServicoMonitoramento;

enum class BotaoPainel { Envia, Resolve, Cancela };

class PainelOperacoes {
public:
    explicit PainelOperacoes(ConsoleIntegracao& console);

    // A button's run with its handler's frame: what the run raises is shown
    // and written as the run's failure entry. The question before
    // "Cancela" is the window's.
    void executaBotao(BotaoPainel botao);

    QString OperacaoEnvia(double AIdAPI, const QString& AIntegracao);
    QString OperacaoResolve(double AIdAPI, const QString& AIntegracao);
    QString OperacaoCancela(double AIdAPI, const QString& AIntegracao);

private:
    // The checks and the login every run starts with; the service to hand
    // the button to, or none when the run stops (or no service has the
    // letter). The status is the load record's as the checks read it.
    ServicoMonitoramento* preambulo(qint64 idApi, const QString& AIntegracao, int& status,
                                    bool envioOuCancelamento = false);

    ConsoleIntegracao& console_;
};

}  // namespace monitoramento
