/*
 * Sends an invoiced load to Ravex as a trip with its deliveries, invoices and invoice items, and
 * cancels such a trip. enviaViagem walks the levels from the top down, because the address of a
 * lower level carries the ids the service gave to the levels above it. Each send describes itself
 * in an Operacao; executa makes the call and stores the returned id in the database, and the
 * queries are then reopened to see it. The methods share the current rows of those queries and the
 * current keys kept in the form, so both must be set before a send.
 */
#include "monitoramento/ViagemFaturadaRavex.h"

#include <vector>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rede/Endereco.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace monitoramento {

namespace {

// Stands in the log as the text sent by a GET, and is the body handed to the call.
const QByteArray VAZIO = "{}";
const QString VERIFIQUE = QStringLiteral(", verifique no console de integração");
const QString VERIQUE = QStringLiteral(", verique no console de integração");
const QString ISO = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

std::string texto(const bd::TQuery& q, const char* nome) { return q.campoTexto(nome).toStdString(); }

// Weights, values and quantities: the field's text with a decimal point.
std::string ponto(const bd::TQuery& q, const char* nome) {
    // Only the first comma is changed: "1234,5" becomes "1234.5", and a text without a comma goes
    // as it is. The field's text must therefore come without thousands separators, as "1.234,56"
    // would end up with two points.
    QString t = q.campoTexto(nome);
    const qsizetype virgula = t.indexOf(u',');
    if (virgula >= 0) t[virgula] = u'.';
    return t.toStdString();
}

// Runs one UPDATE with a value and a key, both bound as parameters. The query object is local, so
// the class's open queries keep their current rows while a loop over them calls this.
void executaSql(const QString& sql, const QString& parametro, const QString& valor, const QString& chave,
                const QString& valorChave) {
    bd::TQuery q;
    bd::ConsultaNoModulo(q, sql);
    // A null QString writes SQL NULL, while an empty one that is not null is written as a text.
    // The cancellation clears the ids by passing QString(), so a literal "" there would not do the
    // same.
    if (valor.isNull())
        q.ParamByName(parametro).SetValue(rtl::Variant::Null());
    else
        q.ParamByName(parametro).SetAsString(valor);
    q.ParamByName(chave).SetAsString(valorChave);
    q.ExecSQL();
}

// A company code of 0 lets the load's own company through, whatever it is; another code must be
// equal to it. The text relies on the alias R for ROMANEIO in each query that includes it.
const QString FILTRO_EMPRESA =
    QStringLiteral("R.CODIGO_EMPRESA = CASE WHEN :codigo_empresa = 0 THEN R.CODIGO_EMPRESA ELSE :codigo_empresa END");

}  // namespace

