#pragma once
// The module's life inside the host: the start-up block run at load, the
// attachment of the host's connection, the showing of the routing window and
// the release before unloading.
class QDialog;

// At load: the module's application object and its module-wide instances.
void InicializaBiblioteca();
// At unload: whatever the host left (it should have called LibExit).
void finalizaBiblioteca();

// The start-up block again when a reload found the library already released.
void garanteInicializada();

// DBSync: adopts the host's connection, takes its parameters and language.
void sincronizaBanco(int Handle);
// Shows a window the export created: modal after the server-clock check, or
// without waiting. A modal window is freed here; a modeless one when closed.
// It is the window half of this unit (modulo/janelas).
void ExibeFormularioRoteirizacao(QDialog* Form, bool Modal);
// LibExit: closes the windows still open, frees the shared instances.
void liberaBiblioteca();

// The clock check: server and local more than 3 hours apart either way.
bool relogiosMuitoDiferentes(double servidor, double local);
