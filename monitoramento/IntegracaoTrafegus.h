#pragma once
// The Trafegus risk manager over the integration console: the searches and
// registrations of the load record's vehicle, driver, delivery assistant and
// carrier, and the trip (insertion, putting into effect, cancellation). Every
// call carries the application header and the basic authentication that the
// login step put on the form's client; the codes the service gives are
// stored at once, so a stopped run resumes where it stopped.
#include <QByteArray>
#include <QString>

#include "monitoramento/ChamadaPainel.h"
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rede/Json.h"

namespace monitoramento {

class IntegracaoTrafegus {
public:
    IntegracaoTrafegus(IntegracaoMonitoramentoViagens& form, SaidaLog& saida);

    // The three digits Trafegus gave this program ([trafegus] codigo_aplicacao
    // of the settings file); empty when missing or not three digits.
    static QString codigoAplicacao();

    bd::TQuery Q_BuscaAjudanteRomaneio, Q_InserirViagemTrafegus, Q_VeiculoTrafegus, Q_MotoristaTrafegus,
        Q_OrigemEmpresaTrafegus, Q_LocalEntregaTrafegus, Q_ConhecimentosTrafegus, Q_NFeConhecimentosTrafegus,
        Q_ClienteUltimaEntregaTrafegus, Q_ConhecimentoUltimaEntregaTrafegus;

    // The load record's rows the searches read, for the form's company and load record.
    void abreRomaneio();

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

    using Resposta = RespostaServico;

private:
    struct Busca;
    struct Registro;
    struct Atualizacao;
    bool busca(double AIdAPI, const QString& ARecurso, const Busca& b);
    bool registra(double AIdAPI, const QString& ARecurso, const Registro& r);
    bool atualiza(double AIdAPI, const QString& ARecurso, const Atualizacao& a);
    bool mudaStatusViagem(double AIdAPI, const QString& ARecurso, bool cancela);
    // Lookup and checks of the resource; a failing check ends in the silent abort.
    QString enderecoDoRecurso(double AIdAPI, const QString& ARecurso, const QString& rotulo);
    void executa(const QByteArray& metodo, const QString& endereco, const QByteArray& corpo, Resposta& r);
    void guardaVeiculo(const QString& codigo);
    void guardaFuncionario(const QString& codigo, const QString& idEntidade);
    void abreViagem();
    QString romaneio(const char* campo) const;
    QString ajudante(const char* campo) const;
    QString viagem(const char* campo) const;
    void linha(const QString& texto, CorLog cor);

    IntegracaoMonitoramentoViagens& f_;
    SaidaLog& saida_;
};

}  // namespace monitoramento
