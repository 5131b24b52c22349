/*
 * Runs SQL on an SQLite connection made of one main file and one attached file per schema. A text
 * goes to prepara, which lends a Comando from the cache or builds one through preparaNovo, where
 * it may be rewritten first; a cursor holds that Comando for its whole life, binds values, runs
 * and reads rows. Destroying the Comando calls back into the connection, which keeps the statement
 * for the next use or finalizes it. The connection object therefore has to outlive its Comandos
 * and cursors, though it may be closed before them.
 */
#include "plataforma/bd/ConexaoSqlite.h"

#include <sqlite3.h>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstring>
#include <utility>

#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/TabelaSessao.h"

namespace bd {

namespace {

// Statements kept prepared per connection. Texts built with values spliced in
// would grow the cache without end, so the least used one goes past this.
constexpr int LIMITE_CACHE = 256;

// The user data is the connection itself, registered as this in the constructor, so the object
// must stay at the same address while db_ is open.
void funcaoSessaoId(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int64(ctx, static_cast<const ConexaoSqlite*>(sqlite3_user_data(ctx))->sessaoId());
}

// A query that locks the rows it reads (FOR UPDATE [OF ...], as the server
// and the original write it) reads them plainly here: the embedded engine's
// explicit transactions take the write lock when they begin.
QString semForUpdate(const QString& sql) {
    if (!sql.contains(QLatin1String("FOR UPDATE"), Qt::CaseInsensitive)) return sql;
    // Compiled once, and anchored at the end of the text: "SELECT * FROM T WHERE ID = 1 FOR UPDATE
    // OF T.ID;" becomes "SELECT * FROM T WHERE ID = 1", while a clause followed by anything else
    // stays in place.
    static const QRegularExpression bloqueio(
        QStringLiteral("\\s+FOR\\s+UPDATE(\\s+OF\\s+[\\w.]+(\\s*,\\s*[\\w.]+)*)?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QString r = sql;
    r.remove(bloqueio);
    return r;
}

// Oracle's GREATEST and LEAST, which the server has as well: a NULL among
// the values answers NULL; numbers compare as numbers and come before texts,
// texts compare byte by byte.
int comparaValores(sqlite3_value* a, sqlite3_value* b) {
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT, nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na && nb) {
        // Two integers are compared as 64-bit values because a double cannot tell neighbours apart
        // above 2^53; a double is used as soon as one side is a float.
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            const sqlite3_int64 x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
            return x < y ? -1 : x > y;
        }
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return x < y ? -1 : x > y;
    }
    // Only one side is a number here, and it counts as the smaller: GREATEST(10, 'abc') gives
    // 'abc' and LEAST gives 10.
    if (na != nb) return na ? -1 : 1;
    // Neither value may be NULL here, as its text would be a null pointer; funcaoExtremo returns
    // before it compares one.
    return std::strcmp(reinterpret_cast<const char*>(sqlite3_value_text(a)),
                       reinterpret_cast<const char*>(sqlite3_value_text(b)));
}

// With sentido 1 the largest value wins, with -1 the smallest. LEAST(3, 1, 2): comparing 1 with 3
// gives -1, times -1 is 1, so index 1 is chosen; comparing 2 with 1 gives 1, times -1 is -1, so it
// stays. On a tie the earlier argument is kept.
template <int sentido>
void funcaoExtremo(sqlite3_context* ctx, int n, sqlite3_value** valores) {
    int escolhido = 0;
    for (int i = 0; i < n; ++i) {
        if (sqlite3_value_type(valores[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
        if (i && comparaValores(valores[i], valores[escolhido]) * sentido > 0) escolhido = i;
    }
    sqlite3_result_value(ctx, valores[escolhido]);
}

// Semicolons count as blank, so a text ending in ";" or ";;" still holds a single statement. An
// empty text answers true.
bool soBrancos(const char* texto) {
    for (; *texto; ++texto)
        if (!(*texto == ' ' || *texto == '\t' || *texto == '\r' || *texto == '\n' || *texto == ';')) return false;
    return true;
}

}  // namespace

// ---- Comando ----

Comando::Comando(ConexaoSqlite* dono, sqlite3_stmt* stmt, QString sql, bool emCache)
    : dono_(dono), stmt_(stmt), sql_(std::move(sql)), emCache_(emCache) {}

// The source is left without a statement, so its destructor gives nothing back and the statement
// is returned just once.
Comando::Comando(Comando&& outro) noexcept
    : dono_(std::exchange(outro.dono_, nullptr)),
      stmt_(std::exchange(outro.stmt_, nullptr)),
      sql_(std::move(outro.sql_)),
      emCache_(outro.emCache_) {}

Comando& Comando::operator=(Comando&& outro) noexcept {
    if (this != &outro) {
        // The statement held until now goes back first; overwritten without this, its cache entry
        // would stay marked in use and could be neither lent nor discarded.
        devolve();
        dono_ = std::exchange(outro.dono_, nullptr);
        stmt_ = std::exchange(outro.stmt_, nullptr);
        sql_ = std::move(outro.sql_);
        emCache_ = outro.emCache_;
    }
    return *this;
}

Comando::~Comando() { devolve(); }

// Clearing stmt_ makes a second call do nothing, which also covers a default-built or moved-from
// Comando.
void Comando::devolve() noexcept {
    if (stmt_) dono_->devolve(stmt_, sql_, emCache_);
    stmt_ = nullptr;
    dono_ = nullptr;
}

// ---- ConexaoSqlite ----

ConexaoSqlite::ConexaoSqlite(const QString& pasta) : pasta_(pasta) {
    // SQLite can create the database files but not their folder, so a wrong path is reported here
    // by name.
    if (pasta.trimmed().isEmpty() || !QFileInfo(pasta).isDir())
        throw EDatabaseError(QStringLiteral("Pasta do banco de dados não encontrada: %1").arg(pasta));
    const QDir dir(pasta);
    const QByteArray principal = QDir::toNativeSeparators(dir.filePath(QStringLiteral("principal.sqlite"))).toUtf8();
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use this
    // object at the same time.
    const int rc = sqlite3_open_v2(principal.constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; without one the text comes from the code alone.
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw EDatabaseError(msg, rc, QString::fromUtf8(principal));
    }
    // A constructor that throws does not get its destructor run, so the open handle is closed by
    // hand in the catch.
    try {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, ESPERA_BLOQUEIO_MS);
        executa("PRAGMA case_sensitive_like = ON");
        executa("PRAGMA foreign_keys = ON");
        for (const QString& esquema : esquemas()) {
            // The file path is bound as a value, so a quote in the folder's name cannot break the
            // command; only the schema name is spliced into the text. For KAVRO_VEN the file is
            // KAVRO_VEN.sqlite in the same folder.
            const QString sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(esquema);
            // Runs once per connection, so it is kept out of the cache and finalized at the end of
            // each turn of the loop.
            Comando anexa(this, preparaNovo(sql), sql, false);
            const QByteArray arquivo = dir.filePath(esquema + QStringLiteral(".sqlite")).toUtf8();
            sqlite3_bind_text(anexa.stmt(), 1, arquivo.constData(), arquivo.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(anexa.stmt()) != SQLITE_DONE) Falha(QString::fromUtf8(arquivo));
        }
        if (sqlite3_create_function_v2(db_, "KAVRO_SESSAO_ID", 0, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       this, funcaoSessaoId, nullptr, nullptr, nullptr) != SQLITE_OK)
            Falha(QStringLiteral("KAVRO_SESSAO_ID"));
        // The -1 below registers both functions for a variable number of arguments.
        for (const auto& [nome, funcao] :
             {std::pair{"GREATEST", &funcaoExtremo<1>}, std::pair{"LEAST", &funcaoExtremo<-1>}})
            if (sqlite3_create_function_v2(db_, nome, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                           nullptr, funcao, nullptr, nullptr, nullptr) != SQLITE_OK)
                Falha(QString::fromLatin1(nome));
        if (detalhe::registraLinhasMemoria(db_) != SQLITE_OK) Falha(QStringLiteral("kavro_linhas"));
    } catch (...) {
        fecha();
        throw;
    }
}

ConexaoSqlite::~ConexaoSqlite() { fecha(); }

void ConexaoSqlite::fecha() noexcept {
    if (!db_) return;
    // An open transaction is undone before the session's rows are removed; otherwise that removal
    // would be part of it and be lost when the connection closes.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    try {
        // Needs db_ still set, so it comes before the cache is emptied. Its exceptions stop here
        // because one leaving a noexcept function would end the process.
        limpaLinhasDaSessao();
    } catch (const std::exception& e) {
        // The rows stay behind, but no later session can see them.
        qWarning("Linhas da sessão não removidas ao fechar: %s", e.what());
    }
    for (auto it = cache_.begin(); it != cache_.end();) {
        // The Comando that borrowed this statement still points to it. The entry stays so that
        // devolve, finding db_ null, can finalize the statement and erase it.
        if (it->emUso) {
            ++it;  // finalized when its user gives it back
        } else {
            sqlite3_finalize(it->stmt);
            it = cache_.erase(it);
        }
    }
    sqlite3_close_v2(db_);  // stays a zombie until statements still lent are finalized
    db_ = nullptr;
}

sqlite3* ConexaoSqlite::nativo() const {
    if (!db_) throw EDatabaseError(QStringLiteral("A conexão com o banco de dados está fechada"));
    return db_;
}

void ConexaoSqlite::Falha(const QString& detalhe) const {
    // The error belongs to the latest call on the connection, so Falha must come right after the
    // failed one. The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is
    // 5, SQLITE_BUSY.
    const int codigo = sqlite3_extended_errcode(db_);
    // The busy time-out ran out: another session holds the write lock.
    if ((codigo & 0xff) == SQLITE_BUSY) throw EDatabaseError(EDatabaseError::registrosEmUso(), codigo, detalhe);
    throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)), codigo, detalhe);
}

