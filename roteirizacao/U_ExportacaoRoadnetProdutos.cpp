/*
 * Exports one delimited line per product row, for the initial load or for one company. Everything
 * runs inside executaExportacao, with the success message as the last step, so an exception while
 * opening or writing skips it.
 */
#include "roteirizacao/U_ExportacaoRoadnetProdutos.h"

#include "plataforma/bd/TQuery.h"
#include "roteirizacao/CamposRemessa.h"
#include "roteirizacao/ExecucaoExportacao.h"
#include "roteirizacao/U_ArquivoRemessa.h"

void ExportaProdutosRoadnet(const QString& Caminho, int CodigoEmpresa, bool CargaInicial, bd::TQuery& Consulta,
                            roteirizacao::ProgressoExportacao& progresso) {
    using namespace roteirizacao;
    executaExportacao(QStringLiteral("produtos"), {&Consulta}, progresso, [&] {
        // The flag is inverted: true asks for the company parameter to be set, which the initial
        // load's query must not get.
        abreConsultaEmpresa(Consulta, CodigoEmpresa, !CargaInicial);
        ArquivoRemessa arquivo(Caminho, QStringLiteral("REMESSA_PRODUTO"));
        gravaLinhasConsulta(Consulta, arquivo, progresso, [](const bd::TQuery& q) {
            // The line ends with the separator after the description.
            return linhaDelimitada({q.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString(),
                                    q.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QString()});
        });
        progresso.esconde();
        progresso.mensagem(roteirizacao::TipoMensagem::Informacao, QStringLiteral("Arquivo gerado com sucesso!"));
    });
}
