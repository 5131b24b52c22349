#pragma once
#include <QDialog>
#include <memory>

class QFrame;
class QKeyEvent;
class QToolButton;

namespace Ui {
class TFilter;
}

// The small dialog frame with "&OK" and "&Cancela" in its white tool bar.
// Both buttons close the dialog (a modal one ends with the cancel result); a
// derived dialog that needs to know which was pressed keeps its own result.
// Enter moves on to the next control, also in a grid view.
class TFilter : public QDialog {
    Q_OBJECT
public:
    explicit TFilter(QWidget* dono = nullptr);
    ~TFilter() override;

protected:
    // The frame's controls; tests reach them by object name.
    QFrame* Panel_ToolBar;
    QWidget* ToolBar1;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QWidget* Panel_Conteudo;

    // Makes `conteudo` fill the area below the tool bar.
    void colocaNoConteudo(QWidget* conteudo);

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    bool FormKeyPress(QWidget* focado, QKeyEvent* tecla);

    void showEvent(QShowEvent* evento) override;
    // No default button on Enter and no closing on Esc of its own.
    void keyPressEvent(QKeyEvent* evento) override;

private:
    std::unique_ptr<Ui::TFilter> ui_;
    bool jaMostrado_ = false;
};
