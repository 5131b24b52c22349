#pragma once
// The statements behind the Trafegus trip: the load record's helper, trip,
// vehicle, driver and origin, its stops, and the CT-es with their invoices.
// Parameters SEQUENCIAL_ROMANEIO and CODIGO_EMPRESA (0 for any company),
// unless said otherwise.
#include <QString>

namespace monitoramento {

// Parameters codigo_empresa, sequencial_romaneio.
QString sqlBuscaAjudanteRomaneio();
QString sqlInserirViagemTrafegus();
QString sqlVeiculoTrafegus();
QString sqlMotoristaTrafegus();
QString sqlOrigemEmpresaTrafegus();
// Street, comma and number in 50 characters: the street gives way.
QString sqlLocalEntregaTrafegus();
QString sqlClienteUltimaEntregaTrafegus();
// Also CODIGO_CLIENTE.
QString sqlConhecimentosTrafegus();
// Also ID_CTE.
QString sqlNFeConhecimentosTrafegus();
QString sqlConhecimentoUltimaEntregaTrafegus();

}  // namespace monitoramento
