#pragma once
// The load records of one router answer and their cross-docking switch: the
// statements behind the route-details window, the two switches that rewrite
// a load record's loading order, and the rules of the user's tick and of the
// three bulk buttons. Everything runs, and is tested, without the window.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace bd {
class TQuery;
}

namespace roteirizacao {

// The load records holding orders of the answer, one row each, ordered by
// load record: SEQUENCIAL_ROMANEIO, DATA_SAIDA, HORA_SAIDA, NUMERO_PLACA,
// MODELO, PROPRIETARIO, ID_INTEGRACAO_RAVEX, CROSS_DOCKING (0 when empty) and
// CARREGAMENTO_INICIADO (the lot rows of the record's order items). Parameter
// id_retorno_roteirizador.
QString sqlRomaneiosDoRetorno();
// The answer's orders: SEQUENCIAL_PEDIDO, DATA_EMISSAO, RAZAO_SOCIAL, VALOR,
// ORDEM_CARREGAMENTO, SEQUENCIAL_ROMANEIO, ID_INTEGRACAO_RAVEX, ordered by
// load record, loading order and order number. Parameter
// id_retorno_roteirizador.
QString sqlPedidosDoRetorno();

// On: the record's flag 1 and each order's loading order taken from its
// delivery order (an order without one keeps its loading order). Off: the
// orders numbered 1, 2, 3... from the last loaded to the first, flag 0.
// Each switch is one transaction of the module's database, committed; an
// error rolls that switch back and reaches the caller.
void LigaCrossDocking(qint64 romaneio);
void DesligaCrossDocking(qint64 romaneio);

// Runs a record's switch: on (true) or off; the window's own switch, which
// also refreshes its orders.
using TrocaCrossDocking = std::function<void(qint64 romaneio, bool ligar)>;

// The user posted a tick on the current row of `romaneios` (the records'
// query, whose CROSS_DOCKING is kept in memory), replacing `anterior`. A
// record whose loading has started keeps its switch: the tick goes back to
// `anterior` and the answer is false. Otherwise a tick of 1 switches on, any
// other switches off. A failing switch puts the tick back before the error
// goes on.
bool aplicaMarcacaoCrossDocking(bd::TQuery& romaneios, int anterior, const TrocaCrossDocking& troca);

enum class MarcacaoEmMassa { SelecionarTodos, DesmarcarTodos, InverterSelecao };

// The three buttons over every row of `romaneios`: records whose loading has
// started are skipped; a row is switched only when its tick changes
// ("Inverter Seleção" changes every one). Each switch is committed on its
// own: a failure stops the walk with the earlier switches kept and the
// failing row's tick as it was. The cursor ends where it started.
void aplicaMarcacaoEmMassa(bd::TQuery& romaneios, MarcacaoEmMassa acao, const TrocaCrossDocking& troca);

}  // namespace roteirizacao
