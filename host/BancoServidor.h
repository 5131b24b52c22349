#pragma once
// The host's database on a PostgreSQL server (BancoHost.h says what each
// step does on either engine).
#include <QString>

namespace host {

// The schema on a server, as criaBanco makes it there.
void criaBancoServidor(const QString& endereco);
// The demonstration's rows on a server, as semeiaDemonstracao seeds them there.
void semeiaServidor(const QString& endereco);

}  // namespace host
