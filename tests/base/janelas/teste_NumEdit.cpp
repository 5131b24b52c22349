#include <gmock/gmock.h>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <limits>

#include "tests/apoio/ImpressaoQt.h"

#include "base/janelas/NumEdit.h"
#include "plataforma/rtl/FormatSettings.h"

namespace {

// Counts the refused keys instead of beeping.
class NumEditTeste : public TNumEdit {
public:
    using TNumEdit::TNumEdit;
    int bipes = 0;

protected:
    void bipe() override { ++bipes; }
};

// The module's separators as in a pt-BR installation, put back afterwards.
class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        salvo_ = rtl::FormatSettings();
        rtl::FormatSettings().DecimalSeparator = u',';
        rtl::FormatSettings().ThousandSeparator = u'.';
        auto* layout = new QVBoxLayout(&janela);
        edit = new NumEditTeste(&janela);
        outro = new QLineEdit(&janela);
        layout->addWidget(edit);
        layout->addWidget(outro);
        janela.resize(200, 80);
        janela.show();
        QApplication::setActiveWindow(&janela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
    void TearDown() override { rtl::FormatSettings() = salvo_; }

    // The box focused with the text given, the caret at `cursor` (-1: the
    // whole text selected), no beep counted yet.
    void preparaComFoco(int decimais, const QString& texto, int cursor) {
        edit->setFocus();
        edit->setDecimals(decimais);
        edit->setText(texto);
        if (cursor < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(cursor);
        edit->bipes = 0;
    }

    QWidget janela;
    NumEditTeste* edit = nullptr;
    QLineEdit* outro = nullptr;

private:
    rtl::TFormatSettings salvo_;
};

}  // namespace

TEST_F(NumEditTest, CadaTeclaSegueAsRegrasDoNumero) {
    struct Caso {
        int decimais;
        QString texto;
        int cursor;  // -1: the whole text selected
        char tecla;
        QString esperado;
        int cursorDepois;
        bool bipe;
    };
    const Caso casos[] = {
        {2, "12", 2, '.', "12,", 3, false},  // both separators type the module's
        {2, "12", 2, ',', "12,", 3, false},
        {2, "12,50", 5, '-', "-12,50", 6, false},  // the sign toggles, the caret stays by its digit
        {2, "-12,50", 3, '-', "12,50", 2, false},
        {2, "0", 1, '-', "0", 1, false},        // zero has no sign
        {2, "3,45", -1, '-', "-", 1, false},    // over the whole text it is typed
        {2, "3,45", 4, '7', "3,45", 4, true},   // decimals full, at the end
        {2, "3,45", 3, '1', "3,41", 4, false},  // inside them: the last one drops
        {2, "3,45", 4, '\b', "3,4", 3, false},
        {2, "3,45", 3, '\b', "3,5", 2, false},  // Backspace takes only the one before the caret
        {0, "12", 2, ',', "12", 2, true},       // no decimals, no separator
        {2, "12", 2, 'a', "12", 2, true},
        {2, "12", 2, ' ', "12", 2, true},
        {2, "-12", 0, '5', "-12", 0, true},       // nothing before the minus
        {2, "12,34", 1, ',', "12,34", 3, false},  // a second separator: the caret jumps past the first
        {2, "12345", 1, ',', "1,23", 2, false},   // the new separator keeps at most Decimals digits
        {2, "12", 0, '9', "912", 1, false},
    };
    for (const Caso& c : casos) {
        preparaComFoco(c.decimais, c.texto, c.cursor);
        if (c.tecla == '\b')
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClick(edit, c.tecla);
        const std::string caso = c.texto.toStdString() + " + '" + c.tecla + "'";
        EXPECT_EQ(edit->text(), c.esperado) << caso;
        EXPECT_EQ(edit->cursorPosition(), c.cursorDepois) << caso;
        EXPECT_EQ(edit->bipes, c.bipe ? 1 : 0) << caso;
    }
}

// Ctrl+V as the system delivers it: with its control character as the text.
void colaComCtrlV(QWidget* w) {
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    QApplication::sendEvent(w, &tecla);
}

// The context menu's Paste chosen; the menu is left open (closing it gives the
// focus back, which rewrites the text in fixed format).
QMenu* colaPeloMenu(QLineEdit* w) {
    QContextMenuEvent clique(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &clique);
    const QList<QMenu*> menus = w->findChildren<QMenu*>();
    if (menus.isEmpty()) return nullptr;
    const QString atalho = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* acao : menus.last()->actions())
        if (acao->text().endsWith(atalho)) acao->trigger();
    return menus.last();
}

