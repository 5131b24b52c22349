#pragma once
// The Visilog routes service on loopback: HTTPS with the run's CA, SOAP 1.1
// document/literal as the real service speaks it. It writes the service's
// settings (host, account, location) into the test's settings file and
// checks every call's SOAPAction and login against them and the credentials
// it was given: a wrong one is answered with a fault. getRotasPer is answered
// with the scripted text (the route list, with or without its "T" prefix), a
// text computed at each call, a fault, HTTP 500 or nothing.
#include <QString>
#include <QVariant>
#include <functional>

#include "ParLocal.h"

namespace apoio {

class AutoridadeTeste;
class ConfiguracaoTeste;

class ServicoRotasVisilogTeste {
public:
    static const QByteArray CAMINHO;  // the endpoint's path
    static const QString CONTA, LOCAL;
    static constexpr qint64 LIMITE_CORPO = 64 * 1024;  // one getRotasPer envelope

    // Writes a setting ("grupo/chave") of the deployment the module reads.
    using Definidor = std::function<void(const QString&, const QVariant&)>;

    ServicoRotasVisilogTeste(const AutoridadeTeste& ca, ConfiguracaoTeste& configuracao, const QString& usuario,
                             const QString& senha);
    ServicoRotasVisilogTeste(const AutoridadeTeste& ca, const Definidor& define, const QString& usuario,
                             const QString& senha);

    void respondeCom(const QString& resposta);
    // The routes as the service has them when asked (the route list).
    void respondeCom(std::function<QString()> rotas);
    void respondeFalha(const QString& texto);
    void respondeErroHttp(int status);
    void naoResponde();

    // The answer envelope of getRotasPer carrying `resposta`.
    static QByteArray envelope(const QString& resposta);

    ParLocal par;

private:
    enum class Modo { resposta, calculada, falha, erroHttp, silencio };
    QString usuario_, senha_;
    // Read by the peer's thread: changed only between calls.
    Modo modo_ = Modo::resposta;
    QString texto_ = QStringLiteral("[]");
    int status_ = 500;
    std::function<QString()> rotas_;
};

}  // namespace apoio
