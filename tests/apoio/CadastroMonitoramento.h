#pragma once
// What the trip-monitoring tests seed, over the routing builders (companies,
// settings rows, clients, orders, load records, vehicles): the integration
// console's services and resources, people, carriers, the fleet, outgoing
// and electronic invoices with their items, CT-es and their trips. Each call
// writes one row at once, with the key the builder names and exactly the
// other columns the test gives.
#include "tests/apoio/CadastroRoteirizacao.h"

namespace apoio {

// One column and its value, in the builders' lists.
inline std::pair<QString, rtl::Variant> campo(const char* coluna, const rtl::Variant& valor) {
    return {QString::fromUtf8(coluna), valor};
}

class CadastroMonitoramento : public CadastroRoteirizacao {
public:
    using CadastroRoteirizacao::CadastroRoteirizacao;

    // KAVRO_MAT.INTEGRACAO_API and INTEGRACAO_RECURSO.
    CadastroMonitoramento& api(qint64 id, const Campos& campos);
    CadastroMonitoramento& recurso(qint64 id, qint64 api, const QString& nome, const rtl::Variant& caminho,
                                   const Campos& campos = {});
    // KAVRO_VEN.ENTIDADE, KAVRO_RH.FUNCIONARIO, KAVRO_VEN.TRANSPORTADORA.
    CadastroMonitoramento& entidade(qint64 id, const Campos& campos);
    CadastroMonitoramento& funcionario(qint64 codigo, const Campos& campos);
    CadastroMonitoramento& transportadora(qint64 sequencial, const Campos& campos);
    // KAVRO_FRO.TIPO_FROTA and PROPRIETARIO; KAVRO_FIN.TIPO_CLIENTE and CIDADE.
    CadastroMonitoramento& tipoFrota(qint64 codigo, const Campos& campos);
    CadastroMonitoramento& proprietario(qint64 codigo, const Campos& campos);
    CadastroMonitoramento& tipoCliente(qint64 codigo, const Campos& campos);
    CadastroMonitoramento& cidade(qint64 id, const Campos& campos);
    // KAVRO_NFE.NOTA_FISCAL and ITEM_NOTA, KAVRO_MAT.NOTA_SAIDA.
    CadastroMonitoramento& notaFiscal(qint64 id, const Campos& campos);
    CadastroMonitoramento& itemNota(qint64 id, qint64 notaFiscal, const Campos& campos);
    CadastroMonitoramento& notaSaida(qint64 sequencial, const Campos& campos);
    // KAVRO_FIS.CTE, with the trip row and the outgoing invoices it covers.
    CadastroMonitoramento& cte(qint64 id, const Campos& campos);
    CadastroMonitoramento& cteViagem(qint64 id, qint64 cte);
    CadastroMonitoramento& cteViagemPedido(qint64 id, qint64 cteViagem, qint64 notaSaida);

    // A row of any table, for what has no builder of its own.
    CadastroMonitoramento& linha(const QString& tabela, const Campos& campos) {
        CadastroRoteirizacao::linha(tabela, campos);
        return *this;
    }

private:
    CadastroMonitoramento& comChave(const QString& tabela, Campos chave, const Campos& campos);
};

}  // namespace apoio