// Prepares the text of each query once; the parameters are set by abreViagem, openQuerys, abreNota
// and abreItens just before they open them. The column aliases are what the document methods read
// by name, so an alias and its reader have to change together.
ViagemFaturadaRavex::ViagemFaturadaRavex(IntegracaoMonitoramentoViagens& form, SaidaLog& saida)
    : f_(form), saida_(saida) {
    // Not cancelled, not cross-docked and without a returned invoice.
    const QString viagem = QStringLiteral(
        "SELECT R.SEQUENCIAL_ROMANEIO AS identificador,\n"
        "       NS.PESO_BRUTO AS pesobrutototal, NS.PESO_LIQUIDO AS pesoliquidototal,\n"
        "       NS.QUANTIDADE_VOLUMES AS quantidadecaixas, NS.VALOR AS valor, R.KM_FINAL AS kmestimado,\n"
        "       0 AS temperaturaminima, 0 AS temperaturamaxima, 0 AS divisaoempresarial, 0 AS origemid, 0 AS destinoid,\n"
        "       0 AS tabelafreteid, 0 AS motoristaid, 0 AS viagemplanejadaid, 0 AS projetoid, 'DIS' AS tipo,\n"
        "       PA.ID_EMBARCADOR_RAVEX AS id_embarcador_ravex, PA.ID_EMPRESA_RAVEX AS unidadeid,\n"
        "       PR.ID_INTEGRACAO_RAVEX AS cooperativaid, PR.ID_INTEGRACAO_RAVEX AS transportadoraid,\n"
        "       E.ID_INTEGRACAO_RAVEX AS veiculoid, COALESCE(R.ID_VIAGEM_MONITORAMENTO, '0') AS id_monitoramento\n"
        "FROM KAVRO_VEN.ROMANEIO R\n"
        "JOIN KAVRO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
        "CROSS JOIN KAVRO.CONFIG_KAVRO CK\n"
        "LEFT JOIN KAVRO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
        "LEFT JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
        "LEFT JOIN KAVRO_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
        "LEFT JOIN (SELECT SEQUENCIAL_ROMANEIO, SUM(PESO_BRUTO) AS PESO_BRUTO, SUM(PESO_LIQUIDO) AS PESO_LIQUIDO,\n"
        "                  SUM(QUANTIDADE_VOLUMES) AS QUANTIDADE_VOLUMES, SUM(VALOR_TOTAL) AS VALOR\n"
        "           FROM KAVRO_MAT.NOTA_SAIDA GROUP BY SEQUENCIAL_ROMANEIO) NS\n"
        "       ON NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND ") + FILTRO_EMPRESA + QStringLiteral("\n"
        "  AND COALESCE(R.SITUACAO, ' ') <> 'C' AND COALESCE(R.TRANSBORDO_CARGA, 0) = 0\n"
        "  AND NOT EXISTS (SELECT 1 FROM KAVRO_VEN.PEDIDO P\n"
        "                  JOIN KAVRO_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "                  JOIN KAVRO_MAT.NOTA_DEVOLUCAO D ON D.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA\n"
        "                  WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)");
    // A load without a trip id gives '0' in id_monitoramento, the value enviaViagem compares with
    // to decide whether to send the trip. The weights, volumes and value are summed for each load
    // in a subselect, so the other joins cannot inflate them.
    bd::ConsultaNoModulo(Q_ViagemFaturada, viagem);
    bd::ConsultaNoModulo(qryVerificaRomaneio, viagem);
    // In delivery order: the last loaded first.
    bd::ConsultaNoModulo(Q_Entregas, QStringLiteral(
        "SELECT ROW_NUMBER() OVER (ORDER BY P.ORDEM_CARREGAMENTO DESC NULLS FIRST, P.SEQUENCIAL_PEDIDO) AS sequencia,\n"
        "       1 AS quantidadeestimadanotasfiscais,\n"
        "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.LATITUDE ELSE C.LATITUDE END AS latitude,\n"
        "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.LONGITUDE ELSE C.LONGITUDE END AS longitude,\n"
        "       (SELECT SUM(S.PESO_BRUTO) FROM KAVRO_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) AS peso_bruto,\n"
        "       (SELECT SUM(S.PESO_LIQUIDO) FROM KAVRO_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) AS peso_liquido,\n"
        "       0 AS cubagem, T.DESCRICAO AS tipocliente,\n"
        "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.CIDADE || '/' || L.UF ELSE C.CIDADE || '/' || C.UF END AS cidade,\n"
        "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.BAIRRO ELSE C.BAIRRO END AS bairro,\n"
        "       C.ID_INTEGRACAO_RAVEX AS pontoreferenciaid, P.SEQUENCIAL_PEDIDO AS sequencial_pedido,\n"
        "       P.ID_ENTREGA_MONITORAMENTO AS id_entrega_monitoramento\n"
        "FROM KAVRO_VEN.PEDIDO P\n"
        "JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
        "LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
        "LEFT JOIN KAVRO_FIN.TIPO_CLIENTE T ON T.CODIGO_TIPO_CLIENTE = C.CODIGO_TIPO_CLIENTE\n"
        "LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND ") + FILTRO_EMPRESA + QStringLiteral("\n"
        "  AND COALESCE(R.SITUACAO, ' ') <> 'C'\n"
        "ORDER BY sequencia"));
    // The CT-e of an outgoing invoice: active, with its trip rows.
    sqlNotas_ = QStringLiteral(
        "SELECT 1 AS Sequencia, 'E' AS tipoOcorrencia, NF.NUMERO_DOCUMENTO AS numero, NF.SERIE AS serie,\n"
        "       SUM(NS.PESO_BRUTO) AS pesoBruto, SUM(NS.PESO_LIQUIDO) AS pesoLiquido, SUM(NS.VALOR_TOTAL) AS valor,\n"
        "       SUM(NS.QUANTIDADE_VOLUMES) AS quantidadeCaixas, SUM(NS.QUANTIDADE_VOLUMES) AS quantidadeEstimadaItens,\n"
        "       CT.NUMERO_DOCUMENTO AS numeroCte, CT.DATA_EMISSAO AS dataEmissaoCte,\n"
        "       COALESCE(CT.VALOR_TOTAL_CARGA, 0) AS valorCte, PA.ID_EMBARCADOR_RAVEX AS remetendeId,\n"
        "       R.ID_VIAGEM_MONITORAMENTO AS id_viagem_monitoramento, NS.SEQUENCIAL_NOTA_SAIDA AS sequencial_nota_saida,\n"
        "       P.ID_ENTREGA_MONITORAMENTO AS numeroPedido, NF.ID_INTEGRACAO_MONITORAMENTO AS id_monitoramento_nota,\n"
        "       NF.ID_NOTA_FISCAL AS id_nota_fiscal\n"
        "FROM KAVRO_MAT.NOTA_SAIDA NS\n"
        "JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL AND NF.SITUACAO = 'A'\n"
        "JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO AND P.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO\n"
        "JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO\n"
        "LEFT JOIN KAVRO_FIS.CTE CT ON CT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA AND CT.SITUACAO = 'A'\n"
        "      AND EXISTS (SELECT 1 FROM KAVRO_FIS.CTE_VIAGEM V\n"
        "                  JOIN KAVRO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM\n"
        "                  WHERE V.ID_CTE = CT.ID_CTE)\n"
        "LEFT JOIN KAVRO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND ") + FILTRO_EMPRESA + QStringLiteral("\n"
        "GROUP BY NF.NUMERO_DOCUMENTO, NF.SERIE, CT.NUMERO_DOCUMENTO, CT.DATA_EMISSAO, CT.VALOR_TOTAL_CARGA,\n"
        "         PA.ID_EMBARCADOR_RAVEX, R.ID_VIAGEM_MONITORAMENTO, NS.SEQUENCIAL_NOTA_SAIDA, P.ID_ENTREGA_MONITORAMENTO,\n"
        "         NF.ID_INTEGRACAO_MONITORAMENTO, NF.ID_NOTA_FISCAL\n"
        "ORDER BY NS.SEQUENCIAL_NOTA_SAIDA, NF.ID_NOTA_FISCAL");
    // One invoice by its id, reread before its turn in the walk.
    sqlNota_ = QString(sqlNotas_).replace(QStringLiteral("WHERE R.SEQUENCIAL_ROMANEIO"),
                                          QStringLiteral("WHERE NF.ID_NOTA_FISCAL = :id_nota_fiscal AND R.SEQUENCIAL_ROMANEIO"));
    // This query holds one of two texts: the list of the load's invoices, set here and by
    // openQuerys, or the single invoice that abreNota selects. The second is made from the first
    // by replacing the start of its WHERE, so that start must stay word for word the same in both
    // places.
    bd::ConsultaNoModulo(Q_NotasFiscais, sqlNotas_);
    // Items numbered in the order they are listed.
    bd::ConsultaNoModulo(Q_ItensNotasFiscais, QStringLiteral(
        "SELECT ROW_NUMBER() OVER (ORDER BY NS.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA) AS sequencia,\n"
        "       ROW_NUMBER() OVER (ORDER BY NS.SEQUENCIAL_NOTA_SAIDA, I.ID_ITEM_NOTA) AS prioridade,\n"
        "       I.CODIGO_PRODUTO AS referenciaitem, I.DESCRICAO AS descricaoitem, I.UNIDADE_MEDIDA AS unidade,\n"
        "       I.VALOR_UNITARIO AS valorunitario, I.QUANTIDADE_VOLUMES AS quantidade,\n"
        "       CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN I.QUANTIDADE ELSE I.QUANTIDADE * PR.PESO_BRUTO END AS pesobruto,\n"
        "       CASE WHEN I.UNIDADE_MEDIDA = 'KG' THEN I.QUANTIDADE ELSE I.QUANTIDADE * PR.PESO_BRUTO END AS pesoliquido,\n"
        "       I.ID_ITEM_NOTA AS id_item_nota, I.ID_INTEGRACAO_MONITORAMENTO AS id_integracao_monitoramento,\n"
        "       I.ID_NOTA_FISCAL AS id_nota_fiscal, PR.ID_INTEGRACAO_RAVEX AS produtoId\n"
        "FROM KAVRO_NFE.ITEM_NOTA I\n"
        "JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
        "JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO\n"
        "LEFT JOIN KAVRO_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
        "WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio AND ") +
        FILTRO_EMPRESA + QStringLiteral("\n"
        "  AND COALESCE(R.SITUACAO, ' ') <> 'C'\n"
        "ORDER BY sequencia"));
}

