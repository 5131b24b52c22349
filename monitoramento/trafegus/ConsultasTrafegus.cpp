/*
 * Builds the SQL texts that a Trafegus trip document is read from: one function per statement,
 * each returning plain text with named parameters and running nothing itself. Two fragments are
 * shared. The stops and the destination wrap the same address query and list the same place
 * columns, and the three CT-e statements hang their own columns, extra joins and order on one
 * common FROM and WHERE. Since these texts are glued together, the aliases (X, CI, CT, NS) and the
 * line breaks at the joints are part of the contract between the pieces.
 */
#include "monitoramento/trafegus/ConsultasTrafegus.h"

namespace monitoramento {

namespace {

// The stop's address: the order's delivery place when it has one, else the
// client's; the 'EX' (abroad) places are left out.
const QString LOCAIS = QStringLiteral(
    "SELECT P.ORDEM_CARREGAMENTO AS ORDEM, C.CODIGO_CLIENTE AS CODIGO_CLIENTE,\n"
    "       REPLACE(REPLACE(REPLACE(C.NOME_FANTAZIA, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O') AS NOME,\n"
    "       TRIM(REPLACE(REPLACE(REPLACE(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.ENDERECO ELSE "
    "C.ENDERECO END,\n"
    "            'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')) AS RUA,\n"
    "       TRIM(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.NUMERO ELSE C.NUMERO END) AS NUMERO,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.CIDADE ELSE C.CIDADE END AS MUNICIPIO,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.BAIRRO ELSE C.BAIRRO END AS BAIRRO,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.UF ELSE C.UF END AS ESTADO,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.CEP ELSE C.CEP END AS CEP,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.LATITUDE ELSE C.LATITUDE END AS LATITUDE,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.LONGITUDE ELSE C.LONGITUDE END AS LONGITUDE,\n"
    "       C.CGC AS CGC,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.CODIGO_CIDADE ELSE C.CODIGO_CIDADE END AS "
    "ID_CIDADE\n"
    "FROM KAVRO_VEN.PEDIDO P\n"
    "JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
    "LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
    "WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "  AND P.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN P.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END");
// Column list for a query that names the address subquery X and the city table CI; both aliases
// must exist where it is used. Texts are cut to fixed widths, and the tax number loses its
// punctuation before the cut, so '12.345.678/0001-90' gives the 14 digits '12345678000190'.
// Cutting first would lose the last digits.
const QString COLUNAS_LOCAL = QStringLiteral(
    "X.CODIGO_CLIENTE, SUBSTR(X.NOME, 1, 30) AS NOME_FANTASIA, X.NUMERO,\n"
    "SUBSTR(X.MUNICIPIO, 1, 30) AS MUNICIPIO, SUBSTR(X.BAIRRO, 1, 30) AS BAIRRO, X.ESTADO,\n"
    "\"KAVRO.SO_NUMERO\"(X.CEP) AS CEP, SUBSTR(X.LATITUDE, 1, 10) AS LATITUDE, SUBSTR(X.LONGITUDE, 1, 10) AS "
    "LONGITUDE,\n"
    "SUBSTR(REPLACE(REPLACE(REPLACE(X.CGC, '.', ''), '/', ''), '-', ''), 1, 14) AS CNPJ,\n"
    "CI.CODIGO_MUNICIPIO_IBGE AS CODIGO_MUNICIPIO_IBGE");

// The CT-es of the load record's outgoing invoices.
const QString CONHECIMENTOS = QStringLiteral(
    "FROM KAVRO_FIS.CTE CT\n"
    "JOIN KAVRO_FIS.CTE_VIAGEM CV ON CV.ID_CTE = CT.ID_CTE\n"
    "JOIN KAVRO_FIS.CTE_VIAGEM_PEDIDO CP ON CP.ID_CTE_VIAGEM = CV.ID_CTE_VIAGEM\n"
    "JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = CP.SEQUENCIAL_NOTA_SAIDA\n"
    "WHERE CT.SITUACAO = 'A' AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "  AND NS.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN NS.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END\n");

}  // namespace

// The flag is 1 when either helper column is filled, but name, document and entity come from the
// first helper only. With just the second one filled the row has flag 1 and a null document. The
// outer joins keep the row when the employee or entity is missing. The company is compared as
// given, so 0 is not a wildcard here.
QString sqlBuscaAjudanteRomaneio() {
    return QStringLiteral(
        "SELECT CASE WHEN R.CODIGO_ENTREGADOR IS NULL AND R.CODIGO_ENTREGADOR2 IS NULL THEN 0 ELSE 1 END\n"
        "           AS possui_entregador,\n"
        "       EN.CPF_CNPJ AS cpf_cnpj_entregador, F.NOME AS entregador_nome, F.ID_ENTIDADE AS "
        "id_entidade_entregador\n"
        "FROM KAVRO_VEN.ROMANEIO R\n"
        "LEFT JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR\n"
        "LEFT JOIN KAVRO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
        "WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio");
}

// Gives the trip header with the invoices summed up. The type is '1' while no invoice goes to
// another state and '2' as soon as one does: SP to SP twice and SP to MG once sums to 1, hence
// '2'. A null state counts as no difference. The inner join on invoices means a load record
// without invoices yields no row. COALESCE on the status keeps records whose status is null, which
// a bare <> 'C' would drop.
QString sqlInserirViagemTrafegus() {
    return QStringLiteral(
        "SELECT R.SEQUENCIAL_ROMANEIO AS viag_codigo_externo,\n"
        "       CASE WHEN SUM(CASE WHEN NS.UF_DEST <> NS.UF THEN 1 ELSE 0 END) = 0 THEN '1' ELSE '2' END\n"
        "           AS viag_ttra_codigo,\n"
        "       PA.CODIGO_PGR_PADRAO AS viag_pgpg_codigo, T.CGC AS DOCUMENTO_TRANSPORTADOR, T.RAZAO_SOCIAL AS "
        "RAZAO_SOCIAL,\n"
        "       T.ID_ENTIDADE AS id_entidade, ROUND(SUM(COALESCE(NS.VALOR_TOTAL, 0)), 2) AS viag_valor_carga\n"
        "FROM KAVRO_VEN.ROMANEIO R\n"
        "JOIN KAVRO_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
        "LEFT JOIN KAVRO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
        "JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND COALESCE(R.SITUACAO, ' ') <> 'C'\n"
        "  AND R.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN R.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END\n"
        "GROUP BY R.SEQUENCIAL_ROMANEIO, PA.CODIGO_PGR_PADRAO, T.ID_ENTIDADE, T.CGC, T.RAZAO_SOCIAL");
}

// The inner join gives no row when the load record has no matching vehicle; the trip then carries
// an empty vehicle list.
QString sqlVeiculoTrafegus() {
    return QStringLiteral(
        "SELECT E.NUMERO_PLACA AS placa, E.UF_PLACA AS UF_PLACA\n"
        "FROM KAVRO_VEN.ROMANEIO R JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
        "  AND R.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN R.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END");
}

// The document sits on the entity, not on the employee, hence the two joins; if either link is
// missing there is no row.
QString sqlMotoristaTrafegus() {
    return QStringLiteral(
        "SELECT F.NOME AS motorista_nome, EN.CPF_CNPJ AS cpf_moto\n"
        "FROM KAVRO_VEN.ROMANEIO R\n"
        "JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
        "JOIN KAVRO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
        "  AND R.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN R.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END");
}

// The address comes from the company itself, while the coordinates come from a client registered
// under the same tax number. That join is an outer one, so a company without such a client still
// gives an origin, with null coordinates. If several clients share the number, the lowest client
// code wins.
QString sqlOrigemEmpresaTrafegus() {
    return QStringLiteral(
        "SELECT EM.NOME_FANTASIA AS NOME_FANTASIA, EM.ENDERECO AS ENDERECO, EM.CEP AS CEP, EM.NUMERO AS NUMERO,\n"
        "       EM.BAIRRO AS BAIRRO, EM.CIDADE AS CIDADE, EM.UF AS UF,\n"
        "       C.LATITUDE AS refe_latitude, C.LONGITUDE AS refe_longitude, C.CODIGO_CLIENTE AS codigo_cliente\n"
        "FROM KAVRO_VEN.ROMANEIO R\n"
        "JOIN KAVRO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
        "LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CGC = EM.CGC\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
        "  AND R.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN R.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END\n"
        "ORDER BY C.CODIGO_CLIENTE LIMIT 1");
}

// Example for the 50 characters: a street of 60 and the number '1234' make 65, so the street is
// cut to 49 - 4 = 45, and 45 + 1 + 4 = 50. Without a number the comma still follows the street.
// DISTINCT folds orders that share the place and the loading order into one stop; as the loading
// order is among the compared columns, the same place under two loading orders stays twice.
QString sqlLocalEntregaTrafegus() {
    return QStringLiteral("SELECT ") + COLUNAS_LOCAL +
           QStringLiteral(
               ",\n"
               "       CASE WHEN LENGTH(X.RUA) + 1 + COALESCE(LENGTH(X.NUMERO), 0) > 50\n"
               "            THEN SUBSTR(X.RUA, 1, LEAST(LENGTH(X.RUA), 49) - COALESCE(LENGTH(X.NUMERO), 0))\n"
               "            ELSE X.RUA END || ',' || COALESCE(X.NUMERO, '') AS ENDERECO\n"
               "FROM (SELECT DISTINCT * FROM (") +
           LOCAIS +
           QStringLiteral(
               ") L) X\n"
               "LEFT JOIN KAVRO_FIN.CIDADE CI ON CI.ID_CIDADE = X.ID_CIDADE\n"
               "WHERE UPPER(COALESCE(X.ESTADO, ' ')) <> 'EX'\n"
               "ORDER BY X.ORDEM NULLS LAST, X.CODIGO_CLIENTE");
}

// Picks a single place, the one with the lowest loading order; ties go to the lowest client code.
// NULLS LAST lets an order without a loading order win only when no order has one. The address
// here is the street alone, neither cut nor joined with the number.
QString sqlClienteUltimaEntregaTrafegus() {
    return QStringLiteral("SELECT ") + COLUNAS_LOCAL +
           QStringLiteral(
               ", X.RUA AS ENDERECO\n"
               "FROM (") +
           LOCAIS +
           QStringLiteral(
               ") X\n"
               "LEFT JOIN KAVRO_FIN.CIDADE CI ON CI.ID_CIDADE = X.ID_CIDADE\n"
               "WHERE UPPER(COALESCE(X.ESTADO, ' ')) <> 'EX'\n"
               "ORDER BY X.ORDEM NULLS LAST, X.CODIGO_CLIENTE LIMIT 1");
}

// The shared joins give one row per invoice, so a CT-e covering three invoices would come three
// times without DISTINCT.
QString sqlConhecimentosTrafegus() {
    return QStringLiteral(
               "SELECT DISTINCT CT.NUMERO_DOCUMENTO AS NUMERO_DOCUMENTO,\n"
               "       CT.VALOR_PRESTACAO_SERVICO_TOTAL AS VALOR_PRESTACAO_SERVICO_TOTAL, CT.ID_CTE AS ID_CTE\n") +
           CONHECIMENTOS +
           QStringLiteral("  AND NS.CODIGO_CLIENTE = :CODIGO_CLIENTE\nORDER BY CT.NUMERO_DOCUMENTO, CT.ID_CTE");
}

// One CT-e's invoices are reached from the CT-e: the load record's
// condition must not lead the search (the unary plus keeps it off its
// index), else every CT-e would walk all the load record's invoices.
QString sqlNFeConhecimentosTrafegus() {
    // Works on a copy of the shared fragment, since replace() changes the string in place. Both
    // replacements look for exact text: if the fragment's wording or spacing changes, they quietly
    // do nothing, and the NF alias used in the column list is then undefined. The extra join has
    // to go in before WHERE, which is why that word is the anchor.
    return QStringLiteral(
               "SELECT NF.NUMERO_DOCUMENTO AS vnfi_numero, NS.SEQUENCIAL_PEDIDO AS vnfi_pedido, NF.VALOR_TOTAL "
               "AS vnfi_valor\n") +
           QString(CONHECIMENTOS)
               .replace(QStringLiteral("NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"),
                        QStringLiteral("+NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"))
               .replace(QStringLiteral("WHERE CT.SITUACAO"),
                        QStringLiteral("JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
                                       "WHERE CT.SITUACAO")) +
           QStringLiteral("  AND CT.ID_CTE = :ID_CTE\nORDER BY NS.SEQUENCIAL_NOTA_SAIDA");
}

// Adds the order to the shared joins only to sort by its loading order, then keeps the first CT-e.
// The same exact-text rule applies to the replacement.
QString sqlConhecimentoUltimaEntregaTrafegus() {
    return QStringLiteral(
               "SELECT CT.NUMERO_DOCUMENTO AS NUMERO_DOCUMENTO,\n"
               "       CT.VALOR_PRESTACAO_SERVICO_TOTAL AS VALOR_PRESTACAO_SERVICO_TOTAL, CT.ID_CTE AS ID_CTE\n") +
           QString(CONHECIMENTOS)
               .replace(QStringLiteral("WHERE CT.SITUACAO"),
                        QStringLiteral("JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
                                       "WHERE CT.SITUACAO")) +
           QStringLiteral("ORDER BY P.ORDEM_CARREGAMENTO NULLS LAST, CT.ID_CTE LIMIT 1");
}

}  // namespace monitoramento
