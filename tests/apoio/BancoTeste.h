#pragma once
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace apoio {

// A database folder of its own for one test: principal.sqlite and the file of
// every attached schema, in a temporary folder removed at the end. The
// connections it opens belong to the default session and are closed with it.
class BancoTeste {
public:
    BancoTeste();
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    const QString& Pasta() const { return pasta_; }

    // A new connection of the default session (its hooks run); the handle.
    int AbreConexao();
    // Runs a script of statements on a connection opened for it alone.
    void Executa(const QString& script);

private:
    QTemporaryDir dir_;
    QString pasta_;
    std::vector<int> handles_;
};

}  // namespace apoio
