#include "tests/apoio/BancoTeste.h"

#include <stdexcept>

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Sessao.h"

namespace apoio {

BancoTeste::BancoTeste() : pasta_(dir_.path()) {
    if (!dir_.isValid()) throw std::runtime_error("pasta temporária não criada");
    bd::Conexao criaArquivos(pasta_);  // opening creates the main file and every schema file
}

BancoTeste::~BancoTeste() {
    for (int handle : handles_)
        if (bd::Sessao::Default().HandleValido(handle)) bd::Sessao::Default().FechaConexao(handle);
}

int BancoTeste::AbreConexao() {
    const int handle = bd::Sessao::Default().AbreConexao(pasta_);
    handles_.push_back(handle);
    return handle;
}

void BancoTeste::Executa(const QString& script) {
    const int handle = AbreConexao();
    bd::Sessao::Default().ConexaoDoHandle(handle)->ExecutaScript(script);
    bd::Sessao::Default().FechaConexao(handle);
}

}  // namespace apoio
