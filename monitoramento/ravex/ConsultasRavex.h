#pragma once
// The statements behind the Ravex sendings: the order with its items and
// weights, the vehicles, and the invoiced trip with its deliveries, invoices
// and items.
#include <QString>

namespace monitoramento {

// The order and its client; parameters codigo_empresa, sequencial_pedido.
QString sqlPedidoRavex();
// The client type's description names its reference group.
QString sqlValidaClienteRavex();
QString sqlItemPedidoRavex();
// The weight of an item as the order lists count it.
QString sqlPesoRavex();
QString sqlPedidoIntegracaoRavex();
// A fleet type is named by its own description; "peso" is its weight
// capacity and "cubagem" its cubic one.
QString sqlTipoVeiculoRavex();
QString sqlVeiculoRavex();

// Not cancelled, not cross-docked and without a returned invoice.
QString sqlViagemFaturadaRavex();
// In delivery order: the last loaded first.
QString sqlEntregasRavex();
// The CT-e of an outgoing invoice: active, with its trip rows.
QString sqlNotasFiscaisRavex();
// One invoice by its id, reread before its turn in the walk.
QString sqlNotaFiscalRavex();
// Items numbered in the order they are listed.
QString sqlItensNotasFiscaisRavex();

}  // namespace monitoramento
