#pragma once
// The PathFind vehicle file (REMESSA_VEICULO): one record of 71 characters
// per ticked vehicle.
#include <QString>

namespace bd {
class TQuery;
}
namespace roteirizacao {
class ProgressoExportacao;
}

// The company is not used: the query reads the vehicles stored under key 2.
// Hides the panel and shows "Arquivo gerado com sucesso!". On failure: the
// writer's message, then the silent abort.
void ExportaVeiculosPathFind(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Consulta,
                             roteirizacao::ProgressoExportacao& progresso);

namespace roteirizacao {
// qryRemessaVeiculo: the active vehicles stored under key 2, by plate.
QString sqlRemessaVeiculo();
QString registroVeiculoPathFind(const bd::TQuery& consulta);
}  // namespace roteirizacao
