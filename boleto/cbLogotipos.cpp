/*
 * Looks a bank code up in a fixed table and paints its picture with QPainter on first request. The
 * finished image goes into a hash kept for the life of the process, so later calls return an
 * implicitly shared copy without painting. One mutex covers both look-up and painting. Text
 * drawing needs a QGuiApplication to exist before the first call.
 */
#include "boleto/cbLogotipos.h"

#include <QFont>
#include <QHash>
#include <QMutex>
#include <QPainter>

#include "plataforma/relatorio/Desenho.h"

namespace boleto {

namespace {

struct Marca {
    const char* codigo;
    const char* nome;
    QRgb cor;
    bool claro = false;  // the layouts print the bank's name over it: pale
};

// Short names and tile colours of the banks the layouts show by a logo.
constexpr Marca Marcas[] = {
    {"399", "HSBC", 0xffb0102a, true}, {"356", "REAL", 0xff1f6f4a, true}, {"748", "SICREDI", 0xff3f8f2f},
    {"341", "ITAÚ", 0xffe86a10},       {"653", "VOITER", 0xff23395b},     {"033", "SANTANDER", 0xffcc1f1f},
    {"246", "ABC", 0xff1b3f8b},        {"212", "ORIGINAL", 0xff2b8a3e},   {"756", "SICOOB", 0xff006d6f},
    {"707", "DAYCOVAL", 0xff16325c},   {"224", "FIBRA", 0xff5a3e8f},      {"643", "PINE", 0xff3b6e8f},
    {"329", "QI SCD", 0xff4b2a7a},     {"604", "INDUSTRIAL", 0xff7a4a12}, {"457", "UY3", 0xff2e2e2e},
    {"094", "FINAXIS", 0xff8f1f5a},    {"274", "BMP", 0xff0f5f8f},        {"133", "CRESOL", 0xff2f7f3f},
    {"021", "BANESTES", 0xff10508f},   {"104", "CAIXA", 0xff005ca9},
};

// Drawn at four times the box so that print keeps sharp edges.
constexpr int Escala = 4;

QImage desenha(const Marca& m) {
    QImage img(LarguraLogotipo * Escala, AlturaLogotipo * Escala, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on coordinates are layout pixels: the 132 x 32 box fills a 528 x 128 image.
    p.scale(Escala, Escala);
    const QRectF ladrilho(1, 2, 40, 28);
    QColor cor = QColor::fromRgb(m.cor);
    // Keeps the hue but cuts saturation to a quarter at near-full brightness; the text colours
    // below are then darkened from this pale tone.
    if (m.claro) cor = QColor::fromHsv(cor.hue(), cor.saturation() / 4, 245);
    p.setPen(Qt::NoPen);
    p.setBrush(cor);
    p.drawRoundedRect(ladrilho, 4, 4);
    QFont fonte(QString::fromLatin1(relatorio::FamiliaArial));
    fonte.setBold(true);
    fonte.setPixelSize(15);
    p.setFont(fonte);
    p.setPen(m.claro ? cor.darker(125) : QColor(Qt::white));
    p.drawText(ladrilho, Qt::AlignCenter, QString::fromLatin1(m.codigo));
    // UTF-8, unlike the code above, because ITAÚ has a non-ASCII letter.
    const QString nome = QString::fromUtf8(m.nome);
    // SANTANDER (9 letters) drops to 12 pixels; BANESTES (8) keeps 15.
    fonte.setPixelSize(nome.size() > 8 ? 12 : 15);
    p.setFont(fonte);
    p.setPen(m.claro ? cor.darker(115) : cor);
    p.drawText(QRectF(45, 0, LarguraLogotipo - 46, AlturaLogotipo), Qt::AlignVCenter | Qt::AlignLeft, nome);
    return img;
}

}  // namespace

QImage logotipoBanco(const QString& codigo) {
    static QMutex trava;
    static QHash<QString, QImage> desenhados;
    QMutexLocker guarda(&trava);
    if (auto it = desenhados.constFind(codigo); it != desenhados.cend()) return *it;
    for (const Marca& m : Marcas)
        if (codigo == QLatin1String(m.codigo)) return desenhados[codigo] = desenha(m);
    // Unknown codes are not cached, so the hash never outgrows the table.
    return {};
}

}  // namespace boleto
