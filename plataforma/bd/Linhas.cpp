#include "plataforma/bd/Linhas.h"

#include <sqlite3.h>
#include <sys/mman.h>
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>

#include "plataforma/bd/EDatabaseError.h"

namespace bd::detalhe {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool VIGIADO = true;  // the address sanitizer watches the allocator's blocks only
#else
constexpr bool VIGIADO = false;
#endif

// Blocks given back by tables closed for good, waiting for the next ones: up
// to 32 MB as they are, the rest mapped but with their pages given up to the
// kernel (see Devolve), so a large list read again soon finds them without
// faults. Queries run on one thread, but a table may be freed on another,
// hence the mutex (uncontended, once a table).
//
// Fresh blocks are cut from regions of 2 MB that the kernel is asked to back
// with one large page each: touching a fresh page costs a fault, and a large
// page is one fault where small ones are 512 (a million rows are 40,000
// small pages).
class Reserva {
public:
    static constexpr size_t LIMITE = (size_t{32} << 20) / Linhas::BYTES_BLOCO;
    static constexpr size_t BYTES_REGIAO = size_t{2} << 20;

    static void* pega(size_t bytes) {
        if (bytes != Linhas::BYTES_BLOCO || VIGIADO) return ::operator new(bytes);
        if (encerrada_) return mapeia(bytes);
        Reserva& r = unica();
        std::lock_guard trava(r.mutex_);
        for (auto* lista : {&r.blocos_, &r.soltos_})
            if (!lista->empty()) {
                char* bloco = lista->back();
                lista->pop_back();
                return bloco;
            }
        return r.daRegiao();
    }

    // Gives back blocks of one size at once: the pages beyond the reserve
    // are given up a run of neighbouring blocks at a time, since each call
    // costs every processor a flush of its address cache.
    static void devolve(std::vector<char*> blocos, size_t bytes) {
        if (blocos.empty()) return;
        if (bytes != Linhas::BYTES_BLOCO || VIGIADO) {
            for (char* bloco : blocos) ::operator delete(bloco);
            return;
        }
        std::vector<char*> alem;
        {
            Reserva* r = encerrada_ ? nullptr : &unica();
            std::unique_lock trava = r ? std::unique_lock(r->mutex_) : std::unique_lock<std::mutex>();
            for (char* bloco : blocos) {
                if (r && r->blocos_.size() < LIMITE)
                    r->blocos_.push_back(bloco);
                else
                    alem.push_back(bloco);
            }
        }
        if (alem.empty()) return;
        if (encerrada_) {
            for (char* bloco : alem) ::munmap(bloco, bytes);
            return;
        }
        // Whole regions of neighbouring blocks are given up to the kernel,
        // which takes their pages back only when memory runs short; until it
        // does, the next table writes them without a fault. A region is
        // given up whole, so its large page stays one.
        std::sort(alem.begin(), alem.end());
        for (size_t i = 0; i < alem.size();) {
            size_t j = i + 1;
            while (j < alem.size() && alem[j] == alem[j - 1] + bytes) ++j;
            const uintptr_t inicio = (reinterpret_cast<uintptr_t>(alem[i]) + BYTES_REGIAO - 1) & ~(BYTES_REGIAO - 1);
            const uintptr_t fim = (reinterpret_cast<uintptr_t>(alem[j - 1]) + bytes) & ~(BYTES_REGIAO - 1);
            if (fim > inicio) ::madvise(reinterpret_cast<void*>(inicio), fim - inicio, MADV_FREE);
            i = j;
        }
        Reserva& r = unica();
        std::lock_guard trava(r.mutex_);
        r.soltos_.insert(r.soltos_.end(), alem.begin(), alem.end());
    }

private:
    Reserva() { blocos_.reserve(LIMITE); }
    ~Reserva() {
        for (auto* lista : {&blocos_, &soltos_})
            for (char* bloco : *lista) ::munmap(bloco, Linhas::BYTES_BLOCO);
        encerrada_ = true;  // a table destroyed later frees its blocks itself
    }
    static Reserva& unica() {
        static Reserva r;
        return r;
    }

    static void* mapeia(size_t bytes) {
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }

