#pragma once
// The layer's SQL as a PostgreSQL server reads it: what differs between the
// engines is translated here, once per text, so the module's statements and
// the host's schema stay one text for both.
#include <QString>
#include <QStringList>
#include <vector>

#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/rtl/Exporta.h"

namespace bd::detalhe {

// A statement of the layer's positional form (?1, ?2, ...) for the server.
// LIKE takes its pattern as written (no escape character), SUBSTR counts a
// negative start from the end and a quoted column name in capitals names
// the schema's column, as on the embedded engine.
// Its parameters become $1, $2, ... (each occurrence a parameter of its own
// when the server types the occurrences apart); a list of rows "kavro_linhas(?N)"
// becomes a subquery over arrays of its columns, typed as the rows bound to
// it say, so its text is only complete once they are (Texto).
struct KAVRO_API ComandoPostgres {
    struct Trecho {
        QString texto;      // SQL as it is
        int linhas = 0;     // or the position of a list of rows (kavro_linhas(?N)) that stands here
        bool alias = true;  // whether the text names the list itself (L, AS A) after it
    };
    std::vector<Trecho> trechos;
    // By position from 1: the server's parameters it fills (none for a list of rows).
    std::vector<std::vector<int>> parametrosDaPosicao;
    std::vector<int> posicoesLinhas;  // the positions bound to lists of rows, in order
    int parametros = 0;               // of the server's own, lists of rows excluded

    // The server's text once each list of rows is known, with its first
    // array parameter after the statement's own ($parametros + 1, ...).
    QString Texto(const std::vector<const LinhasMemoria*>& linhasDaPosicao) const;
};

// EDatabaseError for a text holding more than one statement. `porOcorrencia`:
// a parameter of the server for each occurrence of a position, for a
// statement whose occurrences of one value the server would type apart.
KAVRO_API ComandoPostgres traduzComando(const QString& sql, bool porOcorrencia = false);

// A list of rows as the server's array parameters, one per column, in text
// form ("{1,2,NULL}", "{"a","b"}").
std::vector<QByteArray> arraysDasLinhas(const LinhasMemoria& linhas);

// A schema script (tables, indexes, views, inserts) in the server's words:
// VARCHAR2, NUMBER, DATE, CLOB and BLOB become their PostgreSQL types, an
// index named in its schema (CREATE INDEX S.I ON T) is named in the table's
// (CREATE INDEX I ON S.T), a view reads the tables of its own schema, and
// INSERT OR IGNORE becomes ON CONFLICT DO NOTHING (also in a statement).
KAVRO_API QString traduzScript(const QString& script);
// One column type of the schema's words ("NUMBER(10)", "VARCHAR2(60)") in the server's.
KAVRO_API QString tipoPostgres(const QString& tipo);

}  // namespace bd::detalhe
