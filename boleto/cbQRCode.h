#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace boleto {

// A QR code of exactly these bytes (error correction level M), square and
// centred in a picture the size of its box (in pixels at 96 dpi) with a
// quiet zone of four modules. The picture is drawn at four times that size so
// print stays sharp, and its modules are whole pixels of the picture. Null
// for no bytes; an error when the bytes do not fit a QR code.
QImage imagemQRCode(const QByteArray& dados, QSize caixa);

}  // namespace boleto
