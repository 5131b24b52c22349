#pragma once
// What the deployment's settings file says about outside services: an extra
// certificate authority to trust (the deployment's own CA, or a test run's)
// and the largest answer read from a service. The file is the one
// bd::Configuracao locates; the keys live in its [rede] group.
#include <QString>

namespace rede {

struct ConfiguracaoRede {
    static constexpr qint64 limitePadrao = qint64(32) * 1024 * 1024;

    QString autoridadeExtra;             // [rede] autoridade_extra: PEM file, may be empty
    qint64 limiteResposta = limitePadrao;  // [rede] limite_resposta, in bytes

    static ConfiguracaoRede le();  // missing file or keys give the defaults
};

}  // namespace rede