// Rereads the trip's row for the load and company now set in the form. It has to be called again
// after the trip id is stored or cleared, as the open query keeps the row it read before.
void ViagemFaturadaRavex::abreViagem() {
    Q_ViagemFaturada.Close();
    Q_ViagemFaturada.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(f_.vSequencialRomaneio);
    Q_ViagemFaturada.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
    Q_ViagemFaturada.Open();
}

// Reopens the trip, its deliveries and its invoices, which brings in ids stored since the last
// opening. Another group name does nothing. The cursors return to the start, so this must not be
// called from inside a loop over one of these queries.
void ViagemFaturadaRavex::openQuerys(const QString& AGrupo) {
    if (AGrupo != QLatin1String("MonitoramentoRavex")) return;
    abreViagem();
    // abreNota may have left the text of a single invoice here; without the list's text the walk
    // would see one invoice at most.
    Q_NotasFiscais.SQL().SetText(sqlNotas_);
    for (bd::TQuery* q : {&Q_Entregas, &Q_NotasFiscais}) {
        q->Close();
        q->ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(f_.vSequencialRomaneio);
        q->ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
        q->Open();
    }
}

// Narrows Q_NotasFiscais to one invoice, reread from the database, and leaves it so until
// openQuerys puts the list back. False means that the invoice no longer matches, for example
// because it is not active or has left the load.
bool ViagemFaturadaRavex::abreNota(double idNotaFiscal) {
    Q_NotasFiscais.Close();
    // The text comes before the parameters, since :id_nota_fiscal exists only in this one and not
    // in the list's.
    Q_NotasFiscais.SQL().SetText(sqlNota_);
    Q_NotasFiscais.ParamByName(QStringLiteral("id_nota_fiscal")).SetAsFloat(idNotaFiscal);
    Q_NotasFiscais.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(f_.vSequencialRomaneio);
    Q_NotasFiscais.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
    Q_NotasFiscais.Open();
    return !Q_NotasFiscais.IsEmpty();
}

// Opens the items of one invoice, and only as part of the current load. The cursor of
// Q_NotasFiscais is not touched, so the cancellation can call this for each invoice of its loop.
void ViagemFaturadaRavex::abreItens(double idNotaFiscal) {
    Q_ItensNotasFiscais.Close();
    Q_ItensNotasFiscais.ParamByName(QStringLiteral("id_nota_fiscal")).SetAsFloat(idNotaFiscal);
    Q_ItensNotasFiscais.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(f_.vSequencialRomaneio);
    Q_ItensNotasFiscais.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
    Q_ItensNotasFiscais.Open();
}

// Gives the id as it was when the trip was last opened, "0" for a load not yet sent.
QString ViagemFaturadaRavex::idViagem() const { return Q_ViagemFaturada.campoTexto("id_monitoramento"); }

// ---------------------------------------------------------------------------
// Documents

rede::Json ViagemFaturadaRavex::documentoViagem() const {
    // The body is built from the current row of Q_ViagemFaturada, which must be open. Values from
    // the query go as JSON strings, numbers included; only the two flags are JSON booleans.
    const bd::TQuery& q = Q_ViagemFaturada;
    const rtl::TDateTime agora = DataHoraServidor();
    rede::Json d = rede::Json::object();
    d["identificador"] = texto(q, "identificador");
    d["estimativaInicio"] = (agora.paraQDateTime().toString(ISO) + u'Z').toStdString();
    // A TDateTime counts in days, so adding 1.0 puts the estimated end exactly 24 hours after the
    // start: 10:30 today gives 10:30 tomorrow. Both come from one reading of the server's clock.
    d["estimativaFim"] = ((agora + 1.0).paraQDateTime().toString(ISO) + u'Z').toStdString();
    d["temperaturaMinima"] = texto(q, "temperaturaminima");
    d["temperaturaMaxima"] = texto(q, "temperaturamaxima");
    d["produto"] = "";
    d["observacoes"] = "";
    d["tipo"] = texto(q, "tipo");
    // Weights and the value pass through ponto, because the field's text may carry a decimal
    // comma.
    d["pesoBrutoTotal"] = ponto(q, "pesobrutototal");
    d["pesoLiquidoTotal"] = ponto(q, "pesoliquidototal");
    d["valor"] = ponto(q, "valor");
    d["numeroOrdemCarregamento"] = "";
    d["kmEstimado"] = texto(q, "kmestimado");
    d["quantidadeCaixas"] = texto(q, "quantidadecaixas");
    d["possuiOrdemEspecial"] = false;
    d["divisaoEmpresarial"] = texto(q, "divisaoempresarial");
    d["computarIndicador"] = true;
    d["origemId"] = texto(q, "origemid");
    d["destinoId"] = texto(q, "destinoid");
    d["tabelaFreteId"] = texto(q, "tabelafreteid");
    d["motoristaId"] = texto(q, "motoristaid");
    d["embarcadorId"] = texto(q, "id_embarcador_ravex");
    d["unidadeId"] = texto(q, "unidadeid");
    d["cooperativaId"] = texto(q, "cooperativaid");
    d["transportadoraId"] = texto(q, "transportadoraid");
    d["veiculoId"] = texto(q, "veiculoid");
    d["viagemPlanejadaId"] = texto(q, "viagemplanejadaid");
    d["projetoId"] = texto(q, "projetoid");
    return d;
}

