#pragma once
#include <QMainWindow>
#include <QStringList>
#include <memory>

#include "host/ModuloCarregado.h"

class QLabel;

namespace host {

// The ERP's main window as far as the module sees it: who is logged in, on
// which company, and the menu entry that opens the routing window; the
// ERP's trip monitoring and slips, programs beside it.
class JanelaHost : public QMainWindow {
    Q_OBJECT
public:
    // `pastaArquivos`: where the slips' files go (the demonstration's folder,
    // never derived from a server's address). `usuario`: the session's user
    // as the database names it. `avisos`: what the host could not set up (a
    // demonstration service that did not start), shown in the window.
    JanelaHost(ModuloCarregado& modulo, const QString& pastaBanco, const QString& pastaArquivos, const QString& usuario,
               int empresa, const QStringList& avisos = {}, QWidget* pai = nullptr);

private:
    void abre(bool modal);
    void inicia(const QString& programa, const QStringList& argumentos);  // a program beside the host
    ModuloCarregado& modulo_;
};

}  // namespace host
