#include "tests/apoio/ModuloSobreHost.h"

#include "plataforma/bd/BancoModulo.h"

namespace apoio {

ModuloSobreHost::ModuloSobreHost(int empresa, bd::Motor motor) : host(empresa, motor) {
    db.SetDatabaseName(bd::NomeBancoModulo());
    db.AdotaHandle(host.Handle());
}

ModuloSobreHost::~ModuloSobreHost() { db.LiberaHandle(); }

}  // namespace apoio
