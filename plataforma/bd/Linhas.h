#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "plataforma/rtl/Variant.h"

namespace bd::detalhe {

enum class TipoCelula : uint8_t { Nulo, Inteiro, Real, Texto, Data, Booleano, Moeda };

// One value of a row held in memory: 16 bytes, text kept as UTF-8 in the
// table's text blocks, so a large result costs little to read and keep.
// Zero-filled it is a null.
struct Celula {
    union {
        int64_t i;          // Inteiro, Booleano, Moeda (ten-thousandths)
        double d;           // Real, Data (days)
        const char* texto;  // Texto, owned by the table
    };
    TipoCelula tipo;
    uint32_t tamanho;  // Texto: bytes of UTF-8
};
static_assert(std::is_trivially_default_constructible_v<Celula> && static_cast<int>(TipoCelula::Nulo) == 0);
static_assert(sizeof(Celula) == 16);

// The kind of cell a variant's kind is kept as; Array and ByRef have none and
// are refused (EDatabaseError naming `onde`, and `nome` when given). The
// names are only put together for the error: this runs for every bound value.
TipoCelula classeDoValor(const rtl::Variant& valor, QStringView onde, QStringView nome = {});

// The rows of an open dataset, row after row in blocks of one size.
//
// Fresh memory is dear here: its first touch costs a page fault per page. So
// blocks are cut from regions backed by large pages, a growing table never
// copies what it has read, and blocks given back go to a reserve shared by
// the whole process, where the next query finds them already touched (the
// pages beyond its first 32 MB are the kernel's to take back meanwhile).
class Linhas {
public:
    // One block: 4096 cells.
    static constexpr size_t BYTES_BLOCO = 64 * 1024;

    Linhas() = default;
    ~Linhas();
    Linhas(const Linhas&) = delete;
    Linhas& operator=(const Linhas&) = delete;

    // Starts an empty table. The memory of the rows before stays for the
    // next ones: a list reopened over and over reuses it.
    void limpa(int colunas);
    // Gives back memory far beyond what the rows read now need.
    void ajustaBlocos();
    int colunas() const { return colunas_; }
    int Contagem() const { return contagem_; }

    // The cells of a new row, to be written one by one (they hold whatever
    // was there before). A row's cells are contiguous and stay where they are
    // until Limpa.
    Celula* novaLinha() {
        if (livre_ == fimBloco_) proximoBloco();
        Celula* linha = livre_;
        livre_ += colunas_;
        ++contagem_;
        return linha;
    }
    Celula& em(int linha, int coluna) {
        return blocos_[static_cast<unsigned>(linha) >> deslocamento_][(linha & mascara_) * colunas_ + coluna];
    }
    const Celula& em(int linha, int coluna) const {
        return blocos_[static_cast<unsigned>(linha) >> deslocamento_][(linha & mascara_) * colunas_ + coluna];
    }

    void guardaTexto(Celula& c, const char* texto, size_t tamanho) {
        if (tamanho)
            std::memcpy(reservaTexto(c, tamanho), texto, tamanho);
        else
            guardaTextoNovoBloco(c, texto, 0);
    }
    // Room for a text of `tamanho` bytes (more than none), which the caller
    // writes there: the cell holds it from now on.
    char* reservaTexto(Celula& c, size_t tamanho) {
        if (tamanho > static_cast<size_t>(fimTexto_ - livreTexto_)) return reservaTextoNovoBloco(c, tamanho);
        char* destino = livreTexto_;
        c.tipo = TipoCelula::Texto;
        c.texto = destino;
        c.tamanho = static_cast<uint32_t>(tamanho);
        livreTexto_ += tamanho;
        return destino;
    }
    QString Texto(const Celula& c) const { return QString::fromUtf8(c.texto, static_cast<qsizetype>(c.tamanho)); }
    rtl::Variant paraVariant(const Celula& c) const;
    // An empty text is kept as null, as the server keeps it.
    void deVariant(Celula& c, const rtl::Variant& valor);

private:
    void proximoBloco();
    void guardaTextoNovoBloco(Celula& c, const char* texto, size_t tamanho);
    char* reservaTextoNovoBloco(Celula& c, size_t tamanho);

    int colunas_ = 0;
    int contagem_ = 0;
    // Rows per block, a power of two so that finding a row is a shift.
    unsigned deslocamento_ = 0;
    int mascara_ = 0;
    size_t bytesBlocoCelulas_ = BYTES_BLOCO;  // more only for rows wider than a block
    std::vector<Celula*> blocos_;             // the first ones in use, the rest kept for more rows
    Celula* livre_ = nullptr;                 // where the next row goes in the last block in use
    Celula* fimBloco_ = nullptr;

    std::vector<char*> blocosTexto_;  // the first textosEmUso_ in use
    size_t textosEmUso_ = 0;
    char* livreTexto_ = nullptr;
    char* fimTexto_ = nullptr;
    std::vector<std::unique_ptr<char[]>> textosGrandes_;  // texts too long to share a block, each on its own
};

}  // namespace bd::detalhe