rede::Json ViagemFaturadaRavex::documentoEntrega() const {
    // Describes the delivery under the cursor of Q_Entregas. The coordinates, city and district
    // are those of the order's delivery place when it has one, and the customer's otherwise; the
    // query has already made that choice.
    const bd::TQuery& q = Q_Entregas;
    rede::Json d = rede::Json::object();
    d["sequencia"] = texto(q, "sequencia");
    d["quantidadeEstimadaNotasFiscais"] = texto(q, "quantidadeestimadanotasfiscais");
    d["latitude"] = texto(q, "latitude");
    d["longitude"] = texto(q, "longitude");
    // The dates not known here stay in the document with a JSON null instead of being left out.
    d["dataEstimadaInicioEntrega"] = nullptr;
    d["dataEstimadaFimEntrega"] = nullptr;
    d["pesoBruto"] = ponto(q, "peso_bruto");
    d["pesoLiquido"] = ponto(q, "peso_liquido");
    d["cubagem"] = 0;
    d["tipoCliente"] = texto(q, "tipocliente");
    d["cidade"] = texto(q, "cidade");
    d["bairro"] = texto(q, "bairro");
    d["pontoReferenciaId"] = texto(q, "pontoreferenciaid");
    d["agendamentoDataHora"] = nullptr;
    return d;
}

rede::Json ViagemFaturadaRavex::documentoNotaFiscal() const {
    // Describes the invoice under the cursor of Q_NotasFiscais; in the walk this is the single row
    // that abreNota has just read. Its weights, value and volumes are sums over the outgoing rows
    // that share the invoice.
    const bd::TQuery& q = Q_NotasFiscais;
    rede::Json d = rede::Json::object();
    d["sequencia"] = texto(q, "Sequencia");
    d["numero"] = texto(q, "numero");
    d["serie"] = texto(q, "serie");
    d["tipoOperacao"] = texto(q, "tipoOcorrencia");
    d["estimativaInicio"] = nullptr;
    d["estimativaFim"] = nullptr;
    d["pesoBruto"] = ponto(q, "pesoBruto");
    d["pesoLiquido"] = ponto(q, "pesoLiquido");
    d["cubagem"] = 0;
    d["valor"] = ponto(q, "valor");
    d["quantidadeCaixas"] = ponto(q, "quantidadeCaixas");
    d["observacoes"] = nullptr;
    d["numeroOrdem"] = nullptr;
    d["ordemEspecial"] = false;
    // The query reaches the CT-e by a left join, so its columns are null for an invoice without an
    // active one. The three members then stay out of the document, and no date is read from a null
    // field.
    if (!q.campoNuloOuVazio("numeroCte")) {
        d["numeroCte"] = texto(q, "numeroCte");
        d["dataEmissaoCte"] =
            (q.FieldByName(QStringLiteral("dataEmissaoCte")).AsDateTime().paraQDateTime().toString(ISO) + u'Z').toStdString();
        d["valorCte"] = ponto(q, "valorCte");
    }
    // The column is spelled "remetendeId" in the query and the member "remetenteId" in the
    // document. Correcting one spelling alone would break the read or change what is sent.
    d["remetenteId"] = texto(q, "remetendeId");
    d["quantidadeEstimadaItens"] = ponto(q, "quantidadeEstimadaItens");
    d["gerenteId"] = 0;
    d["supervisorId"] = 0;
    d["vendedorId"] = 0;
    // Under this name the query returns the order's ID_ENTREGA_MONITORAMENTO, which is the id the
    // service gave the delivery, and not the order's own key.
    d["numeroPedido"] = texto(q, "numeroPedido");
    return d;
}

rede::Json ViagemFaturadaRavex::documentoItem() const {
    // Describes the item under the cursor of Q_ItensNotasFiscais. An item sold in KG gives its
    // quantity as the weight, another its quantity times the product's gross weight: 10 units of
    // 2.5 give 25. The same figure serves as gross and net weight.
    const bd::TQuery& q = Q_ItensNotasFiscais;
    rede::Json d = rede::Json::object();
    d["sequencia"] = texto(q, "sequencia");
    d["referenciaItem"] = texto(q, "referenciaitem");
    d["descricaoItem"] = texto(q, "descricaoitem");
    d["unidade"] = texto(q, "unidade");
    d["valorUnitario"] = ponto(q, "valorunitario");
    d["quantidade"] = ponto(q, "quantidade");
    d["pesoBruto"] = ponto(q, "pesobruto");
    d["pesoLiquido"] = ponto(q, "pesoliquido");
    d["prioridade"] = texto(q, "prioridade");
    d["validoAte"] = nullptr;
    d["dataFabricacao"] = nullptr;
    d["produtoId"] = texto(q, "produtoId");
    return d;
}

// ---------------------------------------------------------------------------
// The operations' frame

enum class NaoSucesso {
    destaque,         // a notice line; True
    vermelhoComErro,  // the answer in red, the error flag; True
    vermelho,         // the answer in red; True
    falha,            // the failure path
    cancelamento,     // the answer in red only when "success" reads "false"; True
};

// One call to the service as data: its texts, address parts, body, what to do with the returned id
// and how to treat an answer without success. The operations fill it by position, so a member
// added or moved here has to be added or moved in every one of those initialisers.
struct ViagemFaturadaRavex::Operacao {
    QString rotulo, primeiraLinha;
    QByteArray metodo;
    // Markers in the resource's address with their values, such as :id_viagem_monitoramento with
    // the trip's id.
    QList<QPair<QString, QString>> substituicoes;
    // Added at the end of the address after the markers are replaced; empty adds nothing.
    QString sufixo;
    rede::Json corpo;
    // Called only for status 200 with "success" true, and given the answer's "data" as text. The
    // two lookups leave it empty, so what they find is not stored.
    std::function<void(const QString& id)> sucesso;  // store the id
    QString linhaSucesso, identificador, chave;
    NaoSucesso naoSucesso;
    QString linhaNaoSucesso;
    QString linhaFalha, conselho;
    bool marcaErro;  // the first four: a failure sets the error flag and the check returns False
    std::function<void()> depoisDaBusca;  // between the lookup and the checks
};

