#pragma once
// The Ravex routes of the trip-monitoring form: the route retrieval into
// load records ("Processa Retorno"), whose writes are the route import's
// (roteirizacao/ImportadorRavex), and the router cancellations ("Cancela
// Rota"), each call a row of its operation table run by the console's frame.
#include <QString>
#include <memory>

namespace roteirizacao {
class ImportadorRavex;
}

namespace monitoramento {

class ConsoleIntegracao;
struct Operacao;

class RetornoRavex {
public:
    explicit RetornoRavex(ConsoleIntegracao& console);
    ~RetornoRavex();
    RetornoRavex(const RetornoRavex&) = delete;
    RetornoRavex& operator=(const RetornoRavex&) = delete;

    QString idRota;                    // the route being stored
    double idRetornoRoteirizador = 0;  // the route the cancellations name; nothing sets it

    QString OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao);
    bool obterRotas(double AIdAPI, const QString& ARecurso);
    bool obterItensRota(double AIdAPI, const QString& ARecurso, const QString& APlaca, double idRetornoRoterizador);
    // The vehicle lookup and the order checks answer for the route import's
    // company, the form's.
    int CodigoVeiculoPorPlaca(const QString& Placa, double CodigoEmpresa, double SequencialRomaneio);
    bool ValidaPedidoEmpresa(const QString& Placa, double CodigoEmpresa, double SequencialPedido,
                             double SequencialRomaneio);
    bool ValidaPedidoRomaneio(const QString& Placa, double CodigoEmpresa, double SequencialPedido,
                              double SequencialRomaneio);
    bool ValidaPedidoCancelado(const QString& Placa, double CodigoEmpresa, double SequencialPedido,
                               double SequencialRomaneio);

    QString OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao);
    QString OperacaoRoteirizadorCancelaPedidos(double AIdAPI, const QString& AIntegracao);
    bool cancelarRota(double AIdAPI, const QString& ARecurso);
    bool cancelarPedido(double AIdAPI, const QString& ARecurso);

private:
    bool cancela(double AIdAPI, const QString& ARecurso, Operacao op);
    // The route import of the retrieval running, made for the form's
    // company when none is.
    roteirizacao::ImportadorRavex& importador();

    ConsoleIntegracao& console_;
    std::unique_ptr<roteirizacao::ImportadorRavex> importador_;
};

}  // namespace monitoramento
