#pragma once
// The PathFind client file (REMESSA_CLIENTE): one record of 237 characters
// per client and delivery address of the ticked orders.
#include <QString>
#include <functional>

namespace bd {
class TQuery;
}
namespace roteirizacao {
class ProgressoExportacao;
}

// Sets CODIGO_EMPRESA of the query and writes one record per row; returns the
// file's name with its folder. Neither hides the panel nor shows a message.
// On failure: the writer's message, then the silent abort.
QString ExportaClientesPathFind(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Consulta,
                                roteirizacao::ProgressoExportacao& progresso);

namespace roteirizacao {
// The client file of both layouts: the query opened for the company, one
// record per row (with `virgulaDecimal`, coordinates with a decimal comma);
// the file's name. On failure: the writer's message, then the silent abort.
QString gravaArquivoClientes(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Consulta,
                             ProgressoExportacao& progresso, bool virgulaDecimal);
// The columns of a client file's rows, C being the client and TC its
// registration type: the address's columns come from `endereco(column)`,
// the coordinates from `coordenada(column)` (SQL expressions).
QString colunasRegistroCliente(const std::function<QString(const char*)>& endereco,
                               const std::function<QString(const char*)>& coordenada);
// SQL: the text with "Ç", "Ã", "Õ" as "C", "A", "O".
QString semCedilhaETil(const QString& texto);
// The rows a client file takes: a state that is set and not "EX" (abroad),
// in any case.
QString estadoNoPais(const QString& uf);
// qryRemessaCliente: the clients of the ticked orders (key 1) of the company
// CODIGO_EMPRESA, the delivery location's address where the order names one.
QString sqlRemessaCliente();
// The record of the query's current row; with `virgulaDecimal` the
// coordinates carry a decimal comma (every "." becomes ",").
QString registroClientePathFind(const bd::TQuery& consulta, bool virgulaDecimal = false);
}  // namespace roteirizacao
