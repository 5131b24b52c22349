#pragma once
#include <QString>
#include <memory>

#include "plataforma/rtl/Exporta.h"

namespace bd {

class Conexao;
class TDatabase;

// Holds a transaction for one block of work: starts one unless the connection
// already has one, and rolls back on every way out of the block unless
// Commit or Rollback ran first.
class KAVRO_API TransacaoGuard {
public:
    explicit TransacaoGuard(TDatabase& banco);
    explicit TransacaoGuard(std::shared_ptr<Conexao> conexao);
    ~TransacaoGuard();
    TransacaoGuard(const TransacaoGuard&) = delete;
    TransacaoGuard& operator=(const TransacaoGuard&) = delete;

    bool iniciou() const { return iniciou_; }  // false when it joined one already open
    void Commit();
    void Rollback();

private:
    std::shared_ptr<Conexao> conexao_;
    bool iniciou_ = false;
    bool encerrada_ = false;
};

// A savepoint for one block of work inside the transaction open: the block's
// work is undone (the transaction staying open) on every way out of it
// unless Release or Rollback ran first. When the engine has taken the whole
// transaction back already, there is nothing left to undo.
class KAVRO_API PontoSalvamentoGuard {
public:
    PontoSalvamentoGuard(TDatabase& banco, const QString& nome);
    PontoSalvamentoGuard(std::shared_ptr<Conexao> conexao, const QString& nome);
    ~PontoSalvamentoGuard();
    PontoSalvamentoGuard(const PontoSalvamentoGuard&) = delete;
    PontoSalvamentoGuard& operator=(const PontoSalvamentoGuard&) = delete;

    void release();   // the block's work stays in the transaction
    void Rollback();  // the block's work is undone

private:
    std::shared_ptr<Conexao> conexao_;
    QString nome_;  // quoted
    bool encerrado_ = false;
};

}  // namespace bd
