#include "plataforma/bd/Conexao.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sqlite3.h>

#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/TabelaSessao.h"

namespace bd {

namespace {

// Statements kept prepared per connection. Texts built with values spliced in
// would grow the cache without end, so the least used one goes past this.
constexpr int LIMITE_CACHE = 256;
constexpr int ESPERA_BLOQUEIO_MS = 5000;

void funcaoSessaoId(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int64(ctx, *static_cast<const qint64*>(sqlite3_user_data(ctx)));
}

// Random 63-bit, never 0: unique across the connections of this process and
// of every later one, so rows a session left behind are never seen again.
qint64 novoSessaoId() {
    qint64 id = 0;
    while (id == 0) id = static_cast<qint64>(QRandomGenerator::system()->generate64() >> 1);
    return id;
}

bool soBrancos(const char* texto) {
    for (; *texto; ++texto)
        if (!(*texto == ' ' || *texto == '\t' || *texto == '\r' || *texto == '\n' || *texto == ';'))
            return false;
    return true;
}

}  // namespace

// ---- Comando ----

Comando::Comando(Conexao* dono, sqlite3_stmt* stmt, QString sql, bool emCache)
    : dono_(dono), stmt_(stmt), sql_(std::move(sql)), emCache_(emCache) {}

Comando::Comando(Comando&& outro) noexcept
    : dono_(std::exchange(outro.dono_, nullptr)),
      stmt_(std::exchange(outro.stmt_, nullptr)),
      sql_(std::move(outro.sql_)),
      emCache_(outro.emCache_) {}

Comando& Comando::operator=(Comando&& outro) noexcept {
    if (this != &outro) {
        devolve();
        dono_ = std::exchange(outro.dono_, nullptr);
        stmt_ = std::exchange(outro.stmt_, nullptr);
        sql_ = std::move(outro.sql_);
        emCache_ = outro.emCache_;
    }
    return *this;
}

Comando::~Comando() { devolve(); }

void Comando::devolve() noexcept {
    if (stmt_) dono_->devolve(stmt_, sql_, emCache_);
    stmt_ = nullptr;
    dono_ = nullptr;
}

// ---- Conexao ----

QStringList Conexao::Esquemas() {
    // Built on each call: it is also needed while the process's statics are
    // being destroyed (the session closing its connections at exit).
    static constexpr const char* esquemas[] = {"KAVRO",     "KAVRO_VEN", "KAVRO_FIN", "KAVRO_FIS", "KAVRO_MAT",
                                               "KAVRO_FRO", "KAVRO_RH",  "KAVRO_PCP", "KAVRO_NFE"};
    QStringList lista;
    for (const char* e : esquemas) lista << QString::fromLatin1(e);
    return lista;
}

Conexao::Conexao(const QString& pasta) : pasta_(pasta), sessaoId_(novoSessaoId()) {
    if (pasta.trimmed().isEmpty() || !QFileInfo(pasta).isDir())
        throw EDatabaseError(QStringLiteral("Pasta do banco de dados não encontrada: %1").arg(pasta));
    const QDir dir(pasta);
    const QByteArray principal = QDir::toNativeSeparators(dir.filePath(QStringLiteral("principal.sqlite"))).toUtf8();
    const int rc = sqlite3_open_v2(principal.constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw EDatabaseError(msg, rc, QString::fromUtf8(principal));
    }
    try {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, ESPERA_BLOQUEIO_MS);
        executa("PRAGMA case_sensitive_like = ON");
        executa("PRAGMA foreign_keys = ON");
        for (const QString& esquema : Esquemas()) {
            const QString sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(esquema);
            Comando anexa(this, preparaNovo(sql), sql, false);
            const QByteArray arquivo = dir.filePath(esquema + QStringLiteral(".sqlite")).toUtf8();
            sqlite3_bind_text(anexa.stmt(), 1, arquivo.constData(), arquivo.size(), SQLITE_TRANSIENT);
            if (sqlite3_step(anexa.stmt()) != SQLITE_DONE) Falha(QString::fromUtf8(arquivo));
        }
        if (sqlite3_create_function_v2(db_, "KAVRO_SESSAO_ID", 0,
                                       SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, &sessaoId_,
                                       funcaoSessaoId, nullptr, nullptr, nullptr) != SQLITE_OK)
            Falha(QStringLiteral("KAVRO_SESSAO_ID"));
        if (detalhe::RegistraLinhasMemoria(db_) != SQLITE_OK) Falha(QStringLiteral("kavro_linhas"));
    } catch (...) {
        Fecha();
        throw;
    }
}

