#pragma once
// The host's database on a PostgreSQL server (BancoHost.h says what each
// step does on either engine), and its install step.
#include <QString>
#include <QStringList>
#include <functional>

namespace bd {
class Conexao;
}

namespace host {

// The install step of a server (kavro-host --instala-servidor), run once by
// the DBA or by the database's owner, and again to upgrade; idempotent. It
// creates or completes the ERP's schemas with every table, view and
// sequence, the layer's and the host's objects, the clerks' group role
// (KAVRO_USUARIOS) with exactly its rights (direitos.sql), the application
// role's digest and the clerks' logins it is given. Every object is the
// database owner's, which may be neither a superuser nor hold CREATEROLE: a
// DBA's session installs as the owner. A right it lacks stops it with a
// message that names the right and the command that grants it.
struct InstalacaoServidor {
    QString senhaPapel;         // KAVRO_USER's password, whose digest it writes; empty keeps the one there
    QStringList escriturarios;  // logins to create or complete (needs the DBA's CREATEROLE)
    std::function<QString(const QString& login)> senhaDoEscriturario;  // empty keeps an existing login's
    std::function<void(const QString&)> relata;                        // each step done
};
void instalaServidor(const QString& endereco, const InstalacaoServidor& instalacao = {});

// The install this build needs. A start on a database that none installed,
// or an older one, is refused with the message that says what to run; a
// start never writes to the schema.
inline constexpr int VERSAO_INSTALACAO_SERVIDOR = 1;
void exigeInstalacaoServidor(bd::Conexao& c);
// Whether the install wrote KAVRO_USER's digest.
bool papelDaAplicacaoDefinido(bd::Conexao& c);

// The demonstration's rows on a server, as semeiaDemonstracao seeds them there.
void semeiaServidor(const QString& endereco);

}  // namespace host
