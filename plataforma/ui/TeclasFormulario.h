#pragma once
#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

// Key preview: the window sees every key press before its focused control.
// The function (run through the handler guard) gets the focused control and
// the key; true swallows the key.
class PreviaTeclas : public QObject {
public:
    using Funcao = std::function<bool(QWidget* focado, QKeyEvent* tecla)>;
    PreviaTeclas(QWidget* janela, Funcao funcao);
    ~PreviaTeclas() override;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    QWidget* janela_;
    Funcao funcao_;
};

// Marks an item view as a grid view that handles Enter itself.
void marcaVisaoDeGrade(QWidget* grade);

// The forms' Enter rule; true when the key is swallowed. Other keys pass.
// By the kind of the focused control:
//  - a marked grid view: the key goes on when `respeitaVisaoDeGrade`, else
//    as any other control;
//  - a table (the classic grid): its current column moves one to the right,
//    from the last back to the first of the same row; the key goes on;
//  - a multi-line text box: the key goes on and starts a new line;
//  - anything else: the key is swallowed and the focus moves to the next
//    control in tab order, as with Tab.
bool aplicaRegraEnter(QWidget* focado, QKeyEvent* tecla, bool respeitaVisaoDeGrade);

}  // namespace ui
