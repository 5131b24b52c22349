#pragma once
// The ApisulLog risk manager from the trip-monitoring form: the load
// record's trip request (SMP) inserted, looked up and cancelled through the
// ISMP contract. The load record keeps its request in STATUS_MONITORAMENTO
// (7 while one stands, 0 after it ended) and ID_INTEGRACAO_APISUL
// ("number/year"). Each handler reads the console token of the resource
// "SMP" itself; the token reaches the service and never a line, a memo or
// the call log. Only the call log and the console rows are the console's.
#include <QByteArray>
#include <QString>
#include <memory>

#include "plataforma/bd/TQuery.h"

namespace rede::soap {
class ClienteSoap;
}

namespace monitoramento {

class ConsoleIntegracao;

class SolicitacaoSmp {
public:
    explicit SolicitacaoSmp(ConsoleIntegracao& console);
    SolicitacaoSmp(const SolicitacaoSmp&) = delete;
    SolicitacaoSmp& operator=(const SolicitacaoSmp&) = delete;

    bd::TQuery Q_RomaneioApisul, Q_VeiculoApisul, Q_MotoristaApisul, Q_LocalEntregaApisul;
    int token = 0;
    QString mmRequest;  // the hidden memo's text: the last insertion request, its token masked
    // The insertion goes through this client, whose requests
    // HTTPRIOBeforeExecute copies into mmRequest.
    std::shared_ptr<rede::soap::ClienteSoap> HTTPRIO;

    void btnApisulEnviaClick();
    void btnApisulBuscaClick();
    void btnApisulCancelaClick();
    void HTTPRIOBeforeExecute(const QString& MethodName, const QByteArray& SOAPRequest);

private:
    // The load record's request number and year; False, after saying so,
    // when it has none.
    bool numeroSmp(qint32& numero, qint16& ano);
    bool leTokenSmp(const QString& identificador, const QString& envio);

    ConsoleIntegracao& console_;
};

}  // namespace monitoramento
