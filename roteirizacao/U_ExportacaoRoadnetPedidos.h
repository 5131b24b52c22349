#pragma once
// The Roadnet order files: "Pedido", one ";"-separated line per ticked
// order, and "Produto", one line per item of those orders, numbered across
// the whole file.
#include <QString>

namespace bd {
class TQuery;
}
namespace roteirizacao {
class ProgressoExportacao;
}

// Sets CODIGO_EMPRESA of the order query (qryRemessaPedido) and of the item
// query (qryRemessaItensPedido), which gives the items of all the orders at
// once; each file takes its own counter. Hides the panel,
// shows "Arquivos gerados com sucesso!" and returns the order file's name
// with its folder. On failure: the writer's message, then the silent abort.
QString ExportaPedidosRoadnet(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Pedidos, bd::TQuery& Itens,
                              roteirizacao::ProgressoExportacao& progresso);

namespace roteirizacao {
// The order query's current row as its "Pedido" line.
QString linhaPedidoRoadnet(const bd::TQuery& pedido);
// The item query's current row as its "Produto" line, `numero` its place in
// the file.
QString linhaItemRoadnet(const bd::TQuery& item, int numero);
}  // namespace roteirizacao