void ConexaoSqlite::executa(const char* sql) {
    // sqlite3_exec runs the statements of the text one after another and stops at the first error,
    // which is why executaScript takes several where prepara refuses them. Outside a transaction,
    // those that ran before the error stay done.
    if (sqlite3_exec(nativo(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) Falha(QString::fromUtf8(sql));
}

void ConexaoSqlite::executaScript(const QString& sql) {
    const QByteArray texto = sql.toUtf8();
    executa(texto.constData());
}

void ConexaoSqlite::StartTransaction() {
    // IMMEDIATE takes the write lock now: a deferred transaction of one
    // connection could otherwise fail half-way when another one writes.
    executa("BEGIN IMMEDIATE");
}

void ConexaoSqlite::Commit() { executa("COMMIT"); }
void ConexaoSqlite::Rollback() { executa("ROLLBACK"); }
// SQLite leaves autocommit mode while a transaction is open; a closed connection answers false
// instead of passing a null handle on.
bool ConexaoSqlite::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

sqlite3_stmt* ConexaoSqlite::preparaNovo(const QString& sql) {
    // A session-private table written straight on its base table; what the
    // engine cannot prepare that way runs through the view as written.
    if (const QString direta = escritaDiretaNaSessao(*this, sql); !direta.isEmpty()) {
        const QByteArray texto = direta.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const char* resto = nullptr;
        // A failure here is not reported: control falls through to the text as written, and the
        // error of that second attempt is the one the caller sees. The length counts the final
        // NUL, which spares SQLite a copy of the text.
        if (sqlite3_prepare_v2(nativo(), texto.constData(), static_cast<int>(texto.size()) + 1, &stmt, &resto) ==
                SQLITE_OK &&
            stmt && (!resto || soBrancos(resto)))
            return stmt;
        // Reached with a null statement after a failed prepare, which finalize accepts, or with a
        // valid one whose text had something left over.
        sqlite3_finalize(stmt);
    }
    const QByteArray texto = semForUpdate(sql).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* resto = nullptr;
    if (sqlite3_prepare_v2(nativo(), texto.constData(), texto.size() + 1, &stmt, &resto) != SQLITE_OK) Falha(sql);
    // A text that is empty or holds only comments prepares without error but yields no statement.
    if (!stmt) throw EDatabaseError(QStringLiteral("Comando SQL vazio"), SQLITE_MISUSE, sql);
    if (resto && !soBrancos(resto)) {
        // Only comments may follow; a second statement would be silently skipped.
        sqlite3_stmt* seguinte = nullptr;
        // Preparing the remainder tells the cases apart: success with no statement means only
        // comments, while a statement or an error means more SQL follows.
        const int rc = sqlite3_prepare_v2(db_, resto, -1, &seguinte, nullptr);
        sqlite3_finalize(seguinte);
        if (rc != SQLITE_OK || seguinte) {
            // No Comando owns the statement yet, so throwing without this would leak it.
            sqlite3_finalize(stmt);
            throw EDatabaseError(QStringLiteral("O texto SQL contém mais de um comando"), SQLITE_MISUSE, sql);
        }
    }
    return stmt;
}

// Looks for the lowest ultimoUso among the idle entries: with 7 and 12 idle and 3 lent, 7 goes.
// When all are lent nothing is discarded and the cache grows past its limit, since finalizing a
// lent statement would leave its Comando with a dangling pointer.
void ConexaoSqlite::descartaMenosUsado() {
    auto menos = cache_.end();
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (!it->emUso && (menos == cache_.end() || it->ultimoUso < menos->ultimoUso)) menos = it;
    if (menos != cache_.end()) {
        sqlite3_finalize(menos->stmt);
        cache_.erase(menos);
    }
}

Comando ConexaoSqlite::prepara(const QString& sql) {
    // Called only for its check: a closed connection raises its error here, before the cache is
    // looked at.
    nativo();
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
        if (!it->emUso) {
            it->emUso = true;
            it->ultimoUso = ++relogioCache_;
            return Comando(this, it->stmt, sql, true);
        }
        // Already running further up the stack (a host function querying
        // back): this use gets a statement of its own.
        return Comando(this, preparaNovo(sql), sql, false);
    }
    // Prepared before room is made, so a text with an error does not cost the cache a good
    // statement. At 256 entries one idle entry goes and the new one brings the count back to 256.
    sqlite3_stmt* stmt = preparaNovo(sql);
    if (cache_.size() >= LIMITE_CACHE) descartaMenosUsado();
    // The entry starts out in use because the Comando returned below already holds it.
    cache_.insert(sql, Entrada{stmt, true, ++relogioCache_});
    return Comando(this, stmt, sql, true);
}

void ConexaoSqlite::devolve(sqlite3_stmt* stmt, const QString& sql, bool emCache) noexcept {
    auto it = emCache ? cache_.find(sql) : cache_.end();
    // Covers a statement prepared outside the cache as well as one whose text now maps to another
    // statement; neither has an entry to go back to.
    if (it == cache_.end() || it->stmt != stmt) {
        sqlite3_finalize(stmt);
        return;
    }
    // The connection was closed while this statement was lent. Finalizing the last one lets SQLite
    // release the connection that close_v2 kept alive.
    if (!db_) {
        sqlite3_finalize(stmt);
        cache_.erase(it);
        return;
    }
    sqlite3_reset(stmt);
    // A reset alone keeps the bound values. Clearing them matters for ligaBlobEmprestado and
    // ligaLinhas, whose memory belongs to the caller and may be gone before the next use.
    sqlite3_clear_bindings(stmt);
    it->emUso = false;
}

ConexaoSqlite& comoSqlite(Conexao& conexao) {
    // The cast below is unchecked, so this test is what makes it valid.
    if (conexao.motor() != Motor::SQLite) throw EDatabaseError(QStringLiteral("A conexão não é de um banco SQLite"));
    return static_cast<ConexaoSqlite&>(conexao);
}

namespace {

using detalhe::Celula;
using detalhe::ColunaCursor;
using detalhe::LeituraColuna;
using detalhe::TipoCelula;

// Looks for fragments of the declared type, and the first match wins. VARCHAR2(20) contains CHAR
// and is a string; NUMBER(10) is a float like NUMBER(10,2), as the digits are not examined; a type
// with no known fragment is ftUnknown.
TFieldType tipoDeclarado(const char* declarado) {
    const QByteArray t = QByteArray(declarado).toUpper();
    if (t.contains("DATE")) return TFieldType::ftDateTime;
    if (t.contains("INT")) return TFieldType::ftInteger;
    if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT")) return TFieldType::ftString;
    if (t.contains("BLOB")) return TFieldType::ftBlob;
    if (t.contains("NUMBER") || t.contains("NUMERIC") || t.contains("DECIMAL") || t.contains("REAL") ||
        t.contains("FLOA") || t.contains("DOUB"))
        return TFieldType::ftFloat;
    return TFieldType::ftUnknown;
}

// Runs one statement in one of three ways: executa for its effect, proxima row by row, or leTodas
// for the whole result. Parameter positions count from 1 and columns from 0, as in SQLite. The
// values read by column belong to the current row, so they are read before the next proxima or
// reinicia.
class CursorSqlite final : public detalhe::Cursor {
public:
    CursorSqlite(ConexaoSqlite& conexao, const QString& sql)
        : Cursor(sql),
          conexao_(&conexao),
          comando_(conexao.prepara(sql)),
          soTrava_(sql.contains(QLatin1String("FOR UPDATE"), Qt::CaseInsensitive)) {}

    void ligaNulo(int pos) override { confere(sqlite3_bind_null(st(), pos)); }
    void ligaInteiro(int pos, qint64 valor) override { confere(sqlite3_bind_int64(st(), pos, valor)); }
    void ligaReal(int pos, double valor) override { confere(sqlite3_bind_double(st(), pos, valor)); }
    void ligaTexto(int pos, const char* utf8, qsizetype tamanho) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller may free them at once.
        confere(sqlite3_bind_text(st(), pos, utf8, static_cast<int>(tamanho), SQLITE_TRANSIENT));
    }
    void ligaBlob(int pos, const char* dados, qsizetype tamanho) override {
        confere(sqlite3_bind_blob(st(), pos, dados, static_cast<int>(tamanho), SQLITE_TRANSIENT));
    }
    void ligaBlobEmprestado(int pos, const QByteArray& valor) override {
        // SQLITE_STATIC binds without a copy: valor must stay alive and unchanged until the runs
        // that use it are over or another value is bound.
        confere(sqlite3_bind_blob(st(), pos, valor.constData(), static_cast<int>(valor.size()), SQLITE_STATIC));
    }
    void ligaLinhas(int pos, const LinhasMemoria& linhas) override {
        // Passes the address itself, which SQLite hands over only to code asking for the same type
        // tag; other SQL sees NULL. No destructor is given, so the rows stay the caller's and must
        // outlive the run.
        confere(sqlite3_bind_pointer(st(), pos, const_cast<LinhasMemoria*>(&linhas), detalhe::TIPO_LINHAS_MEMORIA,
                                     nullptr));
    }

    std::vector<ColunaCursor> colunas() override {
        const int n = sqlite3_column_count(st());
        std::vector<ColunaCursor> r(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            ColunaCursor& coluna = r[static_cast<size_t>(c)];
            coluna.nome = QString::fromUtf8(sqlite3_column_name(st(), c));
            // Null for an expression such as COUNT(*), which has no declared type. Such a column
            // is marked SemTipo, and leTodas then decides by each value.
            const char* declarado = sqlite3_column_decltype(st(), c);
            coluna.tipo = declarado ? tipoDeclarado(declarado) : TFieldType::ftUnknown;
            coluna.leitura = !declarado                              ? LeituraColuna::SemTipo
                             : coluna.tipo == TFieldType::ftDateTime ? LeituraColuna::Data
                             : coluna.tipo == TFieldType::ftString   ? LeituraColuna::Texto
                                                                     : LeituraColuna::Declarada;
        }
        return r;
    }

    int executa() override {
        // A locking read run for its locks alone: the transaction holds the
        // whole database's write lock already.
        if (soTrava_ && sqlite3_stmt_readonly(st()) && conexao_->InTransaction()) return 0;
        // Starts from the beginning whatever an earlier run left half read; the bound values are
        // kept.
        sqlite3_reset(st());
        sqlite3* db = conexao_->nativo();
        const sqlite3_int64 totalAntes = sqlite3_total_changes64(db);
        int rc;
        // Rows returned are dropped, but the statement is stepped to its end so that its work is
        // complete.
        while ((rc = sqlite3_step(st())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) falha();
        int alteradas = 0;
        if (!sqlite3_stmt_readonly(st())) {
            // A write through a view counts the rows its INSTEAD OF triggers changed.
            const sqlite3_int64 diretas = sqlite3_changes64(db);
            // SQLite reports 0 direct changes for a write on a view. If the triggers change 3 rows
            // and the total goes from 40 to 43, the difference gives 3.
            alteradas = static_cast<int>(diretas ? diretas : sqlite3_total_changes64(db) - totalAntes);
        }
        sqlite3_reset(st());
        return alteradas;
    }

    bool proxima() override {
        const int rc = sqlite3_step(st());
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) falha();
        // The cursor rewinds at the end, so calling proxima again after false runs the query anew
        // from its first row.
        sqlite3_reset(st());
        return false;
    }

    // SQLite refuses to bind values while a run is half-way, so a cursor not read to its end needs
    // this before new ones go in. Bound values survive it.
    void reinicia() override { sqlite3_reset(st()); }

    bool nulo(int coluna) const override { return sqlite3_column_type(st(), coluna) == SQLITE_NULL; }
    qint64 inteiro(int coluna) const override { return sqlite3_column_int64(st(), coluna); }
    double real(int coluna) const override { return sqlite3_column_double(st(), coluna); }
    QString texto(int coluna) const override {
        // The text is asked for before its length, because the conversion to UTF-8 can change the
        // number of bytes.
        const auto* dados = reinterpret_cast<const char*>(sqlite3_column_text(st(), coluna));
        return dados ? QString::fromUtf8(dados, sqlite3_column_bytes(st(), coluna)) : QString();
    }
    QByteArray bytes(int coluna) const override {
        const auto* dados = static_cast<const char*>(sqlite3_column_blob(st(), coluna));
        // SQLite gives a null pointer for an empty blob too, so NULL and empty look the same here;
        // nulo tells them apart.
        return dados ? QByteArray(dados, sqlite3_column_bytes(st(), coluna)) : QByteArray();
    }
    // Goes by the stored type alone: a date kept as text comes back as text, unlike in leTodas,
    // and a blob is read as text too.
    rtl::Variant valor(int coluna) const override {
        switch (sqlite3_column_type(st(), coluna)) {
            case SQLITE_NULL: return rtl::Variant::Null();
            case SQLITE_INTEGER: return rtl::Variant(static_cast<qint64>(inteiro(coluna)));
            case SQLITE_FLOAT: return rtl::Variant(real(coluna));
            default: return rtl::Variant(texto(coluna));
        }
    }

    void leTodas(detalhe::Linhas& linhas, const std::vector<LeituraColuna>& leitura,
                 const std::vector<Celula>& extras) override {
        sqlite3_stmt* stmt = st();
        sqlite3_reset(stmt);
        // The columns read come from leitura, which must not list more than the statement has;
        // each row needs room for these cells plus the extras.
        const int colunasSql = static_cast<int>(leitura.size());
        // Each value is taken once as the statement's own value and read from
        // there: one call into the statement per cell instead of two or three.
        // The connection is used by one thread only, so the value needs no guard.
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Celula* linha = linhas.novaLinha();
            for (int c = 0; c < colunasSql; ++c) {
                Celula& celula = linha[c];
                sqlite3_value* valor = sqlite3_column_value(stmt, c);
                if (leitura[c] == LeituraColuna::Texto) {  // no type to ask: read as text whatever it holds
                    if (const unsigned char* texto = sqlite3_value_text(valor))
                        linhas.guardaTexto(celula, reinterpret_cast<const char*>(texto),
                                           static_cast<size_t>(sqlite3_value_bytes(valor)));
                    else
                        celula.tipo = TipoCelula::Nulo;
                    continue;
                }
                switch (sqlite3_value_type(valor)) {
                    case SQLITE_INTEGER:
                        celula.tipo = TipoCelula::Inteiro;
                        celula.i = sqlite3_value_int64(valor);
                        break;
                    case SQLITE_FLOAT:
                        celula.tipo = TipoCelula::Real;
                        celula.d = sqlite3_value_double(valor);
                        break;
                    case SQLITE_TEXT: {
                        const char* texto = reinterpret_cast<const char*>(sqlite3_value_text(valor));
                        const int tamanho = sqlite3_value_bytes(valor);
                        rtl::TDateTime data;
                        // Untyped columns are tried as dates too, since an expression such as MAX
                        // over a date column loses its declared type. Text that leDataSql does not
                        // accept is kept as text.
                        if ((leitura[c] == LeituraColuna::Data || leitura[c] == LeituraColuna::SemTipo) &&
                            leDataSql(texto, tamanho, data)) {
                            celula.tipo = TipoCelula::Data;
                            // The date shares the field d with real numbers, so only tipo tells
                            // them apart.
                            celula.d = data.dias();
                        } else {
                            linhas.guardaTexto(celula, texto, static_cast<size_t>(tamanho));
                        }
                        break;
                    }
                    case SQLITE_BLOB:
                        linhas.guardaTexto(celula, static_cast<const char*>(sqlite3_value_blob(valor)),
                                           static_cast<size_t>(sqlite3_value_bytes(valor)));
                        break;
                    default: celula.tipo = TipoCelula::Nulo; break;
                }
            }
            // The same extra values close every row: with 3 SQL columns and 2 extras they fill
            // cells 3 and 4.
            for (size_t e = 0; e < extras.size(); ++e) linha[colunasSql + e] = extras[e];
        }
        if (rc != SQLITE_DONE) falha();
        sqlite3_reset(stmt);
    }

private:
    sqlite3_stmt* st() const { return comando_.stmt(); }

    void confere(int rc) const {
        // Uses the code the call returned, not the connection's last error, so the message is the
        // general one for that code.
        if (rc != SQLITE_OK) throw EDatabaseError(QString::fromUtf8(sqlite3_errstr(rc)), rc, sql());
    }

    [[noreturn]] void falha() {
        sqlite3* db = conexao_->nativo();
        const int codigo = sqlite3_extended_errcode(db);
        // The error is built before the reset, while the connection still holds the code and
        // message of the failed step. The reset then leaves the cursor ready for another run.
        EDatabaseError erro(
            (codigo & 0xff) == SQLITE_BUSY ? EDatabaseError::registrosEmUso() : QString::fromUtf8(sqlite3_errmsg(db)),
            codigo, sql());
        sqlite3_reset(st());
        throw erro;
    }

    ConexaoSqlite* conexao_;
    Comando comando_;
    bool soTrava_;
};

}  // namespace

std::unique_ptr<detalhe::Cursor> ConexaoSqlite::abreCursor(const QString& sql) {
    auto cursor = std::make_unique<CursorSqlite>(*this, sql);
    // Ownership passes to the wrapper function, and the caller gets whatever cursor it returns.
    if (envolveCursores_) return envolveCursores_(std::move(cursor));
    return cursor;
}

}  // namespace bd
