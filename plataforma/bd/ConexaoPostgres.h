#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/rtl/Exporta.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef unsigned int Oid;

namespace bd {

class EDatabaseError;

// The server engine: one libpq connection to a PostgreSQL server, one server
// session. The address is a libpq URI ("postgresql://host:port/database",
// a Unix socket folder as host=...); the password comes from the login, else
// from the deployment's configuration, else libpq's own (PGPASSFILE,
// ~/.pgpass). It never reaches a message. The ERP's schemas are schemas of
// the database; statements are prepared once per connection and text.
class KAVRO_API ConexaoPostgres final : public Conexao {
public:
    ConexaoPostgres(const QString& endereco, const Login* login);
    ~ConexaoPostgres() override;

    Motor motor() const override { return Motor::PostgreSQL; }
    void fecha() noexcept override;
    bool aberta() const override { return pg_ != nullptr; }

    PGconn* nativo() const;  // EDatabaseError once closed
    QString endereco() const override { return endereco_; }
    QString Usuario() const;  // the role logged in

    void executaScript(const QString& sql) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    std::unique_ptr<detalhe::Cursor> abreCursor(const QString& sql) override;
    void instalaObjetosDoMotor() override;

    // A statement the server prepared: its name, parameters and columns.
    struct Preparado {
        QByteArray nome;
        int parametros = 0;
        std::vector<detalhe::ColunaCursor> colunas;
        std::vector<Oid> tipos;  // of the columns
        uint64_t ultimoUso = 0;
        int emUso = 0;                 // cursors holding it: not given back to the server meanwhile
        bool pontoDoChamador = false;  // SAVEPOINT, RELEASE, ROLLBACK TO: run bare
    };
    // Prepared on first use of the text (the server's own words); it stays
    // where it is until given back as often as it was taken.
    const Preparado& prepara(const QString& texto);
    void devolve(const QString& texto) noexcept;
    // Runs a prepared statement with its values (text, or binary where
    // `binarios` says), inside a statement savepoint when a transaction is
    // open. The result, which the caller clears; raises the server's error.
    PGresult* roda(const Preparado& p, const std::vector<QByteArray>& valores, const std::vector<char>& nulos,
                   const std::vector<char>& binarios, const QString& sql);

    // A statement of the layer's own, with text values, run once without
    // preparing it (what a closing connection still does, also at exit).
    void executaDireto(const char* sql, const std::vector<QByteArray>& valores = {});

    // The server's error of a result, or of the connection when there is none.
    EDatabaseError Erro(const PGresult* resultado, const QString& sql) const;

protected:
    QString ddlTabelaSessaoDoMotor(const QString& esquema, const QString& nome,
                                   const QList<ColunaSessao>& colunas) const override;
    void limpaLinhasDaSessao() override;

private:
    void registraSessao();
    void simples(const char* sql);  // a statement of the layer's own, as the server reads it
    // Ends a pipeline of `comandos` statements: syncs it, reads every result
    // and leaves pipeline mode. The result of statement `alvo` (from 0),
    // which the caller clears; when one failed, the pipeline's savepoint
    // kavro_comando (`comPonto`) is gone back to and the server's error raised.
    PGresult* terminaPipeline(int comandos, int alvo, bool comPonto, const QString& sql);
    void descartaMenosUsado();

    PGconn* pg_ = nullptr;
    QString endereco_;
    std::unordered_map<QString, std::unique_ptr<Preparado>> preparados_;
    uint64_t relogio_ = 0;
    int proximoNome_ = 0;
};

}  // namespace bd
