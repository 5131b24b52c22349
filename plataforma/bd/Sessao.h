#pragma once
// libkavro_bd, the database engine the host and the module share. Which
// piece serves which job:
//   Sessao        the default session: connections by handle, database
//                 components by name, the host's per-connection hooks.
//   TDatabase     a named component (the module's is "Data_Base", see
//                 BancoModulo.h) over one connection; transactions.
//   TQuery        the dataset of the forms and the reports: named parameters
//                 (:NOME), every row read into memory, fields by name, the
//                 columns kept in memory (ticks). abreLinhas shows rows the
//                 program built (LinhasMemoria) the same way, with no SQL.
//   Instrucao     a statement prepared once and run many times with
//                 positional values (?1), for the paths that run per line of
//                 a file or per row; reads its result column by column,
//                 bytes (blobs) included.
//   LinhasMemoria rows the program holds, read by a statement as the table
//                 kavro_linhas(?N): many rows written by one statement.
//   TransacaoGuard a block's transaction, rolled back on every early exit.
// No subsystem of the module includes <sqlite3.h> or reaches the native
// connection; only the host, which owns the connection, does.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "plataforma/rtl/Exporta.h"

namespace bd {

class Conexao;
class TDatabase;

// The engine's default session, one per process and shared by the host and
// the module: the open connections, each known by an integer handle (the
// value the host hands over, never a pointer), the database components by
// name (compared without regard to case) and the hooks that the host runs on
// every new connection (its SQL functions and packages).
class KAVRO_API Sessao {
public:
    static Sessao& Default();

    using AoConectar = std::function<void(Conexao&)>;
    // Returns an id for removeAoConectar. Hooks run in the order added.
    int adicionaAoConectar(AoConectar gancho);
    void removeAoConectar(int id);

    // Opens a connection over a database folder or to a server address
    // (Conexao::abre), runs the hooks and registers it. A failing hook closes
    // the connection and raises its error.
    int abreConexao(const QString& endereco);

    // The embedded engine's check of a login's user name and password, run
    // on the new connection after the hooks; it refuses by raising the
    // engine's error. A server checks its logins itself.
    using VerificaLogin = std::function<void(Conexao&, const QString& usuario, const QString& senha)>;
    void defineVerificacaoLogin(VerificaLogin verifica);
    // abreConexao logged in as `usuario`: on a server as that database role,
    // which the server refuses for a wrong pair or a locked role; on SQLite
    // through the check above, refused, the connection closed, when it
    // refuses or none is defined. The password reaches the check only, never
    // an error text.
    int abreConexaoComo(const QString& endereco, const QString& usuario, const QString& senha);
    // The connection of a handle; an unknown handle is refused with
    // EDatabaseError "Handle de conexão inválido: N".
    std::shared_ptr<Conexao> conexaoDoHandle(int handle) const;
    bool handleValido(int handle) const;
    // The open connections, in the order they were opened.
    std::vector<std::shared_ptr<Conexao>> conexoes() const;
    // Closes the connection and forgets the handle (unknown handles refused).
    void fechaConexao(int handle);

    TDatabase* FindDatabase(const QString& nome) const;
    // The database a statement names, connected (by itself, with its
    // after-connect step) when it was not; EDatabaseError for a name unknown.
    TDatabase& bancoParaComando(const QString& nome);

private:
    friend class TDatabase;
    Sessao();
    ~Sessao();
    int abre(std::shared_ptr<Conexao> conexao, const AoConectar& verifica);
    void registraDatabase(TDatabase& database, const QString& nome);  // replaces its old name; duplicates refused
    void removeDatabase(TDatabase& database);
    static bool viva();

    std::map<int, std::shared_ptr<Conexao>> conexoes_;
    int proximoHandle_ = 1;
    std::map<QString, TDatabase*> databases_;  // keyed by the upper-cased name
    std::vector<std::pair<int, AoConectar>> ganchos_;
    VerificaLogin verificaLogin_;
    int proximoGancho_ = 1;
};

}  // namespace bd
