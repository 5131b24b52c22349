#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "plataforma/rtl/Exporta.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bd {

class Conexao;

// A prepared statement lent by a connection's cache. Giving it back (the
// destructor) resets it and clears its bindings, so the next user finds it
// clean; a statement prepared outside the cache is finalized instead.
class KAVRO_API Comando {
public:
    Comando() = default;
    Comando(Comando&& outro) noexcept;
    Comando& operator=(Comando&& outro) noexcept;
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;
    ~Comando();

    sqlite3_stmt* stmt() const { return stmt_; }
    const QString& sql() const { return sql_; }

private:
    friend class Conexao;
    Comando(Conexao* dono, sqlite3_stmt* stmt, QString sql, bool emCache);
    void devolve() noexcept;

    Conexao* dono_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    bool emCache_ = false;
};

// One SQLite connection standing for one server session. The main database is
// <folder>/principal.sqlite; every schema of the ERP is attached from
// <folder>/<SCHEMA>.sqlite, so "KAVRO_VEN.PEDIDO" works as written. Every
// connection gets LIKE case-sensitive (as the server's), foreign keys, a busy
// timeout and a session id of its own, readable in SQL as KAVRO_SESSAO_ID().
// Connections are normally opened through the default session, which also
// runs the host's per-connection hooks.
class KAVRO_API Conexao {
public:
    explicit Conexao(const QString& pasta);  // EDatabaseError when it cannot open
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    static QStringList Esquemas();  // the attached schemas, in attach order

    // Rolls back an open transaction, deletes this session's rows of the
    // session-private tables and closes. Never throws; idempotent.
    void Fecha() noexcept;
    bool Aberta() const { return db_ != nullptr; }

    sqlite3* Nativo() const;  // EDatabaseError once closed
    qint64 SessaoId() const { return sessaoId_; }
    const QString& Pasta() const { return pasta_; }

    // Statements without parameters, one after the other (schema scripts).
    void ExecutaScript(const QString& sql);

    // Explicit transactions; outside them every statement commits by itself.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The prepared statement for this text, from the cache when it is free.
    // A text holding more than one statement is refused.
    Comando Prepara(const QString& sql);

    // Raises the engine's current error for a failed call.
    [[noreturn]] void Falha(const QString& detalhe) const;

private:
    friend class Comando;
    struct Entrada {
        sqlite3_stmt* stmt = nullptr;
        bool emUso = false;
        uint64_t ultimoUso = 0;
    };
    void devolve(sqlite3_stmt* stmt, const QString& sql, bool emCache) noexcept;
    sqlite3_stmt* preparaNovo(const QString& sql);
    void descartaMenosUsado();
    void executa(const char* sql);

    sqlite3* db_ = nullptr;
    QString pasta_;
    qint64 sessaoId_ = 0;
    QHash<QString, Entrada> cache_;
    uint64_t relogioCache_ = 0;
};

}  // namespace bd