// Runs one operation: finds and checks the resource, completes the address, calls the service and
// sorts the answer. True does not mean that the service accepted: except with NaoSucesso::falha,
// an answer without success also returns True, and with vermelhoComErro only the form's vErro
// tells the two apart. False means a failed check, a failed call or a refusal treated as a
// failure.
bool ViagemFaturadaRavex::executa(double AIdAPI, const QString& ARecurso, const Operacao& op) {
    if (!op.primeiraLinha.isEmpty()) linha(op.primeiraLinha, CorLog::preto);
    f_.localizaRecurso(AIdAPI, ARecurso);
    // Has to run before the address is completed, because the cancellation fills op.substituicoes
    // from here. The reference is const, but the hook changes the caller's own object, so the loop
    // below sees the new values.
    if (op.depoisDaBusca) op.depoisDaBusca();
    if (!f_.verificaRecurso(ARecurso, AIdAPI, op.rotulo)) {
        // For invoices, items and the cancellation an unusable resource ends the whole run and not
        // just this call. This stands before the try, so nothing in this method intercepts it.
        if (!op.marcaErro) rtl::Abort();
        f_.vErro = true;
        return false;
    }
    QString endereco = f_.Q_ParametrosIntegracao.campoTexto("recurso");
    // Each occurrence of a marker gives way to its encoded value: with the trip id 77,
    // "/:id_viagem_monitoramento/" turns into "/77/". A marker without an entry in the list stays
    // in the address as it is.
    for (const auto& [marca, valor] : op.substituicoes) endereco.replace(marca, rede::codificaComponente(valor));
    endereco += rede::codificaComponente(op.sufixo);
    const QByteArray corpo = op.metodo == "GET" ? VAZIO : rede::textoJson(op.corpo);
    const QString envio = QString::fromUtf8(corpo);
    // Declared outside the try so that the failure lines at the end can still show the status and
    // text received before an exception.
    RespostaServico r;
    try {
        chamaServico(f_.restClient(), op.metodo, endereco, corpo, r);
        const QString sucesso = f_.getCamposJsonString(r.texto, QStringLiteral("success"));
        // Both conditions count: a status of 201, or a 200 whose "success" reads "false", goes to
        // the switch below.
        if (r.status == 200 && sucesso == QLatin1String("true")) {
            f_.vStatusCode = r.status;
            // The id is stored before the green line and the log entry. Being inside the try, an
            // rtl::Exception while storing it ends in the failure lines, with the service's answer
            // shown, although the service had accepted the call.
            if (op.sucesso) op.sucesso(f_.getCamposJsonString(r.texto, QStringLiteral("data")));
            linha(op.linhaSucesso, CorLog::verde);
            f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, r.status, op.chave, envio, r.texto, op.identificador);
            return true;
        }
        switch (op.naoSucesso) {
            case NaoSucesso::destaque: linha(op.linhaNaoSucesso, CorLog::destaque); return true;
            // Sets the flag and then shares the red line of the next case. The result is still
            // True, so callers have to look at vErro before they go on.
            case NaoSucesso::vermelhoComErro:
                f_.vErro = true;
                [[fallthrough]];
            case NaoSucesso::vermelho: linha(mascaraSegredos(r.texto), CorLog::vermelho); return true;
            case NaoSucesso::cancelamento:
                if (sucesso == QLatin1String("false")) linha(mascaraSegredos(r.texto), CorLog::vermelho);
                return true;
            // Thrown only to leave the switch for the handler below, so a refusal ends in the same
            // lines as a call that failed.
            case NaoSucesso::falha: throw rtl::Exception(QStringLiteral("Resposta sem sucesso"));
        }
    } catch (const rtl::EAbort&) {
        // An abort raised during the call or while storing the id goes on to the caller, and is
        // not reported as a failure of the service.
        throw;
    } catch (const rtl::Exception&) {
    }
    // Reached only after an exception that the handler above took. The status is whatever r held
    // at that moment.
    f_.vStatusCode = r.status;
    if (op.marcaErro) f_.vErro = true;
    linha(op.linhaFalha + mascaraSegredos(r.texto) + op.conselho, CorLog::vermelho);
    return false;
}

// Looks the trip up by the load's key, which goes at the end of the address. A trip that is not
// found is only a notice and returns True, so enviaViagem goes on to send it. False means that the
// resource or the call failed.
bool ViagemFaturadaRavex::localizarViagemFaturadaIdentificador(double AIdAPI, const QString& ARecurso) {
    Operacao op{QStringLiteral("localizarViagemFaturadaIdentificador"),
                QStringLiteral("Localizando Viagem Faturada"),
                "GET",
                {},
                Q_ViagemFaturada.campoTexto("identificador"),
                {},
                {},
                QStringLiteral("Viagem Faturada encontrada"),
                QStringLiteral("Localiza Viagem Faturada"),
                Q_ViagemFaturada.campoTexto("identificador"),
                NaoSucesso::destaque,
                QStringLiteral("Viagem Faturada não encontrada"),
                QStringLiteral("Atenção! Falha no Localiza Viagem Faturada - "),
                VERIFIQUE,
                true,
                {}};
    return executa(AIdAPI, ARecurso, op);
}

// Posts the trip and stores the returned id in the load. Q_ViagemFaturada still shows the old row
// afterwards; enviaViagem reopens it before the deliveries need the id. An answer without success
// returns True with vErro set.
bool ViagemFaturadaRavex::enviarViagemFaturada(double AIdAPI, const QString& ARecurso) {
    Operacao op{QStringLiteral("enviarViagemFaturada"), QStringLiteral("Enviando Viagem Faturada"), "POST", {}, {},
                documentoViagem(),
                [this](const QString& id) {
                    executaSql(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = :id_viagem_monitoramento\n"
                                              "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"),
                               QStringLiteral("id_viagem_monitoramento"), id, QStringLiteral("sequencial_romaneio"),
                               f_.chaveRomaneio());
                },
                QStringLiteral("Viagem Faturada enviada com sucesso"),
                QStringLiteral("Confirmação de Envio de Viagem Faturada Concluído"), QString(),
                NaoSucesso::vermelhoComErro, {}, QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - "),
                VERIQUE, true, {}};
    return executa(AIdAPI, ARecurso, op);
}

