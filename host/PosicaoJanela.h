#pragma once
// Where the programs the host starts beside it (the slips, the trip
// monitoring) open: beside the host's window, wholly on its screen. The host
// hands its window's place over on their command line.
#include <QMargins>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace host {

// A window on the desktop: its frame, and the frame's margins around the
// window's own area (the same for every window the window manager frames).
struct LugarJanela {
    QRect moldura;
    QMargins margens;
};

// "x,y,width,height,left,top,right,bottom" of a shown window, and back;
// nothing for a text that is not one.
QString textoDoLugar(const QWidget& janela);
std::optional<LugarJanela> lugarDoTexto(const QString& texto);

// The frame of a window of `tamanho` (frame included) beside `host`: on its
// right, else on its left, else over it, a little lower and to the right;
// centred in `area` when there is no host. Always within `area`, shrunk to
// it when larger.
QRect lugarAoLado(QSize tamanho, const std::optional<QRect>& host, const QRect& area);

// Places a window not yet shown by lugarAoLado on the host's screen (the
// primary one without a host), within the part that panels leave free.
void posicionaAoLado(QWidget& janela, const std::optional<LugarJanela>& host);

}  // namespace host
