#pragma once
// The Roadnet client file (REMESSA_CLIENTE): the PathFind client record, its
// coordinates with a decimal comma.
#include <QString>

namespace bd {
class TQuery;
}
namespace roteirizacao {
class ProgressoExportacao;
}

// Sets CODIGO_EMPRESA of the query (qryRemessaCliente, or the initial
// load's client query) and writes one record per row; shows "Arquivo gerado
// com sucesso!", leaves the panel visible and returns the file's name with
// its folder. On failure: the writer's message, then the silent abort.
QString ExportaClientesRoadnet(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Consulta,
                               roteirizacao::ProgressoExportacao& progresso);
