#pragma once
// The PathFind API's trip release for the form's load record: the loading of
// the route's orders confirmed, the release requested, its completion asked
// for and the release reverted. Each step moves the load record's monitoring
// status (0 nothing or reverted, 1 loading confirmed, 2 release requested,
// 3 released). One route id goes to all four: the first of the route points
// the settings check read.
#include <QString>

#include "monitoramento/ChamadaPainel.h"
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"

namespace monitoramento {

class LiberacaoPathFind {
public:
    LiberacaoPathFind(IntegracaoMonitoramentoViagens& form, SaidaLog& saida);

    bool ConfirmarCarregamento(double AIdAPI, const QString& ARecurso);
    bool LiberarViagem(double AIdAPI, const QString& ARecurso);
    bool ConsultarLiberacaoViagem(double AIdAPI, const QString& ARecurso);
    bool ReverterLiberacaoViagem(double AIdAPI, const QString& ARecurso);

private:
    using Resposta = RespostaServico;
    QString rota() const;
    // Lookup and checks; a failing check ends in the silent abort.
    QString endereco(double AIdAPI, const QString& ARecurso, const QString& rotulo, const QString& linhaInicial);
    void defineStatus(int status);
    QString statusDaResposta(const Resposta& r) const;  // the top-level "status"; raises without it
    void linha(const QString& texto, CorLog cor) { saida_.exibirLog(texto, cor); }

    IntegracaoMonitoramentoViagens& f_;
    SaidaLog& saida_;
};

}  // namespace monitoramento
