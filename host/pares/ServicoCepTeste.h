#pragma once
// The postal-code service IQVBCep on loopback: HTTPS with the run's CA, RPC
// with SOAP encoding as the real service speaks it. It writes the service's
// settings (address, agreed digest parts, service code) into the test's
// settings file and keeps its own copy, against which it checks the access
// proof of every call: a wrong one is answered with a fault. It answers both
// operations with the records given (zero or more), a fault, or nothing; or,
// as the real service, from the records it knows: a postal code with its
// record, an address with the records of its municipality and state.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

#include "ParLocal.h"

namespace apoio {

class AutoridadeTeste;
class ConfiguracaoTeste;

struct RegistroCep {
    QString cod_munic, cep, endereco, uf, nome_munic, bairro;
};

class ServicoCepTeste {
public:
    static const QByteArray CAMINHO;  // the endpoint's path
    static const QString PREFIXO, SUFIXO, CODIGO_SERVICO;
    static constexpr qint64 LIMITE_CORPO = 64 * 1024;  // one query's envelope

    // `identificacao`: the base's identification the module must prove.
    ServicoCepTeste(const AutoridadeTeste& ca, ConfiguracaoTeste& configuracao, const QString& identificacao);
    using Definidor = std::function<void(const QString&, const QVariant&)>;  // "grupo/chave", value
    ServicoCepTeste(const AutoridadeTeste& ca, const Definidor& define, const QString& identificacao);

    void respondeCom(const QList<RegistroCep>& registros);
    void conhece(const QList<RegistroCep>& registros);
    void respondeFalha(const QString& texto);
    void naoResponde();

    // The proof the service expects: MD5 of prefix + identification + code + suffix.
    QString provaEsperada() const;
    // The answer body it sends for these records (an operation's response).
    static QByteArray resposta(const QString& operacao, const QList<RegistroCep>& registros);

    ParLocal par;

private:
    enum class Modo { registros, conhecidos, falha, silencio };
    QString identificacao_;
    // Read by the peer's thread: changed only between calls.
    Modo modo_ = Modo::registros;
    QList<RegistroCep> registros_;
    QString falha_;
};

}  // namespace apoio
