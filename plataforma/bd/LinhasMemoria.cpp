/*
 * Holds rows built cell by cell in the program's memory and lets SQLite read them as a virtual
 * table. Writing starts with linha(), which opens a row, followed by one value call per column,
 * each taking its cell from proxima(). Reading runs through the callbacks below: melhorIndice
 * demands the hidden argument, filtra takes the list pointer out of it, and fim, proxima and
 * coluna walk the list by row index. The cursor keeps a plain pointer and hands texts over
 * uncopied, so a list has to stay alive and unchanged while a statement reads it.
 */
#include "plataforma/bd/LinhasMemoria.h"

#include <sqlite3.h>
#include <algorithm>
#include <new>

#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/EDatabaseError.h"

namespace bd {

// The initialisers run before the range check in the body, so std::max keeps -1 from becoming a
// huge vector size. preenchidas_ starts full, which stands for "no row open": contagem() then
// subtracts nothing and proxima() refuses a value.
LinhasMemoria::LinhasMemoria(int colunas)
    : colunas_(colunas), declaradas_(static_cast<size_t>(std::max(colunas, 0))), preenchidas_(colunas) {
    if (colunas < 1 || colunas > MAXIMO_COLUNAS)
        throw EDatabaseError(QStringLiteral("Linhas em memória com %1 colunas").arg(colunas));
    linhas_.limpa(colunas);
}

LinhasMemoria::LinhasMemoria(std::initializer_list<Coluna> colunas) : LinhasMemoria(static_cast<int>(colunas.size())) {
    declaradas_.assign(colunas.begin(), colunas.end());
}

LinhasMemoria::~LinhasMemoria() = default;

// A half-written row is dropped without an error, since preenchidas_ goes back to full. The
// declared column types stay.
void LinhasMemoria::limpa() {
    linhas_.limpa(colunas_);
    atual_ = nullptr;
    preenchidas_ = colunas_;
}

// An undeclared column is scanned whole on each call, nulls ignored. Integers mixed with reals
// give Real; a single text makes it Texto, unless every text is a full date-time and no number
// occurs.
LinhasMemoria::Coluna LinhasMemoria::tipoColuna(int coluna) const {
    if (declaradas_[static_cast<size_t>(coluna)] != Coluna::PelosValores)
        return declaradas_[static_cast<size_t>(coluna)];
    using detalhe::TipoCelula;
    bool inteiros = false, reais = false, textos = false, datas = true;
    for (int l = 0; l < contagem(); ++l) {
        const Valor& v = em(l, coluna);
        switch (v.tipo) {
            case TipoCelula::Inteiro: inteiros = true; break;
            case TipoCelula::Real: reais = true; break;
            case TipoCelula::Texto: {
                textos = true;
                rtl::TDateTime data;
                // Only the full form: a shorter text may be a code that looks like a day.
                if (datas && (v.tamanho != 19 || !leDataSql(v.texto, 19, data))) datas = false;
                break;
            }
            default: break;
        }
    }
    if (textos) return (datas && !inteiros && !reais) ? Coluna::Data : Coluna::Texto;
    if (reais) return Coluna::Real;
    if (inteiros) return Coluna::Inteiro;
    return Coluna::Texto;  // nothing to tell by
}

LinhasMemoria& LinhasMemoria::linha() {
    // The check comes when the next row starts, so a short last row raises nothing here;
    // contagem() just leaves it out.
    if (atual_ && preenchidas_ != colunas_) throw EDatabaseError(QStringLiteral("Linha em memória incompleta"));
    atual_ = linhas_.novaLinha();
    preenchidas_ = 0;
    return *this;
}

void LinhasMemoria::semLinha() { throw EDatabaseError(QStringLiteral("Valor em memória fora de uma linha")); }

LinhasMemoria& LinhasMemoria::texto(QStringView valor) {
    // nulo() takes the cell itself, so this has to come before proxima() or the value would use up
    // two columns.
    if (valor.isEmpty()) return nulo();
    detalhe::Celula& c = proxima();
    // Plain ASCII, most of what an import holds, goes straight in.
    const bool ascii = std::all_of(valor.begin(), valor.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (ascii) {
        // In ASCII one UTF-16 unit is one UTF-8 byte, so the string's size is the exact byte count
        // to reserve.
        char* destino = linhas_.reservaTexto(c, static_cast<size_t>(valor.size()));
        for (QChar ch : valor) *destino++ = static_cast<char>(ch.unicode());
    } else {
        const QByteArray utf8 = valor.toUtf8();
        linhas_.guardaTexto(c, utf8.constData(), static_cast<size_t>(utf8.size()));
    }
    return *this;
}

namespace detalhe {

namespace {

constexpr int COLUNA_LINHAS = LinhasMemoria::MAXIMO_COLUNAS;  // the hidden argument

// The row list's own cursor, beside the engines' Cursor of this namespace.
struct CursorLinhas {
    // Has to stay the first member: SQLite hands back a pointer to it, which the callbacks cast to
    // the whole CursorLinhas.
    sqlite3_vtab_cursor base{};
    const LinhasMemoria* linhas = nullptr;
    int atual = 0;
};

int conecta(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** tabela, char**) {
    // The sixteen C columns take indexes 0 to 15 and put LINHAS at 16, so this list and
    // MAXIMO_COLUNAS change together.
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
            // Refuses only this plan; the planner then tries another in which the argument is
            // already known.
            if (!c.usable) return SQLITE_CONSTRAINT;
            // argvIndex 1 makes the value argv[0] in filtra. omit stops SQLite from testing the
            // equality again, which would reject every row because coluna gives NULL for the
            // hidden column.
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
    // A value not bound as a pointer of this type comes out null, and fim then reports an empty
    // table instead of an error.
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
    // With a list of two columns, C2 to C15 and the hidden column all read as NULL.
    if (indice >= c->linhas->colunas()) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const LinhasMemoria::Valor& v = c->linhas->em(c->atual, indice);
    switch (v.tipo) {
        case TipoCelula::Inteiro: sqlite3_result_int64(ctx, v.i); break;
        case TipoCelula::Real: sqlite3_result_double(ctx, v.d); break;
        // SQLITE_STATIC makes SQLite use the list's own bytes without copying them.
        case TipoCelula::Texto: sqlite3_result_text(ctx, v.texto, static_cast<int>(v.tamanho), SQLITE_STATIC); break;
        default: sqlite3_result_null(ctx); break;
    }
    return SQLITE_OK;
}

int idLinha(sqlite3_vtab_cursor* cursor, sqlite_int64* id) {
    *id = reinterpret_cast<CursorLinhas*>(cursor)->atual;
    return SQLITE_OK;
}

// SQLite keeps the address it is given, so the module is a static that outlives the registration
// call.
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
