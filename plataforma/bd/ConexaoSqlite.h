#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "plataforma/bd/Conexao.h"
#include "plataforma/rtl/Exporta.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bd {

class ConexaoSqlite;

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
    friend class ConexaoSqlite;
    Comando(ConexaoSqlite* dono, sqlite3_stmt* stmt, QString sql, bool emCache);
    void devolve() noexcept;

    ConexaoSqlite* dono_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    bool emCache_ = false;
};

// The embedded engine: one SQLite connection standing for one server
// session. The main database is <folder>/principal.sqlite; every schema of
// the ERP is attached from <folder>/<SCHEMA>.sqlite, so "KAVRO_VEN.PEDIDO"
// works as written. The host, which owns its connections, reaches the native
// one (its SQL functions, its journal) through Nativo().
class KAVRO_API ConexaoSqlite final : public Conexao {
public:
    explicit ConexaoSqlite(const QString& pasta);  // EDatabaseError when it cannot open
    ~ConexaoSqlite() override;

    Motor motor() const override { return Motor::SQLite; }
    void fecha() noexcept override;
    bool aberta() const override { return db_ != nullptr; }

    sqlite3* nativo() const;  // EDatabaseError once closed
    const QString& pasta() const { return pasta_; }
    QString endereco() const override { return pasta_; }

    void executaScript(const QString& sql) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    std::unique_ptr<detalhe::Cursor> abreCursor(const QString& sql) override;
    void instalaObjetosDoMotor() override {}  // each connection registers its own

    // The prepared statement for this text, from the cache when it is free.
    // A text holding more than one statement is refused.
    Comando prepara(const QString& sql);

    // Raises the engine's current error for a failed call.
    [[noreturn]] void Falha(const QString& detalhe) const;

    // For the benchmarks that set the layer against the bare engine: each
    // cursor opened from now on is handed to `envolve`, and the one it
    // returns (which sees every value bound and every run) is used instead.
    // An empty function ends it for the cursors opened after.
    using EnvoltorioCursor = std::function<std::unique_ptr<detalhe::Cursor>(std::unique_ptr<detalhe::Cursor>)>;
    void envolveCursores(EnvoltorioCursor envolve) { envolveCursores_ = std::move(envolve); }

protected:
    QString ddlTabelaSessaoDoMotor(const QString& esquema, const QString& nome,
                                   const QList<ColunaSessao>& colunas) const override;
    void limpaLinhasDaSessao() override;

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
    QHash<QString, Entrada> cache_;
    uint64_t relogioCache_ = 0;
    EnvoltorioCursor envolveCursores_;
};

// The SQLite connection behind a connection of that engine; EDatabaseError
// for one of another engine.
KAVRO_API ConexaoSqlite& comoSqlite(Conexao& conexao);

}  // namespace bd
