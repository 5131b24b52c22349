#pragma once
// The Ravex route retrieval's writes into load records, for the Ravex
// service that reads the routes and their items from the service. Unlike
// the file imports it keeps what it can, route by route: each route's
// return, load record and accepted orders are written and committed with
// concluiRota; refused and cancelled orders are the service's to report
// (they store no inconsistency rows). Only an unregistered plate stores one.
// No console and no window here: the service shows its lines and writes
// its call log.
#include <QList>
#include <QString>

#include "roteirizacao/U_ImportacaoRotasBase.h"

namespace bd {
class TransacaoGuard;
}

namespace roteirizacao {

// A route of the answer as the service read it, with the load-record
// number drawn for it and its vehicle.
struct RotaRavex {
    QString id;     // the route's Ravex id
    QString placa;  // as the answer gives it
    double km = 0;
    qint64 romaneio = 0;
    int veiculo = 0;
};

class ImportadorRavex : public ImportacaoRotasBase {
public:
    explicit ImportadorRavex(qint64 codigoEmpresa);

    // A retrieval begins: nothing held from an earlier one.
    void inicia();
    // A load record of the company already holds the route.
    bool rotaImportada(const QString& id);
    // FRETE_PADRAO of the company's settings row as text, "0" when empty.
    QString codigoFrete();
    // The vehicle of a plate; 0, with the inconsistency row stored, when it
    // is not registered (codigoVeiculo of the imports).
    int veiculoDaPlaca(double romaneio, const QString& placa);

    // The route's return row, written now; its load record waits for
    // concluiRota. The return's key.
    qint64 abreRota(const RotaRavex& rota, const QString& codigoFrete);
    // The orders the route's items name, read at once before the checks.
    void leiaPedidos(const QList<qint64>& pedidos) { carregaPedidos(pedidos); }
    // The order as the checks see it, as the route's orders stand; a number
    // with a fraction names no order.
    using ImportacaoRotasBase::SituacaoPedido;
    SituacaoPedido situacao(double pedido);
    // An accepted order at its loading order: its return row and its
    // assignment to the route's load record.
    void aceitaPedido(double pedido, double ordem);
    // The route's load record and accepted orders written, then the commit.
    void concluiRota(bd::TransacaoGuard& transacao) { confirmaImportacao(transacao); }

private:
    qint64 codigoEmpresa_;
    RotaRavex rota_;
    qint64 idRetorno_ = 0;
};

}  // namespace roteirizacao
