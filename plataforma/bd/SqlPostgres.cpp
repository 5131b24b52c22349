/*
 * Rewrites statements and scripts written for SQLite, with Oracle-style column types, into
 * PostgreSQL's dialect by scanning characters instead of parsing. traduzComando cuts one statement
 * into pieces: text with $N parameters, and places for lists of rows. ComandoPostgres::Texto joins
 * the pieces once the lists, and so their column counts and types, are known, and arraysDasLinhas
 * writes the values for those columns. traduzScript converts whole scripts and also serves a
 * single CREATE or ALTER. The main loops ask fimDoTrecho first, so a ";" or "?" inside a literal
 * or comment is not taken for syntax.
 */
#include "plataforma/bd/SqlPostgres.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <set>

#include "plataforma/bd/EDatabaseError.h"

namespace bd::detalhe {

namespace {

bool caractereDeNome(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The end (one past) of the quoted text, quoted name, dollar-quoted body
// ($$...$$, $f$...$f$) or comment that starts at i, or i when none does.
qsizetype fimDoTrecho(const QString& sql, qsizetype i) {
    // i must be inside the text, as sql[i] is read unchecked. An unterminated span runs to the end
    // of the text.
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    // A "$" after a name character belongs to that name and opens nothing. For "$f$ x $f$" at 0, j
    // stops at 2, the mark is "$f$" and its twin is sought from 3 on. In "$1" the digit stops j at
    // once, so no span begins.
    if (c == u'$' && (i == 0 || !caractereDeNome(sql[i - 1]))) {
        qsizetype j = i + 1;
        while (j < n && (sql[j].isLetter() || sql[j] == u'_')) ++j;
        if (j < n && sql[j] == u'$') {
            const QString marca = sql.mid(i, j - i + 1);
            const qsizetype fecha = sql.indexOf(marca, j + 1);
            return fecha < 0 ? n : fecha + marca.size();
        }
        return i;
    }
    if (c == u'\'' || c == u'"') {
        qsizetype j = i + 1;
        while (j < n) {
            if (sql[j] == c) {
                // A doubled quote is a quote inside the text: 'a''b' is one span of six
                // characters, not two of three.
                if (j + 1 < n && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    // The line break is left out of the comment, so it still separates the words around it.
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        const qsizetype j = sql.indexOf(u'\n', i);
        return j < 0 ? n : j;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    return i;
}

qsizetype pulaBrancos(const QString& sql, qsizetype i) {
    while (i < sql.size() && sql[i].isSpace()) ++i;
    return i;
}

// "?N" at i: N, and the end in `fim`; 0 when there is none.
int posicaoEm(const QString& sql, qsizetype i, qsizetype& fim) {
    // For "?12," j stops at the comma and the result is 12. A bare "?" or "?0" gives 0, and
    // callers then treat it as ordinary text.
    if (sql[i] != u'?' || i + 1 >= sql.size() || !sql[i + 1].isDigit()) return 0;
    qsizetype j = i + 1;
    while (j < sql.size() && sql[j].isDigit()) ++j;
    fim = j;
    return sql.mid(i + 1, j - i - 1).toInt();
}

// Words after a table in FROM that are not its alias.
bool palavraReservada(const QString& palavra) {
    // A word not in this set is taken for an alias, so a keyword that can follow a table in FROM
    // has to be here.
    static const std::set<QString> reservadas = {
        QStringLiteral("WHERE"),   QStringLiteral("JOIN"),   QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
        QStringLiteral("INNER"),   QStringLiteral("OUTER"),  QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("ON"),     QStringLiteral("GROUP"),     QStringLiteral("ORDER"),
        QStringLiteral("HAVING"),  QStringLiteral("UNION"),  QStringLiteral("EXCEPT"),    QStringLiteral("INTERSECT"),
        QStringLiteral("LIMIT"),   QStringLiteral("OFFSET"), QStringLiteral("RETURNING"), QStringLiteral("WINDOW"),
        QStringLiteral("FOR"),     QStringLiteral("USING"),  QStringLiteral("SET"),       QStringLiteral("FETCH")};
    return reservadas.count(palavra.toUpper()) != 0;
}

// tipoColuna never answers PelosValores; its case shares the text[] fallback so that the switch
// covers the whole enum.
const char* tipoArray(LinhasMemoria::Coluna tipo) {
    switch (tipo) {
        case LinhasMemoria::Coluna::Inteiro: return "bigint[]";
        case LinhasMemoria::Coluna::Real: return "double precision[]";
        case LinhasMemoria::Coluna::Data: return "timestamp(0)[]";
        case LinhasMemoria::Coluna::Texto:
        case LinhasMemoria::Coluna::PelosValores: break;
    }
    return "text[]";
}

// The end of the pattern of a LIKE whose operand starts at i: positions,
// quoted texts, names (a function's with its arguments) and parenthesised
// groups, joined by ||; -1 when it is none of those or has its own ESCAPE.
qsizetype fimDoPadrao(const QString& sql, qsizetype i) {
    // In "?1 || '%' AND B" the first operand ends at 2, the "||" sends the loop on to the literal,
    // and the result is 9, right after the closing quote and before the blank.
    const qsizetype n = sql.size();
    // Quoted spans are jumped over, so a ")" inside a literal does not close the group. An
    // unclosed group gives -1.
    const auto grupo = [&](qsizetype k) {  // one past the ")" of the "(" at k
        int nivel = 0;
        while (k < n) {
            const qsizetype f = fimDoTrecho(sql, k);
            if (f > k) {
                k = f;
                continue;
            }
            if (sql[k] == u'(') ++nivel;
            if (sql[k] == u')' && --nivel == 0) return k + 1;
            ++k;
        }
        return qsizetype{-1};
    };
    for (;;) {
        i = pulaBrancos(sql, i);
        if (i >= n) return -1;
        qsizetype fim = 0;
        // The empty branch is intended: posicaoEm has already put the end of the position in fim.
        if (posicaoEm(sql, i, fim)) {
        } else if (sql[i] == u'\'') {
            fim = fimDoTrecho(sql, i);
        } else if (sql[i] == u'(') {
            fim = grupo(i);
        } else if (caractereDeNome(sql[i]) || sql[i] == u'"') {
            fim = i;
            // Takes qualified and quoted names such as T."NOME" as one operand; a "(" after it
            // adds the argument list.
            while (fim < n && (caractereDeNome(sql[fim]) || sql[fim] == u'.' || sql[fim] == u'"'))
                fim = sql[fim] == u'"' ? fimDoTrecho(sql, fim) : fim + 1;
            const qsizetype k = pulaBrancos(sql, fim);
            if (k < n && sql[k] == u'(') fim = grupo(k);
        } else {
            return -1;
        }
        if (fim < 0) return -1;
        const qsizetype k = pulaBrancos(sql, fim);
        if (k + 1 < n && sql[k] == u'|' && sql[k + 1] == u'|') {
            i = k + 2;
            continue;
        }
        qsizetype p = k;
        while (p < n && caractereDeNome(sql[p])) ++p;
        // A second ESCAPE after the statement's own would be a syntax error, so such a pattern is
        // left alone.
        if (QStringView(sql).mid(k, p - k).compare(u"ESCAPE", Qt::CaseInsensitive) == 0) return -1;
        return fim;
    }
}

// A quoted name in capitals ("NOME", as the search dialogs write a column):
// the schema's names are unquoted, which the server keeps in lower case
// where the embedded engine, like Oracle, reads them in capitals. A quoted
// name before "(" is a function's, created as it is written.
bool nomeDeColunaEntreAspas(QStringView trecho, const QString& sql, qsizetype fim) {
    static const QRegularExpression maiusculas(QStringLiteral("^\"[A-Z][A-Z0-9_]*\"$"));
    // "NOME" passes and is later written in lower case; "Nome" fails the expression and keeps its
    // case.
    if (trecho.size() < 3 || trecho[0] != u'"' || !maiusculas.match(trecho).hasMatch()) return false;
    const qsizetype k = pulaBrancos(sql, fim);
    return k >= sql.size() || sql[k] != u'(';
}

// The embedded engine's INSERT OR IGNORE: the server's ON CONFLICT DO NOTHING.
QString semInsertOrIgnore(const QString& comando) {
    // "INSERT OR IGNORE INTO T VALUES (?1);" becomes "INSERT INTO T VALUES (?1) ON CONFLICT DO
    // NOTHING". The trailing ";" has to go first, or the clause would land after the end of the
    // statement.
    static const QRegularExpression ignora(QStringLiteral("\\bINSERT\\s+OR\\s+IGNORE\\s+INTO\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!ignora.match(comando).hasMatch()) return comando;
    QString r = comando;
    r.replace(ignora, QStringLiteral("INSERT INTO"));
    while (!r.isEmpty() && (r.back().isSpace() || r.back() == u';')) r.chop(1);
    return r + QStringLiteral(" ON CONFLICT DO NOTHING");
}

}  // namespace

// Works in three passes: the text is cut into items, the positions get their $ numbers, and the
// items are merged into the result. Numbering has to wait for the end of the scan because it
// depends on which positions occur and which of them are lists.
ComandoPostgres traduzComando(const QString& textoDoComando, bool porOcorrencia) {
    // A table, index or view made through a statement is written as a schema script's.
    static const QRegularExpression definicao(QStringLiteral("^\\s*(CREATE|ALTER)\\s"),
                                              QRegularExpression::CaseInsensitiveOption);
    const bool ehDefinicao = definicao.match(textoDoComando).hasMatch();
    const QString sql = ehDefinicao ? traduzScript(textoDoComando) : semInsertOrIgnore(textoDoComando);
    ComandoPostgres r;
    // One of three things: a value position when parametro is set, a list when linhas is set,
    // otherwise text. Positions start at 1, so 0 can mean "not set".
    struct Item {
        QString texto;
        int parametro = 0;
        int linhas = 0;
        bool alias = true;
    };
    // Starts with an empty text item, and each position or list pushes another after itself, so
    // itens.back() is a text that can be appended to.
    std::vector<Item> itens(1);
    std::set<int> posicoes, posicoesLinhas;
    const qsizetype n = sql.size();
    // LIKE takes its pattern as typed on the embedded engine; the server's
    // takes "\" as its escape unless told there is none.
    qsizetype fimDeUmPadrao = -1;
    const QString semEscape = QStringLiteral(" ESCAPE ''");
    qsizetype i = 0;
    while (i < n) {
        // Runs before the character at i is handled, so "A LIKE ?1 AND B" becomes "A LIKE $1
        // ESCAPE '' AND B".
        if (i == fimDeUmPadrao) itens.back().texto += semEscape;
        const qsizetype fimTrecho = fimDoTrecho(sql, i);
        if (fimTrecho > i) {
            const QStringView trecho = QStringView(sql).mid(i, fimTrecho - i);
            itens.back().texto += nomeDeColunaEntreAspas(trecho, sql, fimTrecho) ? trecho.toString().toLower() : trecho;
            i = fimTrecho;
            continue;
        }
        const QChar c = sql[i];
        qsizetype fim = 0;
        if (const int pos = posicaoEm(sql, i, fim)) {
            itens.push_back(Item{{}, pos, 0, true});
            itens.emplace_back();
            posicoes.insert(pos);
            i = fim;
            continue;
        }
        // After the first ";" only blanks, further ";" and comments may follow. The final ";" that
        // traduzScript writes is dropped here too.
        if (c == u';') {
            qsizetype j = i + 1;
            while (j < n) {
                const qsizetype f = fimDoTrecho(sql, j);
                if (f > j && sql[j] != u'\'' && sql[j] != u'"') {
                    j = f;
                } else if (sql[j].isSpace() || sql[j] == u';') {
                    ++j;
                } else {
                    throw EDatabaseError(QStringLiteral("O texto SQL contém mais de um comando"), 21, sql);
                }
            }
            break;
        }
        // Words are taken whole, so LIKE is not found inside a longer name.
        if (caractereDeNome(c) && (i == 0 || !caractereDeNome(sql[i - 1]))) {
            qsizetype j = i;
            while (j < n && caractereDeNome(sql[j])) ++j;
            const QStringView palavra = QStringView(sql).mid(i, j - i);
            if (palavra.compare(u"kavro_linhas", Qt::CaseInsensitive) == 0) {
                // Only the exact form kavro_linhas(?N), blanks allowed, becomes a list; any other
                // use falls through and is copied as a plain word.
                qsizetype k = pulaBrancos(sql, j);
                if (k < n && sql[k] == u'(') {
                    k = pulaBrancos(sql, k + 1);
                    qsizetype fimPos = 0;
                    const int pos = k < n ? posicaoEm(sql, k, fimPos) : 0;
                    if (pos) {
                        k = pulaBrancos(sql, fimPos);
                        if (k < n && sql[k] == u')') {
                            // Is it named after (L, AS A)?
                            qsizetype a = pulaBrancos(sql, k + 1);
                            qsizetype b = a;
                            while (b < n && caractereDeNome(sql[b])) ++b;
                            const QString seguinte = sql.mid(a, b - a);
                            // "kavro_linhas(?1) L" has an alias, while "kavro_linhas(?1) WHERE" or
                            // a following ")" has none, and Texto then adds one. The alias itself
                            // is not consumed: i stops after the ")" and later turns of the loop
                            // copy it.
                            const bool alias =
                                !seguinte.isEmpty() && !seguinte[0].isDigit() &&
                                (seguinte.compare(u"AS", Qt::CaseInsensitive) == 0 || !palavraReservada(seguinte));
                            itens.push_back(Item{{}, 0, pos, alias});
                            itens.emplace_back();
                            posicoesLinhas.insert(pos);
                            i = k + 1;
                            continue;
                        }
                    }
                }
            }
            if (!ehDefinicao && palavra.compare(u"LIKE", Qt::CaseInsensitive) == 0)
                fimDeUmPadrao = fimDoPadrao(sql, j);  // (CREATE TABLE ... (LIKE T) copies a table)
            // SUBSTR with the embedded engine's negative start (from the end).
            const qsizetype k = pulaBrancos(sql, j);
            // Without a "(" after it, SUBSTR is an ordinary name and stays as written.
            if (palavra.compare(u"SUBSTR", Qt::CaseInsensitive) == 0 && k < n && sql[k] == u'(') {
                itens.back().texto += QStringLiteral("KAVRO_SUBSTR");
                i = j;
                continue;
            }
            itens.back().texto += palavra;
            i = j;
            continue;
        }
        itens.back().texto += c;
        ++i;
    }
    // A pattern that ends with the text is never reached by the check inside the loop, which stops
    // at n.
    if (fimDeUmPadrao == n) itens.back().texto += semEscape;
    // A list spreads over one parameter per column and a value takes its own, so one position
    // cannot serve as both.
    for (int pos : posicoesLinhas)
        if (posicoes.count(pos))
            throw EDatabaseError(QStringLiteral("O parâmetro ?%1 é uma lista de linhas e um valor").arg(pos), 21, sql);

    const int maior =
        std::max(posicoes.empty() ? 0 : *posicoes.rbegin(), posicoesLinhas.empty() ? 0 : *posicoesLinhas.rbegin());
    // Indexed by position, entry 0 unused. For "X = ?2 OR Y = ?2", without porOcorrencia ?1 gets
    // $1 and both uses share $2. With it, the unused ?1 still gets $1, and the two uses get $2 and
    // $3 when the items are merged below.
    r.parametrosDaPosicao.assign(static_cast<size_t>(maior) + 1, {});
    // Every position has one (an unused one is NULL, as on the embedded engine).
    for (int pos = 1; pos <= maior; ++pos)
        if (!posicoesLinhas.count(pos) && (!porOcorrencia || !posicoes.count(pos)))
            r.parametrosDaPosicao[static_cast<size_t>(pos)].push_back(++r.parametros);
    r.posicoesLinhas.assign(posicoesLinhas.begin(), posicoesLinhas.end());

    for (const Item& item : itens) {
        if (item.parametro) {
            // Text and value positions run together in one piece; a new one starts only at the
            // beginning or after a list.
            if (r.trechos.empty() || r.trechos.back().linhas) r.trechos.emplace_back();
            auto& daPosicao = r.parametrosDaPosicao[static_cast<size_t>(item.parametro)];
            if (porOcorrencia) daPosicao.push_back(++r.parametros);
            r.trechos.back().texto += u'$' + QString::number(porOcorrencia ? daPosicao.back() : daPosicao.front());
        } else if (item.linhas) {
            r.trechos.push_back(ComandoPostgres::Trecho{{}, item.linhas, item.alias});
        } else if (!item.texto.isEmpty()) {
            if (r.trechos.empty() || r.trechos.back().linhas) r.trechos.emplace_back();
            r.trechos.back().texto += item.texto;
        }
    }
    return r;
}

// linhasDaPosicao is indexed by position and needs a list at every entry of posicoesLinhas.
QString ComandoPostgres::Texto(const std::vector<const LinhasMemoria*>& linhasDaPosicao) const {
    QString texto;
    int proximo = parametros;
    // Each list's arrays in the order of posicoesLinhas, whatever order the text names them in.
    std::vector<int> primeiroDaPosicao(parametrosDaPosicao.size(), 0);
    for (int pos : posicoesLinhas) {
        // The lists' parameters follow those of the values. With one value and lists at ?2 (two
        // columns) and ?3, the first list takes $2 and $3 and the second starts at $4. The arrays
        // have to be bound in this same order.
        primeiroDaPosicao[static_cast<size_t>(pos)] = proximo + 1;
        proximo += linhasDaPosicao[static_cast<size_t>(pos)]->colunas();
    }
    for (const Trecho& t : trechos) {
        if (!t.linhas) {
            texto += t.texto;
            continue;
        }
        const LinhasMemoria& l = *linhasDaPosicao[static_cast<size_t>(t.linhas)];
        QStringList colunas, arrays, nomes;
        for (int c = 0; c < l.colunas(); ++c) {
            colunas << QStringLiteral("kavro_u.C%1").arg(c);
            arrays << QStringLiteral("$%1::%2")
                          .arg(primeiroDaPosicao[static_cast<size_t>(t.linhas)] + c)
                          .arg(QLatin1String(tipoArray(l.tipoColuna(c))));
            nomes << QStringLiteral("C%1").arg(c);
        }
        // Two columns give unnest($2::bigint[], $3::text[]) AS kavro_u(C0, C1, kavro_n). The
        // ordinality counts from 1, so subtracting 1 yields the same rowid, from 0, that the
        // SQLite table reports.
        texto += QStringLiteral(
                     "(SELECT %1, kavro_u.kavro_n - 1 AS rowid FROM unnest(%2) WITH ORDINALITY "
                     "AS kavro_u(%3, kavro_n))")
                     .arg(colunas.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")),
                          nomes.join(QStringLiteral(", ")));
        // Naming the subquery after the table keeps references such as kavro_linhas.C0 working.
        if (!t.alias) texto += QStringLiteral(" AS kavro_linhas");
    }
    return texto;
}

// Writes one array literal per column: the values 1, null and 3 become {1,NULL,3}, and a list
// without rows gives {}. The arrays have equal length, so unnest puts each row together again.
std::vector<QByteArray> arraysDasLinhas(const LinhasMemoria& linhas) {
    std::vector<QByteArray> arrays(static_cast<size_t>(linhas.colunas()));
    for (int c = 0; c < linhas.colunas(); ++c) {
        QByteArray& a = arrays[static_cast<size_t>(c)];
        a.reserve(linhas.contagem() * 8 + 2);
        a += '{';
        for (int l = 0; l < linhas.contagem(); ++l) {
            if (l) a += ',';
            const LinhasMemoria::Valor& v = linhas.em(l, c);
            switch (v.tipo) {
                case detalhe::TipoCelula::Inteiro: a += QByteArray::number(v.i); break;
                case detalhe::TipoCelula::Real: {
                    // to_chars writes the shortest form that reads back as the same double,
                    // whatever the locale. The longest takes 24 characters, as in
                    // -2.2250738585072014e-308, so 32 are enough.
                    char numero[32];
                    const auto [fim, erro] = std::to_chars(numero, numero + sizeof numero, v.d);
                    a.append(numero, erro == std::errc() ? fim - numero : 0);
                    break;
                }
                case detalhe::TipoCelula::Texto: {
                    // Texts are always quoted, so a comma, a brace or the word NULL inside one
                    // stays data. Quotes and backslashes get a backslash before them; no byte of a
                    // multi-byte UTF-8 character can equal either.
                    a += '"';
                    for (uint32_t k = 0; k < v.tamanho; ++k) {
                        if (v.texto[k] == '"' || v.texto[k] == '\\') a += '\\';
                        a += v.texto[k];
                    }
                    a += '"';
                    break;
                }
                default: a += "NULL"; break;
            }
        }
        a += '}';
    }
    return arrays;
}

QString tipoPostgres(const QString& tipo) {
    static const QRegularExpression forma(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    const auto m = forma.match(tipo);
    // A type that does not have the form NAME, NAME(p) or NAME(p,s) is returned as it came, as is
    // a name not handled below.
    if (!m.hasMatch()) return tipo;
    const QString nome = m.captured(1).toUpper();
    const QString p = m.captured(2), s = m.captured(3);
    if (nome == QLatin1String("VARCHAR2") || nome == QLatin1String("NVARCHAR2"))
        return p.isEmpty() ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(%1)").arg(p);
    if (nome == QLatin1String("NUMBER")) {
        if (p.isEmpty()) return QStringLiteral("NUMERIC");
        // NUMBER(5) and NUMBER(10,0) become BIGINT, NUMBER(20) becomes NUMERIC(20), and
        // NUMBER(12,2) keeps its scale further down. Eighteen digits is the limit because a 64-bit
        // integer cannot hold every number of nineteen.
        if (s.isEmpty() || s.toInt() == 0)
            return p.toInt() <= 18 ? QStringLiteral("BIGINT") : QStringLiteral("NUMERIC(%1)").arg(p);
        return QStringLiteral("NUMERIC(%1,%2)").arg(p, s);
    }
    if (nome == QLatin1String("INTEGER") || nome == QLatin1String("INT")) return QStringLiteral("BIGINT");
    // An Oracle DATE also carries the time to the second, which PostgreSQL's DATE would drop.
    if (nome == QLatin1String("DATE")) return QStringLiteral("TIMESTAMP(0)");
    if (nome == QLatin1String("CLOB")) return QStringLiteral("TEXT");
    if (nome == QLatin1String("BLOB")) return QStringLiteral("BYTEA");
    if (nome == QLatin1String("REAL")) return QStringLiteral("DOUBLE PRECISION");
    return tipo;
}

namespace {

// The statements of a script, each without its ";" and without comments.
QStringList comandosDoScript(const QString& script) {
    QStringList comandos;
    QString atual;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype fim = fimDoTrecho(script, i);
        if (fim > i) {
            if (script[i] == u'\'' || script[i] == u'"' || script[i] == u'$')
                atual += QStringView(script).mid(i, fim - i);
            else
                atual += u' ';
            i = fim;
        } else if (script[i] == u';') {
            if (!atual.trimmed().isEmpty()) comandos << atual.trimmed();
            atual.clear();
            ++i;
        } else {
            atual += script[i++];
        }
    }
    // The last statement may lack its ";", and pieces that hold only blanks are not listed.
    if (!atual.trimmed().isEmpty()) comandos << atual.trimmed();
    return comandos;
}

// The column types of a table's definition or of an added column.
QString traduzTipos(const QString& comando) {
    static const std::set<QString> tipos = {
        QStringLiteral("VARCHAR2"), QStringLiteral("NVARCHAR2"), QStringLiteral("NUMBER"), QStringLiteral("INTEGER"),
        QStringLiteral("DATE"),     QStringLiteral("CLOB"),      QStringLiteral("BLOB"),   QStringLiteral("REAL")};
    QString r;
    const qsizetype n = comando.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype fim = fimDoTrecho(comando, i);
        if (fim > i) {
            r += QStringView(comando).mid(i, fim - i);
            i = fim;
            continue;
        }
        if (caractereDeNome(comando[i]) && (i == 0 || !caractereDeNome(comando[i - 1]))) {
            qsizetype j = i;
            while (j < n && caractereDeNome(comando[j])) ++j;
            const QString palavra = comando.mid(i, j - i);
            if (!tipos.count(palavra.toUpper())) {
                r += palavra;
                i = j;
                continue;
            }
            // The type with its size, if it has one.
            qsizetype k = pulaBrancos(comando, j);
            // Takes the size along with the type, so "VARCHAR2 (30)" is converted as a unit to
            // VARCHAR(30). With no closing parenthesis only the name is converted.
            if (k < n && comando[k] == u'(') {
                const qsizetype fecha = comando.indexOf(u')', k);
                if (fecha > k) j = fecha + 1;
            }
            r += tipoPostgres(comando.mid(i, j - i));
            i = j;
            continue;
        }
        r += comando[i++];
    }
    return r;
}

}  // namespace

QString traduzScript(const QString& script) {
    // The expressions can be anchored at the start because comandosDoScript has trimmed each
    // statement and removed its comments.
    static const QRegularExpression tabela(QStringLiteral("^(CREATE\\s+TABLE|ALTER\\s+TABLE)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // SQLite puts the schema on the index name and PostgreSQL on the table: "CREATE INDEX S.I ON T
    // (A)" becomes "CREATE INDEX I ON S.T (A)".
    static const QRegularExpression indice(
        QStringLiteral(
            "^(CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?)(\\w+)\\.(\\w+)\\s+ON\\s+(\\w+)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Only a view with a schema matches, and it becomes three statements that must run in order:
    // the search path is set, the view is created, and the path goes back to public for what
    // follows.
    static const QRegularExpression visao(
        QStringLiteral("^CREATE\\s+VIEW\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)\\.(\\w+)\\s+AS\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList saida;
    for (QString comando : comandosDoScript(script)) {
        if (tabela.match(comando).hasMatch()) {
            saida << traduzTipos(comando);
        } else if (const auto m = indice.match(comando); m.hasMatch()) {
            saida << m.captured(1) + m.captured(3) + QStringLiteral(" ON ") + m.captured(2) + u'.' + m.captured(4) +
                         comando.mid(m.capturedEnd(0));
        } else if (const auto v = visao.match(comando); v.hasMatch()) {
            // The view's tables are those of its own schema, as where it is kept.
            saida << QStringLiteral("SET search_path TO %1, public").arg(v.captured(1))
                  << QStringLiteral("CREATE OR REPLACE VIEW %1.%2 AS").arg(v.captured(1), v.captured(2)) +
                         comando.mid(v.capturedEnd(0))
                  << QStringLiteral("SET search_path TO public");
        } else {
            // Other statements, an unqualified index or view among them, change only if they hold
            // an INSERT OR IGNORE.
            saida << semInsertOrIgnore(comando);
        }
    }
    // Each statement ends in ";" and a line break; a script with no statements gives an empty
    // string instead of a lone ";".
    return saida.isEmpty() ? QString() : saida.join(QStringLiteral(";\n")) + QStringLiteral(";\n");
}

}  // namespace bd::detalhe
