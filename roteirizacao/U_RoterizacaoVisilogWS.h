#pragma once
// The Visilog routes service VisiLog_Rotas_PRO_WSSoap: document/literal,
// UTF-8, namespace "http://tempuri.org/", each operation's SOAPAction that
// namespace and its name. Every parameter and result is a string; the route
// list comes back as JSON text.
#include <QString>
#include <memory>

#include "plataforma/rede/Soap.h"

namespace visilog {

// Transport errors, HTTP errors and faults raise rede::soap::ErroSoap.
class VisiLog_Rotas_PRO_WSSoap {
public:
    virtual ~VisiLog_Rotas_PRO_WSSoap();
    // Published by the service; the module never calls these two.
    virtual QString getRotas(const QString& SeacAut, const QString& Lote, const QString& status, const QString& codRota,
                             const QString& date) = 0;
    virtual QString deletePedidosLote(const QString& SeacAut, const QString& Lote, const QString& Justificativa) = 0;
    // The routes of a period.
    virtual QString getRotasPer(const QString& SeacAut, const QString& Lote, const QString& status,
                                const QString& codRota, const QString& dateI, const QString& dateF) = 0;
};

// The deployment's settings of the service ([visilog] group of the settings
// file): the service's host as an HTTPS origin ("https://host:port"), the
// installation's account number and three-digit location code at the
// service, the longest wait for an answer. Never shown or logged.
struct ConfiguracaoVisilog {
    QString servidor;           // [visilog] servidor
    QString conta;              // [visilog] conta
    QString local;              // [visilog] local
    int tempoLimiteMs = 30000;  // [visilog] tempo_limite_ms

    static ConfiguracaoVisilog le();  // missing file or keys: empty values
};

// The service's path on its host; the description is the same with "?wsdl".
extern const QString CaminhoServicoVisilog;

// The service over a SOAP client (its own when none is given). With the
// description (UseWSDL) the endpoint is the one the description at the
// address names for service "VisiLog_Rotas_PRO_WS", port
// "VisiLog_Rotas_PRO_WSSoap"; otherwise the address. An empty address is the
// configured one: [visilog] servidor and the service's path (+ "?wsdl").
// Addresses must use HTTPS.
std::shared_ptr<VisiLog_Rotas_PRO_WSSoap> ObtemServicoRotasVisilog(
    bool UseWSDL = false, const QString& Addr = QString(), std::shared_ptr<rede::soap::ClienteSoap> HTTPRIO = {});

const rede::soap::Contrato& contratoRotasVisilog();
QString acaoRotasVisilog(const QString& operacao);  // "http://tempuri.org/" + operation

// Builds the tables once; the module's load step may call it.
void registraContratoRotasVisilog();

// The login text SeacAut: [{"AUT_CONTA":<account>,"AUT_LOCAL":"<location>",
// "AUT_SENHA":"…","AUT_USUARIO":"…"}], members in that order, no blanks, the
// strings JSON-escaped. An account that is not a whole number or a location
// that is not three digits is refused: the service would not know the
// installation.
QString loginVisilog(const QString& conta, const QString& local, const QString& senha, const QString& usuario);

// The route list in an answer: without its first two characters when it
// starts with "T", else as it came.
QString rotasDaResposta(const QString& resposta);

}  // namespace visilog
