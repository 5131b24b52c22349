#pragma once
#include <QString>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "plataforma/rtl/Variant.h"

namespace bd::detalhe {

enum class TipoCelula : uint8_t { Nulo, Inteiro, Real, Texto, Data, Booleano, Moeda };

// One value of a row held in memory: 16 bytes, text kept as UTF-8 in the
// table's shared buffer, so a large result costs little to read and keep.
// Zero-filled it is a null.
struct Celula {
    union {
        int64_t i;   // Inteiro, Booleano, Moeda (ten-thousandths)
        double d;    // Real, Data (days)
        struct {
            uint32_t inicio;
            uint32_t tamanho;
        } t;         // Texto
    };
    TipoCelula tipo;
};
static_assert(std::is_trivially_default_constructible_v<Celula> && static_cast<int>(TipoCelula::Nulo) == 0);

// The kind of cell a variant's kind is kept as; Array and ByRef have none and
// are refused (EDatabaseError naming `onde`).
TipoCelula ClasseDoValor(const rtl::Variant& valor, const QString& onde);

// The rows of an open dataset: a flat array of cells, row after row.
class Linhas {
public:
    // Starts an empty table. The memory of the rows before stays for the
    // next ones: a list reopened over and over reuses it.
    void Limpa(int colunas);
    // Gives back memory far beyond what the rows read now need.
    void Ajusta();
    int Colunas() const { return colunas_; }
    int Contagem() const { return contagem_; }

    // The cells of a new row, to be written one by one (they hold whatever
    // was there before); valid until the next NovaLinha.
    Celula* NovaLinha();
    Celula& Em(int linha, int coluna) { return celulas_[static_cast<size_t>(linha) * colunas_ + coluna]; }
    const Celula& Em(int linha, int coluna) const {
        return celulas_[static_cast<size_t>(linha) * colunas_ + coluna];
    }

    void GuardaTexto(Celula& c, const char* texto, size_t tamanho);
    QString Texto(const Celula& c) const {
        return QString::fromUtf8(textos_.data() + c.t.inicio, static_cast<qsizetype>(c.t.tamanho));
    }
    rtl::Variant ParaVariant(const Celula& c) const;
    // An empty text is kept as null, as the server keeps it.
    void DeVariant(Celula& c, const rtl::Variant& valor);

private:
    int colunas_ = 0;
    int contagem_ = 0;
    std::vector<Celula> celulas_;  // room for more rows than contagem_
    std::vector<char> textos_;  // room for more than usadosTexto_
    size_t usadosTexto_ = 0;
};

}  // namespace bd::detalhe
