// Where the host's companion programs open: beside the host's window and
// wholly within the free part of its screen, whatever their size.
#include <gtest/gtest.h>

#include "host/PosicaoJanela.h"

namespace {

// The expected places are worked from the free area. A host ending at x 660 leaves room on its
// right, since 660 + 740 = 1400 fits in 1600; one ending at 1560 does not, so the window goes to
// 900 - 740 = 160. With no room on either side it lies over the host, 40 pixels in from its
// corner.
TEST(PosicaoJanela, AoLadoDoHostEInteiraNaTela) {
    const QRect tela(0, 0, 1600, 1000);
    const struct {
        const char* nome;
        // Without a value the window is centred: (1600 - 740) / 2 = 430 and (1000 - 400) / 2 =
        // 300.
        std::optional<QRect> host;
        QSize janela;
        QRect area;
        QRect esperado;
    } casos[] = {
        {"à direita", QRect(0, 0, 660, 400), {740, 400}, tela, QRect(660, 0, 740, 400)},
        {"sem lugar à direita: à esquerda", QRect(900, 100, 660, 400), {740, 400}, tela, QRect(160, 100, 740, 400)},
        {"sem lugar dos lados: sobre o host", QRect(100, 50, 1400, 900), {740, 400}, tela, QRect(140, 90, 740, 400)},
        {"host no pé da tela", QRect(0, 800, 660, 400), {740, 400}, tela, QRect(660, 600, 740, 400)},
        {"maior que a tela", QRect(0, 0, 660, 400), {2000, 1200}, tela, tela},
        {"sem host: no meio", std::nullopt, {740, 400}, tela, QRect(430, 300, 740, 400)},
        {"abaixo de um painel", QRect(0, 0, 660, 400), {740, 400}, QRect(0, 30, 1600, 970), QRect(660, 30, 740, 400)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QRect r = host::lugarAoLado(c.janela, c.host, c.area);
        EXPECT_EQ(r, c.esperado) << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
        // This holds even for the 2000 x 1200 window, because it is cut down to the area.
        EXPECT_TRUE(c.area.contains(r));
    }
}

// The text must hold exactly eight integers: x, y, width and height of the frame, then its left,
// top, right and bottom margins.
TEST(PosicaoJanela, LugarDoTextoDaLinhaDeComando) {
    const auto lugar = host::lugarDoTexto(QStringLiteral("10,20,660,420,1,29,1,1"));
    ASSERT_TRUE(lugar);
    EXPECT_EQ(lugar->moldura, QRect(10, 20, 660, 420));
    EXPECT_EQ(lugar->margens, QMargins(1, 29, 1, 1));
    for (const char* texto : {"", "10,20,660,420", "a,20,660,420,1,29,1,1", "10,20,0,420,1,29,1,1",
                              "10,20,-5,420,1,29,1,1", "10,20,660,420,1,29,1,1,9"})
        EXPECT_FALSE(host::lugarDoTexto(QString::fromLatin1(texto))) << texto;
}

}  // namespace
