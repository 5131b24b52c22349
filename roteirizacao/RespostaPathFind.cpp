/*
 * Decodes PathFind's fixed-position records into structures. A caller first has the opening line
 * judged by recusaCabecalhoPathFind, then sorts the lines with ehCabecalhoPathFind and
 * ehPolylinePathFind and passes each to its reader. Positions are written 1-based and inclusive,
 * and campo and vistaCampo alone turn them into offsets: 8 to 15 becomes mid(7, 8).
 */
#include "roteirizacao/RespostaPathFind.h"

#include "roteirizacao/CamposResposta.h"

namespace roteirizacao {

namespace {

constexpr int TAMANHO_CABECALHO = 90;

// A field of a record by its 1-based positions, trimmed; a line shorter than
// the field gives what it has.
QString campo(QStringView linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1).trimmed().toString(); }
// The same field seen in place, for the order lines' many fields.
QStringView vistaCampo(QStringView linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1).trimmed(); }

// The integer columns the fields go into: NUMBER(n) of their tables.
constexpr qint64 MAXIMO_PEDIDO = maximoDigitos(15);
constexpr qint64 MAXIMO_CLIENTE = maximoDigitos(10);
constexpr qint64 MAXIMO_ORDEM = maximoDigitos(6);
constexpr qint64 MAXIMO_ENTREGAS = maximoDigitos(6);

// The order record's fields in each layout (1-based, inclusive).
struct LayoutPedido {
    // The two constants below are filled by position, so a change to this member order must be
    // repeated in both.
    int ordemDe, ordemAte, clienteDe, clienteAte, pedidoDe, pedidoAte, latDe, latAte, lonDe, lonAte, placaDe, placaAte;
};
constexpr LayoutPedido CLASSICO{17, 19, 20, 34, 44, 58, 62, 71, 73, 82, 8, 15};
// Against the classic layout, plate, order, client and loading order sit 27 positions further on,
// latitude and longitude 43.
constexpr LayoutPedido MONITORADO{44, 46, 47, 61, 71, 85, 105, 114, 116, 125, 35, 42};

}  // namespace

// The field is one position wider than the word and is trimmed, so one blank before or after
// HEADER is accepted.
bool ehCabecalhoPathFind(QStringView linha) { return vistaCampo(linha, 1, 7) == QLatin1String("HEADER"); }
bool ehPolylinePathFind(QStringView linha) { return linha.left(16).contains(QLatin1String("POLY")); }

std::optional<QString> recusaRespostaPathFind(const QStringList& linhas) {
    // An empty file has no header either.
    return recusaCabecalhoPathFind(linhas.isEmpty() ? QStringView() : QStringView(linhas.first()));
}

std::optional<QString> recusaCabecalhoPathFind(QStringView primeira) {
    const QString recusa = QStringLiteral("Não foi possível importar o arquivo!\n");
    // Trailing blanks count towards the 90, so the line must arrive untrimmed.
    if (primeira.size() != TAMANHO_CABECALHO)
        return recusa + QStringLiteral("O arquivo selecionado não é válido. Cabeçalho com tamanho diferente de 90");
    if (!ehCabecalhoPathFind(primeira))
        return recusa +
               QStringLiteral("O arquivo selecionado não é um arquivo de retorno. Cabeçalho não inicia como HEADER");
    return std::nullopt;
}

CabecalhoPathFind leCabecalhoPathFind(QStringView linha) {
    CabecalhoPathFind c;
    c.placa = campo(linha, 8, 15);
    c.entregas = inteiroDaResposta(vistaCampo(linha, 25, 26), QStringLiteral("entregas"), MAXIMO_ENTREGAS);
    c.distancia = realDaResposta(vistaCampo(linha, 76, 83), QStringLiteral("distância"));
    const QStringView textoPedagio = vistaCampo(linha, 84, 90);
    // Only the toll has a default for a blank field; deliveries and distance go to the converter
    // as they are.
    c.pedagio = textoPedagio.isEmpty() ? 0 : realDaResposta(textoPedagio, QStringLiteral("pedágio"));
    return c;
}

QString polylinePathFind(QStringView linha) { return linha.mid(16).toString(); }

// The QStringView members of the result point into the text behind linha, which must outlive them;
// the three route texts are copies.
PedidoPathFind lePedidoPathFind(QStringView linha, bool monitorada) {
    const LayoutPedido& l = monitorada ? MONITORADO : CLASSICO;
    PedidoPathFind p;
    p.pedido = inteiroDaResposta(vistaCampo(linha, l.pedidoDe, l.pedidoAte), QStringLiteral("pedido"), MAXIMO_PEDIDO);
    p.cliente =
        inteiroDaResposta(vistaCampo(linha, l.clienteDe, l.clienteAte), QStringLiteral("cliente"), MAXIMO_CLIENTE);
    p.ordem = vistaCampo(linha, l.ordemDe, l.ordemAte);
    // A blank loading order is allowed and leaves numeroOrdem at 0, so test ordem to tell it from
    // a written 0.
    if (!p.ordem.isEmpty())
        p.numeroOrdem = inteiroDaResposta(p.ordem, QStringLiteral("ordem de carregamento"), MAXIMO_ORDEM);
    p.placa = vistaCampo(linha, l.placaDe, l.placaAte);
    p.latitude = vistaCampo(linha, l.latDe, l.latAte);
    p.longitude = vistaCampo(linha, l.lonDe, l.lonAte);
    if (monitorada) {
        p.codigoRota = campo(linha, 1, 9);
        p.idRota = campo(linha, 10, 34);
        p.poiRota = campo(linha, 87, 101);
    }
    return p;
}

std::optional<qint64> numeroPedidoPathFind(QStringView linha, bool monitorada) {
    const LayoutPedido& l = monitorada ? MONITORADO : CLASSICO;
    try {
        // The field name is left empty because the exception carrying it is dropped just below.
        return inteiroDaResposta(vistaCampo(linha, l.pedidoDe, l.pedidoAte), QString(), MAXIMO_PEDIDO);
    } catch (const ECampoResposta&) {
        return std::nullopt;  // refused when the line itself is read
    }
}

}  // namespace roteirizacao
