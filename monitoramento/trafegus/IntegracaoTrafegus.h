#pragma once
// The Trafegus risk manager over the integration console: the searches and
// registrations of the load record's vehicle, driver, delivery assistant and
// carrier, and the trip (insertion, putting into effect, cancellation). Every
// call carries the application header and the basic authentication that the
// login step put on the console's client; the codes the service gives are
// stored at once, so a stopped run resumes where it stopped. A registration
// or a trip insertion whose answer a run that died never stored is settled
// by the next run: a registration by its search, the trip by the service's
// trips of the load record (resource "ConsultarViagem", when the console
// has it). Each call is a row of the operation table, run by the console's
// frame.
#include <QByteArray>
#include <QString>
#include <functional>

#include "monitoramento/ServicoMonitoramento.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rede/Json.h"

namespace monitoramento {

struct Operacao;
struct Intencao;

class IntegracaoTrafegus : public ServicoMonitoramento {
public:
    explicit IntegracaoTrafegus(ConsoleIntegracao& console);

    // The panel: "Envia" searches (and registers) the vehicle, the driver,
    // the first assistant and the carrier, then inserts the trip and puts it
    // into effect; "Resolve" puts a scheduled trip (status 1) into effect;
    // "Cancela" cancels a scheduled or sent one.
    void aoEnviar(qint64 idApi) override;
    void aoResolver(qint64 idApi, int status) override;
    void aoCancelar(qint64 idApi, int status) override;
    // The application code is configured; else a red line says so.
    bool prontoParaChamar(bool envioOuCancelamento) override;
    // The API and the default PGR code, and the status against the action.
    void verificaParametrizacao(VerificacaoParametrizacao& verificacao) override;

    // The three digits Trafegus gave this program ([trafegus] codigo_aplicacao
    // of the settings file); empty when missing or not three digits.
    static QString codigoAplicacao();

    bd::TQuery Q_BuscaAjudanteRomaneio, Q_InserirViagemTrafegus, Q_VeiculoTrafegus, Q_MotoristaTrafegus,
        Q_OrigemEmpresaTrafegus, Q_LocalEntregaTrafegus, Q_ConhecimentosTrafegus, Q_NFeConhecimentosTrafegus,
        Q_ClienteUltimaEntregaTrafegus, Q_ConhecimentoUltimaEntregaTrafegus;

    // The load record's rows the searches read, for the form's company and load record.
    void abreRomaneio() override;

    void ValidaStatusRetorno(int StatusCode);

    bool BuscarVeiculoTrafegus(double AIdAPI, const QString& ARecurso);
    bool BuscarMotorista(double AIdAPI, const QString& ARecurso);
    bool BuscarAjudante(double AIdAPI, const QString& ARecurso);
    bool BuscarTransportador(double AIdAPI, const QString& ARecurso);
    bool EnviarVeiculoTrafegus(double AIdAPI, const QString& ARecurso);
    bool EnviarMotorista(double AIdAPI, const QString& ARecurso);
    bool EnviarAjudante(double AIdAPI, const QString& ARecurso);
    bool EnviarTransportador(double AIdAPI, const QString& ARecurso);
    bool AtualizarVeiculo(double AIdAPI, const QString& ARecurso);
    bool AtualizarMotorista(double AIdAPI, const QString& ARecurso);
    bool AtualizarAjudante(double AIdAPI, const QString& ARecurso);

    bool InserirViagem(double AIdAPI, const QString& ARecurso);
    bool AtualizarViagem(double AIdAPI, const QString& ARecurso);
    bool CancelarViagem(double AIdAPI, const QString& ARecurso);

    // The trip document InserirViagem posts, from the trip queries (reopened).
    QByteArray documentoViagem();

    // How a registration's answer gives its error: the member "error" as
    // any value, as a list, or the first "error" field's text.
    enum class ErroRegistro { qualquer, lista, texto };

private:
    bool executa(double AIdAPI, const QString& ARecurso, Operacao op);
    bool busca(double AIdAPI, const QString& ARecurso, Operacao op, const QString& valor,
               const std::function<void()>& registro);
    bool registra(double AIdAPI, const QString& ARecurso, Operacao op, const char* envoltorio, const rede::Json& objeto,
                  ErroRegistro tipoErro, bool registraSuave);
    bool atualiza(double AIdAPI, const QString& ARecurso, Operacao op, const QString& valor, const rede::Json& objeto);
    bool mudaStatusViagem(double AIdAPI, const QString& ARecurso, Operacao op, int status);
    // The trip's code in the load record, for the status calls' address.
    QString codigoViagem();
    // The load record marked as holding the service's trip.
    void marcaViagem(const QString& codigo);
    // An open insertion intent: the trip the service holds adopted, none
    // there (the insertion goes on), or the run stopped with its message.
    enum class Liquidacao { adotada, nenhuma, parou };
    Liquidacao liquidaViagem(double AIdAPI, const Intencao& intencao, const QString& quando);
    void abreViagem();
    QString romaneio(const char* campo) const;
    QString ajudante(const char* campo) const;
    QString viagem(const char* campo) const;
};

}  // namespace monitoramento
