#pragma once
#include <memory>

#include "base/janelas/C_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

namespace Ui {
class TF_Single_Form5;
}

namespace ui {
class PreviaTeclas;
}

// The full window of the module: the frame plus "&Sair" first in the tool
// bar, Esc closing it, and Enter moving on to the next control. Derived
// forms add their buttons after "&Sair" with adicionaBotao.
//
// FormCreate runs at the end of this constructor; a derived form's own
// FormCreate runs at the end of its constructor, so after the base's.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* dono = nullptr);
    ~TF_Single_Form5() override;

protected:
    QToolButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

    // Puts a button in the tool bar, after the last one, with the look of
    // "&Sair" (flat, bold navy caption, glyph above it); a width set in the
    // stored definition stays.
    void adicionaBotao(QToolButton* botao);

    void FormCreate();
    virtual void B_SairClick();
    void Sair1Click();
    // The Enter rule; true when the key is swallowed.
    bool FormKeyPress(QWidget* focado, QKeyEvent* tecla);

private:
    std::unique_ptr<Ui::TF_Single_Form5> ui_;
};
