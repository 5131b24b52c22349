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

#include "monitoramento/ServicoMonitoramento.h"
#include "plataforma/bd/TQuery.h"

namespace rede::soap {
class ClienteSoap;
}

namespace monitoramento {

class SolicitacaoSmp : public ServicoMonitoramento {
public:
    explicit SolicitacaoSmp(ConsoleIntegracao& console);

    // The panel's buttons: the request inserted, looked up, cancelled.
    void aoEnviar(qint64 idApi) override;
    void aoResolver(qint64 idApi, int status) override;
    void aoCancelar(qint64 idApi, int status) override;

    bd::TQuery Q_RomaneioApisul, Q_VeiculoApisul, Q_MotoristaApisul, Q_LocalEntregaApisul;
    int token = 0;
    // The last insertion request as sent, its token masked (the form's
    // hidden memo).
    QString requisicao;
    // The insertion goes through this client, whose requests copiaRequisicao
    // copies into requisicao.
    std::shared_ptr<rede::soap::ClienteSoap> clienteSoap;

    // The trip request inserted, looked up, cancelled: the form's three
    // ApisulLog handlers.
    void insere();
    void busca();
    void cancela();
    void copiaRequisicao(const QString& metodo, const QByteArray& requisicaoSoap);

private:
    // The load record's request number and year; False, after saying so,
    // when it has none.
    bool numeroSmp(qint32& numero, qint16& ano);
    bool leTokenSmp(const QString& identificador, const QString& envio);
};

}  // namespace monitoramento
