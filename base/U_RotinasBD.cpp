/*
 * Runs short statements over the module's database and returns plain values. Names and conditions
 * that must become part of the SQL text pass through exigeNomeSql or exigeCondicaoSql first, while
 * values are bound. Sequence draws all go through SequenciaModulo, whose sorteia gives every
 * database or rtl failure the same message; ProximoSequencial uses a temporary object, so its
 * statement is prepared anew at each call. The CLAUSULA_IN routines keep lists of values under an
 * integer key, which is emptied before a new list is written.
 */
#include "base/U_RotinasBD.h"

#include <QRegularExpression>
#include <climits>

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/Excecoes.h"

namespace {

// A value bound with its own kind: text stays text, numbers numbers, dates dates.
void ligaValor(bd::TParam& p, const rtl::Variant& valor) { p.SetValue(valor); }

}  // namespace

// Accepts one to three parts joined by dots, each starting with a letter or an underscore:
// "KAVRO.CONFIG_KAVRO" passes, "1A" and "A.B.C.D" do not. oQue only names the kind of thing in the
// message.
void exigeNomeSql(const QString& nome, const QString& oQue) {
    static const QRegularExpression nomeSql(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*){0,2}$"));
    // A key is drawn per route of an import, always of the same sequence:
    // the name that passed last passes again without the expression.
    thread_local QString ultimoAceito;
    // QString treats a null and an empty string as equal, so without the isNull test an empty name
    // would match the initial value and skip the expression.
    if (!ultimoAceito.isNull() && nome == ultimoAceito) return;
    if (!nomeSql.match(nome).hasMatch())
        throw rtl::Exception(QStringLiteral("Nome de %1 inválido: \"%2\".").arg(oQue, nome));
    ultimoAceito = nome;
}

// A condition is program text: names, numbers, operators, parentheses and
// quoted literals; never a second statement or a comment. It goes into the
// statement as "AND (" condition ")", so it is one condition only when its
// parentheses close within it, and a compound query (UNION, INTERSECT,
// EXCEPT) would add a result of its own.
void exigeCondicaoSql(const QString& condicao) {
    static const QRegularExpression permitida(QStringLiteral("^(?:[A-Za-z0-9_$#.,()=<>!+\\-*/|\\s]|'[^';]*')*$"));
    // Literals are consumed whole, so a parenthesis or the word UNION inside quotes is not
    // counted. Words are matched whole too, which lets a column such as COD_UNION through.
    static const QRegularExpression literalOuPalavra(QStringLiteral("'[^']*'|[A-Za-z_][A-Za-z0-9_$#]*|[()]"));
    // The comment marks are searched for in the whole text, so they are refused inside a quoted
    // literal as well.
    bool valida = permitida.match(condicao).hasMatch() && !condicao.contains(QLatin1String("--")) &&
                  !condicao.contains(QLatin1String("/*"));
    // The depth may not fall below zero at any point, nor end above it. "A = 1) OR (B = 2" has as
    // many opening as closing parentheses, but its first one takes the depth to -1 and it is
    // refused.
    int nivel = 0;
    for (auto it = literalOuPalavra.globalMatch(condicao); valida && it.hasNext();) {
        const QStringView parte = it.next().capturedView();
        if (parte == u"(")
            ++nivel;
        else if (parte == u")")
            valida = --nivel >= 0;
        else if (parte.compare(u"UNION", Qt::CaseInsensitive) == 0 ||
                 parte.compare(u"INTERSECT", Qt::CaseInsensitive) == 0 ||
                 parte.compare(u"EXCEPT", Qt::CaseInsensitive) == 0)
            valida = false;
    }
    if (!valida || nivel != 0)
        throw rtl::Exception(QStringLiteral("Condição de pesquisa inválida: \"%1\".").arg(condicao));
}

