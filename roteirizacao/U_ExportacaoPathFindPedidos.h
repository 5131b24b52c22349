#pragma once
// The PathFind order file (REMESSA_PEDIDO): one line per ticked order, an
// order part of 118 characters followed by a part of 68 characters for each
// of its items.
#include <QString>

#include "roteirizacao/CamposRemessa.h"

namespace bd {
class TQuery;
}
namespace roteirizacao {
class ProgressoExportacao;
}

// Sets CODIGO_EMPRESA of the order query and of the item query, which gives
// the items of all the orders at once. Hides the panel, shows "Arquivos
// gerados com sucesso!" and returns the file's name with its folder. On
// failure: the writer's message, then the silent abort.
QString ExportaPedidosPathFind(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Pedidos, bd::TQuery& Itens,
                               roteirizacao::ProgressoExportacao& progresso);

namespace roteirizacao {
// qryRemessaPedido: the ticked orders (key 1) of the company CODIGO_EMPRESA
// that have items, with their totals; by client and order.
QString sqlRemessaPedido();
// qryRemessaItensPedido: the items of the ticked orders (key 1) of the
// company CODIGO_EMPRESA, by order and, within one, by product.
QString sqlRemessaItensPedido();
// The parts over their open queries.
RegistroFixo partePedidoPathFind(const bd::TQuery& pedido);
RegistroFixo parteItemPathFind(const bd::TQuery& item);
}  // namespace roteirizacao
