#include "tests/apoio/ModuloSobreHost.h"

#include "plataforma/bd/BancoModulo.h"

namespace apoio {

ModuloSobreHost::ModuloSobreHost(int empresa) : host(empresa) {
    db.SetDatabaseName(bd::NomeBancoModulo());
    db.AdotaHandle(host.Handle());
}

ModuloSobreHost::~ModuloSobreHost() { db.LiberaHandle(); }

}  // namespace apoio
