#include "plataforma/bd/Transacao.h"

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/TDatabase.h"

namespace bd {

TransacaoGuard::TransacaoGuard(TDatabase& banco) : TransacaoGuard(banco.ConexaoAtual()) {}

TransacaoGuard::TransacaoGuard(std::shared_ptr<Conexao> conexao) : conexao_(std::move(conexao)) {
    if (!conexao_->InTransaction()) {
        conexao_->StartTransaction();
        iniciou_ = true;
    }
}

TransacaoGuard::~TransacaoGuard() {
    if (encerrada_ || !conexao_->InTransaction()) return;
    try {
        conexao_->Rollback();
    } catch (const std::exception& e) {
        qWarning("Falha ao desfazer a transação: %s", e.what());
    }
}

void TransacaoGuard::Commit() {
    conexao_->Commit();
    encerrada_ = true;
}

void TransacaoGuard::Rollback() {
    encerrada_ = true;
    conexao_->Rollback();
}

}  // namespace bd
