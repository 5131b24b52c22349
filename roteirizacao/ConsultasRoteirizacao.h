#pragma once
// The statements behind the routing window's lists: the companies, the
// settings row, the three order lists and the routed list. The order lists
// share one text, built per list, so their rules cannot drift apart.
#include <QString>

#include "plataforma/rtl/TDateTime.h"

namespace roteirizacao {

enum class ListaPedidos { Pendentes, Inconsistentes, Enviados };

// Parameters: CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, ID_JANELA_ENTREGA.
QString sqlListaPedidos(ListaPedidos lista);
// The companies the session's user may choose, RAZAO_SOCIAL shown as " 01 - Name".
QString sqlEmpresas();
// Every column of the company's settings row; parameter CODIGO_EMPRESA.
QString sqlParametros();
// Parameters codigo_empresa, data_inicial, data_final.
QString sqlRetornos();
// The active vehicles of every company, for the initial loads.
QString sqlVeiculos();

// What one item of an order adds to the order's totals (items joined with
// their products as I and PR): volumes, weight and value, each already
// rounded as the totals want it.
QString expressaoVolumesItem();
QString expressaoPesoItem();
QString expressaoValorItem();

// Periods are whole days: the final day is bound as its last second, so that
// a date with a time on that day still lies in the period.
rtl::TDateTime fimDoDia(rtl::TDateTime dia);

}  // namespace roteirizacao
