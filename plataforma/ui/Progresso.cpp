/*
 * Runs queued Qt events without user input, and pairs each override-cursor push with one pop, so
 * nested wait cursors unwind.
 */
#include "plataforma/ui/Progresso.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>

namespace ui {

void processaEventosPendentes() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

CursorAmpulheta::CursorAmpulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CursorAmpulheta::~CursorAmpulheta() { QApplication::restoreOverrideCursor(); }

}  // namespace ui
