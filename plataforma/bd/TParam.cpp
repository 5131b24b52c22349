/*
 * Turns named parameters into numbered ones and binds their values to a cursor. textoPosicional
 * rewrites the SQL and lists the names by first appearance, redefine builds the parameters from
 * such a list, and ligaParametros binds item i at position i + 1. Only that shared order links a
 * value to its place, so the parameters must come from the names of the very text the cursor runs.
 */
#include "plataforma/bd/TParam.h"

#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Linhas.h"

namespace bd {

TParam* TParams::FindParam(const QString& nome) const {
    for (const auto& p : itens_)
        if (p->Name().compare(nome, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(const QString& nome) const {
    TParam* p = FindParam(nome);
    if (!p) throw EDatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(nome));
    return *p;
}

// The new list is built aside because FindParam still searches the old one for values to carry
// over. The swap destroys the old parameters, so pointers and references taken earlier from
// FindParam or ParamByName no longer hold. A name that had no value stays without one.
void TParams::redefine(const QStringList& nomes) {
    std::vector<std::unique_ptr<TParam>> novos;
    for (const QString& nome : nomes) {
        auto p = std::make_unique<TParam>(nome);
        if (const TParam* antigo = FindParam(nome)) p->SetValue(antigo->Value());
        novos.push_back(std::move(p));
    }
    itens_ = std::move(novos);
}

namespace detalhe {

namespace {
bool caractereDeNome(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
}  // namespace

// One pass, copying whatever is not a parameter. A repeated name reuses its number whatever its
// case: "A = :x AND B = :Y OR C = :X" becomes "A = ?1 AND B = ?2 OR C = ?1", with `nomes` holding
// x and Y.
QString textoPosicional(const QString& sql, QStringList& nomes) {
    nomes.clear();
    QString saida;
    saida.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {  // literal or quoted name, doubled quote inside
            qsizetype j = i + 1;
            while (j < n) {
                // A doubled quote is stepped over as a pair, so 'a'':b' stays one literal and its
                // :b is not taken for a parameter.
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // With no closing quote j stops at n, so min keeps the copy within the text, and i = n
            // + 1 ends the outer loop.
            saida += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            saida += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            saida += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && caractereDeNome(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && caractereDeNome(sql[j])) ++j;
            const QString nome = sql.mid(i + 1, j - i - 1);
            qsizetype indice = -1;
            for (qsizetype k = 0; k < nomes.size(); ++k)
                if (nomes[k].compare(nome, Qt::CaseInsensitive) == 0) indice = k;
            if (indice < 0) {
                nomes << nome;
                indice = nomes.size() - 1;
            }
            saida += u'?' + QString::number(indice + 1);
            i = j;
        } else {
            saida += c;
            ++i;
        }
    }
    return saida;
}

// No value and NULL are different here: a parameter never set is refused, while one passed through
// Clear is bound as NULL.
void ligaValorNoCursor(Cursor& cursor, int pos, const rtl::Variant& v, const QString& nome, const QString& sql) {
    if (v.isEmpty()) throw EDatabaseError(QStringLiteral("Nenhum valor para o parâmetro '%1'").arg(nome), 0, sql);
    switch (classeDoValor(v, u"parâmetro", nome)) {
        case TipoCelula::Nulo: cursor.ligaNulo(pos); break;
        case TipoCelula::Inteiro: cursor.ligaInteiro(pos, v.toInt64()); break;
        case TipoCelula::Booleano: cursor.ligaInteiro(pos, v.toBool() ? 1 : 0); break;
        case TipoCelula::Real:
        case TipoCelula::Moeda: cursor.ligaReal(pos, v.toDouble()); break;
        case TipoCelula::Data: {
            const QByteArray texto = textoDataSql(v.toDateTime()).toLatin1();
            cursor.ligaTexto(pos, texto.constData(), texto.size());
            break;
        }
        case TipoCelula::Texto: ligaTextoNoCursor(cursor, pos, v.toString()); break;
    }
}

void ligaTextoNoCursor(Cursor& cursor, int pos, const QString& texto) {
    if (texto.isEmpty()) return cursor.ligaNulo(pos);  // the server keeps an empty text as NULL
    // The length handed over counts UTF-8 bytes, not characters: "não" has 3 characters and 4
    // bytes.
    const QByteArray utf8 = texto.toUtf8();
    cursor.ligaTexto(pos, utf8.constData(), utf8.size());
}

// Binding stops at the first value refused, with the earlier positions already bound.
void ligaParametros(Cursor& cursor, const TParams& params, const QString& sql) {
    for (int i = 0; i < params.Count(); ++i) ligaValorNoCursor(cursor, i + 1, params[i].Value(), params[i].Name(), sql);
}

}  // namespace detalhe

}  // namespace bd
