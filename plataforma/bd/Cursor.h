#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <vector>

#include "plataforma/bd/Linhas.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rtl/Exporta.h"
#include "plataforma/rtl/Variant.h"

namespace bd {

class LinhasMemoria;

namespace detalhe {

// How a result column's values are read: as a date when declared DATE; when
// the column has no declared type (an expression, a host function), text
// shaped like a date is a date too, as the server's DATE results are. A
// column declared as text is read as text whatever it holds.
enum class LeituraColuna : uint8_t { Data, SemTipo, Texto, Declarada };

struct ColunaCursor {
    QString nome;
    TFieldType tipo = TFieldType::ftUnknown;  // declared; ftUnknown for an expression
    LeituraColuna leitura = LeituraColuna::SemTipo;
};

// One statement of a connection, lent for one use and run as often as its
// user needs: values bound by position (1-based, kept until bound again), run
// to its end or read row by row, or every row read at once into a dataset's
// table. Each engine has its own; the statement text is the layer's
// positional form (?1, ?2, ...), which the engine translates once.
class KAVRO_API Cursor {
public:
    explicit Cursor(QString sql) : sql_(std::move(sql)) {}
    virtual ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const QString& sql() const { return sql_; }

    virtual void ligaNulo(int pos) = 0;
    virtual void ligaInteiro(int pos, qint64 valor) = 0;
    virtual void ligaReal(int pos, double valor) = 0;
    // UTF-8, as it is: an empty text is a text here (the callers decide NULL).
    virtual void ligaTexto(int pos, const char* utf8, qsizetype tamanho) = 0;
    virtual void ligaBlob(int pos, const char* dados, qsizetype tamanho) = 0;
    // The same without a copy: the bytes must outlive the run.
    virtual void ligaBlobEmprestado(int pos, const QByteArray& valor) = 0;
    // Rows for "kavro_linhas(?N)"; they must outlive the run.
    virtual void ligaLinhas(int pos, const LinhasMemoria& linhas) = 0;

    // The result's columns; empty for a statement that returns no rows.
    virtual std::vector<ColunaCursor> colunas() = 0;

    // Runs to the end; the rows it changed (0 for a statement that only reads).
    virtual int executa() = 0;
    // The next row of the result; false at its end, and the statement is then
    // ready to run again.
    virtual bool proxima() = 0;
    // Back to the start, for a result read only in part.
    virtual void reinicia() = 0;

    // Columns of the current row, 0-based.
    virtual bool nulo(int coluna) const = 0;
    virtual qint64 inteiro(int coluna) const = 0;
    virtual double real(int coluna) const = 0;
    virtual QString texto(int coluna) const = 0;
    // The bytes as stored (a blob, or a text's UTF-8); empty for Null.
    virtual QByteArray bytes(int coluna) const = 0;
    // The value as stored: a whole number, a real, a text or Null.
    virtual rtl::Variant valor(int coluna) const = 0;

    // Runs and appends every row to `linhas`, reading column c as
    // `leitura[c]`; each row then gets `extras` (the columns kept in memory
    // that the statement does not return) after its own.
    virtual void leTodas(Linhas& linhas, const std::vector<LeituraColuna>& leitura,
                         const std::vector<Celula>& extras) = 0;

private:
    QString sql_;
};

}  // namespace detalhe

}  // namespace bd
