#pragma once
// The stand-in database of the host: created from the schema scripts, opened
// as the host's own session (the connection whose handle goes to the module),
// and the hand-over of the connection parameters.
#include <QString>
#include <QStringList>
#include <utility>

#include <vector>
#include "plataforma/bd/Configuracao.h"

namespace bd {
class Conexao;
}

namespace host {

// Creates (or completes) the database at `endereco`, a folder or a server's
// address (bd::Conexao::abre). In a folder: the main database, one attached
// file per schema, every table, view and sequence; a folder it creates is
// 0700, the database's files are 0600. On a server: the same from the same
// scripts, as schemas of the database, with the host's functions as the
// server's own and the ERP users' role (KAVRO_USUARIOS) with its rights; the
// address's role needs the right to create them. Idempotent.
void criaBanco(const QString& endereco);

// Adds the demonstration rows (companies, clients, orders...). Idempotent.
void semeiaDemonstracao(const QString& endereco);

// The rows of every table of a database folder copied into a server's
// database of the same schema (the rows it already has are kept), and its
// sequences moved on past them: how the demonstration is seeded on a server.
void copiaParaServidor(const QString& pasta, const QString& endereco);

// The table of the embedded engine that holds a sequence (an upper-case
// SCHEMA.NAME): its schema's own SEQUENCIA, so a commit that draws a
// schema's keys for that schema's rows writes its file alone; main's for a
// name of no schema of the ERP.
QString tabelaSequencia(const QString& nome);

// Every schema file of the connection on SQLite's rollback journal: a commit
// that writes several of them goes through a super-journal and is all or
// nothing, also when the process dies (WAL keeps a commit atomic per file
// only). The host applies it to every connection it opens.
void configuraDiario(bd::Conexao& c);

// What the host does at start, before it logs in: the database created, or
// seeded for the demonstration; the deployment's configuration completed (a
// new role password on first use, the database folder) and, on a server, the
// role's password given to it. The configuration.
bd::Configuracao iniciaInstalacao(const QString& endereco, bool demonstracao);

// The folder of the host's own files (the demonstration's export folders,
// the planners' answers, the slips): the database's folder on the embedded
// engine; on a server, the user's data folder, never the server's address.
QString pastaDosArquivos(const QString& endereco);

// The application role's password as the server checks it: kept by the host
// for the embedded engine, written as a salted digest on a server.
void definePapelAplicacao(bd::Conexao& conexao, const QString& senha);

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
SessaoHost abreSessaoHost(const QString& endereco, int empresa, const QString& senhaPapel);

// The database user the session logged in as ("select user from DUAL").
QString usuarioDaSessao(int handle);

// Writes the connection parameters into KAVRO.KAVRO_SESSION over the
// session's own connection, one "*BDE*" row per line, in order.
void escreveParametrosSessao(int handle, const std::vector<std::pair<QString, QString>>& parametros);

}  // namespace host
