/*
 * Builds the SQL texts that read orders, clients, vehicles, trips, deliveries and invoices for the
 * Ravex integration. Nothing is run here: a function returns text with named parameters, and the
 * caller binds them and opens the query. The column aliases are the contract with that caller, so
 * renaming one breaks its reader even though the SQL stays valid. Two shared fragments, the
 * company filter and the fleet joins, are appended to several queries and depend on the table
 * aliases used there. An id that was never integrated comes out as NULL unless the query gives it
 * a default.
 */
#include "monitoramento/ravex/ConsultasRavex.h"

#include "roteirizacao/ConsultasRoteirizacao.h"

namespace monitoramento {

namespace {

// Company 0 means no filter: the column is then compared with itself. With 5, only company 5
// passes. A row whose company is NULL fails even with 0, because NULL = NULL is not true in SQL.
// The text needs ROMANEIO under the alias R and sits between ANDs, which the closed CASE allows
// without parentheses.
const QString FILTRO_EMPRESA =
    QStringLiteral("R.CODIGO_EMPRESA = CASE WHEN :codigo_empresa = 0 THEN R.CODIGO_EMPRESA ELSE :codigo_empresa END");

// Starts at FROM with no blank before it, so the select list it is added to must end in a line
// break. It fixes the aliases E, T and PR for that list. The left joins keep equipment that has no
// type or owner, with NULL in those columns.
const QString JUNCAO_FROTA = QStringLiteral(
    "FROM KAVRO_FRO.V_EQUIPAMENTO E\n"
    "LEFT JOIN KAVRO_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = E.CODIGO_TIPO\n"
    "LEFT JOIN KAVRO_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
    "WHERE E.CODIGO_EQUIPAMENTO = :codigo_equipamento");

}  // namespace

QString sqlPedidoRavex() {
    // The order's address, state and city come from its delivery place when
    // it has one (the ids when that place has a state), else from the client.
    const QString local = QStringLiteral("L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL");
    // A delivery place without a state still gives street, district and postcode, but state, city,
    // both Ravex ids and identificaUF then come from the client. Using one condition for all of
    // these keeps a city from being paired with another address's state.
    const QString localComUf = QStringLiteral("(L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL AND L.UF IS NOT NULL)");
    // The column must exist under the same name in both tables. For "BAIRRO" the result is CASE
    // WHEN ... THEN L.BAIRRO ELSE C.BAIRRO END. The choice depends on the condition alone: an
    // empty column in a chosen delivery place is not filled from the client.
    auto escolhe = [](const QString& condicao, const char* coluna) {
        return QStringLiteral("CASE WHEN %1 THEN L.%2 ELSE C.%2 END").arg(condicao, QLatin1String(coluna));
    };
    // The eight texts go in by one arg call, which replaces %1 to %8 in a single pass, so their
    // order must follow the markers. The client is the remittance client when the order has one,
    // and an order without a matching client gives no row. COALESCE around the street matters
    // because joining text to NULL gives NULL: "Rua A" with number 10 becomes "Rua A, 10", and
    // without a number stays "Rua A". Coordinates, unlike the address, fall back column by column,
    // ending in '0'.
    return QStringLiteral(
               "SELECT P.SEQUENCIAL_PEDIDO AS sequencial_pedido, P.DATA_ENTREGA AS data_entrega,\n"
               "       P.DATA_EMISSAO AS data_emissao, P.VALOR AS valor, P.OBSERVACAO_PEDIDO AS observacao,\n"
               "       C.CODIGO_CLIENTE AS codigo_cliente, C.CGC AS cgc, C.INSCRICAO_ESTADUAL AS inscricao_estadual,\n"
               "       C.RAZAO_SOCIAL AS razao_social,\n"
               "       SUBSTR(\"KAVRO.SO_NUMERO\"(\"KAVRO_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE\"(C.ID_ENTIDADE, NULL)), "
               "1, "
               "20)"
               " AS TELEFONE,\n"
               "       C.E_MAIL AS e_mail, C.CONTATO AS contato,\n"
               "       CASE WHEN %1 THEN COALESCE(L.ENDERECO, '') || CASE WHEN L.NUMERO IS NOT NULL THEN ', ' || "
               "L.NUMERO "
               "ELSE '' END\n"
               "            ELSE COALESCE(C.ENDERECO, '') || CASE WHEN C.NUMERO IS NOT NULL THEN ', ' || C.NUMERO ELSE "
               "'' "
               "END\n"
               "       END AS ENDERECO,\n"
               "       COALESCE(%2, ' ') AS BAIRRO,\n"
               "       SUBSTR(\"KAVRO.SO_NUMERO\"(%3), 1, 10) AS CEP,\n"
               "       COALESCE(L.LONGITUDE, C.LONGITUDE, '0') AS longitude, COALESCE(L.LATITUDE, C.LATITUDE, '0') AS "
               "latitude,\n"
               "       %4 AS UF, %5 AS cidade,\n"
               "       CASE WHEN %6 THEN 'localEntrega' ELSE 'cliente' END AS identificaUF,\n"
               "       %7 AS id_cidade_Ravex, %8 AS id_uf_ravex,\n"
               "       P.SEQUENCIAL_LOCAL_ENTREGA AS sequencial_local_entrega,\n"
               "       T.ID_INTEGRACAO_RAVEX AS grupoReferenciaId, C.ID_INTEGRACAO_RAVEX AS pontoReferenciaId,\n"
               "       P.ID_INTEGRACAO_RAVEX AS ped_integracao_ravex\n"
               "FROM KAVRO_VEN.PEDIDO P\n"
               "JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
               "LEFT JOIN KAVRO_FIN.TIPO_CLIENTE T ON T.CODIGO_TIPO_CLIENTE = C.CODIGO_TIPO_CLIENTE\n"
               "LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
               "WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido")
        .arg(local, escolhe(local, "BAIRRO"), escolhe(local, "CEP"), escolhe(localComUf, "UF"),
             escolhe(localComUf, "CIDADE"), localComUf, escolhe(localComUf, "ID_CIDADE_RAVEX"),
             escolhe(localComUf, "ID_UF_RAVEX"));
}

// Puts the client's Ravex id and its type's id in one row, so a caller can see which of them is
// still NULL. The left join keeps a client without a type; the type code comes from the client's
// own row, so it is there even when the type's row is not.
QString sqlValidaClienteRavex() {
    return QStringLiteral(
        "SELECT C.CODIGO_CLIENTE AS codigo_cliente, C.CODIGO_TIPO_CLIENTE AS sequencial_tipo_cliente,\n"
        "       C.ID_INTEGRACAO_RAVEX AS cliente_integracao_ravex, T.ID_INTEGRACAO_RAVEX AS "
        "tipo_cliente_integracao_ravex,\n"
        "       T.DESCRICAO AS descricao_tipo_cliente\n"
        "FROM KAVRO_FIN.CLIENTE C\n"
        "LEFT JOIN KAVRO_FIN.TIPO_CLIENTE T ON T.CODIGO_TIPO_CLIENTE = C.CODIGO_TIPO_CLIENTE\n"
        "WHERE C.CODIGO_CLIENTE = :codigo_cliente");
}

QString sqlItemPedidoRavex() {
    // COUNT(*) OVER () repeats the number of rows on each row, so the total is known from the
    // first one: an order with three items shows 3 three times. It counts after the joins, so an
    // item whose product is missing is neither listed nor counted, and an order without items
    // gives no row rather than a total of 0.
    return QStringLiteral(
        "SELECT I.QUANTIDADE AS quantidade, I.VALOR_UNITARIO AS valor_unitario,\n"
        "       I.SEQUENCIAL_ITEM_PEDIDO AS sequencial_item_pedido, I.ID_INTEGRACAO_RAVEX AS "
        "item_integracao_ravex,\n"
        "       P.ID_INTEGRACAO_RAVEX AS ped_integracao_ravex, PR.ID_INTEGRACAO_RAVEX AS prod_integracao_ravex,\n"
        "       PR.CODIGO_PRODUTO AS codigo_produto, PR.SEQUENCIAL_PRODUTO AS sequencial_produto,\n"
        "       PR.DESCRICAO AS descricao, PR.UNIDADE_MEDIDA_INDEA AS unidade_medida_indea,\n"
        "       PR.PESO_BRUTO AS peso_bruto, PR.PESO_LIQUIDO AS peso_liquido, PR.PRECO_VENDA AS preco_venda,\n"
        "       COUNT(*) OVER () AS total_registro\n"
        "FROM KAVRO_VEN.PEDIDO P\n"
        "JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido\n"
        "ORDER BY I.SEQUENCIAL_ITEM_PEDIDO");
}

// One row per product, not per item: a product on two lines of 2 and 3 gives caixas 5. A NULL
// quantity counts as 0 in that sum.
QString sqlPesoRavex() {
    // The weight of an item comes from the routing module's expression, so both integrations weigh
    // alike; it has to fit the aliases used here. The '%.2f' survives arg because only a %
    // followed by a number is a marker. PRINTF returns text, so peso_bruto is a string with two
    // decimals.
    return QStringLiteral(
               "SELECT PR.CODIGO_PRODUTO AS codigo_produto, SUM(COALESCE(I.QUANTIDADE, 0)) AS caixas,\n"
               "       PRINTF('%.2f', SUM(%1)) AS peso_bruto, 0 AS volume\n"
               "FROM KAVRO_VEN.PEDIDO P\n"
               "JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
               "JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
               "WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido\n"
               "GROUP BY PR.CODIGO_PRODUTO\n"
               "ORDER BY PR.CODIGO_PRODUTO")
        .arg(roteirizacao::expressaoPesoItem());
}

// Filters by the order alone, so there is no company to bind. An order with no integration record
// gives no row.
QString sqlPedidoIntegracaoRavex() {
    return QStringLiteral(
        "SELECT ID_PEDIDO_INTEGRACAO AS id_pedido_integracao, SITUACAO_INTEGRACAO AS situacao_integracao\n"
        "FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = :sequencial_pedido");
}

QString sqlTipoVeiculoRavex() {
    // The data describes a vehicle type, so tara is the largest one among all equipment of that
    // type, not this vehicle's own: with 7000 and 7500 registered it is 7500. MAX skips NULLs, and
    // the result is NULL when no equipment of the type has a value.
    return QStringLiteral(
               "SELECT PR.CNPJ_CPF AS cnpj_cpf, PR.ID_INTEGRACAO_RAVEX AS transportadorid,\n"
               "       T.ID_INTEGRACAO_RAVEX AS tipoVeiculoId, E.NUMERO_PATRIMONIO AS frota, "
               "E.NUMERO_PLACA AS numero_placa,\n"
               "       T.CAPACIDADE_KG AS peso, T.CAPACIDADE_M3 AS cubagem,\n"
               "       (SELECT MAX(O.TARA_KG) FROM KAVRO_FRO.V_EQUIPAMENTO O WHERE "
               "O.CODIGO_TIPO = E.CODIGO_TIPO) AS tara,\n"
               "       E.CODIGO_TIPO AS codigo_tipo, T.DESCRICAO AS nome, "
               "E.CODIGO_PROPRIETARIO AS codigo_proprietario\n") +
           JUNCAO_FROTA;
}

QString sqlVeiculoRavex() {
    // Here tara is the vehicle's own. The wheel type is compared as text, so '02' and '05' give 2
    // and everything else, NULL and '2' included, gives 3.
    return QStringLiteral(
               "SELECT PR.ID_INTEGRACAO_RAVEX AS transportadorid, T.ID_INTEGRACAO_RAVEX AS tipoVeiculoId,\n"
               "       E.NUMERO_PATRIMONIO AS frota, E.NUMERO_PLACA AS placa, T.CAPACIDADE_KG AS peso,\n"
               "       T.CAPACIDADE_M3 AS cubagem, E.TARA_KG AS tara,\n"
               "       CASE WHEN E.TIPO_RODADO IN ('02', '05') THEN 2 ELSE 3 END AS tipo_rodado,\n"
               "       E.CODIGO_PROPRIETARIO AS codigo_proprietario, PR.CNPJ_CPF AS CNPJ_CPF,\n"
               "       E.CODIGO_EQUIPAMENTO AS codigo_equipamento, E.ID_INTEGRACAO_RAVEX AS equipamentoId\n") +
           JUNCAO_FROTA;
}

// Gives the trip's header, at most for a load record that passes the filters at the end. The
// caller must take an empty result as "not to be sent", not as an error in the number.
QString sqlViagemFaturadaRavex() {
    // The invoices are summed per load record before the join, so that they can't multiply the
    // row: two of 100 and 250 kg give one row with 350. Without invoices the totals are NULL and
    // the row stays. The monitoring id is '0' when the trip has none yet, which spares the reader
    // a NULL test.
    return QStringLiteral(
               "SELECT R.SEQUENCIAL_ROMANEIO AS identificador,\n"
               "       NS.PESO_BRUTO AS pesobrutototal, NS.PESO_LIQUIDO AS pesoliquidototal,\n"
               "       NS.QUANTIDADE_VOLUMES AS quantidadecaixas, NS.VALOR AS valor, R.KM_FINAL AS kmestimado,\n"
               "       0 AS temperaturaminima, 0 AS temperaturamaxima, 0 AS divisaoempresarial, 0 AS origemid, 0 AS "
               "destinoid,\n"
               "       0 AS tabelafreteid, 0 AS motoristaid, 0 AS viagemplanejadaid, 0 AS projetoid, 'DIS' AS tipo,\n"
               "       PA.ID_EMBARCADOR_RAVEX AS id_embarcador_ravex, PA.ID_EMPRESA_RAVEX AS unidadeid,\n"
               "       PR.ID_INTEGRACAO_RAVEX AS cooperativaid, PR.ID_INTEGRACAO_RAVEX AS transportadoraid,\n"
               "       E.ID_INTEGRACAO_RAVEX AS veiculoid, COALESCE(R.ID_VIAGEM_MONITORAMENTO, '0') AS "
               "id_monitoramento\n"
               "FROM KAVRO_VEN.ROMANEIO R\n"
               "JOIN KAVRO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
               "CROSS JOIN KAVRO.CONFIG_KAVRO CK\n"
               "LEFT JOIN KAVRO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
               "LEFT JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
               "LEFT JOIN KAVRO_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
               "LEFT JOIN (SELECT SEQUENCIAL_ROMANEIO, SUM(PESO_BRUTO) AS PESO_BRUTO, SUM(PESO_LIQUIDO) AS "
               "PESO_LIQUIDO,\n"
               "                  SUM(QUANTIDADE_VOLUMES) AS QUANTIDADE_VOLUMES, SUM(VALOR_TOTAL) AS VALOR\n"
               "           FROM KAVRO_MAT.NOTA_SAIDA GROUP BY SEQUENCIAL_ROMANEIO) NS\n"
               "       ON NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
               "WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND ") +
           FILTRO_EMPRESA +
           QStringLiteral(
               "\n"
               "  AND COALESCE(R.SITUACAO, ' ') <> 'C' AND COALESCE(R.TRANSBORDO_CARGA, 0) = 0\n"
               "  AND NOT EXISTS (SELECT 1 FROM KAVRO_VEN.PEDIDO P\n"
               "                  JOIN KAVRO_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
               "                  JOIN KAVRO_MAT.NOTA_DEVOLUCAO D ON D.SEQUENCIAL_NOTA_SAIDA = "
               "S.SEQUENCIAL_NOTA_SAIDA\n"
               "                  WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)");
}

// One row per order of the load record. Invoice weights come from subqueries rather than a join,
// because an order with two invoices would otherwise appear as two deliveries; without invoices
// the weights are NULL.
QString sqlEntregasRavex() {
    // Deliveries are numbered against the loading order, as the last order loaded is the first at
    // hand: loading positions 1, 2 and 3 get sequencia 3, 2 and 1. Orders without a position come
    // first, and the order's number breaks ties so that the numbering is the same on each run.
    // Coordinates and city come from the delivery place whenever there is one, with no fallback to
    // the client for an empty column.
    return QStringLiteral(
               "SELECT ROW_NUMBER() OVER (ORDER BY P.ORDEM_CARREGAMENTO DESC NULLS FIRST, P.SEQUENCIAL_PEDIDO) AS "
               "sequencia,\n"
               "       1 AS quantidadeestimadanotasfiscais,\n"
               "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.LATITUDE ELSE C.LATITUDE END AS "
               "latitude,\n"
               "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.LONGITUDE ELSE C.LONGITUDE END AS "
               "longitude,\n"
               "       (SELECT SUM(S.PESO_BRUTO) FROM KAVRO_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_PEDIDO = "
               "P.SEQUENCIAL_PEDIDO) AS peso_bruto,\n"
               "       (SELECT SUM(S.PESO_LIQUIDO) FROM KAVRO_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_PEDIDO = "
               "P.SEQUENCIAL_PEDIDO) AS peso_liquido,\n"
               "       0 AS cubagem, T.DESCRICAO AS tipocliente,\n"
               "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.CIDADE || '/' || L.UF ELSE C.CIDADE || "
               "'/' "
               "|| C.UF END AS cidade,\n"
               "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.BAIRRO ELSE C.BAIRRO END AS bairro,\n"
               "       C.ID_INTEGRACAO_RAVEX AS pontoreferenciaid, P.SEQUENCIAL_PEDIDO AS sequencial_pedido,\n"
               "       P.ID_ENTREGA_MONITORAMENTO AS id_entrega_monitoramento\n"
               "FROM KAVRO_VEN.PEDIDO P\n"
               "JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
               "LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
               "LEFT JOIN KAVRO_FIN.TIPO_CLIENTE T ON T.CODIGO_TIPO_CLIENTE = C.CODIGO_TIPO_CLIENTE\n"
               "LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
               "WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND ") +
           FILTRO_EMPRESA +
           QStringLiteral(
               "\n"
               "  AND COALESCE(R.SITUACAO, ' ') <> 'C'\n"
               "ORDER BY sequencia");
}

// Lists the load record's invoices in situation 'A'. The order is joined by its number and by the
// load record, so an invoice whose order has moved to another load is left out.
QString sqlNotasFiscaisRavex() {
    // The CTE's conditions sit in the join and not in WHERE, so an invoice without a CTE is kept,
    // with a NULL number and valorCte 0; in WHERE they would drop it. A column added to the list
    // without an aggregate must go into GROUP BY too. numeroPedido carries the order's monitoring
    // delivery id, not the order's number, and Sequencia is 1 on all rows, so it can't be used to
    // order them.
    return QStringLiteral(
               "SELECT 1 AS Sequencia, 'E' AS tipoOcorrencia, NF.NUMERO_DOCUMENTO AS numero, NF.SERIE AS serie,\n"
               "       SUM(NS.PESO_BRUTO) AS pesoBruto, SUM(NS.PESO_LIQUIDO) AS pesoLiquido, SUM(NS.VALOR_TOTAL) AS "
               "valor,\n"
               "       SUM(NS.QUANTIDADE_VOLUMES) AS quantidadeCaixas, SUM(NS.QUANTIDADE_VOLUMES) AS "
               "quantidadeEstimadaItens,\n"
               "       CT.NUMERO_DOCUMENTO AS numeroCte, CT.DATA_EMISSAO AS dataEmissaoCte,\n"
               "       COALESCE(CT.VALOR_TOTAL_CARGA, 0) AS valorCte, PA.ID_EMBARCADOR_RAVEX AS remetendeId,\n"
               "       R.ID_VIAGEM_MONITORAMENTO AS id_viagem_monitoramento, NS.SEQUENCIAL_NOTA_SAIDA AS "
               "sequencial_nota_saida,\n"
               "       P.ID_ENTREGA_MONITORAMENTO AS numeroPedido, NF.ID_INTEGRACAO_MONITORAMENTO AS "
               "id_monitoramento_nota,\n"
               "       NF.ID_NOTA_FISCAL AS id_nota_fiscal\n"
               "FROM KAVRO_MAT.NOTA_SAIDA NS\n"
               "JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL AND NF.SITUACAO = 'A'\n"
               "JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO AND P.SEQUENCIAL_ROMANEIO = "
               "NS.SEQUENCIAL_ROMANEIO\n"
               "JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO\n"
               "LEFT JOIN KAVRO_FIS.CTE CT ON CT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA AND CT.SITUACAO = "
               "'A'\n"
               "      AND EXISTS (SELECT 1 FROM KAVRO_FIS.CTE_VIAGEM V\n"
               "                  JOIN KAVRO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM\n"
               "                  WHERE V.ID_CTE = CT.ID_CTE)\n"
               "LEFT JOIN KAVRO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
               "WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND ") +
           FILTRO_EMPRESA +
           QStringLiteral(
               "\n"
               "GROUP BY NF.NUMERO_DOCUMENTO, NF.SERIE, CT.NUMERO_DOCUMENTO, CT.DATA_EMISSAO, CT.VALOR_TOTAL_CARGA,\n"
               "         PA.ID_EMBARCADOR_RAVEX, R.ID_VIAGEM_MONITORAMENTO, NS.SEQUENCIAL_NOTA_SAIDA, "
               "P.ID_ENTREGA_MONITORAMENTO,\n"
               "         NF.ID_INTEGRACAO_MONITORAMENTO, NF.ID_NOTA_FISCAL\n"
               "ORDER BY NS.SEQUENCIAL_NOTA_SAIDA, NF.ID_NOTA_FISCAL");
}

QString sqlNotaFiscalRavex() {
    // Narrows the list to one invoice by editing its text, which ties it to the exact spelling of
    // "WHERE R.SEQUENCIAL_ROMANEIO" above. If that text changes, replace finds nothing, raises no
    // error and the whole list comes back. The caller has :id_nota_fiscal to bind besides the
    // list's own parameters.
    return QString(sqlNotasFiscaisRavex())
        .replace(QStringLiteral("WHERE R.SEQUENCIAL_ROMANEIO"),
                 QStringLiteral("WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal AND R.SEQUENCIAL_ROMANEIO"));
}

// Reads one invoice's items, and only while the invoice belongs to the given load record and that
// record's situation is not 'C'. COALESCE is needed in that test: NULL <> 'C' is not true, so a
// record without a situation would vanish.
QString sqlItensNotasFiscaisRavex() {
    // An item sold by 'KG' already has its weight as quantity, so 12 KG weigh 12; otherwise
    // quantity times the product's gross weight is used, so 12 units of 1.5 weigh 18. The product
    // is a left join: an item without one stays in the list, with a NULL produtoId and, unless
    // sold by 'KG', a NULL weight. quantidade is the number of volumes, not the quantity used for
    // the weight.
    return QStringLiteral(
               "SELECT ROW_NUMBER() OVER (ORDER BY NS.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA) AS sequencia,\n"
               "       ROW_NUMBER() OVER (ORDER BY NS.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA) AS prioridade,\n"
               "       I.CODIGO_PRODUTO AS referenciaitem, I.DESCRICAO AS descricaoitem, I.UNIDADE_MEDIDA AS unidade,\n"
               "       I.VALOR_UNITARIO AS valorunitario, I.QUANTIDADE_VOLUMES AS quantidade,\n"
               "       CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN I.QUANTIDADE ELSE I.QUANTIDADE * PR.PESO_BRUTO END AS "
               "pesobruto,\n"
               "       CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN I.QUANTIDADE ELSE I.QUANTIDADE * PR.PESO_BRUTO END AS "
               "pesoliquido,\n"
               "       I.ID_ITEM_NOTA AS id_item_nota, I.ID_INTEGRACAO_MONITORAMENTO AS id_integracao_monitoramento,\n"
               "       I.ID_NOTA_FISCAL AS id_nota_fiscal, PR.ID_INTEGRACAO_RAVEX AS produtoId\n"
               "FROM KAVRO_NFE.ITEM_NOTA I\n"
               "JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
               "JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO\n"
               "LEFT JOIN KAVRO_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
               "WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND ") +
           FILTRO_EMPRESA +
           QStringLiteral(
               "\n"
               "  AND COALESCE(R.SITUACAO, ' ') <> 'C'\n"
               "ORDER BY sequencia");
}

}  // namespace monitoramento
