#include "plataforma/bd/Linhas.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <sqlite3.h>

#include "plataforma/bd/EDatabaseError.h"

namespace bd::detalhe {

namespace {

// Blocks given back by tables closed for good, waiting for the next ones; up
// to 32 MB stay for the life of the process. Queries run on one thread, but a
// table may be freed on another, hence the mutex (uncontended, once a block).
class Reserva {
public:
    static constexpr size_t LIMITE = (size_t{32} << 20) / Linhas::BYTES_BLOCO;

    static void* Pega(size_t bytes) {
        if (bytes == Linhas::BYTES_BLOCO && !encerrada_) {
            Reserva& r = unica();
            std::lock_guard trava(r.mutex_);
            if (!r.blocos_.empty()) {
                void* bloco = r.blocos_.back();
                r.blocos_.pop_back();
                return bloco;
            }
        }
        return ::operator new(bytes);
    }

    static void Devolve(void* bloco, size_t bytes) {
        if (bytes == Linhas::BYTES_BLOCO && !encerrada_) {
            Reserva& r = unica();
            std::lock_guard trava(r.mutex_);
            if (r.blocos_.size() < LIMITE) {
                r.blocos_.push_back(bloco);
                return;
            }
        }
        ::operator delete(bloco);
    }

private:
    Reserva() { blocos_.reserve(LIMITE); }
    ~Reserva() {
        for (void* bloco : blocos_) ::operator delete(bloco);
        encerrada_ = true;  // a table destroyed later frees its blocks itself
    }
    static Reserva& unica() {
        static Reserva r;
        return r;
    }

    static inline bool encerrada_ = false;
    std::mutex mutex_;
    std::vector<void*> blocos_;
};

// Appends a block to a table's list, never losing it should the list fail to grow.
template <typename T>
T* acrescentaBloco(std::vector<T*>& blocos, size_t bytes) {
    if (blocos.size() == blocos.capacity()) blocos.reserve(std::max<size_t>(16, 2 * blocos.size()));
    blocos.push_back(static_cast<T*>(Reserva::Pega(bytes)));
    return blocos.back();
}

}  // namespace

Linhas::~Linhas() {
    for (Celula* bloco : blocos_) Reserva::Devolve(bloco, bytesBlocoCelulas_);
    for (char* bloco : blocosTexto_) Reserva::Devolve(bloco, BYTES_BLOCO);
}

void Linhas::Limpa(int colunas) {
    const size_t largura = static_cast<size_t>(std::max(colunas, 1));
    const size_t bytesBloco = std::max(BYTES_BLOCO, largura * sizeof(Celula));
    if (bytesBloco != bytesBlocoCelulas_) {  // rows wider than a block, or back from them
        for (Celula* bloco : blocos_) Reserva::Devolve(bloco, bytesBlocoCelulas_);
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

void Linhas::Ajusta() {
    constexpr size_t FOLGA = 4;
    constexpr size_t MINIMO = 1 << 20;  // bytes not worth giving back
    auto ajusta = [&](auto& blocos, size_t emUso, size_t bytesBloco) {
        if (blocos.size() * bytesBloco <= MINIMO || blocos.size() <= FOLGA * emUso) return;
        for (size_t b = emUso; b < blocos.size(); ++b) Reserva::Devolve(blocos[b], bytesBloco);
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
    if (tamanho > std::numeric_limits<uint32_t>::max())
        throw EDatabaseError(QStringLiteral("Resultado grande demais para ser mantido em memória"));
    if (tamanho == 0) {
        c.tipo = TipoCelula::Texto;
        c.texto = "";
        c.tamanho = 0;
        return;
    }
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
    std::memcpy(destino, texto, tamanho);
    c.tipo = TipoCelula::Texto;
    c.texto = destino;
    c.tamanho = static_cast<uint32_t>(tamanho);
}

rtl::Variant Linhas::ParaVariant(const Celula& c) const {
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

TipoCelula ClasseDoValor(const rtl::Variant& valor, QStringView onde, QStringView nome) {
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

void Linhas::DeVariant(Celula& c, const rtl::Variant& valor) {
    Celula nova{};
    switch (ClasseDoValor(valor, QStringLiteral("campo em memória"))) {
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
            if (!utf8.isEmpty()) GuardaTexto(nova, utf8.constData(), utf8.size());
            break;
        }
    }
    c = nova;
}

}  // namespace bd::detalhe
