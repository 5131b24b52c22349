#pragma once
// The small database chores every window needs: the server's clock, the
// session's user and company, sequences, one-value lookups, the IN-list
// table and the host's hand-over of its connection parameters. Each routine
// runs one statement on its own query over "Data_Base".
#include <QList>
#include <QString>
#include <initializer_list>
#include <memory>
#include <vector>

#include "plataforma/rtl/TDateTime.h"
#include "plataforma/rtl/Variant.h"

namespace bd {
class Instrucao;
}

QString NomeEmpresa(double Codigo);
QString UsuarioBanco();
int CodigoUsuarioBanco();
// Table, column and key column must be names ("SCHEMA.TABLE", "COLUMN") and
// the condition program text; the key always travels bound.
rtl::Variant BuscaValor(const QString& Tabela, const QString& Campo, const QString& CampoChave, const QString& Condicao,
                        const rtl::Variant& Chave);
rtl::Variant ValorConfiguracao(const QString& Coluna);
rtl::Variant EmpresaCorrente();
double ProximoSequencial(const QString& NomeSequence);
rtl::TDateTime DataHoraServidor();
void LimpaClausulaIn(int Chave);
// Several keys emptied by one statement. Outside a transaction it commits
// alone, and only the keys' file takes part in that commit.
void limpaClausulasIn(std::initializer_list<int> Chaves);
void InsereClausulaIn(int Chave, const rtl::Variant& Valor);
// Whole numbers under one key, in one statement.
void insereClausulaInNumeros(int Chave, const QList<qint64>& Valores);
// The key's list replaced by these whole numbers, in one commit.
void substituiClausulaInNumeros(int Chave, const QList<qint64>& Valores);
// Keys the module keeps whole (qint64) where the routines above give or take
// a Double: the one place they are converted.
qint64 proximaChave(const QString& NomeSequence);  // ProximoSequencial's value
// One sequence's values drawn one by one, each as ProximoSequencial draws it
// (the same statement, the same failure), for a loop that draws a key per
// record: the statement is prepared once, at the first draw.
class SequenciaModulo {
public:
    explicit SequenciaModulo(const QString& NomeSequence);
    ~SequenciaModulo();
    SequenciaModulo(const SequenciaModulo&) = delete;
    SequenciaModulo& operator=(const SequenciaModulo&) = delete;
    double proximo();
    qint64 proximaChave() { return static_cast<qint64>(proximo()); }
    // The next `quantas` values, in the order drawn, by one statement: what
    // as many proximaChave calls would give, the sequence advanced as far.
    std::vector<qint64> proximasChaves(qsizetype quantas);

private:
    // The statement's failure as the routine reports it.
    template <class Sorteio>
    auto sorteia(Sorteio&& sorteio);

    QString nome_;
    std::unique_ptr<bd::Instrucao> instrucao_;
};
// A key in the IN-list: an Integer where it fits, else a Double (order
// numbers have up to 15 digits, which no Integer holds).
void insereChaveClausulaIn(int Chave, qint64 Valor);
QString SubstituiTexto(const QString& Texto, const QString& Antigo, const QString& Novo);
QString LeParametrosSessaoBDE();

// The name checks behind BuscaValor, ValorConfiguracao and ProximoSequencial:
// they raise before any statement runs.
void exigeNomeSql(const QString& nome, const QString& oQue);
void exigeCondicaoSql(const QString& condicao);
