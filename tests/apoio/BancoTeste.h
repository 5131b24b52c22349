#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "plataforma/bd/Conexao.h"

namespace apoio {

class BancoServidorTeste;

// A database of its own for one test, on either engine: a temporary folder
// with principal.sqlite and the file of every attached schema, or a database
// on the run's PostgreSQL server (ServidorTeste.h) with the ERP's schemas
// and nothing in them; removed at the end. The connections it opens belong
// to the default session and are closed with it.
class BancoTeste {
public:
    explicit BancoTeste(bd::Motor motor = bd::Motor::SQLite);
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    bd::Motor Motor() const { return motor_; }
    // The folder, or the server's address for the fixtures' session user.
    const QString& Endereco() const { return endereco_; }
    const QString& pasta() const { return endereco_; }

    // A new connection of the default session (its hooks run); the handle.
    int abreConexao();
    // Runs a script of statements on a connection opened for it alone.
    void executa(const QString& script);

private:
    bd::Motor motor_;
    QTemporaryDir dir_;
    std::unique_ptr<BancoServidorTeste> servidor_;
    QString endereco_;
    std::vector<int> handles_;
};

// The engines a test runs on, for INSTANTIATE_TEST_SUITE_P, and their names
// in the tests' names (Suite.Case/sqlite, Suite.Case/postgresql).
inline constexpr bd::Motor MOTORES[] = {bd::Motor::SQLite, bd::Motor::PostgreSQL};
std::string nomeDoMotor(bd::Motor motor);
struct NomeDoParametroMotor {
    template <class Info>
    std::string operator()(const Info& info) const {
        return nomeDoMotor(info.param);
    }
};

}  // namespace apoio