// Looks for the delivery by the trip's id and the customer's reference point. The trip must have
// been reopened since it was sent, and Q_Entregas must stand on the delivery in question. As with
// the trip, "not found" returns True.
bool ViagemFaturadaRavex::localizarEntrega(double AIdAPI, const QString& ARecurso) {
    Operacao op{QStringLiteral("localizarEntrega"),
                QString(),
                "GET",
                {{QStringLiteral(":id_viagem_monitoramento"), idViagem()},
                 {QStringLiteral(":id_integracao_ravex_pedido"), Q_Entregas.campoTexto("pontoreferenciaid")}},
                {},
                {},
                {},
                QStringLiteral("Entrega encontrada"),
                QStringLiteral("Localiza Entrega"),
                Q_ViagemFaturada.campoTexto("identificador"),
                NaoSucesso::destaque,
                QStringLiteral("Entrega não encontrada"),
                QStringLiteral("Atenção! Falha no Localiza Entrega - "),
                VERIFIQUE,
                true,
                {}};
    return executa(AIdAPI, ARecurso, op);
}

// Posts the delivery under the cursor of Q_Entregas. The form's vSequencialPedido must hold the
// key of that same row: the body comes from the cursor, but the id is stored, and the call logged,
// under the form's key.
bool ViagemFaturadaRavex::enviarEntrega(double AIdAPI, const QString& ARecurso) {
    const QString pedido = rtl::FloatToStr(f_.vSequencialPedido);
    Operacao op{QStringLiteral("enviarEntregas"), QString(), "POST",
                {{QStringLiteral(":id_viagem_monitoramento"), idViagem()}}, {}, documentoEntrega(),
                [pedido](const QString& id) {
                    executaSql(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = :id_entrega_monitoramento\n"
                                              "WHERE SEQUENCIAL_PEDIDO = :sequencial_pedido"),
                               QStringLiteral("id_entrega_monitoramento"), id, QStringLiteral("sequencial_pedido"), pedido);
                },
                QStringLiteral("Entrega enviada com sucesso"), QStringLiteral("Confirmação de Envio de Entrega Concluído"),
                pedido, NaoSucesso::vermelhoComErro, {}, QStringLiteral("Atenção! Falha no Envio de Entrega - "), VERIQUE,
                true, {}};
    return executa(AIdAPI, ARecurso, op);
}

namespace {
// A null id clears the column, which is how the cancellation uses this and guardaItem.
void guardaNota(const QString& id, const QString& nota) {
    executaSql(QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = :id_integracao_monitoramento\n"
                              "WHERE ID_NOTA_FISCAL = :id_nota_fiscal"),
               QStringLiteral("id_integracao_monitoramento"), id, QStringLiteral("id_nota_fiscal"), nota);
}
void guardaItem(const QString& id, const QString& item) {
    executaSql(QStringLiteral("UPDATE KAVRO_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = :id_integracao_monitoramento\n"
                              "WHERE ID_ITEM_NOTA = :id_item_nota"),
               QStringLiteral("id_integracao_monitoramento"), id, QStringLiteral("id_item_nota"), item);
}
}  // namespace

// Posts one invoice and then its pending items. The caller must have opened the invoice with
// abreNota and put its id in vSequencialNota. False means that the invoice itself did not go;
// after that point the result is True even when an item fails, so the walk continues with the next
// invoice.
bool ViagemFaturadaRavex::enviarNotasFiscais(double AIdAPI, const QString& ARecurso) {
    // Holds the invoice's ID_NOTA_FISCAL. The text is the key of the UPDATE and of the log entry.
    const QString nota = rtl::FloatToStr(f_.vSequencialNota);
    // Each invoice goes under its own order's delivery.
    const QString viagem = Q_NotasFiscais.campoTexto("id_viagem_monitoramento");
    // This column carries the delivery's id at the service, stored when the delivery was sent, and
    // it fills the delivery's marker in the address.
    const QString entrega = Q_NotasFiscais.campoTexto("numeroPedido");
    QString idNota;
    Operacao op{QStringLiteral("enviarNotasFiscais"), QString(), "POST",
                {{QStringLiteral(":id_viagem_monitoramento"), viagem}, {QStringLiteral(":id_entrega_monitoramento"), entrega}},
                {}, documentoNotaFiscal(),
                [nota, &idNota](const QString& id) {
                    guardaNota(id, nota);
                    idNota = id;
                },
                QStringLiteral("Nota Fiscal enviada com sucesso"), QStringLiteral("Confirmação de Envio de Nota Fiscal Concluído"),
                nota, NaoSucesso::falha, {}, QStringLiteral("Atenção! Falha no Envio de Notas Fiscais - "), VERIQUE, false,
                {}};
    // A refusal is treated as a failure here, so no items are sent for an invoice the service did
    // not take.
    if (!executa(AIdAPI, ARecurso, op)) return false;

    // The invoice reread with its new id, for its items' address.
    abreNota(f_.vSequencialNota);
    abreItens(f_.vSequencialNota);
    linha(QStringLiteral("Enviando Itens da Nota Fiscal"), CorLog::preto);
    for (Q_ItensNotasFiscais.First(); !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next()) {
        const QString item = Q_ItensNotasFiscais.campoTexto("id_item_nota");
        // An item that already has an id is passed over, so repeating a run sends only what is
        // still missing.
        if (Q_ItensNotasFiscais.campoNuloOuVazio("id_integracao_monitoramento")) {
            // enviarItensNotasFiscais stores the returned id under this key, so it has to follow
            // the cursor from item to item.
            f_.vSequencialItemNota = Q_ItensNotasFiscais.FieldByName(QStringLiteral("id_item_nota")).AsFloat();
            linha(QStringLiteral("Item Nota Fiscal: ") + item, CorLog::preto);
            // Only a failed call stops the remaining items. An item the service refuses is shown
            // in red and returns True, and the next one is tried.
            if (!enviarItensNotasFiscais(AIdAPI, QStringLiteral("enviarItensNotasFiscais"))) break;
        } else {
            linha(QStringLiteral("Item Nota Fiscal: ") + item + QStringLiteral(" já está integrado com Ravex"),
                  CorLog::destaque);
        }
    }
    return true;
}

