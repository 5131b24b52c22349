#pragma once
// Modal windows in form tests: while the object lives, each window that
// comes up modally is handed to `aoAbrir` (on the next turn of its event
// loop); a window it leaves open is closed, so no test hangs on one.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <vector>

class JanelasModais {
public:
    explicit JanelasModais(std::function<void(QWidget*)> aoAbrir = {}) : aoAbrir_(std::move(aoAbrir)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || (!abertas.empty() && abertas.back() == w)) return;
            abertas.push_back(w);
            if (aoAbrir_) aoAbrir_(w);
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        });
        timer_.start(5);
    }

    std::vector<QWidget*> abertas;  // every window handed over, in order (not to be dereferenced later)

private:
    std::function<void(QWidget*)> aoAbrir_;
    QTimer timer_;
};
