/*
 * Hands the work to the client writer of the PathFind export, with its last argument true; the
 * success message is reached only when that writer returns normally.
 */
#include "roteirizacao/U_ExportacaoRoadnetClientes.h"

#include "roteirizacao/ProgressoExportacao.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"

QString ExportaClientesRoadnet(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Consulta,
                               roteirizacao::ProgressoExportacao& progresso) {
    const QString nome = roteirizacao::gravaArquivoClientes(Caminho, CodigoEmpresa, Consulta, progresso, true);
    progresso.mensagem(roteirizacao::TipoMensagem::Informacao, QStringLiteral("Arquivo gerado com sucesso!"));
    return nome;
}
