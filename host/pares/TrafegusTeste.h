#pragma once
// The Trafegus risk manager on a loopback peer, under a path prefix of it:
// every request must carry the basic authentication of the console's user
// and the application header, else 401 or 403. Searches answer from the
// records it knows (the vehicle found at any depth, the driver inside a
// list, the assistant at the top level), registrations give new codes, the
// trip insertion a trip code, the status changes 201. The test's scripts on
// the same paths answer before it.
#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <mutex>

#include "ParLocal.h"

namespace apoio {

class TrafegusTeste {
public:
    TrafegusTeste(ParLocal& par, QByteArray prefixo, const QString& usuario, const QString& senha,
                  QByteArray codigoAplicacao);

    // Records the service knows: document or plate -> code.
    void conhece(const QByteArray& tipo, const QByteArray& chave, int codigo);  // "veiculo", "motorista", ...
    int codigo(const QByteArray& tipo, const QByteArray& chave) const;          // 0 when unknown
    int statusViagem(int codigoViagem) const;                                   // -1 when unknown

private:
    RespostaRoteiro atende(const RequisicaoRecebida& r);

    QByteArray prefixo_, autorizacao_, aplicacao_;
    mutable std::mutex trava_;
    std::map<std::pair<QByteArray, QByteArray>, int> registros_;
    std::map<int, int> viagens_;
    int proximo_ = 500;
};

}  // namespace apoio
