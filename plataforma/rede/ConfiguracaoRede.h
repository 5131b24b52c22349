#pragma once
// What the deployment's settings file says about outside services: an extra
// certificate authority to trust (the deployment's own CA, or a test run's),
// the largest answer read from a service and the longest a call may take as a
// whole. The file is the one
// bd::Configuracao locates; the keys live in its [rede] group.
#include <QString>

namespace rede {

struct ConfiguracaoRede {
    static constexpr qint64 limitePadrao = qint64(32) * 1024 * 1024;
    static constexpr int prazoPadraoMs = 120000;

    QString autoridadeExtra;               // [rede] autoridade_extra: PEM file, may be empty
    qint64 limiteResposta = limitePadrao;  // [rede] limite_resposta, in bytes
    // [rede] prazo_chamada_ms: from sending to the answer's last byte,
    // redirects included, however steadily the bytes come; the most any
    // call may take, whose own deadline follows from its limits.
    int prazoChamadaMs = prazoPadraoMs;

    static ConfiguracaoRede le();  // missing file or keys give the defaults
};

}  // namespace rede
