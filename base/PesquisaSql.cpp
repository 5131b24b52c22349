/*
 * Builds the variable parts of a search statement as text: quoted column expressions, a predicate
 * whose value travels apart from the SQL, and the condition and ordering sections of a statement
 * held as lines. expressaoColuna and valorPelaRegra belong together and must be given the same
 * rule, so that both sides of the comparison are folded alike. The two section routines find their
 * place by marker lines and write the marker back, which lets the dialogs apply them again to
 * their own result.
 */
#include "base/PesquisaSql.h"

#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"

namespace pesquisa {

QString aspas(const QString& nome) {
    QString dobrado = nome;
    dobrado.replace(u'"', QStringLiteral("\"\""));
    return u'"' + dobrado + u'"';
}

QString colunaDoResultado(const QStringList& colunas, const QString& nome) {
    for (const QString& c : colunas)
        if (c.compare(nome, Qt::CaseInsensitive) == 0) return c;
    throw bd::EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(nome));
}

QStringList colunasDe(const bd::TQuery& consulta) {
    QStringList nomes;
    for (int i = 0; i < consulta.FieldCount(); ++i) nomes << consulta.Fields(i).FieldName();
    return nomes;
}

QString maiusculasAZ(QString texto) {
    for (QChar& c : texto)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return texto;
}

QString minusculasAZ(QString texto) {
    for (QChar& c : texto)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return texto;
}

QString expressaoColuna(const QString& coluna, RegraCaixa regra) {
    switch (regra) {
        case RegraCaixa::Maiusculas: return QStringLiteral("Upper(") + aspas(coluna) + u')';
        case RegraCaixa::Minusculas: return QStringLiteral("Lower(") + aspas(coluna) + u')';
        case RegraCaixa::Identico: break;
    }
    return aspas(coluna);
}

QString valorPelaRegra(const QString& valor, RegraCaixa regra) {
    switch (regra) {
        case RegraCaixa::Maiusculas: return maiusculasAZ(valor);
        case RegraCaixa::Minusculas: return minusculasAZ(valor);
        case RegraCaixa::Identico: break;
    }
    return valor;
}

Predicado predicado(const QString& operador, const QString& valor) {
    // Trimming comes before the wildcards are added, so " ana " under "Contendo" binds "%ana%". A
    // blank value leaves "%%", which LIKE matches against every text that is not null.
    const QString v = valor.trimmed();
    const QString parametro = u':' + ParametroValor;
    if (operador == QLatin1String("Contendo")) return {QStringLiteral("LIKE ") + parametro, u'%' + v + u'%'};
    if (operador == QLatin1String("Iniciado")) return {QStringLiteral("LIKE ") + parametro, v + u'%'};
    if (operador == QLatin1String("Finalizado")) return {QStringLiteral("LIKE ") + parametro, u'%' + v};
    static const QStringList comparacoes{QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                         QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    // The operator itself goes into the SQL text, so it has to be one of this fixed list.
    if (comparacoes.contains(operador)) return {operador + u' ' + parametro, v};
    throw rtl::Exception(QStringLiteral("Operador de pesquisa inválido: \"%1\".").arg(operador));
}

int ultimaLinhaCom(const QStringList& linhas, const QString& marca) {
    for (int i = static_cast<int>(linhas.size()) - 1; i >= 0; --i)
        if (linhas[i].contains(marca)) return i;
    return -1;
}

QStringList trocaCondicao(QStringList linhas, const QString& condicao) {
    int onde = ultimaLinhaCom(linhas, MarcaWhere);
    const int ordem = ultimaLinhaCom(linhas, MarcaOrderBy);
    if (onde < 0) onde = ordem >= 0 ? ordem : static_cast<int>(linhas.size());
    const int fim = ordem > onde ? ordem : static_cast<int>(linhas.size());
    linhas.erase(linhas.begin() + onde, linhas.begin() + fim);
    // The marker returns even without a condition, or the next call would have no place to find.
    QStringList novas{MarcaWhere};
    if (!condicao.isEmpty()) novas << condicao;
    for (int i = 0; i < novas.size(); ++i) linhas.insert(onde + i, novas[i]);
    return linhas;
}

QStringList trocaOrdem(QStringList linhas, const QString& ordem) {
    const int onde = ultimaLinhaCom(linhas, MarcaOrderBy);
    // Without a marker nothing is erased and the section is appended at the end.
    if (onde >= 0) linhas.erase(linhas.begin() + onde, linhas.end());
    linhas << MarcaOrderBy;
    if (!ordem.isEmpty()) linhas << ordem;
    return linhas;
}

}  // namespace pesquisa
