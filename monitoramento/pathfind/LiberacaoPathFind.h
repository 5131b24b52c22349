#pragma once
// The PathFind API's trip release for the form's load record: the loading of
// the route's orders confirmed, the release requested, its completion asked
// for and the release reverted. Each step moves the load record's monitoring
// status (0 nothing or reverted, 1 loading confirmed, 2 release requested,
// 3 released). One route id goes to all four: the first of the route points
// the settings check read. Each call is a row of the operation table, run by
// the console's frame.
#include <QString>

#include "monitoramento/ServicoMonitoramento.h"

namespace monitoramento {

struct Operacao;

class LiberacaoPathFind : public ServicoMonitoramento {
public:
    explicit LiberacaoPathFind(ConsoleIntegracao& console);

    // The panel: "Envia" settles an open release, confirms the loading and
    // asks for the release; "Resolve" asks for the release (status 1) or its
    // completion (status 2); "Cancela" reverts it.
    void aoEnviar(qint64 idApi) override;
    void aoResolver(qint64 idApi, int status) override;
    void aoCancelar(qint64 idApi, int status) override;
    // The API, the status against the action, and every order of the load
    // record with its route id and a route point.
    void verificaParametrizacao(VerificacaoParametrizacao& verificacao) override;
    QString campoMotorista() const override;  // the driver's code

    bool ConfirmarCarregamento(double AIdAPI, const QString& ARecurso);
    bool LiberarViagem(double AIdAPI, const QString& ARecurso);
    bool ConsultarLiberacaoViagem(double AIdAPI, const QString& ARecurso);
    bool ReverterLiberacaoViagem(double AIdAPI, const QString& ARecurso);
    // Before a release: one an earlier run sent and never stored is asked
    // for (resource "consultaliberacaoViagem") and its state kept. False
    // when the run stops there (the release found, or its message that
    // names the load record); true when there is none to settle.
    bool liquidaLiberacao(double AIdAPI);

private:
    QString rota() const;
    // The call on the route, the load record's status moved to `status` when it succeeds.
    bool executa(double AIdAPI, const QString& ARecurso, Operacao op, int status);
};

}  // namespace monitoramento
