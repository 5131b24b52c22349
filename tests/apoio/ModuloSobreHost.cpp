/*
 * Lends the host fixture's open session to the module's database, and takes it back before either
 * member is destroyed.
 */
#include "tests/apoio/ModuloSobreHost.h"

#include "plataforma/bd/BancoModulo.h"

namespace apoio {

ModuloSobreHost::ModuloSobreHost(int empresa, bd::Motor motor, const QString& usuario) : host(empresa, motor, usuario) {
    db.SetDatabaseName(bd::nomeBancoModulo());
    db.adotaHandle(host.Handle());
}

ModuloSobreHost::~ModuloSobreHost() { db.liberaHandle(); }

}  // namespace apoio
