#pragma once
// Reading PathFind's answer file, in its classic and its monitored (14.6)
// layout: what each record says, without a database or a window.
//
// The answer: one record a line, Windows-1252. A header record ("HEADER" in
// positions 1-7) opens a route: plate, deliveries, distance, toll. A record
// with "POLY" in its first 16 positions carries the route's polyline from
// position 17 on (a header may carry one too). Any other line is an order of
// the route.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace roteirizacao {

// A header record opens a route; a polyline record names its positions.
bool ehCabecalhoPathFind(QStringView linha);
bool ehPolylinePathFind(QStringView linha);

// Why the answer is refused before anything is read: its first line is not a
// header of 90 characters ("Não foi possível importar o arquivo!" and the
// reason); none when it is one.
std::optional<QString> recusaRespostaPathFind(const QStringList& linhas);
// The same by the answer's first line (empty for an empty answer).
std::optional<QString> recusaCabecalhoPathFind(QStringView primeira);

struct CabecalhoPathFind {
    QString placa;
    qint64 entregas = 0;
    double distancia = 0;
    double pedagio = 0;  // 0 when the field is blank
};
// A field that does not convert raises ECampoResposta (CamposResposta.h).
CabecalhoPathFind leCabecalhoPathFind(QStringView linha);

// The route's polyline: the record from position 17 on.
QString polylinePathFind(QStringView linha);

// An order record. The texts are views into the line, trimmed.
struct PedidoPathFind {
    qint64 pedido = 0;
    qint64 cliente = 0;
    QStringView ordem;       // the loading order: empty, or an integer of its column
    qint64 numeroOrdem = 0;  // its value (0 when empty)
    QStringView placa, latitude, longitude;
    // The monitored layout's route: code, id (idRoute) and point of interest.
    QString codigoRota, idRota, poiRota;
};
// A number field that is not an integer of its column raises ECampoResposta.
PedidoPathFind lePedidoPathFind(QStringView linha, bool monitorada);
// The order number of an order record, when it converts as a whole number.
std::optional<qint64> numeroPedidoPathFind(QStringView linha, bool monitorada);

}  // namespace roteirizacao
