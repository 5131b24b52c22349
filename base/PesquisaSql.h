#pragma once
// What the lookup dialogs share: the search styles, the case rule, the
// predicates with their value always bound, the marker lines of the
// statement, and the column names that reach the SQL text, which must be
// columns of the result and go quoted.
#include <QString>
#include <QStringList>

namespace bd {
class TQuery;
}

enum pgStyle { pgSingle, pgWordSearch };

namespace pesquisa {

inline const QString MarcaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");
// The parameter every search value is bound to.
inline const QString ParametroValor = QStringLiteral("VALOR_PESQUISA");

// A name in double quotes, embedded double quotes doubled.
QString aspas(const QString& nome);

// The result's column of that name (compared without regard to case), as
// the result spells it; raises "Campo 'X' não encontrado" otherwise.
QString colunaDoResultado(const QStringList& colunas, const QString& nome);
QStringList colunasDe(const bd::TQuery& consulta);

// Letters a to z only, as the ERP's UpperCase and LowerCase do.
QString maiusculasAZ(QString texto);
QString minusculasAZ(QString texto);

enum class RegraCaixa { Maiusculas, Minusculas, Identico };
// The column expression and the value to compare by the case rule.
QString expressaoColuna(const QString& coluna, RegraCaixa regra);
QString valorPelaRegra(const QString& valor, RegraCaixa regra);

// The predicate for an operator of the lists ("Contendo", "Iniciado",
// "Finalizado", "=", "<", "<=", ">", ">=", "<>") over the bound parameter,
// and the value to bind (blanks around it removed; LIKE wildcards typed by
// the user keep their meaning). An unknown operator is an error.
struct Predicado {
    QString sql;
    QString valor;
};
Predicado predicado(const QString& operador, const QString& valor);

// The line index of the last line holding `marca`, or -1.
int ultimaLinhaCom(const QStringList& linhas, const QString& marca);

// The statement with the lines from the WHERE marker up to the ORDER BY
// marker replaced by the marker and `condicao` (no condition when empty).
QStringList trocaCondicao(QStringList linhas, const QString& condicao);
// The statement with everything from the ORDER BY marker on replaced by the
// marker and `ordem` (no ordering when empty).
QStringList trocaOrdem(QStringList linhas, const QString& ordem);

}  // namespace pesquisa
