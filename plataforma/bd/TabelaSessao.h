#pragma once
#include <QString>

#include "plataforma/bd/Conexao.h"

namespace bd {

// The base table of the session-private table <nome>, which holds every
// session's rows (Conexao::ddlTabelaSessao).
inline QString tabelaBaseDaSessao(const QString& nome) { return nome + QStringLiteral("_SESSAO"); }

class ConexaoSqlite;

// On SQLite, a write aimed at a session-private table as the same write on
// the connection's rows of its base table: "DELETE FROM <schema>.<name>
// [WHERE ...]" and "INSERT INTO <schema>.<name> (<columns>) VALUES/SELECT/WITH
// ...". One statement instead of a trigger run per row. Empty for any other
// text, which then runs as written. (The server writes through its view in
// one statement already.)
QString escritaDiretaNaSessao(ConexaoSqlite& conexao, const QString& sql);

}  // namespace bd
