/*
 * Drives real key presses and clicks through two small windows, one derived from TF_Single_Form5
 * and one from TFilter, both filled with the same controls. The Enter rules run from one template
 * for both bases, which differ only in what a marked grid view does with the key. The other tests
 * cover closing by Esc or by button, the tool bar and the repeated showing of a window. Each
 * window must be shown and active before a key is sent, since the checks read the application's
 * focus.
 */
#include <gmock/gmock.h>
#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "tests/apoio/Controles.h"
#include "tests/apoio/ImpressaoQt.h"

#include "base/janelas/C_Filter.h"
#include "base/janelas/C_Form5.h"
#include "plataforma/ui/TeclasFormulario.h"

namespace {

// One control of each kind, in tab order.
struct Controles {
    QLineEdit* edit1;
    QLineEdit* edit2;
    QPlainTextEdit* memo;
    QTableView* grade;  // the classic grid
    QTableView* visao;  // a grid view that handles Enter itself
    QLineEdit* ultimo;
    QStandardItemModel* modelo;
};

// Creation order is the tab order the Enter checks rely on: edit1 leads to edit2, and visao to
// ultimo. Everything is a child of area, the model too, so nothing is freed by hand.
Controles montaControles(QWidget* area) {
    Controles c;
    auto* layout = new QVBoxLayout(area);
    c.modelo = new QStandardItemModel(2, 3, area);
    c.edit1 = new QLineEdit(area);
    c.edit2 = new QLineEdit(area);
    c.memo = new QPlainTextEdit(area);
    c.grade = new QTableView(area);
    c.grade->setModel(c.modelo);
    c.visao = new QTableView(area);
    c.visao->setModel(c.modelo);
    // This mark is all that sets visao apart from grade; both show the same model of 2 rows and 3
    // columns.
    ui::marcaVisaoDeGrade(c.visao);
    c.ultimo = new QLineEdit(area);
    for (QWidget* w : {static_cast<QWidget*>(c.edit1), static_cast<QWidget*>(c.edit2), static_cast<QWidget*>(c.memo),
                       static_cast<QWidget*>(c.grade), static_cast<QWidget*>(c.visao), static_cast<QWidget*>(c.ultimo)})
        layout->addWidget(w);
    return c;
}

class JanelaTeste : public TF_Single_Form5 {
public:
    JanelaTeste() {
        auto* area = new QWidget;
        c = montaControles(area);
        colocaNoConteudo(area);
        B_Localizar = new QToolButton(this);
        B_Localizar->setText(QStringLiteral("&Localizar"));
        adicionaBotao(B_Localizar);
        resize(500, 600);
    }
    Controles c;
    QToolButton* B_Localizar;
    int exibicoes = 0;

protected:
    void FormShow() override {
        TF_Single_Form5::FormShow();
        // Counted after the base's own handling, once per showing.
        ++exibicoes;
    }
};

class DialogoTeste : public TFilter {
public:
    DialogoTeste() {
        auto* area = new QWidget;
        c = montaControles(area);
        colocaNoConteudo(area);
        resize(400, 600);
    }
    Controles c;
};

// A failed ASSERT here returns from this helper only; the calling test carries on with its
// remaining checks.
void mostraAtiva(QWidget* janela) {
    janela->show();
    QApplication::setActiveWindow(janela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela));
}

// The focus is checked first because keyClick delivers to the widget it is given, focused or not,
// which would hide a focus that never arrived.
void enter(QWidget* focado) {
    focado->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), focado);
    QTest::keyClick(focado, Qt::Key_Return);
}

