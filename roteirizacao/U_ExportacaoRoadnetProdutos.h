#pragma once
// The Roadnet product file of the initial product load (REMESSA_PRODUTO):
// one line "code;description;" per product.
#include <QString>

namespace bd {
class TQuery;
}
namespace roteirizacao {
class ProgressoExportacao;
}

// With CargaInicial (the initial load's product query) sets no parameter,
// otherwise CODIGO_EMPRESA. Hides the panel and shows "Arquivo gerado com
// sucesso!" in both modes. On failure: the writer's message, then the silent
// abort.
void ExportaProdutosRoadnet(const QString& Caminho, int CodigoEmpresa, bool CargaInicial, bd::TQuery& Consulta,
                            roteirizacao::ProgressoExportacao& progresso);
