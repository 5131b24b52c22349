#pragma once
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "plataforma/bd/Linhas.h"
#include "plataforma/rtl/Exporta.h"

struct sqlite3;

namespace bd {

// Rows the program holds, read by a statement as a table: every connection
// knows "kavro_linhas", so "SELECT C0, C1 FROM kavro_linhas(?1)" with ?1 bound
// by Instrucao::ligaLinhas walks them in order, its rowid the row's index
// from 0. Columns C0 to C15. A statement that writes many rows from memory
// then runs once, with no text to parse.
//
// A server types each column: as declared, or else by its values (whole
// numbers, numbers, texts; a text that is a date-time is a date). A column
// that may be all nulls, or whose texts stand for numbers, is declared.
class KAVRO_API LinhasMemoria {
public:
    static constexpr int MAXIMO_COLUNAS = 16;
    enum class Coluna : uint8_t { PelosValores, Inteiro, Real, Texto, Data };

    explicit LinhasMemoria(int colunas);
    explicit LinhasMemoria(std::initializer_list<Coluna> colunas);
    ~LinhasMemoria();

    // Starts a row; its values follow, one per column, in order.
    LinhasMemoria& linha();
    LinhasMemoria& inteiro(qint64 valor) {
        detalhe::Celula& c = proxima();
        c.tipo = detalhe::TipoCelula::Inteiro;
        c.i = valor;
        return *this;
    }
    LinhasMemoria& real(double valor) {
        detalhe::Celula& c = proxima();
        c.tipo = detalhe::TipoCelula::Real;
        c.d = valor;
        return *this;
    }
    LinhasMemoria& texto(QStringView valor);  // an empty text is NULL, as the server keeps it
    LinhasMemoria& nulo() {
        proxima().tipo = detalhe::TipoCelula::Nulo;
        return *this;
    }

    // Rows are kept in blocks that never move, so nothing needs reserving;
    // kept for the callers that know their count.
    void reserva(qsizetype) {}

    int colunas() const { return colunas_; }
    // The rows written whole: a row still being written is not read, since
    // its cells past the last value hold whatever the block held before.
    int contagem() const { return linhas_.Contagem() - (preenchidas_ < colunas_ ? 1 : 0); }
    bool vazia() const { return contagem() == 0; }
    // The rows go; their memory stays for the next ones.
    void limpa();

    // One value: Nulo, Inteiro (i), Real (d) or Texto (texto, tamanho bytes
    // of UTF-8), kept as a dataset's rows keep theirs.
    using Valor = detalhe::Celula;
    const Valor& em(int linha, int coluna) const { return linhas_.em(linha, coluna); }
    // What a column holds, as declared or as its values say (never PelosValores).
    Coluna tipoColuna(int coluna) const;

private:
    detalhe::Celula& proxima() {
        if (preenchidas_ >= colunas_) semLinha();
        return atual_[preenchidas_++];
    }
    [[noreturn]] static void semLinha();

    int colunas_;
    std::vector<Coluna> declaradas_;
    // The memory of a dataset's rows: blocks shared with the whole process,
    // whose pages a large list of a moment ago has touched already.
    detalhe::Linhas linhas_;
    detalhe::Celula* atual_ = nullptr;  // the row being written
    int preenchidas_;                   // its values so far
};

namespace detalhe {
// The table "kavro_linhas" on a new connection; the engine's result code.
int registraLinhasMemoria(sqlite3* db);
// The pointer type the binding and the table agree on.
inline constexpr const char* TIPO_LINHAS_MEMORIA = "kavro_linhas_memoria";
}  // namespace detalhe

}  // namespace bd
