#pragma once
// Ravex's master data from the trip-monitoring form: the order sending
// (client type, state and city ids, client, products, order, items), the
// vehicle sending (fleet type, carrier, vehicle) and the two master-data
// updates. Each id Ravex returns is stored at once on its ERP row, so a run
// that stops part-way resumes on the next one from the first step whose id
// is missing. Every call is a row of the operation table below, run by the
// console's frame.
#include <QString>

#include "plataforma/bd/TQuery.h"

namespace bd {
class TField;
}

namespace monitoramento {

class ConsoleIntegracao;

class IntegracaoRavex {
public:
    explicit IntegracaoRavex(ConsoleIntegracao& console);
    IntegracaoRavex(const IntegracaoRavex&) = delete;
    IntegracaoRavex& operator=(const IntegracaoRavex&) = delete;

    bd::TQuery Q_Pedido, Q_ValidaClienteRavex, Q_ItemPedido, Q_Peso, Q_PedidoIntegracao;
    bd::TQuery Q_TipoVeiculo, Q_Veiculo;

    // Where a run stands: the order's client and client type, the product
    // and the item being sent; whether the carrier was found.
    double codigoCliente = 0, sequencialTipoCliente = 0, sequencialProduto = 0, sequencialItemPedido = 0;
    // The order being sent: the order sending's walk sets it for each of its
    // orders; the order's queries and its sending read it.
    double sequencialPedido = 0;
    bool existeTransportadora = false;
    // The vehicle the vehicle sending reads: CODIGO of the routing form's
    // current vehicle row, set by the hand-off before each run.
    qint64 codigoVeiculo = 0;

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

private:
    void abreItens(qint64 pedido);
    void marcaPedidoEnviado(qint64 pedido);
    bool obtemLocalizacao(double AIdAPI, const QString& ARecurso, bool estado);

    ConsoleIntegracao& console_;
    bool ultimoItem_ = false, marcado_ = false;  // the order's last item is being sent; the order is marked
};

// A number as Ravex reads it: "." as decimal separator, whatever the
// workstation's format, and no decimals when it has none; empty for null.
QString numeroRavex(const bd::TField& campo);
// A date and time as ISO 8601 with milliseconds and "Z"; empty for null.
QString dataRavex(const bd::TField& campo);

}  // namespace monitoramento
