#include "base/janelas/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <limits>

#include "plataforma/rtl/Conversoes.h"

namespace {

// Inside the edit's contents, the room QLineEdit keeps on each side of the text.
constexpr int margemInterna = 2;

QChar separadorDecimal() { return rtl::FormatSettings().DecimalSeparator; }

bool digito(QChar c) { return c >= u'0' && c <= u'9'; }

// The control characters a user may type: Backspace, Ctrl+C, Ctrl+V, Ctrl+X.
constexpr char16_t teclaBackspace = 8;
bool controlePermitido(QChar c) {
    return c == QChar(teclaBackspace) || c == QChar(3) || c == QChar(22) || c == QChar(24);
}

QString mascara(int decimais, bool milhares) {
    QString m = milhares ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimais > 0) m += u'.' + QString(decimais, u'0');
    return m;
}

}  // namespace

TNumEdit::TNumEdit(QWidget* dono) : QLineEdit(dono) { QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter); }

TNumEdit::~TNumEdit() = default;

double TNumEdit::Value() const {
    const QString t = text();
    const QChar sep = separadorDecimal();
    QString numero = QStringLiteral("0");
    bool temSeparador = false;
    for (QChar c : t) {
        if (digito(c))
            numero += c;
        else if (c == sep && !temSeparador) {
            numero += c;
            temSeparador = true;
        }
    }
    if (numero.endsWith(sep)) numero.chop(1);
    // Digits beyond what a double holds read as the largest one: the value
    // is read while painting, where nothing may throw.
    double v = std::numeric_limits<double>::max();
    rtl::TryStrToFloat(numero, v);
    if (v != 0 && t.startsWith(u'-')) v = -v;
    return v;
}

QString TNumEdit::textoFixo(double valor) const { return rtl::FormatFloat(mascara(decimais_, false), valor); }

QString TNumEdit::textoSemFoco() const { return rtl::FormatFloat(mascara(decimais_, mostraSeparador_), Value()); }

void TNumEdit::selecionaTudoSeFocado() {
    if (hasFocus()) selectAll();
}

void TNumEdit::setValue(double valor) {
    setText(textoFixo(valor));
    selecionaTudoSeFocado();
    update();
}

void TNumEdit::setDecimals(int decimais) {
    const double valor = Value();
    decimais_ = std::max(0, decimais);
    setText(textoFixo(valor));
    selecionaTudoSeFocado();
    update();
}

void TNumEdit::setAlignment(Qt::Alignment alinhamento) {
    QLineEdit::setAlignment((alinhamento & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    selecionaTudoSeFocado();
}

void TNumEdit::setShowSeparator(bool mostra) {
    if (mostra == mostraSeparador_) return;
    mostraSeparador_ = mostra;
    update();
}

void TNumEdit::bipe() { QApplication::beep(); }

bool TNumEdit::cabe(const QString& texto) const {
    // The box does not scroll: typing stops when the text fills it.
    QStyleOptionFrame opcao;
    initStyleOption(&opcao);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &opcao, this).marginsRemoved(textMargins());
    return fontMetrics().horizontalAdvance(texto) <= area.width() - 2 * margemInterna - 1;
}

void TNumEdit::keyPressEvent(QKeyEvent* evento) {
    const QString teclado = evento->text();
    // Ctrl+V and Shift+Insert: the clipboard goes in as if typed.
    if (evento->matches(QKeySequence::Paste) || teclado == QChar(22)) {
        evento->accept();
        if (!isReadOnly()) cola(QGuiApplication::clipboard()->text());
        return;
    }
    // Keys that type no character (arrows, Delete, Home, shortcuts) are the edit box's.
    if (teclado.isEmpty() || teclado.at(0) == QChar(0x7f)) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    evento->accept();
    switch (digita(teclado.at(0))) {
        case Digitacao::recusada: bipe(); break;
        case Digitacao::daCaixa: QLineEdit::keyPressEvent(evento); break;
        case Digitacao::feita: break;
    }
}

// Each character in turn, by the rules of a typed key; what they refuse is
// left out (one beep for the paste) and what does not fit is cut.
void TNumEdit::cola(const QString& texto) {
    bool recusou = false;
    for (const QChar c : texto)
        if (c.category() == QChar::Other_Control || digita(c) == Digitacao::recusada) recusou = true;
    if (recusou) bipe();
}

TNumEdit::Digitacao TNumEdit::digita(QChar c) {
    const QChar sep = separadorDecimal();
    if (c == u',' || c == u'.') c = sep;

    const QString t = text();
    const int inicioSelecao = hasSelectedText() ? selectionStart() : cursorPosition();
    const int tamanhoSelecao = selectionLength();
    const bool tudoSelecionado = tamanhoSelecao == t.size();

    // 1. What may be typed at all.
    const bool permitida = digito(c) || c == u'-' || c == sep || controlePermitido(c);
    if (!permitida || (Value() < 0 && inicioSelecao == 0 && tamanhoSelecao == 0 && c != u'-') ||
        (c == sep && decimais_ == 0))
        return Digitacao::recusada;

    // 2. The minus sign toggles the sign, unless it replaces the whole text.
    if (c == u'-' && !tudoSelecionado) {
        const double v = Value();
        const int pos = cursorPosition();
        if (v > 0) {
            setText(u'-' + t);
            setCursorPosition(pos + 1);
        } else if (v < 0) {
            setText(t.mid(1));
            setCursorPosition(std::max(0, pos - 1));
        }
        return Digitacao::feita;
    }

    // 3. One decimal separator, followed by no more than Decimals digits.
    if (c == sep && !tudoSelecionado) {
        const int existente = int(t.indexOf(sep));
        if (existente >= 0) {
            setCursorPosition(existente + 1);
            return Digitacao::feita;
        }
        if (t.size() - inicioSelecao > decimais_) {
            setText(t.left(inicioSelecao + decimais_));
            setCursorPosition(inicioSelecao);
        }
    }

    // 4. With the decimals full, a digit typed inside them takes the place of
    // the last one; at the end nothing more goes in.
    {
        const QString atual = text();
        const int separador = int(atual.indexOf(sep));
        const int pos = cursorPosition();
        if (separador >= 0 && !hasSelectedText() && pos > separador && atual.size() - separador - 1 >= decimais_) {
            if (pos < atual.size()) {
                if (digito(c)) {
                    setText(atual.left(atual.size() - 1));
                    setCursorPosition(pos);
                }
            } else if (c != QChar(teclaBackspace)) {
                return Digitacao::recusada;
            }
        }
    }

    if (controlePermitido(c)) return Digitacao::daCaixa;
    QString resultado = text();
    if (hasSelectedText()) resultado.remove(selectionStart(), selectionLength());
    if (cabe(resultado + c)) insert(QString(c));
    return Digitacao::feita;
}

void TNumEdit::contextMenuEvent(QContextMenuEvent* evento) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's Paste, known by its name or, where Qt names none, by its shortcut.
    const QString atalho = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* acao : menu->actions()) {
        if (acao->objectName() != QLatin1String("edit-paste") && !acao->text().endsWith(atalho)) continue;
        QObject::disconnect(acao, &QAction::triggered, nullptr, nullptr);
        connect(acao, &QAction::triggered, this, [this] { cola(QGuiApplication::clipboard()->text()); });
    }
    menu->popup(evento->globalPos());
}

