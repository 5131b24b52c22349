/*
 * Creates and tears down one test's database: a server database for PostgreSQL, otherwise SQLite
 * files in a temporary folder, with endereco_ the address that every later connection opens.
 */
#include "tests/apoio/BancoTeste.h"

#include <stdexcept>

#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Sessao.h"
#include "tests/apoio/ServidorTeste.h"

namespace apoio {

BancoTeste::BancoTeste(bd::Motor motor) : motor_(motor) {
    if (motor == bd::Motor::PostgreSQL) {
        servidor_ = std::make_unique<BancoServidorTeste>();
        endereco_ = servidor_->Endereco();
        return;
    }
    if (!dir_.isValid()) throw std::runtime_error("pasta temporária não criada");
    endereco_ = dir_.path();
    bd::ConexaoSqlite criaArquivos(endereco_);  // opening creates the main file and every schema file
}

// This body runs before the members are destroyed, so connections close before their folder or
// server database goes. The validity check skips handles closed earlier, as executa does with its
// own.
BancoTeste::~BancoTeste() {
    for (int handle : handles_)
        if (bd::Sessao::Default().handleValido(handle)) bd::Sessao::Default().fechaConexao(handle);
}

int BancoTeste::abreConexao() {
    const int handle = bd::Sessao::Default().abreConexao(endereco_);
    handles_.push_back(handle);
    return handle;
}

void BancoTeste::executa(const QString& script) {
    const int handle = abreConexao();
    bd::Sessao::Default().conexaoDoHandle(handle)->executaScript(script);
    bd::Sessao::Default().fechaConexao(handle);
}

std::string nomeDoMotor(bd::Motor motor) { return motor == bd::Motor::PostgreSQL ? "postgresql" : "sqlite"; }

}  // namespace apoio
