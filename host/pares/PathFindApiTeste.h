#pragma once
// The PathFind API's trip release on a loopback peer, under a path prefix:
// a login of the console's operation, user and uuid that gives a token (any
// other login is refused with 401), then every call must carry it as the
// bearer (else 401, before its body is read); a body past what the module
// sends is refused. It keeps each route's release: the loading confirmed, the
// release requested (202, "PENDING" until the test completes it or, when
// told, until a while has passed, then "DONE") and reverted ("REVERTED"). The test's scripts on the same paths
// answer before it.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <map>
#include <mutex>
#include <vector>

#include "ParLocal.h"

namespace apoio {

class PathFindApiTeste {
public:
    // The console's resources of the operations, by name, and their paths
    // below the prefix.
    struct Recurso {
        const char* nome;
        const char* caminho;
    };
    static const std::vector<Recurso>& recursos();

    // The largest body read: the loading confirmation of a load record's points.
    static constexpr qint64 LIMITE_CORPO = 256 * 1024;

    struct Login {
        QString operacao, usuario, uuid;  // operationCode, userCode, uuid
    };
    PathFindApiTeste(ParLocal& par, QByteArray prefixo, QByteArray token, Login login);

    void concluiLiberacao(const QByteArray& rota);
    // The monitoring company completes every release `ms` after it was asked for.
    void concluiApos(int ms);
    QByteArray estado(const QByteArray& rota) const;  // "", "CARREGADO", "PENDING", "DONE", "REVERTED"
    std::vector<QByteArray> pontos(const QByteArray& rota) const;
    int liberacoes(const QByteArray& rota) const;  // releases asked for

private:
    RespostaRoteiro atende(const RequisicaoRecebida& r);

    QByteArray prefixo_, token_;
    const Login login_;
    mutable std::mutex trava_;
    std::map<QByteArray, QByteArray> estados_;
    std::map<QByteArray, std::vector<QByteArray>> pontos_;
    std::map<QByteArray, QElapsedTimer> pedidas_;  // since the release was asked for
    std::map<QByteArray, int> liberacoes_;
    int concluiApos_ = -1;
};

}  // namespace apoio
