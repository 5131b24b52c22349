#include "roteirizacao/U_ExportacaoRoadnetClientes.h"

#include "plataforma/ui/Dialogos.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"

QString ExportaClientesRoadnet(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Consulta,
                               roteirizacao::ProgressoExportacao& progresso) {
    const QString nome = roteirizacao::GravaArquivoClientes(Caminho, CodigoEmpresa, Consulta, progresso, true);
    ui::dialogos().informacao(QStringLiteral("Arquivo gerado com sucesso!"));
    return nome;
}
