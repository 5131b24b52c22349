#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "plataforma/rtl/Exporta.h"

namespace bd {

namespace detalhe {
class Cursor;
}

// The engines behind the layer: SQLite files in a folder (the embedded
// default) or a PostgreSQL server shared by the company's workstations.
enum class Motor { SQLite, PostgreSQL };

// Who logs in, for a connection that names a user: the server checks it.
struct Login {
    QString usuario;
    QString senha;
};

// A column of a session-private table (Conexao::ddlTabelaSessao).
struct ColunaSessao {
    QString nome;  // e.g. CHAVE
    QString tipo;  // declared type, e.g. INTEGER, NUMBER, DATE, VARCHAR2
};

// One connection, standing for one server session, on either engine. Every
// connection gets LIKE case-sensitive (as the server's), a limit on how long
// it waits for another session's locks, and a session id of its own, readable
// in SQL as KAVRO_SESSAO_ID() (on a server, the server's own, which no client
// setting can change). Connections are normally opened through the
// default session, which also runs the host's per-connection hooks.
class KAVRO_API Conexao {
public:
    // The engine the address names: "postgresql://..." (or "postgres://") is
    // a server, anything else a database folder. EDatabaseError when it
    // cannot connect; a login the server refuses raises the server's words.
    static std::shared_ptr<Conexao> abre(const QString& endereco, const Login* login = nullptr);
    static bool enderecoDeServidor(const QString& endereco);
    // The address as it may be shown: a password in it is masked.
    static QString enderecoVisivel(const QString& endereco);

    static QStringList esquemas();  // the ERP's schemas, in creation order

    virtual ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    virtual Motor motor() const = 0;

    // How long a statement waits for another session's locks before it gives
    // up with an error.
    static constexpr int ESPERA_BLOQUEIO_MS = 5000;

    // Rolls back an open transaction, deletes this session's rows of the
    // session-private tables and closes. Never throws; idempotent.
    virtual void fecha() noexcept = 0;
    virtual bool aberta() const = 0;

    qint64 sessaoId() const { return sessaoId_; }
    // Where it connected: the database folder, or the server's address as
    // given (which carries no password).
    virtual QString endereco() const = 0;

    // Statements without parameters, one after the other (schema scripts).
    // A server gets the script's tables and indexes in its own words.
    virtual void executaScript(const QString& sql) = 0;

    // Explicit transactions; outside them every statement commits by itself.
    // Inside one, a statement that fails takes back only its own changes, as
    // on the original server.
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    // A statement of the layer's positional form (?1, ?2, ...), prepared once
    // per connection and text. A text holding more than one statement is
    // refused.
    virtual std::unique_ptr<detalhe::Cursor> abreCursor(const QString& sql) = 0;

    // The script, in this engine's words, that declares a table private to
    // each session: the rows live in <esquema>.<nome>_SESSAO with the owner's
    // SESSAO_ID; <esquema>.<nome> is a view of the current session's rows
    // that statements write through. The rows survive commits and go with a
    // rollback like any other; a session's leftovers are deleted when its
    // connection closes. Names must be plain identifiers (EDatabaseError
    // otherwise).
    QString ddlTabelaSessao(const QString& esquema, const QString& nome, const QList<ColunaSessao>& colunas) const;

    // The layer's own objects in the database, which its SQL relies on: the
    // session id, the cleanup of the session-private tables, and the few
    // built-in functions of the embedded engine that the module's statements
    // use (datetime, strftime, printf, instr). Run by whoever creates the
    // database; idempotent. Nothing to do on SQLite, where each connection
    // registers them.
    virtual void instalaObjetosDoMotor() = 0;

protected:
    Conexao();
    // A server gives its sessions their ids (ConexaoPostgres).
    void defineSessaoId(qint64 id) { sessaoId_ = id; }

    // ddlTabelaSessao's script, the names already checked.
    virtual QString ddlTabelaSessaoDoMotor(const QString& esquema, const QString& nome,
                                           const QList<ColunaSessao>& colunas) const = 0;
    // Deletes this session's rows from every session-private table: run
    // when the connection closes, also at exit.
    virtual void limpaLinhasDaSessao() = 0;

private:
    qint64 sessaoId_;
};

}  // namespace bd
