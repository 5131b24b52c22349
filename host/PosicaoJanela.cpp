/*
 * Writes a window's frame and border widths as text, parses such text back, and places another
 * window next to that frame. Placement tries the right side, then the left, then over the host,
 * and keeps the result inside the screen's available area.
 */
#include "host/PosicaoJanela.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace host {

// A frame at 100,50 sized 642x391 around a 640x360 interior at 101,80 gives
// "100,50,642,391,1,30,1,1".
QString textoDoLugar(const QWidget& janela) {
    const QRect f = janela.frameGeometry(), g = janela.geometry();
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(g.left() - f.left())
        .arg(g.top() - f.top())
        .arg(f.right() - g.right())
        .arg(f.bottom() - g.bottom());
}

std::optional<LugarJanela> lugarDoTexto(const QString& texto) {
    const QStringList partes = texto.split(u',');
    if (partes.size() != 8) return std::nullopt;
    int n[8];
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        n[i] = partes[i].trimmed().toInt(&ok);
        // Only x and y may be negative, as on a screen left of or above the primary one.
        if (!ok || (i >= 2 && n[i] < 0)) return std::nullopt;
    }
    if (n[2] == 0 || n[3] == 0) return std::nullopt;
    return LugarJanela{QRect(n[0], n[1], n[2], n[3]), QMargins(n[4], n[5], n[6], n[7])};
}

QRect lugarAoLado(QSize tamanho, const std::optional<QRect>& host, const QRect& area) {
    // Capping the size to the area keeps each upper bound below from falling under its lower one,
    // which std::clamp requires.
    const QSize t = tamanho.boundedTo(area.size());
    const auto dentro = [&](QPoint p) {
        return QRect(QPoint(std::clamp(p.x(), area.left(), area.right() - t.width() + 1),
                            std::clamp(p.y(), area.top(), area.bottom() - t.height() + 1)),
                     t);
    };
    if (!host) return dentro(area.topLeft() + QPoint((area.width() - t.width()) / 2, (area.height() - t.height()) / 2));
    // QRect::right() is the last column inside: with an area of 0 to 1919, a host ending at 741
    // and a width of 800, the window covers 742 to 1541.
    if (host->right() + t.width() <= area.right()) return dentro({host->right() + 1, host->top()});
    if (host->left() - t.width() >= area.left()) return dentro({host->left() - t.width(), host->top()});
    // No room on either side: over the host, its title bar still in sight.
    constexpr int Deslocamento = 40;
    return dentro(host->topLeft() + QPoint(Deslocamento, Deslocamento));
}

void posicionaAoLado(QWidget& janela, const std::optional<LugarJanela>& host) {
    QScreen* tela = host ? QGuiApplication::screenAt(host->moldura.center()) : nullptr;
    if (!tela) tela = QGuiApplication::primaryScreen();
    if (!tela) return;
    const QMargins m = host ? host->margens : QMargins();
    // The host's margins stand in for this window's own frame; they come off again below because
    // resize() excludes the frame.
    const QSize comMoldura = janela.size().grownBy(m);
    const QRect lugar =
        lugarAoLado(comMoldura, host ? std::optional<QRect>(host->moldura) : std::nullopt, tela->availableGeometry());
    janela.resize(lugar.size().shrunkBy(m));
    janela.move(lugar.topLeft());  // a window's position is its frame's
}

}  // namespace host
