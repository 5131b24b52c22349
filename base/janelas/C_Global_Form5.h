#pragma once
#include <QDialog>
#include <memory>

class QFrame;
class QKeyEvent;
class QLineEdit;

namespace Ui {
class TF_Global_Form5;
}

// The bare frame of the module's windows: a white tool bar across the top
// (Panel_ToolBar with Panel_TopToolBar, ToolBar1 and Bevel_Panel) and the
// content area below it. A derived form's stored definition holds only what
// it adds, without a layout of its own; its constructor puts its buttons in
// ToolBar1 (colocaNaBarra) and its content in Panel_Conteudo
// (colocaNoConteudo).
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    // Without an owner the window hangs from the module's hidden window.
    explicit TF_Global_Form5(QWidget* dono = nullptr);
    ~TF_Global_Form5() override;

protected:
    // The frame's controls; tests reach them by object name.
    QFrame* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QWidget* ToolBar1;
    QFrame* Panel_Separator_1;
    QFrame* Bevel_Panel;
    QWidget* Panel_Conteudo;

    // Appends a control to ToolBar1, after the ones already there.
    void colocaNaBarra(QWidget* controle);
    // Makes `conteudo` fill the content area.
    void colocaNoConteudo(QWidget* conteudo);
    // A single border keeps, once shown, the size the form had.
    void defineBordaSimples(bool simples) { bordaSimples_ = simples; }

    // Showing runs FormShow (through the handler guard). A derived form that
    // handles it calls the base's first.
    virtual void FormShow() {}

    void showEvent(QShowEvent* evento) override;
    // Keys are the form's own: no default button on Enter, Esc does not
    // close by itself.
    void keyPressEvent(QKeyEvent* evento) override;

private:
    std::unique_ptr<Ui::TF_Global_Form5> ui_;
    bool bordaSimples_ = true;
    bool jaMostrado_ = false;
};

// Centres a window on its screen.
void centraNaTela(QWidget* janela);
// Makes `conteudo` fill `area` (stacked under what is there already).
void preencheArea(QWidget* area, QWidget* conteudo);
// Whatever is typed or pasted into `campo` shows in upper (or lower) case,
// the cursor kept.
void forcaCaixa(QLineEdit* campo, bool maiusculas);