// Posts the item under the cursor of Q_ItensNotasFiscais. Its address needs the ids of the trip,
// the delivery and the invoice, all read from the current row of Q_NotasFiscais; this is why that
// query must have been reread after the invoice was stored.
bool ViagemFaturadaRavex::enviarItensNotasFiscais(double AIdAPI, const QString& ARecurso) {
    const QString item = rtl::FloatToStr(f_.vSequencialItemNota);
    Operacao op{
        QStringLiteral("enviarItensNotasFiscais"),
        QString(),
        "POST",
        {{QStringLiteral(":id_viagem_monitoramento"), Q_NotasFiscais.campoTexto("id_viagem_monitoramento")},
         {QStringLiteral(":id_entrega_monitoramento"), Q_NotasFiscais.campoTexto("numeroPedido")},
         {QStringLiteral(":id_integracao_monitoramento_nota"), Q_NotasFiscais.campoTexto("id_monitoramento_nota")}},
        {},
        documentoItem(),
        [item](const QString& id) { guardaItem(id, item); },
        QStringLiteral("Itens da Nota Fiscal enviado com sucesso..."),
        QStringLiteral("Envio Itens da Nota Fiscal Concluído"),
        item,
        NaoSucesso::vermelho,
        {},
        QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - "),
        VERIQUE,
        false,
        {}};
    return executa(AIdAPI, ARecurso, op);
}

// Asks the service to cancel the trip and, only when it confirms, clears the ids of the load, its
// orders, its invoices and their items. With the ids gone, a later enviaViagem takes every level
// as not sent and starts again from the trip.
bool ViagemFaturadaRavex::cancelarViagemFaturada(double AIdAPI, const QString& ARecurso) {
    // The clearing is one transaction: a failure leaves every id as it was.
    auto limpa = [this](const QString&) {
        // Covers everything up to the Commit below. An exception in between leaves this scope
        // without it and comes out in executa's failure lines.
        IntegracaoMonitoramentoViagens::TransacaoRetorno transacao(f_);
        executaSql(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = :id\n"
                                  "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"),
                   QStringLiteral("id"), QString(), QStringLiteral("sequencial_romaneio"), f_.chaveRomaneio());
        // Puts the list's text back in Q_NotasFiscais, so that the loops below pass over all the
        // invoices and not just the one a send may have left open.
        openQuerys(QStringLiteral("MonitoramentoRavex"));
        for (Q_Entregas.First(); !Q_Entregas.Eof(); Q_Entregas.Next()) {
            f_.vSequencialPedido = Q_Entregas.FieldByName(QStringLiteral("sequencial_pedido")).AsFloat();
            executaSql(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = :id\n"
                                      "WHERE SEQUENCIAL_PEDIDO = :sequencial_pedido"),
                       QStringLiteral("id"), QString(), QStringLiteral("sequencial_pedido"),
                       Q_Entregas.campoTexto("sequencial_pedido"));
        }
        for (Q_NotasFiscais.First(); !Q_NotasFiscais.Eof(); Q_NotasFiscais.Next()) {
            f_.vSequencialNota = Q_NotasFiscais.FieldByName(QStringLiteral("id_nota_fiscal")).AsFloat();
            guardaNota(QString(), Q_NotasFiscais.campoTexto("id_nota_fiscal"));
            // The items have a query of their own, so opening them does not move the loop over the
            // invoices.
            abreItens(f_.vSequencialNota);
            for (Q_ItensNotasFiscais.First(); !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next())
                guardaItem(QString(), Q_ItensNotasFiscais.campoTexto("id_item_nota"));
        }
        // Must stay the last step, once the ids of all four levels are cleared.
        transacao.Commit();
    };
    rede::Json corpo = rede::Json::object();
    corpo["motivoId"] = 20020;
    Operacao op{QStringLiteral("cancelarViagemFaturada"), QStringLiteral("Cancelando Viagem Faturada"), "PUT", {}, {},
                corpo, limpa, QStringLiteral("Viagem Faturada cancelada com sucesso"),
                QStringLiteral("Cancelamento Viagem Faturada Concluído"), QString(), NaoSucesso::cancelamento, {},
                QStringLiteral("Atenção! Falha no Cancelamento da Viagem Faturada - "), VERIQUE, false,
                {}};
    // The trip's id goes into the address once the trip is reread.
    op.depoisDaBusca = [this, &op] {
        // The load may have received its trip id after the query was last opened, so the row is
        // read again before its id goes into the address.
        abreViagem();
        // op is captured by reference and has to be the same object that executa received. With a
        // copy passed instead, this would fill the original and the address would keep its marker.
        op.substituicoes = {{QStringLiteral(":id_viagem_monitoramento"), idViagem()}};
    };
    return executa(AIdAPI, ARecurso, op);
}

// ---------------------------------------------------------------------------
// The panel's walk

bool ViagemFaturadaRavex::viagemDisponivel() {
    // The query leaves out a load that is cancelled, cross-docked or has a returned invoice, so no
    // row means that the load cannot go as an invoiced trip. The reason is written in red and
    // vErro set before False is returned.
    abreViagem();
    if (!Q_ViagemFaturada.IsEmpty()) return true;
    linha(QStringLiteral("Atenção! Romaneio não disponível para viagem faturada (cancelado, transbordo ou com "
                         "devolução)."),
          CorLog::vermelho);
    f_.vErro = true;
    return false;
}

