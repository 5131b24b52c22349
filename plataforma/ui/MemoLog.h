#pragma once
// A read-only rich text log that shows each line as soon as it is added:
// colour and weight per line, scrolled to the end, repainted and pending
// events processed (user input excluded) so a long run shows its progress.
#include <QColor>
#include <QString>
#include <QTextEdit>

namespace ui {

class MemoLog : public QTextEdit {
    Q_OBJECT
public:
    explicit MemoLog(QWidget* pai = nullptr);

    // `texto` may hold line breaks (CR LF, LF or CR): each is a new line of
    // the log, all in the same colour and weight.
    void adicionaLinha(const QString& texto, const QColor& cor, bool negrito);
};

}  // namespace ui
