#pragma once
// One call of an operations-panel service: JSON body, the answer read as a
// JSON object. The status and text of what came back stay in the answer
// even when the call raises (no answer, a status of 500 or more, an answer
// that is not a JSON object), for the operation's failure lines.
#include <QByteArray>
#include <QString>

#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/Json.h"

namespace monitoramento {

struct RespostaServico {
    int status = 0;  // 0 without an answer
    QString texto;
    rede::Json json;
};

void chamaServico(rede::ClienteHttp& cliente, const QByteArray& metodo, const QString& endereco,
                  const QByteArray& corpo, RespostaServico& resposta, const rede::Cabecalhos& cabecalhos = {});

}  // namespace monitoramento
