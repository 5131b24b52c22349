/*
 * Writes the product file, one fixed-width record per row of the query it is given. It serves two
 * callers' needs: the export run, whose rows come from sqlRemessaProduto, and the initial load,
 * told apart by CargaInicial. Either query must supply the column names that
 * registroProdutoPathFind reads. The query is opened first, then the record is built over it and
 * used for all the rows.
 */
#include "roteirizacao/U_ExportacaoPathFindProdutos.h"

#include "plataforma/bd/TQuery.h"
#include "roteirizacao/CamposRemessa.h"
#include "roteirizacao/ExecucaoExportacao.h"
#include "roteirizacao/SqlRemessa.h"
#include "roteirizacao/U_ArquivoRemessa.h"

namespace roteirizacao {

QString sqlRemessaProduto() {
    // Weights as text with two decimals and a decimal point. One row per
    // distinct item line: the lines are told apart on the items' own narrow
    // columns first (the product's columns follow from its key), and only
    // those rows meet the product.
    return QStringLiteral(
               "SELECT PR.CODIGO_PRODUTO, PR.SEQUENCIAL_LINHA,\n"
               "       SUBSTR(PR.DESCRICAO, 1, 30) AS DESCRICAO,\n"
               "       %2 AS QUANTIDADE_CAIXA,\n"
               "       %3 AS PESO_BRUTO,\n"
               "       %4 AS PESO_LIQUIDO,\n"
               "       'A' AS SITUACAO\n"
               "FROM (SELECT DISTINCT I.SEQUENCIAL_PEDIDO, I.SEQUENCIAL_PRODUTO, I.QUANTIDADE, I.QUANTIDADE_EXPEDIDO,\n"
               "                      I.QUANTIDADE_PESO\n"
               "        FROM KAVRO_VEN.PEDIDO P\n"
               "        JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
               "       WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "         AND %1) I\n"
               "JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND PR.SITUACAO = 0\n"
               "ORDER BY I.SEQUENCIAL_PEDIDO, PR.DESCRICAO, PR.SEQUENCIAL_PRODUTO")
        .arg(naClausulaIn(QStringLiteral("P.SEQUENCIAL_PEDIDO"), 1),
             textoDecimal(QStringLiteral("PR.QUANTIDADE_CAIXA"), 2), textoDecimal(QStringLiteral("PR.PESO_BRUTO"), 2),
             textoDecimal(QStringLiteral("PR.PESO_LIQUIDO"), 2));
}

RegistroFixo registroProdutoPathFind(const bd::TQuery& q) {
    RegistroFixo r(q);
    // The widths add up to 153: 15 + 10 + 60 + 2 + 5 + 15 + 15 + 15 + 15 + 1. DESCRICAO has room
    // for 60 characters although sqlRemessaProduto cuts it at 30.
    r.campo(QStringLiteral("CODIGO_PRODUTO"), u'A', 15)
        .campo(QStringLiteral("SEQUENCIAL_LINHA"), u'A', 10)
        .campo(QStringLiteral("DESCRICAO"), u'A', 60)
        .preenchimento(u'A', 2)
        .campo(QStringLiteral("QUANTIDADE_CAIXA"), u'N', 5)
        .campo(QStringLiteral("PESO_BRUTO"), u'N', 15)
        .campo(QStringLiteral("PESO_LIQUIDO"), u'N', 15)
        .preenchimento(u'N', 15)
        .preenchimento(u'N', 15)
        .campo(QStringLiteral("SITUACAO"), u'A', 1);
    return r;
}

}  // namespace roteirizacao

QString ExportaProdutosPathFind(const QString& Caminho, int CodigoEmpresa, bool CargaInicial, bd::TQuery& Consulta,
                                roteirizacao::ProgressoExportacao& progresso) {
    using namespace roteirizacao;
    QString nome;
    executaExportacao(QStringLiteral("produtos"), {&Consulta}, progresso, [&] {
        // The last argument says whether the company is set: the initial load's query has no such
        // parameter.
        abreConsultaEmpresa(Consulta, CodigoEmpresa, !CargaInicial);
        ArquivoRemessa arquivo(Caminho, QStringLiteral("REMESSA_PRODUTO"));
        const RegistroFixo registro = registroProdutoPathFind(Consulta);
        gravaLinhasConsulta(Consulta, arquivo, progresso,
                            [&](const bd::TQuery&, QByteArray& linha) { registro.acrescenta(linha); });
        nome = arquivo.nome();
        progresso.esconde();
        // The export run gets no message from here, only the hidden panel and the returned name.
        if (CargaInicial)
            progresso.mensagem(roteirizacao::TipoMensagem::Informacao, QStringLiteral("Arquivo gerado com sucesso!"));
    });
    return nome;
}