    // The next block of the current region, a new region when it is used up.
    void* daRegiao() {
        if (livreRegiao_ == fimRegiao_) {
            // Twice the size, so a region aligned to its size fits; the rest is unmapped.
            char* inicio = static_cast<char*>(mapeia(2 * BYTES_REGIAO));
            char* alinhado = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(inicio) + BYTES_REGIAO - 1) &
                                                     ~(uintptr_t{BYTES_REGIAO} - 1));
            char* fim = alinhado + BYTES_REGIAO;
            if (alinhado != inicio) ::munmap(inicio, static_cast<size_t>(alinhado - inicio));
            if (fim != inicio + 2 * BYTES_REGIAO) ::munmap(fim, static_cast<size_t>(inicio + 2 * BYTES_REGIAO - fim));
            ::madvise(alinhado, BYTES_REGIAO, MADV_HUGEPAGE);  // a hint: without it the region still works
            livreRegiao_ = alinhado;
            fimRegiao_ = fim;
        }
        void* bloco = livreRegiao_;
        livreRegiao_ += Linhas::BYTES_BLOCO;
        return bloco;
    }

    static inline bool encerrada_ = false;
    std::mutex mutex_;
    std::vector<char*> blocos_;
    std::vector<char*> soltos_;    // beyond the reserve, left to the kernel to take back
    char* livreRegiao_ = nullptr;  // what is left of the current region
    char* fimRegiao_ = nullptr;
};

template <typename T>
std::vector<char*> comoBytes(T* const* primeiro, T* const* ultimo) {
    std::vector<char*> r;
    r.reserve(static_cast<size_t>(ultimo - primeiro));
    for (; primeiro != ultimo; ++primeiro) r.push_back(reinterpret_cast<char*>(*primeiro));
    return r;
}

// Appends a block to a table's list, never losing it should the list fail to grow.
template <typename T>
T* acrescentaBloco(std::vector<T*>& blocos, size_t bytes) {
    if (blocos.size() == blocos.capacity()) blocos.reserve(std::max<size_t>(16, 2 * blocos.size()));
    blocos.push_back(static_cast<T*>(Reserva::pega(bytes)));
    return blocos.back();
}

}  // namespace

Linhas::~Linhas() {
    // Both kinds together when they are of one size: their blocks were cut
    // from the regions side by side.
    std::vector<char*> textos = comoBytes(blocosTexto_.data(), blocosTexto_.data() + blocosTexto_.size());
    std::vector<char*> celulas = comoBytes(blocos_.data(), blocos_.data() + blocos_.size());
    if (bytesBlocoCelulas_ == BYTES_BLOCO) {
        textos.insert(textos.end(), celulas.begin(), celulas.end());
        celulas.clear();
    }
    Reserva::devolve(std::move(textos), BYTES_BLOCO);
    Reserva::devolve(std::move(celulas), bytesBlocoCelulas_);
}

void Linhas::limpa(int colunas) {
    const size_t largura = static_cast<size_t>(std::max(colunas, 1));
    const size_t bytesBloco = std::max(BYTES_BLOCO, largura * sizeof(Celula));
    if (bytesBloco != bytesBlocoCelulas_) {  // rows wider than a block, or back from them
        Reserva::devolve(comoBytes(blocos_.data(), blocos_.data() + blocos_.size()), bytesBlocoCelulas_);
        blocos_.clear();
        bytesBlocoCelulas_ = bytesBloco;
    }
    const size_t celulasPorBloco = bytesBloco / sizeof(Celula);
    size_t linhasPorBloco = 1;
    while (2 * linhasPorBloco * largura <= celulasPorBloco) linhasPorBloco *= 2;
    deslocamento_ = static_cast<unsigned>(std::countr_zero(linhasPorBloco));
    mascara_ = static_cast<int>(linhasPorBloco - 1);
    colunas_ = colunas;
    contagem_ = 0;
    livre_ = fimBloco_ = nullptr;
    textosEmUso_ = 0;
    livreTexto_ = fimTexto_ = nullptr;
    textosGrandes_.clear();
}

void Linhas::ajustaBlocos() {
    constexpr size_t FOLGA = 4;
    constexpr size_t MINIMO = 1 << 20;  // bytes not worth giving back
    auto ajusta = [&](auto& blocos, size_t emUso, size_t bytesBloco) {
        if (blocos.size() * bytesBloco <= MINIMO || blocos.size() <= FOLGA * emUso) return;
        Reserva::devolve(comoBytes(blocos.data() + emUso, blocos.data() + blocos.size()), bytesBloco);
        blocos.resize(emUso);
        blocos.shrink_to_fit();
    };
    ajusta(blocos_, contagem_ ? ((static_cast<size_t>(contagem_) - 1) >> deslocamento_) + 1 : 0, bytesBlocoCelulas_);
    ajusta(blocosTexto_, textosEmUso_, BYTES_BLOCO);
}

void Linhas::proximoBloco() {
    const size_t indice = static_cast<size_t>(contagem_) >> deslocamento_;
    if (indice == blocos_.size()) acrescentaBloco(blocos_, bytesBlocoCelulas_);
    livre_ = blocos_[indice];
    fimBloco_ = livre_ + (static_cast<size_t>(mascara_) + 1) * colunas_;
}