// Sends what the service does not have yet, level by level: trip, deliveries, then invoices with
// their items. What is already sent is recognised by the id stored in the database, so a run that
// stopped halfway can be repeated and picks up at the missing parts. A failure on one level ends
// the walk, apart from the items of an invoice sent in this same run.
void ViagemFaturadaRavex::enviaViagem(double AIdAPI) {
    abreViagem();
    if (!localizarViagemFaturadaIdentificador(AIdAPI, QStringLiteral("localizarViagemFaturadaIdentificador"))) return;
    // The stored id decides, and not the lookup above, whose answer only appears in the log
    // window. "0" is what the query gives for a load without an id.
    if (idViagem() == QLatin1String("0")) {
        if (!enviarViagemFaturada(AIdAPI, QStringLiteral("enviarViagemFaturada"))) return;
    } else {
        linha(QStringLiteral("Viagem já está integrado com Ravex"), CorLog::destaque);
    }
    // A trip the service refused comes back as True with this flag set. Without the test the
    // deliveries would go out under the trip id "0".
    if (f_.vErro) return;
    // Brings in the trip id stored just now, which the addresses of the deliveries take from
    // idViagem.
    openQuerys(QStringLiteral("MonitoramentoRavex"));

    for (Q_Entregas.First(); !Q_Entregas.Eof(); Q_Entregas.Next()) {
        // enviarEntrega takes its key from the form, so this has to follow the cursor.
        f_.vSequencialPedido = Q_Entregas.FieldByName(QStringLiteral("sequencial_pedido")).AsFloat();
        const QString pedido = rtl::FloatToStr(f_.vSequencialPedido);
        linha(QStringLiteral("Localizando Entrega: ") + pedido, CorLog::preto);
        // Ends the walk only when the lookup itself fails; a delivery that is not found goes on to
        // be sent.
        if (!localizarEntrega(AIdAPI, QStringLiteral("localizarEntrega"))) return;
        linha(QStringLiteral("Enviando Entrega"), CorLog::preto);
        // A stored id is enough to skip the delivery, even if the lookup has just not found it.
        if (!Q_Entregas.campoNuloOuVazio("id_entrega_monitoramento")) {
            // With an order key of 0 the line leaves the number out.
            linha(f_.vSequencialPedido == 0 ? QStringLiteral("Entrega já está integrado com Ravex")
                                            : QStringLiteral("Entrega do pedido: ") + pedido +
                                                  QStringLiteral(" já está integrado com Ravex"),
                  CorLog::destaque);
            continue;
        }
        linha(QStringLiteral("Entrega do pedido: ") + pedido, CorLog::preto);
        // A delivery that did not go ends the walk: the invoices need it.
        if (!enviarEntrega(AIdAPI, QStringLiteral("enviarEntregas")) || f_.vErro) return;
    }

    // The invoices read their delivery's id through the order. The list opened before the loop
    // does not have the ids stored in it, and with those old rows the first invoice would stop at
    // the check for a missing delivery.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    linha(QStringLiteral("Enviando Notas Fiscais"), CorLog::preto);
    // The invoices as listed now, each reread by id before its turn, so a
    // send that rereads the list skips none.
    std::vector<double> notas;
    for (Q_NotasFiscais.First(); !Q_NotasFiscais.Eof(); Q_NotasFiscais.Next())
        notas.push_back(Q_NotasFiscais.FieldByName(QStringLiteral("id_nota_fiscal")).AsFloat());
    for (const double nota : notas) {
        // Between listing and turn an invoice can stop matching the query; it is then passed over
        // without a line. Otherwise Q_NotasFiscais now stands on this invoice alone, as the sends
        // below expect.
        if (!abreNota(nota)) continue;
        const QString documento = QStringLiteral("Nota Fiscal Documento: ") + Q_NotasFiscais.campoTexto("numero") +
                                  QStringLiteral(" Série: ") + Q_NotasFiscais.campoTexto("serie");
        // Set before the send, which uses it for the UPDATE, the log entry and the reopening of
        // the invoice and its items.
        f_.vSequencialNota = nota;
        if (Q_NotasFiscais.campoNuloOuVazio("id_monitoramento_nota")) {
            // numeroPedido holds the delivery's id at the service, so an empty one means that the
            // order's delivery was never stored there and the invoice has no address to go to.
            if (Q_NotasFiscais.campoNuloOuVazio("numeroPedido")) {
                linha(QStringLiteral("Atenção! Nota Fiscal Documento: ") + Q_NotasFiscais.campoTexto("numero") +
                          QStringLiteral(" sem entrega integrada com Ravex"),
                      CorLog::vermelho);
                // Ends the whole walk; the invoices after this one are not tried.
                return;
            }
            linha(documento, CorLog::preto);
            // This sends the items of the new invoice too, so the check for pending items below is
            // only for invoices that had an id before.
            if (!enviarNotasFiscais(AIdAPI, QStringLiteral("enviarNotasFiscais"))) return;
            continue;
        }
        linha(documento + QStringLiteral(" já está integrado com Ravex"), CorLog::destaque);
        // An earlier run may have stored the invoice and stopped among its items. Opening them
        // here finds those still without an id.
        abreItens(nota);
        linha(QStringLiteral("Verificando Itens Pendentes de Nota Fiscal Integrada"), CorLog::preto);
        for (Q_ItensNotasFiscais.First(); !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next()) {
            const QString item = Q_ItensNotasFiscais.campoTexto("id_item_nota");
            if (Q_ItensNotasFiscais.campoNuloOuVazio("id_integracao_monitoramento")) {
                f_.vSequencialItemNota = Q_ItensNotasFiscais.FieldByName(QStringLiteral("id_item_nota")).AsFloat();
                linha(QStringLiteral("Item Nota Fiscal: ") + item, CorLog::preto);
                // Unlike the loop in enviarNotasFiscais, a failed item here ends the walk and the
                // closing line is not written. A refused one returns True and the loop goes on.
                if (!enviarItensNotasFiscais(AIdAPI, QStringLiteral("enviarItensNotasFiscais"))) return;
            } else {
                linha(QStringLiteral("Item Nota Fiscal: ") + item + QStringLiteral(" já está integrado com Ravex"),
                      CorLog::destaque);
            }
        }
    }
    // Written when no step has ended the walk. Single items may still be without an id, with their
    // red lines above this one; the next run sends them as pending.
    linha(QStringLiteral("Notas Fiscal Concluída"), CorLog::verde);
}

}  // namespace monitoramento
