#include "boleto/cbQRCode.h"

#include <qrencode.h>

#include <QPainter>
#include <memory>

#include "plataforma/rtl/Excecoes.h"

namespace boleto {

QImage imagemQRCode(const QByteArray& dados, QSize caixa) {
    if (dados.isEmpty() || caixa.isEmpty()) return {};
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(int(dados.size()), reinterpret_cast<const unsigned char*>(dados.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!qr) throw rtl::Exception(QStringLiteral("O código PIX é longo demais para um QR Code."));
    constexpr int Zona = 4;
    constexpr int Escala = 4;
    // The module is sized at the picture's own resolution: whole layout
    // pixels would leave a code of some 57 modules at one pixel each, half
    // the box.
    const QSize tamanho = caixa * Escala;
    const int modulos = qr->width + 2 * Zona;
    const int modulo = std::max(1, std::min(tamanho.width(), tamanho.height()) / modulos);
    const int x0 = (tamanho.width() - modulos * modulo) / 2 + Zona * modulo;
    const int y0 = (tamanho.height() - modulos * modulo) / 2 + Zona * modulo;
    QImage img(tamanho, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int l = 0; l < qr->width; ++l)
        for (int c = 0; c < qr->width; ++c)
            if (qr->data[l * qr->width + c] & 1)
                p.fillRect(x0 + c * modulo, y0 + l * modulo, modulo, modulo, Qt::black);
    return img;
}

}  // namespace boleto