void TNumEdit::dropEvent(QDropEvent* evento) {
    // Text moved inside the box is the box's own; text from elsewhere is a paste.
    if (evento->source() == this || isReadOnly() || !evento->mimeData()->hasText()) {
        QLineEdit::dropEvent(evento);
        return;
    }
    evento->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
    deselect();
    setCursorPosition(cursorPositionAt(evento->position().toPoint()));
    cola(evento->mimeData()->text());
}

void TNumEdit::focusInEvent(QFocusEvent* evento) {
    QLineEdit::focusInEvent(evento);
    setText(textoFixo(Value()));
    selectAll();
    // The click that brought the focus selects the whole text, not a place in it.
    selecionaNoClique_ = evento->reason() == Qt::MouseFocusReason;
}

void TNumEdit::mousePressEvent(QMouseEvent* evento) {
    if (selecionaNoClique_) {
        selecionaNoClique_ = false;
        selectAll();
        evento->accept();
        return;
    }
    QLineEdit::mousePressEvent(evento);
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* evento) {
    // The selection pasted with the middle button, where the system has one.
    if (evento->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        evento->accept();
        if (!isReadOnly() && rect().contains(evento->position().toPoint()))
            cola(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return;
    }
    QLineEdit::mouseReleaseEvent(evento);
}

bool TNumEdit::foraDaFaixa() const {
    if (maximo_ == 0 && minimo_ == 0) return false;
    const double v = Value();
    return v > maximo_ || v < minimo_;
}

void TNumEdit::focusOutEvent(QFocusEvent* evento) {
    selecionaNoClique_ = false;
    QLineEdit::focusOutEvent(evento);
    // Switching windows or opening a menu is not leaving the control.
    const bool saindo = evento->reason() != Qt::ActiveWindowFocusReason && evento->reason() != Qt::PopupFocusReason;
    if (saindo && foraDaFaixa()) {
        if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
            Q_EMIT OnOutOfRange();
        else
            bipe();
        setFocus(Qt::OtherFocusReason);
        selectAll();
        return;
    }
    update();
    if (saindo) Q_EMIT OnExit();
}

void TNumEdit::paintEvent(QPaintEvent* evento) {
    if (hasFocus()) {
        QLineEdit::paintEvent(evento);
        return;
    }
    QPainter pintor(this);
    QStyleOptionFrame opcao;
    initStyleOption(&opcao);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opcao, &pintor, this);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &opcao, this).marginsRemoved(textMargins());
    // The edit's own margin plus 1 with a sunken border, 2 with a flat one.
    const int margem = margemInterna + (hasFrame() ? 1 : 2);
    const QRect texto = area.adjusted(margem, 0, -(margem + 1), 0);
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    if (h & Qt::AlignRight)
        flags |= Qt::AlignRight;
    else if (h & Qt::AlignHCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    pintor.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    pintor.setFont(font());
    pintor.drawText((h & Qt::AlignHCenter) ? area : texto, flags, textoSemFoco());
}
