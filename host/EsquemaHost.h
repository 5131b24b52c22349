#pragma once
// What the host's database set-up shares between its engines (BancoHost.cpp
// for the embedded engine, BancoServidor.cpp for a server): the schema
// scripts compiled in, the columns added since tables first shipped, the
// session-private tables.
#include <QList>
#include <QPair>
#include <QString>

namespace bd {
class Conexao;
}

namespace host {

// A script compiled into the host (":/esquema/KAVRO.sql", ":/dados/...").
QString script(const QString& recurso);

// A statement without results, its values as texts bound as ?1, ?2...
void executaComTextos(bd::Conexao& c, const QString& sql, const QList<QPair<int, QString>>& valores = {});

// Columns a table gained after it first shipped: CREATE TABLE IF NOT EXISTS
// leaves an older database's table as it was, so they are added here.
struct ColunaAcrescentada {
    const char* esquema;
    const char* tabela;
    const char* coluna;
    const char* tipo;
};
extern const QList<ColunaAcrescentada> COLUNAS_ACRESCENTADAS;

// Tables each session sees only its own rows of.
void criaTabelasDeSessao(bd::Conexao& c);

}  // namespace host
