#pragma once
// The Ravex runs of the trip-monitoring form: the order sending (client type,
// state and city ids, client, products, order, items), the vehicle sending
// (fleet type, carrier, vehicle) and the two master-data updates. Each id
// Ravex returns is stored at once on its ERP row, so a run that stops part-way
// resumes on the next one from the first step whose id is missing. Every call
// goes through the form's common frame (resource checks, call log).
#include <QString>
#include <functional>

#include "plataforma/bd/TQuery.h"

namespace monitoramento {

class IntegracaoMonitoramentoViagens;

class IntegracaoRavex {
public:
    explicit IntegracaoRavex(IntegracaoMonitoramentoViagens& form);
    IntegracaoRavex(const IntegracaoRavex&) = delete;
    IntegracaoRavex& operator=(const IntegracaoRavex&) = delete;

    bd::TQuery Q_Pedido, Q_ValidaClienteRavex, Q_ItemPedido, Q_Peso, Q_PedidoIntegracao;
    bd::TQuery Q_TipoVeiculo, Q_Veiculo;

    // The vehicle the vehicle sending reads: CODIGO of the routing form's
    // current vehicle row, set by the hand-off before each run.
    qint64 codigoVeiculo = 0;

    // The entry handlers' runs ("Envia Pedido", "Envia Carga").
    void btnEnviaPedidosClick();
    void btnEnviaCargaClick();

    QString OperacaoEnviaPedido(double AIdAPI, const QString& AIntegracao);
    void openQuerys(const QString& vProcesso);
    bool enviarGrupoReferencia(double AIdAPI, const QString& ARecurso);
    bool ObterEstado(double AIdAPI, const QString& ARecurso);
    bool ObterCidade(double AIdAPI, const QString& ARecurso);
    bool enviarPontoReferencia(double AIdAPI, const QString& ARecurso);
    bool enviarProdutos(double AIdAPI, const QString& ARecurso);
    bool enviarPedido(double AIdAPI, const QString& ARecurso);
    bool enviarItensPedido(double AIdAPI, const QString& ARecurso);

    QString OperacaoEnviaCarga(double AIdAPI, const QString& AIntegracao);
    bool enviarTipoVeiculo(double AIdAPI, const QString& ARecurso);
    bool localizarTransportadora(double AIdAPI, const QString& ARecurso);
    bool enviarVeiculoRavex(double AIdAPI, const QString& ARecurso);

    // Updates no flow calls: they read Q_Pedido and Q_Veiculo as the
    // sending runs leave them.
    bool alterarPontoReferencia(double AIdAPI, const QString& ARecurso);
    bool alterarVeiculoRavex(double AIdAPI, const QString& ARecurso);

    // Route retrieval into load records ("Processa Retorno").
    void btnProcessaRetornoClick();
    QString OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao);
    bool obterRotas(double AIdAPI, const QString& ARecurso);
    bool obterItensRota(double AIdAPI, const QString& ARecurso, const QString& APlaca, double idRetornoRoterizador);
    int CodigoVeiculoPorPlaca(const QString& Placa, double CodigoEmpresa, double SequencialRomaneio);
    bool ValidaPedidoEmpresa(const QString& Placa, double CodigoEmpresa, double SequencialPedido, double SequencialRomaneio);
    bool ValidaPedidoRomaneio(const QString& Placa, double CodigoEmpresa, double SequencialPedido, double SequencialRomaneio);
    bool ValidaPedidoCancelado(const QString& Placa, double CodigoEmpresa, double SequencialPedido, double SequencialRomaneio);

    // Router cancellations ("Cancela Rota"): the route vidRetornoRoteirizador.
    void btnCancelaRotaClick();
    QString OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao);
    QString OperacaoRoteirizadorCancelaPedidos(double AIdAPI, const QString& AIntegracao);
    bool cancelarRota(double AIdAPI, const QString& ARecurso);
    bool cancelarPedido(double AIdAPI, const QString& ARecurso);

private:
    // One GET or PUT with body "{}" to the resource row just looked up;
    // true for status 200 with "success" "true". The status and the answer
    // (or why none came) are left in `status` and `resposta`.
    bool chamaRecurso(const QString& endereco, const QByteArray& metodo, int& status, QString& resposta);
    [[noreturn]] void falhaRotas(int status);
    // A call with a "{}" body that failed: its state, the red line (this
    // text, then the advice) and a silent abort.
    [[noreturn]] void falhaChamada(int status, const QString& rotulo, const QString& identificador, const QString& texto);
    // A cancellation at Ravex of the route vidRetornoRoteirizador; what
    // follows a cancellation decides whether it counts.
    bool cancela(double AIdAPI, const QString& ARecurso, const QString& passo, const std::function<bool()>& aoCancelar);
    void abreItens();
    void marcaPedidoEnviado();
    void armazenaLocalizacao(const char* coluna, const QString& id);

    IntegracaoMonitoramentoViagens& f_;
};

// A number as Ravex reads it: "." as decimal separator, whatever the
// workstation's format, and no decimals when it has none; empty for null.
QString numeroRavex(const bd::TField& campo);
// A date and time as ISO 8601 with milliseconds and "Z"; empty for null.
QString dataRavex(const bd::TField& campo);

}  // namespace monitoramento