TEST_F(NumEditTest, ColarSegueAsRegrasDeCadaTecla) {
    struct Caso {
        int decimais;
        QString texto;
        int cursor;  // -1: the whole text selected
        QString colado;
        QString esperado;
        bool bipe;
    };
    const Caso casos[] = {
        {2, "", 0, "12a3", "123", true},           {0, "", 0, "7,5", "75", true},  // no decimals, no separator
        {2, "3,45", -1, "-12.5", "-12,5", false},                                  // over the whole text, as typed
        {2, "12", 2, "4\n", "124", true},                                          // a control character is no key
        {2, "-12", 0, "9", "-12", true},                                           // nothing before the minus
        {0, "", 0, QString(310, u'9'), {}, false},                                 // cut where the box is full
    };
    for (const bool peloMenu : {false, true}) {
        for (const Caso& c : casos) {
            const std::string caso = c.texto.toStdString() + " + \"" + c.colado.left(20).toStdString() + "\"" +
                                     (peloMenu ? " pelo menu" : "");
            preparaComFoco(c.decimais, c.texto, c.cursor);
            QGuiApplication::clipboard()->setText(c.colado);
            QMenu* menu = nullptr;
            if (peloMenu)
                ASSERT_NE(menu = colaPeloMenu(edit), nullptr);
            else
                colaComCtrlV(edit);
            if (c.esperado.isNull()) {
                EXPECT_GT(edit->text().size(), 3) << caso;
                EXPECT_LT(edit->text().size(), 60) << caso;
                EXPECT_EQ(edit->text(), QString(edit->text().size(), u'9')) << caso;
            } else {
                EXPECT_EQ(edit->text(), c.esperado) << caso;
            }
            EXPECT_EQ(edit->bipes, c.bipe ? 1 : 0) << caso;
            if (menu) menu->close();
            outro->setFocus();  // the value drawn without the focus
            edit->grab();
        }
    }
}

// A text set by the program may hold more than a double: reading, drawing and
// leaving the box still throw nothing.
TEST_F(NumEditTest, DigitosAlemDeUmDoubleNaoLevantam) {
    edit->setFocus();
    edit->setText(QString(400, u'9'));
    EXPECT_EQ(edit->Value(), std::numeric_limits<double>::max());
    outro->setFocus();
    EXPECT_FALSE(edit->textoSemFoco().isEmpty());
    edit->grab();
    edit->setText(u'-' + QString(400, u'9'));
    EXPECT_EQ(edit->Value(), -std::numeric_limits<double>::max());
}

TEST_F(NumEditTest, TeclasQueNaoDigitamFicamComACaixa) {
    edit->setFocus();
    edit->setText(QStringLiteral("3,45"));
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(edit->text(), QStringLiteral("345"));
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_EQ(edit->bipes, 0);
}

TEST_F(NumEditTest, ValorLidoDosDigitosEDoPrimeiroSeparador) {
    struct Caso {
        QString texto;
        double valor;
    };
    for (const Caso& c : {Caso{"1.234,5", 1234.5}, Caso{"-12,50", -12.5}, Caso{"-0,00", 0}, Caso{"", 0},
                          Caso{"1,2,3", 1.23}, Caso{"12,", 12}, Caso{"R$ 7", 7}}) {
        edit->setText(c.texto);
        EXPECT_DOUBLE_EQ(edit->Value(), c.valor) << c.texto.toStdString();
    }
}

TEST_F(NumEditTest, SemFocoMostraOValorFormatadoComOsSeparadoresDoModulo) {
    outro->setFocus();
    struct Caso {
        double valor;
        int decimais;
        bool separador;
        QString texto;    // the plain text kept
        QString exibido;  // the text drawn
    };
    for (const Caso& c : {Caso{1234567.5, 2, true, "1234567,50", "1.234.567,50"},
                          Caso{1234567.5, 2, false, "1234567,50", "1234567,50"}, Caso{-0.5, 2, true, "-0,50", "-0,50"},
                          Caso{42, 0, false, "42", "42"}, Caso{2.005, 3, true, "2,005", "2,005"}}) {
        edit->setDecimals(c.decimais);
        edit->setShowSeparator(c.separador);
        edit->setValue(c.valor);
        EXPECT_EQ(edit->text(), c.texto);
        EXPECT_EQ(edit->textoSemFoco(), c.exibido);
        EXPECT_FALSE(edit->grab().isNull());
    }
    // The focus shows the plain number, all of it selected.
    edit->setDecimals(2);
    edit->setText(QStringLiteral("1.234,5"));
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50"));
}

TEST_F(NumEditTest, CliqueQueTrazOFocoSelecionaTudo) {
    outro->setFocus();
    edit->setValue(3.5);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("3,50"));
    // A second click places the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditTest, ForaDaFaixaOFocoFicaETudoSelecionado) {
    edit->setMinValue(1);
    edit->setMaxValue(10);
    QSignalSpy foraDaFaixa(edit, &TNumEdit::OnOutOfRange);
    QSignalSpy saiu(edit, &TNumEdit::OnExit);

    edit->setFocus();
    edit->setText(QStringLiteral("11"));
    outro->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(foraDaFaixa.count(), 1);
    EXPECT_EQ(saiu.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), edit->text());

    edit->setText(QStringLiteral("10"));
    outro->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(foraDaFaixa.count(), 1);
    EXPECT_EQ(saiu.count(), 1);
    EXPECT_EQ(QApplication::focusWidget(), outro);
}

TEST_F(NumEditTest, ForaDaFaixaSemTratadorBipa) {
    edit->setMaxValue(10);
    edit->setFocus();
    edit->setText(QStringLiteral("-1"));
    outro->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->bipes, 1);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}
