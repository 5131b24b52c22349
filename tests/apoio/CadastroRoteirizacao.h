#pragma once
// What the routing window's tests seed: companies with their settings row
// and router, the cadastre an order of the lists needs, clients and orders
// with their items. Each call writes its rows at once.
#include <QString>

namespace apoio {

class HostTeste;

class CadastroRoteirizacao {
public:
    explicit CadastroRoteirizacao(HostTeste& host) : host_(host) {}

    // The company and its settings row: the router's LAYOUT_EXPORTACAO_DADOS,
    // the export folder, orders routed in situation "L", the list filter "E".
    CadastroRoteirizacao& empresa(qint64 codigoEmpresa, const QString& razaoSocial, int layout, const QString& pasta);
    // What every order of the lists names: the state SP, representative 1,
    // order category 1 and product 1 ("Linguiça", 1 kg a unit).
    CadastroRoteirizacao& cadastrosDosPedidos();
    // A client in Campinas/SP; an empty latitude stays null.
    CadastroRoteirizacao& cliente(qint64 codigo, const QString& razaoSocial, const QString& latitude = {});
    // A closed order in situation "L" issued on 10/12/2026 09:00, by
    // representative 1, with one item of product 1 (2 at 10), the item keyed
    // as the order.
    CadastroRoteirizacao& pedido(qint64 pedido, qint64 codigoEmpresa, qint64 cliente = 1);

private:
    HostTeste& host_;
};

}  // namespace apoio
