#pragma once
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

    bool Iniciou() const { return iniciou_; }  // false when it joined one already open
    void Commit();
    void Rollback();

private:
    std::shared_ptr<Conexao> conexao_;
    bool iniciou_ = false;
    bool encerrada_ = false;
};

}  // namespace bd