void Linhas::guardaTextoNovoBloco(Celula& c, const char* texto, size_t tamanho) {
    if (tamanho == 0) {
        c.tipo = TipoCelula::Texto;
        c.texto = "";
        c.tamanho = 0;
        return;
    }
    std::memcpy(reservaTextoNovoBloco(c, tamanho), texto, tamanho);
}

char* Linhas::reservaTextoNovoBloco(Celula& c, size_t tamanho) {
    if (tamanho > std::numeric_limits<uint32_t>::max())
        throw EDatabaseError(QStringLiteral("Resultado grande demais para ser mantido em memória"));
    char* destino;
    if (tamanho > BYTES_BLOCO / 4) {  // a long text would leave most of a block unused
        textosGrandes_.push_back(std::make_unique_for_overwrite<char[]>(tamanho));
        destino = textosGrandes_.back().get();
    } else {
        if (textosEmUso_ == blocosTexto_.size()) acrescentaBloco(blocosTexto_, BYTES_BLOCO);
        destino = blocosTexto_[textosEmUso_++];
        livreTexto_ = destino + tamanho;
        fimTexto_ = destino + BYTES_BLOCO;
    }
    c.tipo = TipoCelula::Texto;
    c.texto = destino;
    c.tamanho = static_cast<uint32_t>(tamanho);
    return destino;
}

rtl::Variant Linhas::paraVariant(const Celula& c) const {
    switch (c.tipo) {
        case TipoCelula::Nulo: return rtl::Variant::Null();
        case TipoCelula::Inteiro:
            if (c.i >= std::numeric_limits<int>::min() && c.i <= std::numeric_limits<int>::max())
                return rtl::Variant(static_cast<int>(c.i));
            return rtl::Variant(static_cast<int64_t>(c.i));
        case TipoCelula::Real: return rtl::Variant(c.d);
        case TipoCelula::Texto: return rtl::Variant(Texto(c));
        case TipoCelula::Data: return rtl::Variant(rtl::TDateTime(c.d));
        case TipoCelula::Booleano: return rtl::Variant(c.i != 0);
        case TipoCelula::Moeda: return rtl::Variant(rtl::Currency::deUnidades(c.i));
    }
    return rtl::Variant::Null();
}

TipoCelula classeDoValor(const rtl::Variant& valor, QStringView onde, QStringView nome) {
    using rtl::VarType;
    switch (valor.tipo()) {
        case VarType::Empty:
        case VarType::Null: return TipoCelula::Nulo;
        case VarType::SmallInt:
        case VarType::Integer:
        case VarType::ShortInt:
        case VarType::Byte:
        case VarType::Word:
        case VarType::LongWord:
        case VarType::Int64: return TipoCelula::Inteiro;
        case VarType::Single:
        case VarType::Double: return TipoCelula::Real;
        case VarType::Currency: return TipoCelula::Moeda;
        case VarType::Date: return TipoCelula::Data;
        case VarType::Boolean: return TipoCelula::Booleano;
        case VarType::String:
        case VarType::UString:
        case VarType::OleStr: return TipoCelula::Texto;
        case VarType::Array:
        case VarType::ByRef: break;
    }
    const QString lugar = nome.isNull() ? onde.toString() : QStringLiteral("%1 '%2'").arg(onde, nome);
    throw EDatabaseError(QStringLiteral("Tipo de valor não suportado (%1): %2").arg(lugar, rtl::nomeTipo(valor.tipo())),
                         SQLITE_MISMATCH);
}

void Linhas::deVariant(Celula& c, const rtl::Variant& valor) {
    Celula nova{};
    switch (classeDoValor(valor, QStringLiteral("campo em memória"))) {
        case TipoCelula::Nulo: break;
        case TipoCelula::Inteiro:
            nova.tipo = TipoCelula::Inteiro;
            nova.i = valor.toInt64();
            break;
        case TipoCelula::Real:
            nova.tipo = TipoCelula::Real;
            nova.d = valor.toDouble();
            break;
        case TipoCelula::Moeda:
            nova.tipo = TipoCelula::Moeda;
            nova.i = valor.toCurrency().unidades();
            break;
        case TipoCelula::Data:
            nova.tipo = TipoCelula::Data;
            nova.d = valor.toDateTime().dias();
            break;
        case TipoCelula::Booleano:
            nova.tipo = TipoCelula::Booleano;
            nova.i = valor.toBool() ? 1 : 0;
            break;
        case TipoCelula::Texto: {
            const QByteArray utf8 = valor.toString().toUtf8();
            if (!utf8.isEmpty()) guardaTexto(nova, utf8.constData(), utf8.size());
            break;
        }
    }
    c = nova;
}

}  // namespace bd::detalhe
