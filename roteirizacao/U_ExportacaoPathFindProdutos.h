#pragma once
// The PathFind product file (REMESSA_PRODUTO): one record of 153 characters
// per distinct item line of the ticked orders, or per product of the initial
// product load.
#include <QString>

#include "roteirizacao/CamposRemessa.h"

namespace bd {
class TQuery;
}
namespace roteirizacao {
class ProgressoExportacao;
}

// In the export run (CargaInicial false) sets CODIGO_EMPRESA; the initial load
// sets no parameter. Hides the panel at the end; the initial load then shows
// "Arquivo gerado com sucesso!". Returns the file's name with its folder. On
// failure: the writer's message, then the silent abort.
QString ExportaProdutosPathFind(const QString& Caminho, int CodigoEmpresa, bool CargaInicial, bd::TQuery& Consulta,
                                roteirizacao::ProgressoExportacao& progresso);

namespace roteirizacao {
// qryRemessaProduto: the active products of the items of the ticked orders
// (key 1) of the company CODIGO_EMPRESA.
QString sqlRemessaProduto();
// The record over the open query.
RegistroFixo registroProdutoPathFind(const bd::TQuery& consulta);
}  // namespace roteirizacao
