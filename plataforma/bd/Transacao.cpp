/*
 * Two scope guards keep a connection's work all-or-nothing: one for a transaction, one for a
 * savepoint inside it. Each notes when it has been ended explicitly, and its destructor undoes the
 * work otherwise, logging a failure because a destructor must not throw.
 */
#include "plataforma/bd/Transacao.h"

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/TDatabase.h"

namespace bd {

TransacaoGuard::TransacaoGuard(TDatabase& banco) : TransacaoGuard(banco.conexaoAtual()) {}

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
    // The flag is set after the call, so a commit that throws still leaves the destructor to roll
    // back.
    conexao_->Commit();
    encerrada_ = true;
}

void TransacaoGuard::Rollback() {
    // Set first, so a failing rollback isn't tried again by the destructor.
    encerrada_ = true;
    conexao_->Rollback();
}

PontoSalvamentoGuard::PontoSalvamentoGuard(TDatabase& banco, const QString& nome)
    : PontoSalvamentoGuard(banco.conexaoAtual(), nome) {}

// Quotes inside the name are doubled, so a"b becomes "a""b" and stays one identifier.
PontoSalvamentoGuard::PontoSalvamentoGuard(std::shared_ptr<Conexao> conexao, const QString& nome)
    : conexao_(std::move(conexao)), nome_(u'"' + QString(nome).replace(u'"', QStringLiteral("\"\"")) + u'"') {
    conexao_->executaScript(QStringLiteral("SAVEPOINT ") + nome_);
}

PontoSalvamentoGuard::~PontoSalvamentoGuard() {
    if (encerrado_ || !conexao_->InTransaction()) return;
    try {
        Rollback();
    } catch (const std::exception& e) {
        qWarning("Falha ao desfazer o ponto de salvamento: %s", e.what());
    }
}

void PontoSalvamentoGuard::release() {
    encerrado_ = true;
    conexao_->executaScript(QStringLiteral("RELEASE ") + nome_);
}

void PontoSalvamentoGuard::Rollback() {
    encerrado_ = true;
    // ROLLBACK TO undoes the work but keeps the savepoint on the stack; RELEASE then removes it.
    conexao_->executaScript(QStringLiteral("ROLLBACK TO ") + nome_);
    conexao_->executaScript(QStringLiteral("RELEASE ") + nome_);
}

}  // namespace bd
