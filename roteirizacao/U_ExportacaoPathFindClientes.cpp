/*
 * Writes the client file of the router from a database query, and builds the SQL for that query.
 * sqlRemessaCliente joins the column list of colunasRegistroCliente to the ticked orders' clients,
 * and registroClientePathFind reads those columns back by their aliases, so an alias changed in
 * one must change in the other. gravaArquivoClientes opens the query, writes a record per row and
 * returns the file's name; ExportaClientesPathFind is its form with decimal points.
 */
#include "roteirizacao/U_ExportacaoPathFindClientes.h"

#include <QStringBuilder>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/TQuery.h"
#include "roteirizacao/CamposRemessa.h"
#include "roteirizacao/ExecucaoExportacao.h"
#include "roteirizacao/SqlRemessa.h"
#include "roteirizacao/U_ArquivoRemessa.h"

namespace roteirizacao {

namespace {

// The choice hangs on the delivery place's key, not on the column: once an order names a place
// that exists, its empty fields are taken as they are and are not filled from the client's.
// `coluna` must exist in both tables, since the CASE names it in each.
QString doEndereco(const char* coluna) {
    return QStringLiteral("CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.%1 ELSE C.%1 END")
        .arg(QLatin1String(coluna));
}

}  // namespace

QString colunasRegistroCliente(const std::function<QString(const char*)>& endereco,
                               const std::function<QString(const char*)>& coordenada) {
    // Without COALESCE, a null street or number would make the whole concatenated address null.
    // When the two are too long, room is made from 49 characters, leaving one for the comma: a
    // street of 60 with a number of 4 keeps 49 - 4 = 45, and 45 + 1 + 4 = 50. GREATEST stops a
    // very long number from giving a negative length.
    const QString rua = QStringLiteral("TRIM(COALESCE(%1, ''))").arg(endereco("ENDERECO"));
    const QString numero = QStringLiteral("TRIM(COALESCE(%1, ''))").arg(endereco("NUMERO"));
    // Street, comma and number in 50 characters: the street gives way, the
    // number is always kept whole.
    const QString enderecoCompleto =
        QStringLiteral(
            "CASE WHEN LENGTH(%1) + 1 + LENGTH(%2) > 50"
            " THEN SUBSTR(%1, 1, GREATEST(LEAST(LENGTH(%1), 49) - LENGTH(%2), 0)) ELSE %1 END || ',' || %2")
            .arg(rua, numero);
    // The texts go in by number, not by place in the SQL, and in a single arg call, so a "%"
    // inside an inserted expression is not taken for a placeholder. A client whose SITUACAO is
    // null falls to the ELSE and gets '1'.
    return QStringLiteral(
               "C.CODIGO_CLIENTE,\n"
               "       SUBSTR(%8, 1, 30) AS RAZAO_SOCIAL,\n"
               "       %1 AS ENDERECO,\n"
               "       SUBSTR(%2, 1, 30) AS MUNICIPIO,\n"
               "       SUBSTR(%3, 1, 30) AS BAIRRO,\n"
               "       %4 AS ESTADO,\n"
               "       SUBSTR(\"KAVRO.SO_NUMERO\"(%5), 1, 10) AS CEP,\n"
               "       SUBSTR(TC.CODIGO, 1, 5) AS CANAL,\n"
               "       CASE WHEN C.SITUACAO = 'A' THEN '0' ELSE '1' END AS SITUACAO,\n"
               "       SUBSTR(%6, 1, 10) AS LATITUDE,\n"
               "       SUBSTR(%7, 1, 10) AS LONGITUDE,\n"
               "       '0000' AS HORA_INICIAL,\n"
               "       '0000' AS HORA_FINAL,\n"
               "       SUBSTR(REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', ''), 1, 14) AS CNPJ")
        .arg(enderecoCompleto, endereco("CIDADE"), endereco("BAIRRO"), endereco("UF"), endereco("CEP"),
             coordenada("LATITUDE"), coordenada("LONGITUDE"), semCedilhaETil(QStringLiteral("C.RAZAO_SOCIAL")));
}

// Only these three capitals change: "AÇÕES" becomes "ACOES", while "É" and lower-case letters pass
// as they are.
QString semCedilhaETil(const QString& texto) {
    return QStringLiteral("REPLACE(REPLACE(REPLACE(%1, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')").arg(texto);
}

// A null state counts as an empty one, so the condition is false rather than null. It has no
// parentheses of its own: a caller that joins it with OR or NOT must add them.
QString estadoNoPais(const QString& uf) {
    return QStringLiteral("COALESCE(%1, '') <> '' AND UPPER(%1) <> 'EX'").arg(uf);
}

// The order's CODIGO_CLIENTE_REMESSA, when set, takes the place of its client. The outer DISTINCT
// is still needed, as two delivery places of a client can give the same record. An order whose
// client is not found gives no row, but a client without a registration type stays, with a null
// CANAL.
QString sqlRemessaCliente() {
    // The record is built once per client and delivery place, not once per
    // order: a client has many orders in a run.
    return QStringLiteral(
               "SELECT DISTINCT %1\n"
               "FROM (SELECT DISTINCT COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) AS CODIGO_CLIENTE,\n"
               "                      P.SEQUENCIAL_LOCAL_ENTREGA\n"
               "      FROM KAVRO_VEN.PEDIDO P\n"
               "      WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
               "        AND %2) P\n"
               "JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
               "LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
               "LEFT JOIN KAVRO_FIN.TIPO_CADASTRO TC ON TC.CODIGO_TIPO_CADASTRO = C.CODIGO_TIPO_CADASTRO\n"
               "WHERE %3\n"
               "ORDER BY RAZAO_SOCIAL, C.CODIGO_CLIENTE, ENDERECO")
        .arg(colunasRegistroCliente(doEndereco, doEndereco), naClausulaIn(QStringLiteral("P.SEQUENCIAL_PEDIDO"), 1),
             estadoNoPais(doEndereco("UF")));
}

// The widths must add up to the 237 characters of the record: 2 + 15 + 30 + 50 + 30 + 30 + 20 + 10
// + 5 + 1, then 10 + 1 twice for the coordinates and their blanks, then 4 + 4 + 14. The comma
// replaces one character by one, so it does not move the columns.
QString registroClientePathFind(const bd::TQuery& q, bool virgulaDecimal) {
    const auto coordenada = [&](const char* coluna) {
        const QString texto = q.FieldByName(QString::fromLatin1(coluna)).AsString();
        return FormataCampo(virgulaDecimal ? SubstituiTexto(texto, QStringLiteral("."), QStringLiteral(",")) : texto,
                            u'A', 10, true);
    };
    return QStringLiteral("10") % Campo(q, "CODIGO_CLIENTE", u'A', 15, true) %
           Campo(q, "RAZAO_SOCIAL", u'A', 30, true) % Campo(q, "ENDERECO", u'A', 50, true) %
           Campo(q, "MUNICIPIO", u'A', 30, true) % Campo(q, "BAIRRO", u'A', 30, true) %
           Campo(q, "ESTADO", u'A', 20, true) % Campo(q, "CEP", u'A', 10) % Campo(q, "CANAL", u'A', 5) %
           Campo(q, "SITUACAO", u'A', 1) % coordenada("LATITUDE") % QStringLiteral(" ") % coordenada("LONGITUDE") %
           QStringLiteral(" ") % Campo(q, "HORA_INICIAL", u'A', 4) % Campo(q, "HORA_FINAL", u'A', 4) %
           Campo(q, "CNPJ", u'A', 14);
}

QString gravaArquivoClientes(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Consulta,
                             ProgressoExportacao& progresso, bool virgulaDecimal) {
    QString nome;
    executaExportacao(QStringLiteral("clientes"), {&Consulta}, progresso, [&] {
        abreConsultaEmpresa(Consulta, CodigoEmpresa);
        ArquivoRemessa arquivo(Caminho, QStringLiteral("REMESSA_CLIENTE"));
        gravaLinhasConsulta(Consulta, arquivo, progresso, [virgulaDecimal](const bd::TQuery& q) {
            return registroClientePathFind(q, virgulaDecimal);
        });
        // Read after the lines are written, because the name is settled only when the file is: a
        // taken name gets "_1" or a higher counter.
        nome = arquivo.nome();
    });
    return nome;
}

}  // namespace roteirizacao

QString ExportaClientesPathFind(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Consulta,
                                roteirizacao::ProgressoExportacao& progresso) {
    return roteirizacao::gravaArquivoClientes(Caminho, CodigoEmpresa, Consulta, progresso, false);
}
