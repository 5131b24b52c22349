#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/rtl/Exporta.h"
#include "plataforma/rtl/Variant.h"

namespace bd {

// A statement prepared once and run many times with positional values (?1,
// ?2, ...), for the paths that run a statement per line of a file, where a
// TQuery per row costs more than the statement's own work. Values stay bound
// until bound again; the statement goes back to the connection's cache when
// this object goes.
class KAVRO_API Instrucao {
public:
    Instrucao(std::shared_ptr<Conexao> conexao, const QString& sql);
    // On the connection of a named database, as a TQuery finds it.
    Instrucao(const QString& nomeBanco, const QString& sql);
    Instrucao(Instrucao&&) noexcept = default;
    Instrucao& operator=(Instrucao&&) noexcept = default;
    ~Instrucao() = default;

    // The same rules as a TQuery's parameters: an empty text goes as NULL.
    Instrucao& liga(int posicao, const rtl::Variant& valor);
    Instrucao& ligaInteiro(int posicao, qint64 valor);
    Instrucao& ligaReal(int posicao, double valor);
    Instrucao& ligaTexto(int posicao, const QString& valor);
    Instrucao& ligaTextoUtf8(int posicao, const QByteArray& valor);  // already UTF-8, as it is
    Instrucao& ligaNulo(int posicao);
    Instrucao& ligaBlob(int posicao, const QByteArray& valor);
    // The same without a copy of the bytes: they must outlive the run of the
    // statement (a stored file of many megabytes).
    Instrucao& ligaBlobEmprestado(int posicao, const QByteArray& valor);
    // Rows for "kavro_linhas(?N)"; they must outlive the run of the statement.
    Instrucao& ligaLinhas(int posicao, const LinhasMemoria& linhas);

    // Runs to the end; the rows it changed. Raises the engine's error.
    int executa();
    // The next row of the result (a SELECT or a RETURNING); false at its end,
    // and the statement is then ready to run again.
    bool proxima();
    // Back to the start, for a result read only in part.
    void reinicia();

    // Columns of the current row, 0-based.
    bool nulo(int coluna) const;
    qint64 inteiro(int coluna) const;
    double real(int coluna) const;
    QString texto(int coluna) const;
    // The bytes as stored, whatever the column holds (a blob, or a text's
    // UTF-8); empty for Null.
    QByteArray bytes(int coluna) const;
    // The value as stored: a whole number, a real, a text or Null.
    rtl::Variant valor(int coluna) const;

    const QString& sql() const { return cursor_->sql(); }

private:
    std::shared_ptr<Conexao> conexao_;
    std::unique_ptr<detalhe::Cursor> cursor_;  // after the connection: given back before it goes
};

// One statement with positional values (?1, ?2, ... bound as a TQuery binds
// its parameters) on a connection, for set-up work: the host's schema and
// data, the tests' fixtures. The rows it changed; the first column of its
// first row (Null when there is none).
KAVRO_API int executa(Conexao& conexao, const QString& sql, const std::vector<rtl::Variant>& valores = {});
KAVRO_API rtl::Variant Valor(Conexao& conexao, const QString& sql, const std::vector<rtl::Variant>& valores = {});

}  // namespace bd
