#include "plataforma/bd/LinhasMemoria.h"

#include <sqlite3.h>
#include <algorithm>
#include <new>

#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/EDatabaseError.h"

namespace bd {

LinhasMemoria::LinhasMemoria(int colunas) : colunas_(colunas), declaradas_(static_cast<size_t>(std::max(colunas, 0))) {
    if (colunas < 1 || colunas > MAXIMO_COLUNAS)
        throw EDatabaseError(QStringLiteral("Linhas em memória com %1 colunas").arg(colunas));
}

LinhasMemoria::LinhasMemoria(std::initializer_list<Coluna> colunas) : LinhasMemoria(static_cast<int>(colunas.size())) {
    declaradas_.assign(colunas.begin(), colunas.end());
}

LinhasMemoria::Coluna LinhasMemoria::tipoColuna(int coluna) const {
    if (declaradas_[static_cast<size_t>(coluna)] != Coluna::PelosValores)
        return declaradas_[static_cast<size_t>(coluna)];
    bool inteiros = false, reais = false, textos = false, datas = true;
    for (int l = 0; l < contagem(); ++l) {
        const Valor& v = em(l, coluna);
        switch (v.tipo) {
            case Valor::Inteiro: inteiros = true; break;
            case Valor::Real: reais = true; break;
            case Valor::Texto: {
                textos = true;
                rtl::TDateTime data;
                // Only the full form: a shorter text may be a code that looks like a day.
                if (datas && (v.tamanho != 19 || !leDataSql(texto(v), 19, data))) datas = false;
                break;
            }
            case Valor::Nulo: break;
        }
    }
    if (textos) return (datas && !inteiros && !reais) ? Coluna::Data : Coluna::Texto;
    if (reais) return Coluna::Real;
    if (inteiros) return Coluna::Inteiro;
    return Coluna::Texto;  // nothing to tell by
}

LinhasMemoria& LinhasMemoria::linha() {
    if (valores_.size() % static_cast<size_t>(colunas_) != 0)
        throw EDatabaseError(QStringLiteral("Linha em memória incompleta"));
    return *this;
}

LinhasMemoria& LinhasMemoria::inteiro(qint64 valor) {
    Valor& v = valores_.emplace_back();
    v.tipo = Valor::Inteiro;
    v.inteiro = valor;
    return *this;
}

LinhasMemoria& LinhasMemoria::real(double valor) {
    Valor& v = valores_.emplace_back();
    v.tipo = Valor::Real;
    v.real = valor;
    return *this;
}

LinhasMemoria& LinhasMemoria::texto(QStringView valor) {
    if (valor.isEmpty()) return nulo();
    Valor& v = valores_.emplace_back();
    v.tipo = Valor::Texto;
    v.inicio = textos_.size();
    // Plain ASCII, most of what an import holds, goes straight in.
    const bool ascii = std::all_of(valor.begin(), valor.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        textos_.resize(textos_.size() + valor.size());
        char* destino = textos_.data() + v.inicio;
        for (QChar c : valor) *destino++ = static_cast<char>(c.unicode());
    } else {
        textos_ += valor.toUtf8();
    }
    v.tamanho = static_cast<uint32_t>(textos_.size() - v.inicio);
    return *this;
}

LinhasMemoria& LinhasMemoria::nulo() {
    valores_.emplace_back();
    return *this;
}

namespace detalhe {

namespace {

constexpr int COLUNA_LINHAS = LinhasMemoria::MAXIMO_COLUNAS;  // the hidden argument

// The row list's own cursor, beside the engines' Cursor of this namespace.
struct CursorLinhas {
    sqlite3_vtab_cursor base{};
    const LinhasMemoria* linhas = nullptr;
    int atual = 0;
};

int conecta(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** tabela, char**) {
    const int rc = sqlite3_declare_vtab(
        db, "CREATE TABLE x(C0, C1, C2, C3, C4, C5, C6, C7, C8, C9, C10, C11, C12, C13, C14, C15, LINHAS HIDDEN)");
    if (rc != SQLITE_OK) return rc;
    *tabela = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!*tabela) return SQLITE_NOMEM;
    **tabela = sqlite3_vtab{};
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    return SQLITE_OK;
}

int desconecta(sqlite3_vtab* tabela) {
    sqlite3_free(tabela);
    return SQLITE_OK;
}

// Only with its rows as the argument: without them there is nothing to read.
int melhorIndice(sqlite3_vtab*, sqlite3_index_info* info) {
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn == COLUNA_LINHAS && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            if (!c.usable) return SQLITE_CONSTRAINT;
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->estimatedCost = 10;
            info->estimatedRows = 100;
            return SQLITE_OK;
        }
    }
    return SQLITE_CONSTRAINT;
}

int abre(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    auto* c = new (std::nothrow) CursorLinhas;
    if (!c) return SQLITE_NOMEM;
    *cursor = &c->base;
    return SQLITE_OK;
}

int fecha(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<CursorLinhas*>(cursor);
    return SQLITE_OK;
}

int filtra(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<CursorLinhas*>(cursor);
    c->linhas =
        argc > 0 ? static_cast<const LinhasMemoria*>(sqlite3_value_pointer(argv[0], TIPO_LINHAS_MEMORIA)) : nullptr;
    c->atual = 0;
    return SQLITE_OK;
}

int proxima(sqlite3_vtab_cursor* cursor) {
    ++reinterpret_cast<CursorLinhas*>(cursor)->atual;
    return SQLITE_OK;
}

int fim(sqlite3_vtab_cursor* cursor) {
    const auto* c = reinterpret_cast<CursorLinhas*>(cursor);
    return !c->linhas || c->atual >= c->linhas->contagem();
}

int coluna(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int indice) {
    const auto* c = reinterpret_cast<CursorLinhas*>(cursor);
    if (indice >= c->linhas->colunas()) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const LinhasMemoria::Valor& v = c->linhas->em(c->atual, indice);
    switch (v.tipo) {
        case LinhasMemoria::Valor::Inteiro: sqlite3_result_int64(ctx, v.inteiro); break;
        case LinhasMemoria::Valor::Real: sqlite3_result_double(ctx, v.real); break;
        case LinhasMemoria::Valor::Texto:
            sqlite3_result_text(ctx, c->linhas->texto(v), static_cast<int>(v.tamanho), SQLITE_STATIC);
            break;
        case LinhasMemoria::Valor::Nulo: sqlite3_result_null(ctx); break;
    }
    return SQLITE_OK;
}

int idLinha(sqlite3_vtab_cursor* cursor, sqlite_int64* id) {
    *id = reinterpret_cast<CursorLinhas*>(cursor)->atual;
    return SQLITE_OK;
}

const sqlite3_module& modulo() {
    static const sqlite3_module m = [] {
        sqlite3_module r{};
        // Eponymous only (no xCreate): it exists on every connection, nobody creates it.
        r.xConnect = conecta;
        r.xBestIndex = melhorIndice;
        r.xDisconnect = desconecta;
        r.xOpen = abre;
        r.xClose = fecha;
        r.xFilter = filtra;
        r.xNext = proxima;
        r.xEof = fim;
        r.xColumn = coluna;
        r.xRowid = idLinha;
        return r;
    }();
    return m;
}

}  // namespace

int registraLinhasMemoria(sqlite3* db) {
    return sqlite3_create_module_v2(db, "kavro_linhas", &modulo(), nullptr, nullptr);
}

}  // namespace detalhe

}  // namespace bd
