/*
 * Appends coloured lines at the end of a text document and lets the screen catch up before
 * returning to the caller.
 */
#include "plataforma/ui/MemoLog.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace ui {

MemoLog::MemoLog(QWidget* pai) : QTextEdit(pai) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MemoLog::adicionaLinha(const QString& texto, const QColor& cor, bool negrito) {
    // CR LF comes first so that it counts as one break: "a\r\nb" gives two lines, not three.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QTextCharFormat formato;
    formato.setForeground(cor);
    formato.setFontWeight(negrito ? QFont::Bold : QFont::Normal);
    // A cursor of its own leaves the user's selection alone.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the document's empty first block.
    const bool vazio = document()->isEmpty() && document()->blockCount() == 1;
    const QStringList linhas = texto.split(quebra);
    for (int i = 0; i < linhas.size(); ++i) {
        if (i > 0 || !vazio) cursor.insertBlock();
        cursor.setCharFormat(formato);
        cursor.insertText(linhas.at(i), formato);
    }
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    repaint();
    // Timers and queued calls may run here, before adicionaLinha returns.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace ui
