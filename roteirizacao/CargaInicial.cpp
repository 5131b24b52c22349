/*
 * Builds the queries for a router's first master data and stores the user's ticks where those
 * queries can read them. The two Grava functions walk a list, pick the rows whose SELECIONADO is 1
 * and write their codes to KAVRO.CLAUSULA_IN under fixed keys. sqlCargaInicialProduto reads key 3
 * back, so GravaFamiliasGruposSelecionados has to run before that query is opened. The client
 * query needs no stored ticks, only its period and company parameters.
 */
#include "roteirizacao/CargaInicial.h"

#include "base/U_RotinasBD.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TQuery.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"

namespace roteirizacao {

namespace {

const QString SELECIONADO = QStringLiteral("SELECIONADO");

// The lists start with SELECIONADO at 0, so a row counts only after its field has been set to 1.
bool marcada(const bd::TQuery& lista) { return lista.FieldByName(SELECIONADO).AsInteger() == 1; }

// The orders of the period by one date; the settings row says which date
// counts, each branch over its own index of the company's orders.
QString pedidosPorData(const char* coluna, bool faturamento) {
    // The EXISTS does not look at the order, so it switches the whole branch on or off. With
    // filter 'F' the billing branch gives rows; with another value, a null or no settings row the
    // NOT EXISTS branch does. The two are never both on.
    return QStringLiteral(
               "  SELECT P.CODIGO_CLIENTE, P.CODIGO_CLIENTE_REMESSA, P.SITUACAO FROM KAVRO_VEN.PEDIDO P\n"
               "  WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "    AND P.%1 BETWEEN :DATA_FATURAMENTO_INICIAL AND :DATA_FATURAMENTO_FINAL\n"
               "    AND %2 EXISTS (SELECT 1 FROM KAVRO_VEN.PARAMETROS PAR\n"
               "                   WHERE PAR.CODIGO_EMPRESA = :CODIGO_EMPRESA AND PAR.ROTEIRIZAR_PEDIDOS_FILTRO = 'F')")
        .arg(QLatin1String(coluna), faturamento ? QString() : QStringLiteral("NOT"));
}

// The delivery location's address when the client has locations, else the
// client's own.
QString doLocal(const char* coluna) {
    // The location's key decides, not the column's own value: a location with an empty column
    // gives null and is not mixed with the client's address.
    return QStringLiteral("CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.%1 ELSE C.%1 END")
        .arg(QLatin1String(coluna));
}

// The street loses its cedillas and tildes as the name does.
QString doLocalSemCedilha(const char* coluna) {
    const QString valor = doLocal(coluna);
    return qstrcmp(coluna, "ENDERECO") == 0 ? semCedilhaETil(valor) : valor;
}

// The client's coordinates, the location's only where the client has none.
QString doCliente(const char* coluna) { return QStringLiteral("COALESCE(C.%1, L.%1)").arg(QLatin1String(coluna)); }

// Oracle's TO_CHAR(x, 'FM9999999999999D00') with "." for the decimal: two
// decimals and no zero before the point below 1 (0.5 is ".50").
QString textoFormatoOracle(const QString& expressao) {
    // 0.5 is printed as "0.50" and cut to ".50"; -0.25 becomes "-0.25", then "-.25"; 12.5 stays
    // "12.50". The "%" signs of the SQL survive arg(), which replaces only a "%" followed by a
    // digit.
    const QString texto = QStringLiteral("PRINTF('%.2f', %1)").arg(expressao);
    return QStringLiteral(
               "CASE WHEN (%1) IS NULL THEN NULL"
               " WHEN %2 LIKE '0.%' THEN SUBSTR(%2, 2)"
               " WHEN %2 LIKE '-0.%' THEN '-' || SUBSTR(%2, 3)"
               " ELSE %2 END")
        .arg(expressao, texto);
}

}  // namespace

QString sqlProdutos() {
    // The inner join leaves out a group whose family does not exist.
    return QStringLiteral(
        "SELECT 0 AS SELECIONADO, G.CODIGO_GRUPO, G.DESCRICAO AS GRUPO, G.CODIGO_FAMILIA, F.DESCRICAO AS FAMILIA\n"
        "FROM KAVRO_MAT.GRUPO G\n"
        "JOIN KAVRO_MAT.FAMILIA F ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA\n"
        "WHERE G.ATIVO = 1\n"
        "ORDER BY G.CODIGO_FAMILIA, G.CODIGO_GRUPO");
}

QString sqlCargaInicialCliente() {
    // The client comes from CODIGO_CLIENTE_REMESSA when the order has one. An order with a null
    // SITUACAO counts as not cancelled, which a bare <> 'C' would lose. The DISTINCT in
    // CLIENTES_PERIODO brings a client with many orders down to one row before the locations are
    // joined.
    return QStringLiteral(
               "WITH PEDIDOS_PERIODO AS (\n%1\n  UNION ALL\n%2),\n"
               "CLIENTES_PERIODO AS (\n"
               "  SELECT DISTINCT COALESCE(CODIGO_CLIENTE_REMESSA, CODIGO_CLIENTE) AS CODIGO_CLIENTE\n"
               "  FROM PEDIDOS_PERIODO WHERE COALESCE(SITUACAO, ' ') <> 'C')\n"
               "SELECT DISTINCT %3\n"
               "FROM CLIENTES_PERIODO CP\n"
               "JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = CP.CODIGO_CLIENTE\n"
               "LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
               "LEFT JOIN KAVRO_FIN.TIPO_CADASTRO TC ON TC.CODIGO_TIPO_CADASTRO = C.CODIGO_TIPO_CADASTRO\n"
               "WHERE %4\n"
               "ORDER BY RAZAO_SOCIAL, C.CODIGO_CLIENTE, ENDERECO")
        .arg(pedidosPorData("DATA_FATURAMENTO", true), pedidosPorData("DATA_EMISSAO", false),
             colunasRegistroCliente(doLocalSemCedilha, doCliente), estadoNoPais(doLocal("UF")));
}

QString sqlCargaInicialProduto() {
    // The group is compared as text, so the CAST must give the same digits that
    // GravaFamiliasGruposSelecionados writes to CARACTER: "7" matches "7" but not "07". With no
    // pair stored under key 3 the query gives no product.
    return QStringLiteral(
               "SELECT DISTINCT PR.CODIGO_PRODUTO, PR.SEQUENCIAL_LINHA,\n"
               "       SUBSTR(PR.DESCRICAO, 1, 30) AS DESCRICAO,\n"
               "       %1 AS QUANTIDADE_CAIXA,\n"
               "       %2 AS PESO_BRUTO,\n"
               "       %3 AS PESO_LIQUIDO,\n"
               "       'A' AS SITUACAO\n"
               "FROM KAVRO_VEN.PRODUTO PR\n"
               "JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
               "WHERE PR.SITUACAO = 0\n"
               "  AND EXISTS (SELECT 1 FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 3\n"
               "              AND CI.NUMERO = M.CODIGO_FAMILIA AND CI.CARACTER = CAST(M.CODIGO_GRUPO AS TEXT))\n"
               "ORDER BY DESCRICAO, PR.CODIGO_PRODUTO")
        .arg(textoFormatoOracle(QStringLiteral("PR.QUANTIDADE_CAIXA")),
             textoFormatoOracle(QStringLiteral("PR.PESO_BRUTO")),
             textoFormatoOracle(QStringLiteral("PR.PESO_LIQUIDO")));
}

int GravaFamiliasGruposSelecionados(bd::TQuery& lista) {
    // Cleared before the list is looked at, so that a closed or empty list also removes the pairs
    // of an earlier choice.
    LimpaClausulaIn(3);
    LimpaClausulaIn(4);
    if (!lista.Active() || lista.IsEmpty()) return 0;
    bd::TQuery familia;
    bd::consultaNoModulo(familia, QStringLiteral("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) "
                                                 "VALUES (3, :FAMILIA, :GRUPO)"));
    int gravados = 0;
    // The walk moves the list's own cursor and leaves it at the end; a caller that needs the
    // current row has to go back to it.
    for (lista.First(); !lista.Eof(); lista.Next()) {
        if (!marcada(lista)) continue;
        const int codigoFamilia = lista.FieldByName(QStringLiteral("CODIGO_FAMILIA")).AsInteger();
        const int codigoGrupo = lista.FieldByName(QStringLiteral("CODIGO_GRUPO")).AsInteger();
        familia.ParamByName(QStringLiteral("FAMILIA")).SetAsInteger(codigoFamilia);
        familia.ParamByName(QStringLiteral("GRUPO")).SetAsString(QString::number(codigoGrupo));
        familia.ExecSQL();
        // Called once per ticked row, so a group code ticked under two families is passed twice,
        // and the count returned is of rows, not of distinct groups.
        InsereClausulaIn(4, rtl::Variant(codigoGrupo));
        ++gravados;
    }
    return gravados;
}

int GravaVeiculosSelecionados(bd::TQuery& lista) {
    LimpaClausulaIn(2);
    if (!lista.Active() || lista.IsEmpty()) return 0;
    // The codes are gathered first and written by one call after the walk, which leaves the list
    // at its end.
    QList<qint64> veiculos;
    for (lista.First(); !lista.Eof(); lista.Next())
        if (marcada(lista)) veiculos << lista.FieldByName(QStringLiteral("CODIGO")).AsLargeInt();
    insereClausulaInNumeros(2, veiculos);
    return static_cast<int>(veiculos.size());
}

}  // namespace roteirizacao
