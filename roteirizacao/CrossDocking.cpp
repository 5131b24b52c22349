/*
 * Builds the two queries behind the route-details window and switches cross-docking on or off for
 * a load record. Ticks live in the CROSS_DOCKING field of the caller's query, while the stored
 * flag and the orders' loading order change through the switch the caller passes in. Both entry
 * points, for a single tick and for the bulk buttons, first look at whether loading has started,
 * then run the switch with the new tick already in the row. A failing switch puts the old tick
 * back and the error travels on.
 */
#include "roteirizacao/CrossDocking.h"

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/bd/Transacao.h"
#include "roteirizacao/ConsultasRoteirizacao.h"
#include "roteirizacao/U_ImportacaoRotasBase.h"

namespace roteirizacao {

namespace {

const QString ROMANEIO = QStringLiteral("SEQUENCIAL_ROMANEIO");
const QString CROSS_DOCKING = QStringLiteral("CROSS_DOCKING");
const QString CARREGAMENTO_INICIADO = QStringLiteral("CARREGAMENTO_INICIADO");

// The switch's statements in one transaction, committed; any error rolls
// them all back.
void executaTroca(qint64 romaneio, std::initializer_list<QString> instrucoes) {
    bd::TransacaoGuard transacao(bd::bancoDoModulo());
    for (const QString& sql : instrucoes) {
        // Every statement handed in must contain :SEQUENCIAL_ROMANEIO, because the same key is
        // bound by that name to each. They run in the order listed.
        bd::ConsultaModulo q(sql);
        q.ParamByName(ROMANEIO).SetAsLargeInt(romaneio);
        q.ExecSQL();
    }
    transacao.Commit();
}

// The field is a count of lot rows, not a flag: 0 means loading has not begun, while 1 or 25 both
// block the switch.
bool iniciado(const bd::TQuery& romaneios) { return romaneios.FieldByName(CARREGAMENTO_INICIADO).AsInteger() > 0; }
int marcacao(const bd::TQuery& romaneios) { return romaneios.FieldByName(CROSS_DOCKING).AsInteger(); }

// Changes only the tick of the row the cursor stands on; it runs no switch, so callers pair it
// with one or use it to undo.
void marca(bd::TQuery& romaneios, int valor) {
    romaneios.Edit();
    romaneios.FieldByName(CROSS_DOCKING).SetAsInteger(valor);
    romaneios.Post();
}

// The tick of the current row is already `nova`; the switch follows it, and
// a failing one puts back `anterior`.
void troca(bd::TQuery& romaneios, int nova, int anterior, const TrocaCrossDocking& trocaCrossDocking) {
    try {
        // Only 1 means on; any other value runs the off switch.
        trocaCrossDocking(romaneios.FieldByName(ROMANEIO).AsLargeInt(), nova == 1);
    } catch (...) {
        marca(romaneios, anterior);
        throw;
    }
}

}  // namespace

// The IN subquery yields a load record once even when several of its orders are in the answer. The
// left joins keep a record whose vehicle, owner or model is not found, with those columns null.
QString sqlRomaneiosDoRetorno() {
    return QStringLiteral(
        "SELECT R.SEQUENCIAL_ROMANEIO, R.DATA_SAIDA, R.HORA_SAIDA, E.NUMERO_PLACA,\n"
        "       M.DESCRICAO AS MODELO, PR.DESCRICAO AS PROPRIETARIO, R.ID_INTEGRACAO_RAVEX,\n"
        "       COALESCE(R.CROSS_DOCKING, 0) AS CROSS_DOCKING,\n"
        "       (SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO PL\n"
        "        JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = PL.SEQUENCIAL_PEDIDO\n"
        "        JOIN KAVRO_VEN.ITEM_PEDIDO_LOTE L ON L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
        "        WHERE PL.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO) AS CARREGAMENTO_INICIADO\n"
        "FROM KAVRO_VEN.ROMANEIO R\n"
        "LEFT JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
        "LEFT JOIN KAVRO_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
        "LEFT JOIN KAVRO_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO\n"
        "WHERE R.SEQUENCIAL_ROMANEIO IN (\n"
        "  SELECT P.SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP\n"
        "  JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = RP.SEQUENCIAL_PEDIDO\n"
        "  WHERE RP.ID_RETORNO_ROTEIRIZADOR = :id_retorno_roteirizador)\n"
        "ORDER BY R.SEQUENCIAL_ROMANEIO");
}

QString sqlPedidosDoRetorno() {
    return QStringLiteral(
               "SELECT P.SEQUENCIAL_PEDIDO, P.DATA_EMISSAO, C.RAZAO_SOCIAL,\n"
               "       COALESCE((SELECT SUM(%1) FROM KAVRO_VEN.ITEM_PEDIDO I\n"
               "                 JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
               "                 WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), 0) AS VALOR,\n"
               "       P.ORDEM_CARREGAMENTO, P.SEQUENCIAL_ROMANEIO, P.ID_INTEGRACAO_RAVEX\n"
               "FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP\n"
               "JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = RP.SEQUENCIAL_PEDIDO\n"
               "LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
               "WHERE RP.ID_RETORNO_ROTEIRIZADOR = :id_retorno_roteirizador\n"
               "ORDER BY P.SEQUENCIAL_ROMANEIO, P.ORDEM_CARREGAMENTO NULLS LAST, P.SEQUENCIAL_PEDIDO")
        .arg(expressaoValorItem());
}

void LigaCrossDocking(qint64 romaneio) {
    executaTroca(
        romaneio,
        {QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET CROSS_DOCKING = 1 "
                        "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"),
         // An answer that gives no delivery order (Visilog's) leaves the loading order as it is.
         QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = COALESCE(ORDEM_ENTREGA, ORDEM_CARREGAMENTO) "
                        "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO")});
}