template <class Forma>
void verificaRegraEnter(bool visaoDeGradeTrataEnter) {
    Forma forma;
    mostraAtiva(&forma);
    Controles& c = forma.c;

    // An edit box: the focus moves on and the key never reaches the box.
    QSignalSpy enterNoEdit(c.edit1, &QLineEdit::returnPressed);
    enter(c.edit1);
    EXPECT_EQ(QApplication::focusWidget(), c.edit2);
    EXPECT_EQ(enterNoEdit.count(), 0);

    // A memo: a new line, the focus stays.
    c.memo->setPlainText(QStringLiteral("linha"));
    // setPlainText leaves the cursor at the start, where Enter would give "\nlinha" instead of
    // "linha\n".
    c.memo->moveCursor(QTextCursor::End);
    enter(c.memo);
    EXPECT_EQ(QApplication::focusWidget(), c.memo);
    EXPECT_EQ(c.memo->toPlainText(), QStringLiteral("linha\n"));

    // The classic grid: next column, from the last back to the first of the
    // same row, hidden columns skipped; the focus stays.
    struct Passo {
        int de, para;
    };
    // Row 1, the last one, shows that the wrap from column 2 goes to column 0 without leaving the
    // row.
    for (Passo p : {Passo{0, 1}, Passo{1, 2}, Passo{2, 0}}) {
        c.grade->setCurrentIndex(c.modelo->index(1, p.de));
        enter(c.grade);
        EXPECT_EQ(QApplication::focusWidget(), c.grade);
        EXPECT_EQ(c.grade->currentIndex(), c.modelo->index(1, p.para)) << p.de;
    }
    // With column 1 hidden, Enter on column 0 must land on column 2.
    c.grade->setColumnHidden(1, true);
    c.grade->setCurrentIndex(c.modelo->index(0, 0));
    enter(c.grade);
    EXPECT_EQ(c.grade->currentIndex(), c.modelo->index(0, 2));

    // The grid view keeps the key in the full window only.
    c.visao->setCurrentIndex(c.modelo->index(0, 0));
    enter(c.visao);
    if (visaoDeGradeTrataEnter) {
        EXPECT_EQ(QApplication::focusWidget(), c.visao);
        // The unchanged cell tells this case from the classic grid's rule, which would have moved
        // to column 1.
        EXPECT_EQ(c.visao->currentIndex(), c.modelo->index(0, 0));
    } else {
        EXPECT_EQ(QApplication::focusWidget(), c.ultimo);
    }
}

}  // namespace

TEST(TF_Single_Form5, EnterSegueARegraDoControleFocado) { verificaRegraEnter<JanelaTeste>(true); }

TEST(TFilter, EnterSegueARegraSemAExcecaoDaVisaoDeGrade) { verificaRegraEnter<DialogoTeste>(false); }

TEST(TF_Single_Form5, EscDeQualquerControleFechaPeloSairComResultadoCancelado) {
    // A new window for each control, as Esc closes the one it is pressed in.
    for (int controle = 0; controle < 3; ++controle) {
        JanelaTeste janela;
        janela.open();
        QApplication::setActiveWindow(&janela);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
        QWidget* focado = controle == 0   ? static_cast<QWidget*>(janela.c.edit1)
                          : controle == 1 ? static_cast<QWidget*>(janela.c.memo)
                                          : static_cast<QWidget*>(janela.c.grade);
        focado->setFocus();
        // The spy is in place before the key, so a count of 1 proves that Esc went through the
        // button's click and did so once.
        QSignalSpy sair(apoio::controle<QToolButton>(janela, "B_Sair"), &QToolButton::clicked);
        QTest::keyClick(focado, Qt::Key_Escape);
        EXPECT_EQ(sair.count(), 1);
        EXPECT_FALSE(janela.isVisible());
        EXPECT_EQ(janela.result(), QDialog::Rejected);
    }
}

TEST(TF_Single_Form5, BarraComSairPrimeiroEOsBotoesDaDerivadaDepois) {
    JanelaTeste janela;
    mostraAtiva(&janela);
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(apoio::controle<QToolButton>(janela, "B_Sair")->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(apoio::controle<QToolButton>(janela, "B_Sair")->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(janela.B_Localizar->parentWidget(), apoio::controle<QWidget>(janela, "ToolBar1"));
    EXPECT_LT(apoio::controle<QToolButton>(janela, "B_Sair")->geometry().right(),
              janela.B_Localizar->geometry().left());
    EXPECT_EQ(janela.B_Localizar->font().bold(), true);
    EXPECT_EQ(janela.exibicoes, 1);
    // Hiding and showing the same window runs FormShow again, so the count goes from 1 to 2.
    janela.hide();
    janela.show();
    EXPECT_EQ(janela.exibicoes, 2);

    apoio::controle<QToolButton>(janela, "B_Sair")->click();
    EXPECT_FALSE(janela.isVisible());
}

TEST(TFilter, OkECancelaFechamComResultadoCanceladoEEscNaoFecha) {
    for (bool ok : {true, false}) {
        DialogoTeste dialogo;
        dialogo.open();
        QApplication::setActiveWindow(&dialogo);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
        dialogo.c.edit1->setFocus();
        // Esc comes first and must leave the dialog open, or the button below would have nothing
        // to close.
        QTest::keyClick(dialogo.c.edit1, Qt::Key_Escape);
        EXPECT_TRUE(dialogo.isVisible());
        apoio::controle<QToolButton>(dialogo, ok ? "B_OK" : "B_Cancela")->click();
        EXPECT_FALSE(dialogo.isVisible());
        // Rejected for B_OK as well: the dialog's result does not tell which button closed it.
        EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    }
}
