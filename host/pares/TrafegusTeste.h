#pragma once
// The Trafegus risk manager on a loopback peer, under a path prefix of it:
// every request must carry the basic authentication of the console's user
// and the application header, else 401 or 403 before its body is read; a
// body past what the module sends is refused. Searches answer from the
// records it knows (the vehicle found at any depth, the driver inside a
// list, the assistant at the top level), registrations give new codes, the
// trip insertion a trip code (keeping the trip's document), the status
// changes 201; a trip lookup by the trip's external code (the load record)
// lists the trips of that code not cancelled. The test's scripts on the same
// paths answer before it.
#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ParLocal.h"

namespace apoio {

class TrafegusTeste {
public:
    // The console's resources of the operations, by name, and their paths
    // below the prefix.
    struct Recurso {
        const char* nome;
        const char* caminho;
    };
    static const std::vector<Recurso>& recursos();
    // The largest body read: a trip with its documents is some kilobytes.
    static constexpr qint64 LIMITE_CORPO = 256 * 1024;

    TrafegusTeste(ParLocal& par, QByteArray prefixo, const QString& usuario, const QString& senha,
                  QByteArray codigoAplicacao);

    // Records the service knows: document or plate -> code.
    void conhece(const QByteArray& tipo, const QByteArray& chave, int codigo);  // "veiculo", "motorista", ...
    int codigo(const QByteArray& tipo, const QByteArray& chave) const;          // 0 when unknown
    int statusViagem(int codigoViagem) const;                                   // -1 when unknown
    QByteArray documentoViagem(int codigoViagem) const;                         // as posted
    // How many it took and keeps: registrations of a kind ("veiculo", ...), or
    // "viagem" for the trips inserted.
    int quantos(const QByteArray& tipo) const;

private:
    RespostaRoteiro atende(const RequisicaoRecebida& r);

    QByteArray prefixo_, autorizacao_, aplicacao_;
    mutable std::mutex trava_;
    std::map<std::pair<QByteArray, QByteArray>, int> registros_;
    std::map<int, int> viagens_;
    std::map<int, QByteArray> documentos_;
    std::map<int, QByteArray> externos_;  // trip -> its external code
    std::map<QByteArray, int> registrados_;
    int proximo_ = 500;
};

}  // namespace apoio