// The new numbers depend on the current ones: orders 10, 11 and 12 with loading orders 1, 2 and 2
// become 12 = 1, 11 = 2, 10 = 3. A second run would turn that round again, so it must run only
// when the tick really changes. An order without a loading order counts as last loaded and comes
// first.
void DesligaCrossDocking(qint64 romaneio) {
    // Last loaded first; among equal loading orders the reverse of the order
    // the window lists them in.
    executaTroca(
        romaneio,
        {QStringLiteral("UPDATE KAVRO_VEN.PEDIDO AS P SET ORDEM_CARREGAMENTO = N.ORDEM\n"
                        "FROM (SELECT SEQUENCIAL_PEDIDO, ROW_NUMBER() OVER (\n"
                        "        ORDER BY ORDEM_CARREGAMENTO DESC NULLS FIRST, SEQUENCIAL_PEDIDO DESC) AS ORDEM\n"
                        "      FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO) N\n"
                        "WHERE P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO"),
         QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET CROSS_DOCKING = 0 "
                        "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO")});
}

bool aplicaMarcacaoCrossDocking(bd::TQuery& romaneios, int anterior, const TrocaCrossDocking& trocaCrossDocking) {
    if (iniciado(romaneios)) {
        // The user's tick is already posted at this point, so refusing it means writing the old
        // value back.
        marca(romaneios, anterior);
        return false;
    }
    troca(romaneios, marcacao(romaneios), anterior, trocaCrossDocking);
    return true;
}

void aplicaMarcacaoEmMassa(bd::TQuery& romaneios, MarcacaoEmMassa acao, const TrocaCrossDocking& trocaCrossDocking) {
    if (!romaneios.Active() || romaneios.IsEmpty()) return;
    const int posicao = romaneios.RecNo();
    // The destructor restores the cursor on every way out, including when a failing switch throws
    // in the middle of the walk.
    struct Volta {
        bd::TQuery& q;
        int posicao;
        ~Volta() { q.SetRecNo(posicao); }
    } volta{romaneios, posicao};
    for (romaneios.First(); !romaneios.Eof(); romaneios.Next()) {
        if (iniciado(romaneios)) continue;
        const int anterior = marcacao(romaneios);
        int nova = 0;
        switch (acao) {
            case MarcacaoEmMassa::SelecionarTodos: nova = 1; break;
            case MarcacaoEmMassa::DesmarcarTodos: nova = 0; break;
            // An old tick of 0 becomes 1, and any other value becomes 0.
            case MarcacaoEmMassa::InverterSelecao: nova = anterior == 0 ? 1 : 0; break;
        }
        // Skipping unchanged rows is more than a saving: switching off a record that is already
        // off would reverse its loading order.
        if (nova == anterior) continue;
        // The tick goes in before the switch, as troca expects; if the switch fails, troca
        // restores it and its rethrow ends the loop.
        marca(romaneios, nova);
        troca(romaneios, nova, anterior, trocaCrossDocking);
    }
}

}  // namespace roteirizacao
