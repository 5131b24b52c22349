#pragma once
// The stand-in database of the host: created from the schema scripts, opened
// as the host's own session (the connection whose handle goes to the module),
// and the hand-over of the connection parameters.
#include <QString>
#include <QStringList>
#include <utility>

#include "plataforma/bd/Configuracao.h"
#include <vector>

namespace bd {
class Conexao;
}

namespace host {

// Creates (or completes) the database in `pasta`: the main database, one
// attached file per schema, every table, view and sequence. Idempotent. A
// folder it creates is 0700, the database's files are 0600.
void criaBanco(const QString& pasta);

// Adds the demonstration rows (companies, clients, orders...). Idempotent.
void semeiaDemonstracao(const QString& pasta);

// Every schema file of the connection on SQLite's rollback journal: a commit
// that writes several of them goes through a super-journal and is all or
// nothing, also when the process dies (WAL keeps a commit atomic per file
// only). The host applies it to every connection it opens.
void configuraDiario(bd::Conexao& c);

// What the host does at start, before it logs in: the database created, or
// seeded for the demonstration; the deployment's configuration completed (a
// new role password on first use, the database folder). The configuration.
bd::Configuracao iniciaInstalacao(const QString& pasta, bool demonstracao);

// Registers the host's functions and the journal on every connection opened
// from now on.
// Safe to call more than once.
void instalaFuncoesHost();

// The session the host opens for itself, as the ERP does at login: the
// application role enabled, the language settings applied, the current
// company set. Returns the handle of the default session's registry.
struct SessaoHost {
    int handle = 0;
};
SessaoHost abreSessaoHost(const QString& pasta, int empresa, const QString& senhaPapel);

// Writes the connection parameters into KAVRO.KAVRO_SESSION over the
// session's own connection, one "*BDE*" row per line, in order.
void escreveParametrosSessao(int handle, const std::vector<std::pair<QString, QString>>& parametros);

}  // namespace host
