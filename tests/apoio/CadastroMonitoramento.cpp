/*
 * Turns each builder call into one row: the builder names the table and its key columns, and the
 * test supplies the rest. Most builders go through comChave, which joins the two lists and passes
 * them to linha; the two CT-e trip builders take no extra columns and call linha directly. Every
 * builder returns the same object, so calls can be chained. Ids that refer to another row are
 * written as given, with no check here that the row exists.
 */
#include "tests/apoio/CadastroMonitoramento.h"

namespace apoio {

// The key list is taken by value because it is extended here: entidade(50, ...) with a NOME column
// yields ID_ENTIDADE, then NOME. Nothing removes duplicates, so campos must not repeat a key
// column, or the row would list it twice.
CadastroMonitoramento& CadastroMonitoramento::comChave(const QString& tabela, Campos chave, const Campos& campos) {
    chave.insert(chave.end(), campos.begin(), campos.end());
    return linha(tabela, chave);
}

CadastroMonitoramento& CadastroMonitoramento::api(qint64 id, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_MAT.INTEGRACAO_API"), {{QStringLiteral("ID_INTEGRACAO_API"), id}}, campos);
}

// The path is stored in STORED_PROCEDURE. It is a Variant rather than a string, so a test can also
// pass a value that is not text, such as Null.
CadastroMonitoramento& CadastroMonitoramento::recurso(qint64 id, qint64 api, const QString& nome,
                                                      const rtl::Variant& caminho, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_MAT.INTEGRACAO_RECURSO"),
                    {{QStringLiteral("ID_INTEGRACAO_RECURSO"), id},
                     {QStringLiteral("ID_INTEGRACAO_API"), api},
                     {QStringLiteral("NOME_RECURSO"), nome},
                     {QStringLiteral("STORED_PROCEDURE"), caminho}},
                    campos);
}

CadastroMonitoramento& CadastroMonitoramento::entidade(qint64 id, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_VEN.ENTIDADE"), {{QStringLiteral("ID_ENTIDADE"), id}}, campos);
}

CadastroMonitoramento& CadastroMonitoramento::funcionario(qint64 codigo, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_RH.FUNCIONARIO"), {{QStringLiteral("CODIGO_FUNCIONARIO"), codigo}}, campos);
}

CadastroMonitoramento& CadastroMonitoramento::transportadora(qint64 sequencial, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_VEN.TRANSPORTADORA"),
                    {{QStringLiteral("SEQUENCIAL_TRANSPORTADORA"), sequencial}}, campos);
}

CadastroMonitoramento& CadastroMonitoramento::tipoFrota(qint64 codigo, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_FRO.TIPO_FROTA"), {{QStringLiteral("CODIGO_TIPO"), codigo}}, campos);
}

CadastroMonitoramento& CadastroMonitoramento::proprietario(qint64 codigo, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_FRO.PROPRIETARIO"), {{QStringLiteral("CODIGO_PROPRIETARIO"), codigo}},
                    campos);
}

CadastroMonitoramento& CadastroMonitoramento::tipoCliente(qint64 codigo, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_FIN.TIPO_CLIENTE"), {{QStringLiteral("CODIGO_TIPO_CLIENTE"), codigo}},
                    campos);
}

CadastroMonitoramento& CadastroMonitoramento::cidade(qint64 id, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_FIN.CIDADE"), {{QStringLiteral("ID_CIDADE"), id}}, campos);
}

CadastroMonitoramento& CadastroMonitoramento::notaFiscal(qint64 id, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_NFE.NOTA_FISCAL"), {{QStringLiteral("ID_NOTA_FISCAL"), id}}, campos);
}

// Only the item's own id and its invoice are fixed here; product, quantity and anything else the
// test relies on must come in campos.
CadastroMonitoramento& CadastroMonitoramento::itemNota(qint64 id, qint64 notaFiscal, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_NFE.ITEM_NOTA"),
                    {{QStringLiteral("ID_ITEM_NOTA"), id}, {QStringLiteral("ID_NOTA_FISCAL"), notaFiscal}}, campos);
}

CadastroMonitoramento& CadastroMonitoramento::notaSaida(qint64 sequencial, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_MAT.NOTA_SAIDA"), {{QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), sequencial}},
                    campos);
}

CadastroMonitoramento& CadastroMonitoramento::cte(qint64 id, const Campos& campos) {
    return comChave(QStringLiteral("KAVRO_FIS.CTE"), {{QStringLiteral("ID_CTE"), id}}, campos);
}

// The trip row has its own id, separate from the CT-e's, and that id is what cteViagemPedido
// expects as its second argument.
CadastroMonitoramento& CadastroMonitoramento::cteViagem(qint64 id, qint64 cte) {
    return linha(QStringLiteral("KAVRO_FIS.CTE_VIAGEM"),
                 {{QStringLiteral("ID_CTE_VIAGEM"), id}, {QStringLiteral("ID_CTE"), cte}});
}

// Last link of the chain from a CT-e to an outgoing invoice: cte(1), cteViagem(10, 1) and
// cteViagemPedido(100, 10, 7) tie CT-e 1 to invoice 7 through trip 10. Another invoice on the same
// trip takes another call with a new id.
CadastroMonitoramento& CadastroMonitoramento::cteViagemPedido(qint64 id, qint64 cteViagem, qint64 notaSaida) {
    return linha(QStringLiteral("KAVRO_FIS.CTE_VIAGEM_PEDIDO"), {{QStringLiteral("ID_CTE_VIAGEM_PEDIDO"), id},
                                                                 {QStringLiteral("ID_CTE_VIAGEM"), cteViagem},
                                                                 {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), notaSaida}});
}

}  // namespace apoio
