#pragma once
// The module over the host's session, as DBSync leaves it: the host's test
// database and logged-in session (HostTeste), and the module's database by
// its name adopting the session's handle. The handle is released when the
// fixture ends, after whatever the test built over it. Every test that runs
// the module's code on the host's database starts from here, on the engine
// it names (the embedded files unless a test runs on both).
#include "plataforma/bd/TDatabase.h"
#include "tests/apoio/HostTeste.h"

namespace apoio {

class ModuloSobreHost {
public:
    // `usuario`: on a server, a role of the test's own as the session user (HostTeste).
    explicit ModuloSobreHost(int empresa = 1, bd::Motor motor = bd::Motor::SQLite, const QString& usuario = {});
    ~ModuloSobreHost();
    ModuloSobreHost(const ModuloSobreHost&) = delete;
    ModuloSobreHost& operator=(const ModuloSobreHost&) = delete;

    HostTeste host;
    bd::TDatabase db;
};

}  // namespace apoio
