#include "plataforma/ui/TeclasFormulario.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

#include "plataforma/ui/Guarda.h"

namespace ui {

namespace {

const char* const propriedadeVisaoDeGrade = "kavroVisaoDeGrade";

bool dentroDeVisaoDeGrade(QWidget* w) {
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property(propriedadeVisaoDeGrade).toBool()) return true;
    return false;
}

// The next shown column in the order the user sees, wrapping to the first.
void avancaColuna(QTableView* grade) {
    const QModelIndex atual = grade->currentIndex();
    if (!atual.isValid()) return;
    const QHeaderView* cab = grade->horizontalHeader();
    const int total = cab->count();
    const int inicio = cab->visualIndex(atual.column());
    for (int passo = 1; passo <= total; ++passo) {
        const int logica = cab->logicalIndex((inicio + passo) % total);
        if (!grade->isColumnHidden(logica)) {
            grade->setCurrentIndex(atual.sibling(atual.row(), logica));
            return;
        }
    }
}

// As Tab moves it: the next enabled, shown control of the same window that
// takes the focus by Tab.
void focaProximo(QWidget* focado) {
    QWidget* janela = focado->window();
    for (QWidget* w = focado->nextInFocusChain(); w && w != focado; w = w->nextInFocusChain()) {
        if (w->window() == janela && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace

PreviaTeclas::PreviaTeclas(QWidget* janela, Funcao funcao)
    : QObject(janela), janela_(janela), funcao_(std::move(funcao)) {
    qApp->installEventFilter(this);
}

PreviaTeclas::~PreviaTeclas() {
    if (qApp) qApp->removeEventFilter(this);
}

bool PreviaTeclas::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress || !alvo->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(alvo);
    // Only the first delivery, to the focused control of this window: a key
    // the control passes on reaches its parents without being previewed again.
    if (w != QApplication::focusWidget() || w->window() != janela_) return false;
    bool engolida = false;
    executaHandler([&] { engolida = funcao_(w, static_cast<QKeyEvent*>(evento)); });
    return engolida;
}

void marcaVisaoDeGrade(QWidget* grade) { grade->setProperty(propriedadeVisaoDeGrade, true); }

bool aplicaRegraEnter(QWidget* focado, QKeyEvent* tecla, bool respeitaVisaoDeGrade) {
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) return false;
    const bool visaoDeGrade = dentroDeVisaoDeGrade(focado);
    if (visaoDeGrade && respeitaVisaoDeGrade) return false;
    if (!visaoDeGrade) {
        if (auto* grade = qobject_cast<QTableView*>(focado)) {
            avancaColuna(grade);
            return false;
        }
        if (qobject_cast<QPlainTextEdit*>(focado) || qobject_cast<QTextEdit*>(focado)) return false;
    }
    focaProximo(focado);
    return true;
}

}  // namespace ui
