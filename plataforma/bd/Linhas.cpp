#include "plataforma/bd/Linhas.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sqlite3.h>

#include "plataforma/bd/EDatabaseError.h"

namespace bd::detalhe {

void Linhas::Limpa(int colunas) {
    colunas_ = colunas;
    contagem_ = 0;
    usadosTexto_ = 0;
}

void Linhas::Ajusta() {
    constexpr size_t FOLGA = 4;
    constexpr size_t MINIMO = 1 << 20;  // bytes not worth giving back
    const size_t usadas = static_cast<size_t>(contagem_) * colunas_;
    if (celulas_.size() * sizeof(Celula) > MINIMO && celulas_.size() > FOLGA * usadas) {
        celulas_.resize(usadas);
        celulas_.shrink_to_fit();
    }
    if (textos_.size() > MINIMO && textos_.size() > FOLGA * usadosTexto_) {
        textos_.resize(usadosTexto_);
        textos_.shrink_to_fit();
    }
}

Celula* Linhas::NovaLinha() {
    const size_t inicio = static_cast<size_t>(contagem_) * colunas_;
    if (inicio + colunas_ > celulas_.size())
        celulas_.resize(std::max<size_t>(2 * celulas_.size(), inicio + 1024 * static_cast<size_t>(colunas_)));
    ++contagem_;
    return celulas_.data() + inicio;
}

void Linhas::GuardaTexto(Celula& c, const char* texto, size_t tamanho) {
    if (usadosTexto_ + tamanho > std::numeric_limits<uint32_t>::max())
        throw EDatabaseError(QStringLiteral("Resultado grande demais para ser mantido em memória"));
    c.tipo = TipoCelula::Texto;
    c.t.inicio = static_cast<uint32_t>(usadosTexto_);
    c.t.tamanho = static_cast<uint32_t>(tamanho);
    if (usadosTexto_ + tamanho > textos_.size()) textos_.resize(std::max(2 * textos_.size(), usadosTexto_ + tamanho + 65536));
    std::memcpy(textos_.data() + usadosTexto_, texto, tamanho);
    usadosTexto_ += tamanho;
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

TipoCelula ClasseDoValor(const rtl::Variant& valor, const QString& onde) {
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
    throw EDatabaseError(QStringLiteral("Tipo de valor não suportado (%1): %2").arg(onde, rtl::nomeTipo(valor.tipo())),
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