Conexao::~Conexao() { Fecha(); }

void Conexao::Fecha() noexcept {
    if (!db_) return;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    try {
        LimpaLinhasDaSessao(*this);
    } catch (const std::exception& e) {
        // The rows stay behind, but no later session can see them.
        qWarning("Linhas da sessão não removidas ao fechar: %s", e.what());
    }
    for (auto it = cache_.begin(); it != cache_.end();) {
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

sqlite3* Conexao::Nativo() const {
    if (!db_) throw EDatabaseError(QStringLiteral("A conexão com o banco de dados está fechada"));
    return db_;
}

void Conexao::Falha(const QString& detalhe) const {
    throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)), sqlite3_extended_errcode(db_), detalhe);
}

void Conexao::executa(const char* sql) {
    if (sqlite3_exec(Nativo(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) Falha(QString::fromUtf8(sql));
}

void Conexao::ExecutaScript(const QString& sql) {
    const QByteArray texto = sql.toUtf8();
    executa(texto.constData());
}

void Conexao::StartTransaction() {
    // IMMEDIATE takes the write lock now: a deferred transaction of one
    // connection could otherwise fail half-way when another one writes.
    executa("BEGIN IMMEDIATE");
}

void Conexao::Commit() { executa("COMMIT"); }
void Conexao::Rollback() { executa("ROLLBACK"); }
bool Conexao::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

sqlite3_stmt* Conexao::preparaNovo(const QString& sql) {
    const QByteArray texto = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* resto = nullptr;
    if (sqlite3_prepare_v2(Nativo(), texto.constData(), texto.size() + 1, &stmt, &resto) != SQLITE_OK)
        Falha(sql);
    if (!stmt)
        throw EDatabaseError(QStringLiteral("Comando SQL vazio"), SQLITE_MISUSE, sql);
    if (resto && !soBrancos(resto)) {
        // Only comments may follow; a second statement would be silently skipped.
        sqlite3_stmt* seguinte = nullptr;
        const int rc = sqlite3_prepare_v2(db_, resto, -1, &seguinte, nullptr);
        sqlite3_finalize(seguinte);
        if (rc != SQLITE_OK || seguinte) {
            sqlite3_finalize(stmt);
            throw EDatabaseError(QStringLiteral("O texto SQL contém mais de um comando"), SQLITE_MISUSE, sql);
        }
    }
    return stmt;
}

void Conexao::descartaMenosUsado() {
    auto menos = cache_.end();
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (!it->emUso && (menos == cache_.end() || it->ultimoUso < menos->ultimoUso)) menos = it;
    if (menos != cache_.end()) {
        sqlite3_finalize(menos->stmt);
        cache_.erase(menos);
    }
}

Comando Conexao::Prepara(const QString& sql) {
    Nativo();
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
    sqlite3_stmt* stmt = preparaNovo(sql);
    if (cache_.size() >= LIMITE_CACHE) descartaMenosUsado();
    cache_.insert(sql, Entrada{stmt, true, ++relogioCache_});
    return Comando(this, stmt, sql, true);
}

void Conexao::devolve(sqlite3_stmt* stmt, const QString& sql, bool emCache) noexcept {
    auto it = emCache ? cache_.find(sql) : cache_.end();
    if (it == cache_.end() || it->stmt != stmt) {
        sqlite3_finalize(stmt);
        return;
    }
    if (!db_) {
        sqlite3_finalize(stmt);
        cache_.erase(it);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    it->emUso = false;
}

}  // namespace bd
