#include "roteirizacao/ConsultasRoteirizacao.h"

#include <QStringList>

namespace roteirizacao {

namespace {

// COALESCE skips only nulls: an average weight stored as 0 stays 0 and does not fall back to the
// product's net weight. That is why expressaoVolumesItem tests for 0 before it divides.
const QString PESO_MEDIO = QStringLiteral("COALESCE(I.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)");
// Used only in the comparison with 'KG'. With both units null the comparison is not true, and the
// item is valued like one not priced by weight.
const QString UNIDADE_PESO = QStringLiteral("COALESCE(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA)");

// "X, or QUANTIDADE when X is empty or 0".
QString ouQuantidade(const QString& coluna) {
    // Null and 0 both mean "not recorded" here. If QUANTIDADE is null too the result is null,
    // which SUM leaves out.
    return QStringLiteral("CASE WHEN COALESCE(I.%1, 0) = 0 THEN I.QUANTIDADE ELSE I.%1 END").arg(coluna);
}

// The address comes from the delivery location the order names, else from
// the delivery client.
QString doEndereco(const QString& coluna) {
    // The choice hangs on the location's key, so the whole address comes from one source; a null
    // in the location's column is not filled from the client.
    return QStringLiteral("CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.%1 ELSE C.%1 END").arg(coluna);
}

// The company's orders whose date chosen by ROTEIRIZAR_PEDIDOS_FILTRO lies in
// the period: one branch per date, each over its own index, so the cost
// follows the period and not the table.
QString periodo() {
    // The filter values exclude one another, so UNION ALL cannot bring an order twice for one
    // settings row. A company without a settings row, or with a filter other than F, E or T, gets
    // no orders.
    QStringList ramos;
    const std::pair<const char*, const char*> datas[] = {
        {"F", "DATA_FATURAMENTO"}, {"E", "DATA_EMISSAO"}, {"T", "DATA_ENTREGA"}};
    for (const auto& [filtro, coluna] : datas)
        ramos << QStringLiteral(
                     "  SELECT P.SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PARAMETROS PAR\n"
                     "  JOIN KAVRO_VEN.PEDIDO P ON P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                     "   AND P.%2 BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
                     "  WHERE PAR.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PAR.ROTEIRIZAR_PEDIDOS_FILTRO = '%1'")
                     .arg(QLatin1String(filtro), QLatin1String(coluna));
    return QStringLiteral("PERIODO AS (\n") + ramos.join(QStringLiteral("\n  UNION ALL\n")) + QStringLiteral(")");
}

// One of an order's totals: its items with their products (an item without
// a product does not count), summed; 0 for none.
QString total(const QString& expressao, const char* nome) {
    // A subquery of its own for each total, so the items never multiply the order's row in the
    // outer query. SUM over no items is null, hence the COALESCE around it. The expression passed
    // in may use only I, PR and the outer P.
    return QStringLiteral(
               "COALESCE((SELECT SUM(%1) FROM KAVRO_VEN.ITEM_PEDIDO I"
               " JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
               " WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), 0) AS %2")
        .arg(expressao, QLatin1String(nome));
}

}  // namespace

QString expressaoVolumesItem() {
    // For a product not sold by unit the quantity is divided by the average weight: 50 over 20
    // gives 2.5 volumes, and 5 over 20 gives 0.25, raised to 1. The factor 1.0 forces a real
    // division, since whole numbers could give 2 for the first case. A null QUANTIDADE fails the
    // comparison and also ends at 1. Nothing is rounded.
    return QStringLiteral(
               "CASE WHEN I.EXPEDIDO = 1 THEN %1"
               " WHEN PR.TIPO_UNIDADE_MEDIDA = 'U' THEN COALESCE(I.QUANTIDADE, 1)"
               " WHEN %2 = 0 THEN 1"  // no weight to divide by: the rule's floor
               " WHEN I.QUANTIDADE / (%2 * 1.0) >= 1 THEN I.QUANTIDADE / (%2 * 1.0)"
               " ELSE 1 END")
        .arg(ouQuantidade(QStringLiteral("QUANTIDADE_EXPEDIDO")), PESO_MEDIO);
}

QString expressaoPesoItem() {
    // The recorded QUANTIDADE_PESO is used only when EXPEDIDO is 1 and MODO_EMBARQUE is something
    // other than 'B'; a null mode counts as 'B'. Otherwise a product sold by unit weighs quantity
    // times average weight, 10 times 2.5 being 25, and for the others the quantity already is the
    // weight.
    return QStringLiteral(
               "CASE WHEN I.EXPEDIDO = 1 AND COALESCE(I.MODO_EMBARQUE, 'B') <> 'B' THEN %1"
               " WHEN PR.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE * %2"
               " ELSE COALESCE(I.QUANTIDADE, 0) END")
        .arg(ouQuantidade(QStringLiteral("QUANTIDADE_PESO")), PESO_MEDIO);
}

QString expressaoValorItem() {
    // True for a product sold by unit whose price is per kilogram, so its quantity must be turned
    // into weight before it is multiplied by the price.
    const QString unidadeKg = QStringLiteral("PR.TIPO_UNIDADE_MEDIDA = 'U' AND %1 = 'KG'").arg(UNIDADE_PESO);
    // Ten units of 2.5 net weight at 4 per KG are worth 25 * 4 = 100; priced by unit they would be
    // 10 * 4 = 40. With EXPEDIDO 1 and a QUANTIDADE_PESO of 26 the first becomes 104. The
    // conversion uses PESO_LIQUIDO and not the average weight of expressaoPesoItem. Each item is
    // rounded to 2 decimals before total adds them up, so the sum is of rounded amounts; a null
    // price or weight makes the item 0.
    return QStringLiteral(
               "COALESCE(ROUND(CASE WHEN I.EXPEDIDO = 1 THEN"
               " CASE WHEN %1 THEN CASE WHEN COALESCE(I.QUANTIDADE_PESO, 0) = 0"
               " THEN I.QUANTIDADE * PR.PESO_LIQUIDO ELSE I.QUANTIDADE_PESO END"
               " WHEN PR.TIPO_UNIDADE_MEDIDA = 'U' THEN %2"
               " ELSE %3 END"
               " ELSE"
               " CASE WHEN %1 THEN I.QUANTIDADE * PR.PESO_LIQUIDO"
               " WHEN PR.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE"
               " ELSE COALESCE(I.QUANTIDADE, 0) END"
               " END * I.VALOR_UNITARIO, 2), 0)")
        .arg(unidadeKg, ouQuantidade(QStringLiteral("QUANTIDADE_EXPEDIDO")),
             ouQuantidade(QStringLiteral("QUANTIDADE_PESO")));
}

// Columns, joins and conditions grow side by side, and each part that depends on the list must be
// added under the same test in all three: CAT, TC and PCP exist only for Pendentes, PI only for
// Enviados. A column taken from one of them outside its test makes the statement invalid. The
// parameters to bind are CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL and ID_JANELA_ENTREGA, the same
// for each list.
QString sqlListaPedidos(ListaPedidos lista) {
    const bool pendentes = lista == ListaPedidos::Pendentes;
    const bool enviados = lista == ListaPedidos::Enviados;

    QStringList colunas{
        QStringLiteral("0 AS SELECIONADO"),
        QStringLiteral("P.SEQUENCIAL_PEDIDO"),
        QStringLiteral("P.SITUACAO"),
    };
    if (pendentes) colunas << QStringLiteral("P.SITUACAO_SINTEGRA");
    // A fixed text is enough, because the conditions below let only orders with situation 'B' into
    // this list. Enviados has no SITUACAO_SINTEGRA column at all.
    if (lista == ListaPedidos::Inconsistentes) colunas << QStringLiteral("'Bloqueado na SEFAZ' AS SITUACAO_SINTEGRA");
    colunas << QStringLiteral("P.DATA_EMISSAO") << QStringLiteral("P.DATA_ENTREGA")
            << QStringLiteral("P.SEQUENCIAL_ROMANEIO");
    if (pendentes) colunas << QStringLiteral("P.CODIGO_EMPRESA");
    // PEDIDO_INATIVO is 'S' or null, and can be 'S' only for Enviados, since the other lists shut
    // out situation 'C'. TEMPO_SERVICO falls back to 20 when either hour is missing, not only when
    // both are.
    colunas << QStringLiteral("CASE WHEN P.SITUACAO = 'C' THEN 'S' END AS PEDIDO_INATIVO")
            << QStringLiteral("SUBSTR(COALESCE(P.OBSERVACAO_PEDIDO, C.NOME_FANTAZIA), 1, 20) AS OBSERVACAO_PEDIDO")
            << QStringLiteral(
                   "CASE WHEN P.HORA_INICIAL IS NULL OR P.HORA_FINAL IS NULL THEN 20"
                   " ELSE P.HORA_FINAL - P.HORA_INICIAL END AS TEMPO_SERVICO")
            << total(expressaoVolumesItem(), "TOTAL_QTDE") << total(expressaoPesoItem(), "TOTAL_PESO")
            << total(expressaoValorItem(), "VALOR_TOTAL") << QStringLiteral("C.CODIGO_CLIENTE")
            << QStringLiteral("C.RAZAO_SOCIAL") << QStringLiteral("C.NOME_FANTAZIA");
    if (pendentes)
        colunas << QStringLiteral("C.CGC") << QStringLiteral("C.TIPO_PESSOA") << QStringLiteral("C.INSCRICAO_ESTADUAL")
                << QStringLiteral("C.E_MAIL") << QStringLiteral("C.CONTATO") << QStringLiteral("C.ID_INTEGRACAO_RAVEX");
    // The street and number are joined as "RUA A, 10", without the comma when the number is null.
    // Missing parts become a blank, and a missing number '0', so these columns are not null for an
    // order without a full address.
    colunas << QStringLiteral("C.ID_SETOR_ENTREGA")
            << QStringLiteral("COALESCE(%1, '') || CASE WHEN %2 IS NOT NULL THEN ', ' || %2 ELSE '' END AS ENDERECO")
                   .arg(doEndereco(QStringLiteral("ENDERECO")), doEndereco(QStringLiteral("NUMERO")))
            << QStringLiteral("COALESCE(%1, '0') AS NUMERO").arg(doEndereco(QStringLiteral("NUMERO")))
            << QStringLiteral("COALESCE(%1, ' ') AS BAIRRO").arg(doEndereco(QStringLiteral("BAIRRO")))
            << QStringLiteral("COALESCE(%1, ' ') AS CIDADE").arg(doEndereco(QStringLiteral("CIDADE")))
            << QStringLiteral("COALESCE(%1, ' ') AS UF").arg(doEndereco(QStringLiteral("UF")))
            << QStringLiteral("COALESCE(UFE.NOME, ' ') AS ESTADO")
            << QStringLiteral("SUBSTR(\"KAVRO.SO_NUMERO\"(%1), 1, 10) AS CEP").arg(doEndereco(QStringLiteral("CEP")))
            << QStringLiteral(
                   "SUBSTR(\"KAVRO.SO_NUMERO\"(\"KAVRO_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE\"(C.ID_ENTIDADE, "
                   "NULL)), 1, 20) AS TELEFONE")
            << QStringLiteral(
                   "SUBSTR(\"KAVRO.SO_NUMERO\"(\"KAVRO_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE\"(C.ID_ENTIDADE, "
                   "NULL)), 1, 20) AS FAX")
            << QStringLiteral("'A' AS ID_ENTRADA") << QStringLiteral("RV.SEQUENCIAL_REGIAO_VENDA")
            << QStringLiteral("RV.NOME") << QStringLiteral("R.NOME_FANTASIA AS REPRESENTANTE");
    if (pendentes)
        colunas << QStringLiteral("R.CODIGO_REPRESENTANTE")
                << QStringLiteral("COALESCE(CAT.CONSULTA_SIT_CLIENTE_SEFAZ, 0) AS CONSULTA_SEFAZ")
                << QStringLiteral("TC.DESCRICAO AS DESCRICAO_TIPO_CLIENTE");
    colunas << QStringLiteral("SE.DESCRICAO AS DESCRICAO_SETOR_ENTREGA");
    if (enviados) colunas << QStringLiteral("PI.NOME_ARQUIVO");

    QStringList sql;
    sql << QStringLiteral("WITH ") + periodo();
    sql << QStringLiteral("SELECT ") + colunas.join(QStringLiteral(",\n       "));
    // PERIODO gives only order numbers, so P is joined again for the columns, and PAR for the
    // situation the conditions compare with. The joins up to R are inner: an order without a
    // representative, or whose client's UF is not in ESTADO, is left out, even though UFC supplies
    // no column.
    sql << QStringLiteral("FROM PERIODO PE")
        << QStringLiteral("JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO")
        << QStringLiteral("JOIN KAVRO_VEN.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = P.CODIGO_EMPRESA")
        << QStringLiteral(
               "JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)")
        << QStringLiteral("JOIN KAVRO_MAT.ESTADO UFC ON UFC.UF = C.UF")
        << QStringLiteral("JOIN KAVRO_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE");
    // The category is required, so a pending order without one is dropped. TC and PCP are left
    // joins, and the production condition further down has to allow for a missing PCP row.
    if (pendentes)
        sql << QStringLiteral(
                   "JOIN KAVRO_VEN.CATEGORIA_PEDIDO CAT ON CAT.CODIGO_CATEGORIA_PEDIDO = P.CODIGO_CATEGORIA_PEDIDO")
            << QStringLiteral("LEFT JOIN KAVRO_FIN.TIPO_CLIENTE TC ON TC.CODIGO_TIPO_CLIENTE = C.CODIGO_TIPO_CLIENTE")
            << QStringLiteral("LEFT JOIN KAVRO_PCP.PARAMETROS PCP ON PCP.CODIGO_EMPRESA = P.CODIGO_EMPRESA");
    // A join and not an EXISTS, because the list shows PI.NOME_ARQUIVO. An order appears once for
    // each of its integration rows with 'E'.
    if (enviados)
        sql << QStringLiteral(
            "JOIN KAVRO_VEN.PEDIDO_INTEGRACAO PI ON PI.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
            " AND PI.SITUACAO_INTEGRACAO = 'E'");
    // Left joins, so orders without a location, region or sector stay in the list. L has to come
    // before UFE, whose ON clause already reads L through doEndereco.
    sql << QStringLiteral(
               "LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA")
        << QStringLiteral("LEFT JOIN KAVRO_MAT.ESTADO UFE ON UFE.UF = %1").arg(doEndereco(QStringLiteral("UF")))
        << QStringLiteral(
               "LEFT JOIN KAVRO_FIN.REGIAO_VENDA RV ON RV.SEQUENCIAL_REGIAO_VENDA = C.SEQUENCIAL_REGIAO_VENDA")
        << QStringLiteral("LEFT JOIN KAVRO_VEN.SETOR_ENTREGA SE ON SE.ID_SETOR_ENTREGA = C.ID_SETOR_ENTREGA");

    // These hold for each list: at least one item still has no ROTULO, and the client belongs to
    // the chosen window. ID_JANELA_ENTREGA 0 takes all clients, including those with a null
    // window.
    QStringList condicoes{
        QStringLiteral("EXISTS (SELECT 1 FROM KAVRO_VEN.ITEM_PEDIDO IR WHERE IR.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
                       " AND IR.ROTULO IS NULL)"),
        QStringLiteral("(:ID_JANELA_ENTREGA = 0 OR COALESCE(C.ID_JANELA_ENTREGA, 0) = :ID_JANELA_ENTREGA)"),
    };
    // Pendentes and Inconsistentes share these conditions and are split by the last one, so no
    // order is in both; a null situation counts as 'N' and goes to Pendentes. A single row in
    // PEDIDO_INTEGRACAO, whatever its situation, takes the order out of both.
    if (!enviados) {
        condicoes << QStringLiteral("P.FECHADO = 1") << QStringLiteral("P.SITUACAO = PAR.ROTEIRIZAR_PEDIDOS")
                  << QStringLiteral("P.SITUACAO NOT IN ('C', 'R')")
                  << QStringLiteral(
                         "NOT EXISTS (SELECT 1 FROM KAVRO_VEN.PEDIDO_INTEGRACAO PI"
                         " WHERE PI.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)")
                  << (pendentes ? QStringLiteral("COALESCE(P.SITUACAO_SINTEGRA, 'N') <> 'B'")
                                : QStringLiteral("COALESCE(P.SITUACAO_SINTEGRA, 'N') = 'B'"));
    }
    // Without a PCP row the COALESCE gives 0 and the order passes. With the setting at 1 it passes
    // only if SITUACAO_PRODUCAO is null, 'ES' or 'FI'.
    if (pendentes)
        condicoes << QStringLiteral(
            "(COALESCE(PCP.UTILIZA_PRODUCAO_ENCOMENDA, 0) = 0"
            " OR (PCP.UTILIZA_PRODUCAO_ENCOMENDA = 1"
            " AND COALESCE(P.SITUACAO_PRODUCAO, 'ES') IN ('ES', 'FI')))");
    sql << QStringLiteral("WHERE ") + condicoes.join(QStringLiteral("\n  AND "));
    sql << QStringLiteral("ORDER BY P.SEQUENCIAL_PEDIDO");
    return sql.join(QLatin1Char('\n'));
}

// Company 7 shows as " 07 - " and its name. ORDER BY 2 sorts by that text, where the zero on the
// left keeps 07 before 10.
QString sqlEmpresas() {
    // The code as Oracle's format '09' writes it: a sign position and two digits.
    return QStringLiteral(
        "SELECT E.CODIGO_EMPRESA,\n"
        "       ' ' || SUBSTR('00' || E.CODIGO_EMPRESA, -2) || ' - ' || E.RAZAO_SOCIAL AS RAZAO_SOCIAL\n"
        "FROM KAVRO_FIS.EMPRESA E\n"
        "WHERE \"KAVRO.PERMISSAO_EMPRESA\"(E.CODIGO_EMPRESA) = 1\n"
        "ORDER BY 2");
}

QString sqlParametros() {
    return QStringLiteral("SELECT * FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
}

// BETWEEN includes both ends, so a data_final at midnight would lose the rest of the last day;
// fimDoDia gives a bound that keeps it. A SITUACAO other than 'P' or 'F' has a null SITUACAODESC.
QString sqlRetornos() {
    return QStringLiteral(
        "SELECT R.CODIGO_EMPRESA, R.ID_RETORNO_ROTEIRIZADOR, R.DATA_IMPORTACAO,\n"
        "       CASE R.SITUACAO WHEN 'P' THEN 'Pendente' WHEN 'F' THEN 'Finalizado' END AS SITUACAODESC,\n"
        "       R.SITUACAO, R.ARQUIVO, R.NOME_ARQUIVO, R.INCONSISTENCIAS\n"
        "FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR R\n"
        "WHERE R.CODIGO_EMPRESA = :codigo_empresa\n"
        "  AND R.DATA_IMPORTACAO BETWEEN :data_inicial AND :data_final\n"
        "ORDER BY R.ID_RETORNO_ROTEIRIZADOR");
}

// SELECIONADO and CODIGO are the names GravaVeiculosSelecionados reads, so the aliases must stay.
// The left joins keep a vehicle with no model, owner or denomination. There is no ORDER BY, so the
// order of the rows is not fixed.
QString sqlVeiculos() {
    return QStringLiteral(
        "SELECT 0 AS SELECIONADO, E.CODIGO_EQUIPAMENTO AS CODIGO, E.NUMERO_PLACA, E.UF_PLACA,\n"
        "       M.DESCRICAO AS MODELO, PR.DESCRICAO AS PROPRIETARIO, D.DESCRICAO AS DENOMINACAO,\n"
        "       E.ID_INTEGRACAO_RAVEX\n"
        "FROM KAVRO_FRO.EQUIPAMENTO E\n"
        "LEFT JOIN KAVRO_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO\n"
        "LEFT JOIN KAVRO_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
        "LEFT JOIN KAVRO_FRO.DENOMINACAO D ON D.CODIGO_DENOMINACAO = E.CODIGO_DENOMINACAO\n"
        "WHERE E.CODIGO_EQUIPAMENTO IS NOT NULL AND E.ATIVO_INATIVO = 'A'");
}

// The time is added as a fraction of a day, 86399 of 86400 seconds, to the day's date alone, so a
// time already in `dia` does not push the result into the next day.
rtl::TDateTime fimDoDia(rtl::TDateTime dia) { return dia.data() + rtl::TDateTime::EncodeTime(23, 59, 59).dias(); }

}  // namespace roteirizacao
