#pragma once
#include <QList>
#include <QString>

#include "plataforma/bd/Conexao.h"
#include "plataforma/rtl/Exporta.h"

namespace bd {

struct ColunaSessao {
    QString nome;  // e.g. CHAVE
    QString tipo;  // declared type, e.g. INTEGER, NUMBER, DATE, VARCHAR2
};

// The script, for an engine, that declares a table private to each session:
// the rows live in <esquema>.<nome>_SESSAO with the owner's SESSAO_ID;
// <esquema>.<nome> is a view of the current session's rows that statements
// write through (INSTEAD OF triggers on SQLite; the server writes a simple
// view itself, the session column taking its default). The rows survive
// commits and go with a rollback like any other; a session's leftovers are
// deleted when its connection closes. Names must be plain identifiers
// (EDatabaseError otherwise).
KAVRO_API QString ddlTabelaSessao(Motor motor, const QString& esquema, const QString& nome,
                                  const QList<ColunaSessao>& colunas);

class ConexaoSqlite;

// On SQLite, a write aimed at a session-private table as the same write on
// the connection's rows of its base table: "DELETE FROM <schema>.<name>
// [WHERE ...]" and "INSERT INTO <schema>.<name> (<columns>) VALUES/SELECT/WITH
// ...". One statement instead of a trigger run per row. Empty for any other
// text, which then runs as written. (The server writes through its view in
// one statement already.)
QString escritaDiretaNaSessao(ConexaoSqlite& conexao, const QString& sql);

// Deletes the connection's rows from every session-private table (a table
// named *_SESSAO with a SESSAO_ID column) of every schema. Run when it closes.
void limpaLinhasDaSessao(Conexao& conexao);

}  // namespace bd
