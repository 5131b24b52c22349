/*
 * Writes one line per order, with the order's items following it on the same line. Two queries
 * feed it: sqlRemessaPedido gives the orders with their totals, sqlRemessaItensPedido the items of
 * all of them. ExportaPedidosPathFind opens both for the company, builds a fixed record over each,
 * and for every order appends the order part and then an item part per item. The field names in
 * the two parts must match the aliases of the SQL.
 */
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"

#include "plataforma/bd/TQuery.h"
#include "roteirizacao/CamposRemessa.h"
#include "roteirizacao/ConsultasRoteirizacao.h"
#include "roteirizacao/ExecucaoExportacao.h"
#include "roteirizacao/SqlRemessa.h"
#include "roteirizacao/U_ArquivoRemessa.h"

namespace roteirizacao {

namespace {

// COALESCE passes over nulls only: a stock average stored as 0 is taken as 0 and does not fall
// back to the product's net weight.
const QString PESO_MEDIO = QStringLiteral("COALESCE(I.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)");

// The units an item counts in the item part: shipped only when it also has a
// loading mode other than "B". No weight to divide by counts 1, as any
// quotient under 1 does.
QString volumesItemEmbarcado() {
    // The order of the branches matters: the test for a weight of 0 must stand before the
    // division. The factor 1.0 forces a real quotient where both values are integers: 27 over 12
    // gives 2.25, not 2, and 5 over 12 is under 1 and counts 1. A shipped item with no shipped
    // quantity counts its ordered one. A null quantity fails the comparison and ends at the last
    // ELSE.
    return QStringLiteral(
               "CASE WHEN I.EXPEDIDO = 1 AND COALESCE(I.MODO_EMBARQUE, 'B') <> 'B'"
               " THEN CASE WHEN COALESCE(I.QUANTIDADE_EXPEDIDO, 0) = 0 THEN I.QUANTIDADE ELSE I.QUANTIDADE_EXPEDIDO END"
               " WHEN PR.TIPO_UNIDADE_MEDIDA = 'U' THEN COALESCE(I.QUANTIDADE, 1)"
               " WHEN %1 = 0 THEN 1"
               " WHEN I.QUANTIDADE / (%1 * 1.0) >= 1 THEN I.QUANTIDADE / (%1 * 1.0)"
               " ELSE 1 END")
        .arg(PESO_MEDIO);
}

// An item without a product row has a null classification, which also falls to the ELSE, so it
// adds 0 to the sum instead of a null.
QString pesoCco() {
    return QStringLiteral("CASE WHEN PR.TIPO_CLASSIFICACAO = 'CCO' THEN %1 ELSE 0 END").arg(expressaoPesoItem());
}

// Lower-case letters and other accents are not touched: "AÇÃO" becomes "ACAO", "É" stays.
QString semAcentosMaiusculos(const QString& coluna) {
    return QStringLiteral("REPLACE(REPLACE(REPLACE(%1, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')").arg(coluna);
}

}  // namespace

QString sqlRemessaPedido() {
    const QString data = QStringLiteral("COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO)");
    // The items are summed per order before the join, so an order stays a single row; the inner
    // join drops orders without items. The first arg call fills %1 to %9 and leaves %10 for the
    // second, which takes the lowest placeholder remaining. The inserted expressions must
    // therefore hold no "%" followed by a digit; '%Y', '%m' and '%d' are not placeholders and pass
    // through.
    return QStringLiteral(
               "WITH ITENS AS (\n"
               "  SELECT I.SEQUENCIAL_PEDIDO,\n"
               "         SUM(%1) AS VALOR_TOTAL,\n"
               "         SUM(%2) AS TOTAL_QTDE,\n"
               "         SUM(%3) AS TOTAL_PESO,\n"
               "         SUM(%4) AS PESO_CCO\n"
               "  FROM KAVRO_VEN.ITEM_PEDIDO I\n"
               "  LEFT JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
               "  WHERE %5\n"
               "  GROUP BY I.SEQUENCIAL_PEDIDO)\n"
               "SELECT COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) AS CODIGO_CLIENTE,\n"
               "       'O' AS TIPO_ENTREGA,\n"
               "       STRFTIME('%Y', %6) AS ANO,\n"
               "       STRFTIME('%m', %6) AS MES,\n"
               "       STRFTIME('%d', %6) AS DIA,\n"
               "       P.SEQUENCIAL_PEDIDO,\n"
               "       P.CODIGO_REPRESENTANTE,\n"
               "       %7 AS NOME_REPRESENTANTE,\n"
               "       %8 AS VALOR_TOTAL,\n"
               "       %9 AS TOTAL_QTDE,\n"
               "       %10 AS TOTAL_PESO,\n"
               "       COALESCE(T.PESO_CCO, 0) AS PESO_CCO\n"
               "FROM KAVRO_VEN.PEDIDO P\n"
               "JOIN ITENS T ON T.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
               "LEFT JOIN KAVRO_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
               "WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "ORDER BY CODIGO_CLIENTE, P.SEQUENCIAL_PEDIDO")
        .arg(expressaoValorItem(), expressaoVolumesItem(), expressaoPesoItem(), pesoCco(),
             naClausulaIn(QStringLiteral("I.SEQUENCIAL_PEDIDO"), 1), data,
             semAcentosMaiusculos(QStringLiteral("R.RAZAO_SOCIAL")),
             textoDecimal(QStringLiteral("COALESCE(T.VALOR_TOTAL, 0)"), 2),
             textoDecimal(QStringLiteral("T.TOTAL_QTDE"), 2))
        .arg(textoDecimal(QStringLiteral("T.TOTAL_PESO"), 3));
}

QString sqlRemessaItensPedido() {
    // An order's items come together, but the orders here are sorted by their key alone, while the
    // order query sorts by client first: the two cannot be read in step, and ItensDosPedidos does
    // the pairing. Items without a product go last, and the item's key settles ties, so repeated
    // runs give the same sequence. The units are rounded to a whole number before they are written
    // with two decimals.
    return QStringLiteral(
               "SELECT I.SEQUENCIAL_PEDIDO, PR.CODIGO_PRODUTO,\n"
               "       %1 AS QUANTIDADE_CAIXA,\n"
               "       %2 AS PESO_BRUTO,\n"
               "       %3 AS VALOR_TOTAL,\n"
               "       0 AS VOLUME,\n"
               "       %4 AS PESO_CCO\n"
               "FROM KAVRO_VEN.ITEM_PEDIDO I\n"
               "JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO AND P.CODIGO_EMPRESA = "
               ":CODIGO_EMPRESA\n"
               "LEFT JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
               "WHERE %5\n"
               "ORDER BY I.SEQUENCIAL_PEDIDO, PR.CODIGO_PRODUTO NULLS LAST, I.SEQUENCIAL_ITEM_PEDIDO")
        .arg(textoDecimal(QStringLiteral("ROUND(%1)").arg(volumesItemEmbarcado()), 2),
             textoDecimal(expressaoPesoItem(), 3), expressaoValorItem(), pesoCco(),
             naClausulaIn(QStringLiteral("I.SEQUENCIAL_PEDIDO"), 1));
}

RegistroFixo partePedidoPathFind(const bd::TQuery& q) {
    RegistroFixo r(q);
    // The fills hold the place of fields not supplied here; removing one shifts all that follows.
    // The client's code starts after 15 + 1 + 3 = 19 characters, and the whole part comes to 118.
    r.preenchimento(u'A', 15)
        .preenchimento(u'A', 1)
        .preenchimento(u'A', 3)
        .campo(QStringLiteral("CODIGO_CLIENTE"), u'A', 15)
        .campo(QStringLiteral("TIPO_ENTREGA"), u'A', 1)
        .campo(QStringLiteral("ANO"), u'N', 4)
        .campo(QStringLiteral("MES"), u'N', 2)
        .campo(QStringLiteral("DIA"), u'N', 2)
        .campo(QStringLiteral("SEQUENCIAL_PEDIDO"), u'N', 15)
        .preenchimento(u'A', 3)
        .campo(QStringLiteral("CODIGO_REPRESENTANTE"), u'N', 8)
        .campo(QStringLiteral("NOME_REPRESENTANTE"), u'A', 40)
        .campo(QStringLiteral("VALOR_TOTAL"), u'N', 9);
    return r;
}

RegistroFixo parteItemPathFind(const bd::TQuery& q) {
    RegistroFixo r(q);
    // 15 + 15 + 15 + 16 + 7 = 68 characters; an order with 3 items thus makes a line of 118 + 3 *
    // 68 = 322.
    r.campo(QStringLiteral("CODIGO_PRODUTO"), u'A', 15)
        .campo(QStringLiteral("PESO_BRUTO"), u'N', 15)
        .campo(QStringLiteral("VOLUME"), u'N', 15)
        .preenchimento(u'N', 16)
        .campo(QStringLiteral("QUANTIDADE_CAIXA"), u'N', 7);
    return r;
}

}  // namespace roteirizacao

QString ExportaPedidosPathFind(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Pedidos, bd::TQuery& Itens,
                               roteirizacao::ProgressoExportacao& progresso) {
    using namespace roteirizacao;
    QString nome;
    executaExportacao(QStringLiteral("pedidos"), {&Pedidos, &Itens}, progresso, [&] {
        abreConsultaEmpresa(Pedidos, CodigoEmpresa);
        ArquivoRemessa arquivo(Caminho, QStringLiteral("REMESSA_PEDIDO"));
        // Must stand before parteItem is made, as the parts are built over open queries and
        // nothing else here prepares Itens.
        ItensDosPedidos itens(Itens, CodigoEmpresa);
        const RegistroFixo partePedido = partePedidoPathFind(Pedidos), parteItem = parteItemPathFind(Itens);
        gravaLinhasConsulta(Pedidos, arquivo, progresso, [&](const bd::TQuery& pedido, QByteArray& linha) {
            partePedido.acrescenta(linha);
            // The row passed in is ignored because parteItem was built over Itens and takes its
            // values from there.
            itens.percorre(pedido, [&](const bd::TQuery&) { parteItem.acrescenta(linha); });
            // the line ends also for an order whose items are gone
        });
        nome = arquivo.nome();
        // Reached only when the file is written: a failure leaves the function before the success
        // message.
        progresso.esconde();
        progresso.mensagem(roteirizacao::TipoMensagem::Informacao, QStringLiteral("Arquivos gerados com sucesso!"));
    });
    return nome;
}
