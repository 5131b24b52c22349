/*
 * Writes the vehicle file from the ticked vehicles, one fixed-width record per row.
 * sqlRemessaVeiculo prepares the values as text, registroVeiculoPathFind sets them in their
 * columns, and ExportaVeiculosPathFind runs the two, hides the panel and reports success. Unlike
 * the other exports of this layout, it returns no file name.
 */
#include "roteirizacao/U_ExportacaoPathFindVeiculos.h"

#include <QStringBuilder>

#include "plataforma/bd/TQuery.h"
#include "roteirizacao/CamposRemessa.h"
#include "roteirizacao/ExecucaoExportacao.h"
#include "roteirizacao/SqlRemessa.h"
#include "roteirizacao/U_ArquivoRemessa.h"

namespace roteirizacao {

QString sqlRemessaVeiculo() {
    // Capacities with two implied decimals: 12000 is written 1200000.
    return QStringLiteral(
               "SELECT REPLACE(E.NUMERO_PLACA, ' ', '') AS NUMERO_PLACA,\n"
               "       E.CODIGO_EQUIPAMENTO AS CODIGO,\n"
               "       CASE WHEN E.ATIVO_INATIVO = 'A' THEN '000' ELSE '001' END AS SITUACAO,\n"
               "       REPLACE(%2, '.', '') AS CAPACIDADE_CARGA,\n"
               "       REPLACE(%3, '.', '') AS CAPACIDADE_M3\n"
               "FROM KAVRO_FRO.EQUIPAMENTO E\n"
               "WHERE %1\n"
               "  AND E.ATIVO_INATIVO = 'A'\n"
               "ORDER BY NUMERO_PLACA, E.CODIGO_EQUIPAMENTO")
        .arg(naClausulaIn(QStringLiteral("E.CODIGO_EQUIPAMENTO"), 2),
             textoDecimal(QStringLiteral("E.CAPACIDADE_CARGA"), 2), textoDecimal(QStringLiteral("E.CAPACIDADE_M3"), 2));
}

QString registroVeiculoPathFind(const bd::TQuery& q) {
    // 20 + 15 + 3 + 9 + 4 + 3 + 7 + 10 = 71 characters; the three fills keep CAPACIDADE_M3 in its
    // column.
    return Campo(q, "NUMERO_PLACA", u'A', 20) % Campo(q, "CODIGO", u'N', 15) % Campo(q, "SITUACAO", u'N', 3) %
           Campo(q, "CAPACIDADE_CARGA", u'N', 9) % Preenchimento(u'N', 4) % Preenchimento(u'N', 3) %
           Preenchimento(u'N', 7) % Campo(q, "CAPACIDADE_M3", u'N', 10);
}

}  // namespace roteirizacao

void ExportaVeiculosPathFind(const QString& Caminho, int /*CodigoEmpresa*/, bd::TQuery& Consulta,
                             roteirizacao::ProgressoExportacao& progresso) {
    using namespace roteirizacao;
    executaExportacao(QStringLiteral("veículos"), {&Consulta}, progresso, [&] {
        // The vehicle query has no CODIGO_EMPRESA parameter, so the company is not set and the 0
        // is a mere filler.
        abreConsultaEmpresa(Consulta, 0, false);
        ArquivoRemessa arquivo(Caminho, QStringLiteral("REMESSA_VEICULO"));
        gravaLinhasConsulta(Consulta, arquivo, progresso, registroVeiculoPathFind);
        progresso.esconde();
        progresso.mensagem(roteirizacao::TipoMensagem::Informacao, QStringLiteral("Arquivo gerado com sucesso!"));
    });
}
