#pragma once
// Every row of every table of every schema of a database folder, as text:
// two equal pictures mean the same stored data. Rows are sorted on all their
// columns; what differs from run to run by design is left out: the server
// clock's stamps (any "YYYY-MM-DD HH:MM:SS" value) and the session column of
// the session-private tables.
#include <QString>

struct sqlite3;

namespace bd {
class Conexao;
}

namespace apoio {

QString retratoBanco(sqlite3* db);
// The same over a connection of either engine (on a server: the tables of
// the ERP's schemas and of public; sequences are no rows there).
QString retratoBanco(bd::Conexao& conexao);
// The same over a bare connection of its own on the folder, opened and
// closed here, headed by the integrity check's answer. Read-write, it first
// rolls back what a dead process left half-committed.
QString retratoBanco(const QString& pasta, bool somenteLeitura);
// "ok", or what the engine found wrong in any of the files.
QString integridadeBanco(sqlite3* db);

}  // namespace apoio