// Zero or a negative code stands for all companies and runs no query; a code without a row gives
// an empty name.
QString NomeEmpresa(double Codigo) {
    if (Codigo <= 0) return QStringLiteral("<Todas>");
    bd::ConsultaModulo q(QStringLiteral("SELECT RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetAsFloat(Codigo);
    q.Open();
    if (q.IsEmpty()) return QString();
    // Only a to z: accented letters stay as they are.
    QString nome = q.Fields(0).AsString();
    for (QChar& c : nome)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return nome;
}

QString UsuarioBanco() {
    bd::ConsultaModulo q(QStringLiteral("SELECT USER FROM DUAL"));
    q.Open();
    return q.Fields(0).AsString();
}

int CodigoUsuarioBanco() {
    bd::ConsultaModulo q(QStringLiteral("SELECT UID FROM DUAL"));
    q.Open();
    return q.Fields(0).AsInteger();
}

// No row gives Null. When several rows match, the first one the engine returns is used, since
// nothing orders them.
rtl::Variant BuscaValor(const QString& Tabela, const QString& Campo, const QString& CampoChave, const QString& Condicao,
                        const rtl::Variant& Chave) {
    exigeNomeSql(Tabela, QStringLiteral("tabela"));
    exigeNomeSql(Campo, QStringLiteral("campo"));
    exigeNomeSql(CampoChave, QStringLiteral("campo chave"));
    if (!Condicao.isEmpty()) exigeCondicaoSql(Condicao);
    bd::ConsultaModulo q(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :CHAVE").arg(Campo, Tabela, CampoChave));
    // The parentheses keep an OR inside the condition from loosening the key test: "A = 1 OR B =
    // 2" becomes "WHERE key = :CHAVE AND (A = 1 OR B = 2)".
    if (!Condicao.isEmpty()) q.SQL().Add(QStringLiteral("AND (") + Condicao + QStringLiteral(")"));
    ligaValor(q.ParamByName(QStringLiteral("CHAVE")), Chave);
    q.Open();
    if (q.IsEmpty()) return rtl::Variant::Null();
    return q.Fields(0).AsVariant();
}

rtl::Variant ValorConfiguracao(const QString& Coluna) {
    // A column name cannot be bound as a parameter, so it is checked before it enters the text.
    exigeNomeSql(Coluna, QStringLiteral("coluna"));
    bd::ConsultaModulo q(QStringLiteral("SELECT %1 FROM KAVRO.CONFIG_KAVRO").arg(Coluna));
    q.Open();
    if (q.IsEmpty()) return rtl::Variant::Null();
    return q.Fields(0).AsVariant();
}

rtl::Variant EmpresaCorrente() {
    bd::ConsultaModulo q(QStringLiteral("SELECT \"KAVRO.PKG_KAVRO.GET_EMPRESA\"() AS EMPRESA FROM DUAL"));
    q.Open();
    const rtl::Variant v = q.Fields(0).AsVariant();
    // Null and empty both come back as Null, which leaves callers a single test for a session
    // without a company.
    if (v.isNullOrEmpty()) return rtl::Variant::Null();
    return rtl::Variant(v.toInt());
}

double ProximoSequencial(const QString& NomeSequence) { return SequenciaModulo(NomeSequence).proximo(); }

// The name is not checked here. A bad one raises at the first draw, inside sorteia, and so gets
// the same message as a sequence that does not exist.
SequenciaModulo::SequenciaModulo(const QString& NomeSequence) : nome_(NomeSequence.trimmed()) {}

// Defined here because the header only declares bd::Instrucao, and unique_ptr needs the complete
// type to delete it.
SequenciaModulo::~SequenciaModulo() = default;

// Runs one draw and rewrites its failure. A database error keeps its extended code, with its own
// message and detail moved into the technical detail; any other rtl::Exception, a refused name
// included, gets code 0. Being a template defined here, it can only be used by the methods of this
// source.
template <class Sorteio>
auto SequenciaModulo::sorteia(Sorteio&& sorteio) {
    const auto mensagem = [this] { return QStringLiteral("Sequence ") + nome_ + QStringLiteral(" não existe!"); };
    try {
        exigeNomeSql(nome_, QStringLiteral("sequence"));
        return sorteio();
    } catch (const bd::EDatabaseError& e) {
        // The user sees which sequence; the engine's own words stay as the technical detail.
        throw bd::EDatabaseError(mensagem(), e.codigoEstendido(),
                                 e.Detalhe().isEmpty() ? e.Message() : e.Message() + u'\n' + e.Detalhe());
    } catch (const rtl::Exception& e) {
        throw bd::EDatabaseError(mensagem(), 0, e.Message());
    }
}

double SequenciaModulo::proximo() {
    return sorteia([this] {
        if (!instrucao_) {
            // Drawn for every order or route of an import: a lean statement.
            instrucao_ = std::make_unique<bd::Instrucao>(bd::nomeBancoModulo(),
                                                         QStringLiteral("SELECT NEXTVAL(?1) AS SEQUENCIAL FROM DUAL"));
            instrucao_->ligaTexto(1, nome_);
        }
        if (!instrucao_->proxima()) throw rtl::Exception(QStringLiteral("NEXTVAL sem resultado"));
        const double valor = instrucao_->real(0);
        // The value is read before the reset gives up its row. The name is bound only when the
        // statement is created, so the binding has to outlast this reset for the next draw to
        // work.
        instrucao_->reinicia();
        return valor;
    });
}

// Zero or a negative count returns an empty list without touching the sequence.
std::vector<qint64> SequenciaModulo::proximasChaves(qsizetype quantas) {
    std::vector<qint64> chaves;
    if (quantas <= 0) return chaves;
    return sorteia([&] {
        // One row a key; told how many it draws, the sequence reserves them at once.
        bd::LinhasMemoria linhas({bd::LinhasMemoria::Coluna::Inteiro});
        linhas.reserva(quantas);
        // Only the number of rows matters, as the SELECT never reads their contents: for three
        // keys, the rows 0, 1 and 2 make it return three values.
        for (qsizetype i = 0; i < quantas; ++i) linhas.linha().inteiro(i);
        bd::Instrucao todas(bd::nomeBancoModulo(),
                            QStringLiteral("SELECT NEXTVAL(?1, ?2) AS SEQUENCIAL FROM kavro_linhas(?3)"));
        todas.ligaTexto(1, nome_).ligaInteiro(2, quantas).ligaLinhas(3, linhas);
        chaves.reserve(static_cast<size_t>(quantas));
        while (todas.proxima()) chaves.push_back(todas.inteiro(0));
        // A result of another length is a failure, so a caller can pair keys with records by
        // position.
        if (static_cast<qsizetype>(chaves.size()) != quantas)
            throw rtl::Exception(QStringLiteral("NEXTVAL sem resultado"));
        // The vector belongs to the enclosing method and is captured by reference, so a plain
        // return would copy it.
        return std::move(chaves);
    });
}

// A double holds every whole number up to 2^53 exactly, about 9 * 10^15, so a key of up to 15
// digits survives the conversion.
qint64 proximaChave(const QString& NomeSequence) { return static_cast<qint64>(ProximoSequencial(NomeSequence)); }

rtl::TDateTime DataHoraServidor() {
    bd::Instrucao q(bd::nomeBancoModulo(), QStringLiteral("SELECT SYSDATE AS Data FROM DUAL"));
    rtl::TDateTime agora;
    // A missing row and an unreadable date raise the same error, so no caller receives the initial
    // value of agora as if it were the server's time.
    if (!q.proxima() || !bd::leDataSql(q.texto(0), agora))
        throw bd::EDatabaseError(QStringLiteral("Data e hora do servidor não lidas"));
    return agora;
}

void LimpaClausulaIn(int Chave) { limpaClausulasIn({Chave}); }

void limpaClausulasIn(std::initializer_list<int> Chaves) {
    // The keys travel as rows of one column, read back as C0, so the statement's text is the same
    // for any number of keys. With none, the IN set is empty and nothing is deleted.
    bd::LinhasMemoria chaves(1);
    for (int c : Chaves) chaves.linha().inteiro(c);
    bd::Instrucao(bd::nomeBancoModulo(), QStringLiteral("DELETE FROM KAVRO.CLAUSULA_IN WHERE CHAVE IN "
                                                        "(SELECT C0 FROM kavro_linhas(?1))"))
        .ligaLinhas(1, chaves)
        .executa();
}

// The variant's type picks the column: a number goes to NUMERO, a date to DATA and a text to
// CARACTER, and a reader of the key has to select the same one. Types not listed raise before any
// statement runs.
void InsereClausulaIn(int Chave, const rtl::Variant& Valor) {
    using rtl::VarType;
    QString coluna;
    switch (Valor.tipo()) {
        case VarType::SmallInt:
        case VarType::Integer:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Byte: coluna = QStringLiteral("NUMERO"); break;
        case VarType::Date: coluna = QStringLiteral("DATA"); break;
        case VarType::String:
        case VarType::UString: coluna = QStringLiteral("CARACTER"); break;
        default: throw rtl::Exception(QStringLiteral("Tipo de dado inválido!"));
    }
    bd::ConsultaModulo q(
        QStringLiteral("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, %1) VALUES (:CHAVE, :VALOR)").arg(coluna));
    q.ParamByName(QStringLiteral("CHAVE")).SetAsInteger(Chave);
    ligaValor(q.ParamByName(QStringLiteral("VALOR")), Valor);
    q.ExecSQL();
}

void insereChaveClausulaIn(int Chave, qint64 Valor) {
    // 2147483647 still goes as an Integer and 2147483648 as a Double. Both land in NUMERO, so a
    // list may mix them.
    if (Valor >= INT_MIN && Valor <= INT_MAX)
        InsereClausulaIn(Chave, rtl::Variant(static_cast<int>(Valor)));
    else
        InsereClausulaIn(Chave, rtl::Variant(static_cast<double>(Valor)));
}

void insereClausulaInNumeros(int Chave, const QList<qint64>& Valores) {
    // An empty list writes nothing and leaves what is already under the key.
    if (Valores.isEmpty()) return;
    bd::LinhasMemoria numeros({bd::LinhasMemoria::Coluna::Inteiro});
    numeros.reserva(Valores.size());
    for (qint64 v : Valores) numeros.linha().inteiro(v);
    bd::Instrucao(bd::nomeBancoModulo(), QStringLiteral("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) "
                                                        "SELECT ?1, C0 FROM kavro_linhas(?2)"))
        .ligaInteiro(1, Chave)
        .ligaLinhas(2, numeros)
        .executa();
}

void substituiClausulaInNumeros(int Chave, const QList<qint64>& Valores) {
    // Outside a transaction each statement is a commit, with its disk syncs.
    bd::TransacaoGuard transacao(bd::bancoDoModulo());
    // The old list has to go first, or the DELETE would take the new rows too. If either step
    // throws, Commit is not reached. With an empty Valores the key simply ends up empty.
    LimpaClausulaIn(Chave);
    insereClausulaInNumeros(Chave, Valores);
    transacao.Commit();
}

QString SubstituiTexto(const QString& Texto, const QString& Antigo, const QString& Novo) {
    // An empty Antigo would be found at every position without moving inicio forward, and the loop
    // would not end.
    if (Antigo.isEmpty()) return Texto;
    QString resultado;
    qsizetype inicio = 0;
    // The search goes on in the original text after each match, so what was put in is not searched
    // again: "aa" replaced by "a" in "aaaa" is found at 0 and 2 and gives "aa".
    for (qsizetype achado; (achado = Texto.indexOf(Antigo, inicio)) >= 0; inicio = achado + Antigo.size()) {
        resultado += QStringView(Texto).mid(inicio, achado - inicio);
        resultado += Novo;
    }
    resultado += QStringView(Texto).mid(inicio);
    return resultado;
}

// The hand-over rows may carry a password: their text is returned, never shown.
QString LeParametrosSessaoBDE() {
    // Stripped from each name, so a row "*BDE*SERVER NAME" with the value "X" becomes the line
    // "SERVER NAME=X".
    const QString marca = QStringLiteral("*BDE*");
    QString texto;
    {
        // The inner block ends this query before the DELETE runs on the same rows. In LIKE the
        // asterisks are plain characters; only the percent sign is a wildcard.
        bd::ConsultaModulo q(
            QStringLiteral("SELECT * FROM KAVRO.KAVRO_SESSION WHERE name LIKE '*BDE*%' ORDER BY n_value"));
        q.Open();
        for (; !q.Eof(); q.Next())
            texto += SubstituiTexto(q.FieldByName(QStringLiteral("name")).AsString(), marca, QString()) + u'=' +
                     q.FieldByName(QStringLiteral("c_value")).AsString() + u'\n';
    }
    // The hand-over is read once: a second call finds no rows unless they were written again.
    bd::ConsultaModulo apaga(QStringLiteral("DELETE FROM KAVRO.KAVRO_SESSION WHERE name LIKE '*BDE*%'"));
    apaga.ExecSQL();
    return texto;
}
