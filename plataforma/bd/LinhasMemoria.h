#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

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

    // Starts a row; its values follow, one per column, in order.
    LinhasMemoria& linha();
    LinhasMemoria& inteiro(qint64 valor);
    LinhasMemoria& real(double valor);
    LinhasMemoria& texto(QStringView valor);  // an empty text is NULL, as the server keeps it
    LinhasMemoria& nulo();

    void reserva(qsizetype linhas) { valores_.reserve(static_cast<size_t>(linhas * colunas_)); }

    int colunas() const { return colunas_; }
    int contagem() const { return static_cast<int>(valores_.size() / static_cast<size_t>(colunas_)); }
    bool vazia() const { return valores_.empty(); }
    void limpa() {
        valores_.clear();
        textos_.clear();
    }

    // One value: its kind, and the number, or where its UTF-8 text stands
    // among the texts of all the rows (kept together: one block, not one per
    // text).
    struct Valor {
        enum Tipo : uint8_t { Nulo, Inteiro, Real, Texto } tipo = Nulo;
        uint32_t tamanho = 0;
        union {
            qint64 inteiro = 0;
            double real;
            qint64 inicio;
        };
    };
    const Valor& em(int linha, int coluna) const { return valores_[static_cast<size_t>(linha * colunas_ + coluna)]; }
    const char* texto(const Valor& v) const { return textos_.constData() + v.inicio; }
    // What a column holds, as declared or as its values say (never PelosValores).
    Coluna tipoColuna(int coluna) const;

private:
    int colunas_;
    std::vector<Coluna> declaradas_;
    std::vector<Valor> valores_;
    QByteArray textos_;
};

namespace detalhe {
// The table "kavro_linhas" on a new connection; the engine's result code.
int registraLinhasMemoria(sqlite3* db);
// The pointer type the binding and the table agree on.
inline constexpr const char* TIPO_LINHAS_MEMORIA = "kavro_linhas_memoria";
}  // namespace detalhe

}  // namespace bd
