/*
 * Loads the plug-in library, resolves its three exports to function pointers and forwards calls to
 * them. Loading either succeeds completely or throws from the constructor; at destruction LibExit
 * runs before the unload unless it was already called.
 */
#include "host/ModuloCarregado.h"

#include <dlfcn.h>

#include "plataforma/rtl/Excecoes.h"

namespace host {

namespace {
template <typename F>
F simbolo(void* biblioteca, const char* nome) {
    void* p = dlsym(biblioteca, nome);
    if (!p) throw rtl::Exception(QStringLiteral("O módulo não exporta %1").arg(QString::fromLatin1(nome)));
    return reinterpret_cast<F>(p);
}
}  // namespace

ModuloCarregado::ModuloCarregado(const QString& caminho) {
    biblioteca_ = dlopen(caminho.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca_)
        throw rtl::Exception(QStringLiteral("Não foi possível carregar o módulo %1: %2")
                                 .arg(caminho, QString::fromLocal8Bit(dlerror())));
    try {
        dbSync_ = simbolo<decltype(dbSync_)>(biblioteca_, "DBSync");
        abre_ = simbolo<decltype(abre_)>(biblioteca_, "Ex_F_IntegracaoPedidosRoteirizacao");
        libExit_ = simbolo<decltype(libExit_)>(biblioteca_, "LibExit");
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the library is closed
        // here.
        dlclose(biblioteca_);
        throw;
    }
}

ModuloCarregado::~ModuloCarregado() {
    if (!liberado_) {
        try {
            LibExit();
        } catch (...) {
        }
    }
    dlclose(biblioteca_);
}

void ModuloCarregado::DBSync(int handle) { dbSync_(0, handle, 0); }
void ModuloCarregado::abreRoteirizacao(bool modal) { abre_(0, modal ? 1 : 0); }
void ModuloCarregado::LibExit() {
    // Set before the call, so that if the export throws, the destructor does not run it a second
    // time.
    liberado_ = true;
    libExit_();
}

}  // namespace host
