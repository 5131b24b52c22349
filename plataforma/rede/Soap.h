#pragma once
// SOAP over the module's HTTP client, our own small layer: the envelope (SOAP
// 1.1 or 1.2), document/literal or RPC/encoded bodies written and read from
// the contract tables of ContratoSoap.h, SOAPAction, a hook before each
// request is sent, and faults read into an exception carrying the fault text.
//
// A call is an object of the operation's request contract (the element in
// the Body) and an object of its answer contract. The reader refuses any
// DOCTYPE (so no DTD and no entity of one is ever processed), skips answer
// elements the contract does not know and refuses a known one in another
// namespace; the writer refuses characters XML does not allow.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/ContratoSoap.h"

class QXmlStreamReader;
class QXmlStreamWriter;

namespace rede::soap {

enum class Versao { soap11, soap12 };
enum class Estilo { documentoLiteral, rpcCodificado };

// A fault of the service (message: its fault string), or an answer that is
// not the contract's (message says what is wrong). Status 0 when none came.
class ErroSoap : public rtl::Exception {
public:
    ErroSoap(QString mensagem, int status, QString codigoFalha = {});
    ~ErroSoap() override;
    int status() const { return status_; }
    const QString& codigoFalha() const { return codigo_; }  // empty unless a fault

private:
    int status_;
    QString codigo_;
};

// The error as a caller passes it on to a window or a message: a fault's
// text, the service's own and of any length, cut as every text of a service
// is quoted (rede::textoDoServico); any other as it is.
ErroSoap comFalhaCortada(const ErroSoap& erro);

struct Contrato {
    Versao versao = Versao::soap11;
    Estilo estilo = Estilo::documentoLiteral;
    QList<QPair<QString, QString>> prefixos;  // declared on the envelope: prefix, namespace
};

// The envelope around a request object, and the answer object out of an
// envelope; the client's two halves, apart for tests of the bytes.
QByteArray escreveEnvelope(const Contrato& contrato, const ObjetoSoap& pedido);
// The answer's object, or ErroSoap (the fault, or what is malformed).
std::unique_ptr<ObjetoSoap> leEnvelope(const Contrato& contrato, const DescritorContrato& resposta,
                                       const QByteArray& xml, int status = 200);

// The endpoint a WSDL document names for a service's port (the location of
// its address element); empty when it names none. A DOCTYPE ends the reading.
QString enderecoDoWsdl(const QByteArray& wsdl, const QString& servico, const QString& porta);

// The address when it is HTTPS with a host; else raises naming the service
// ("O endereço do serviço " + nomeServico + " deve usar HTTPS: " + origin).
QString exigeHttps(const QString& endereco, const QString& nomeServico);

class ClienteSoap {
public:
    explicit ClienteSoap(Contrato contrato, std::shared_ptr<ClienteHttp> http = {});  // own HTTP client when none

    // A client given by a caller takes on the contract of the service it serves.
    void defineContrato(Contrato contrato) { contrato_ = std::move(contrato); }
    void defineEndereco(const QString& endereco) { endereco_ = endereco; }
    const QString& endereco() const { return endereco_; }
    void defineTempoLimite(int ms) { tempoLimiteMs_ = ms; }
    ClienteHttp& http() { return *http_; }
    // Called with the request ready to go, before each call is sent.
    std::function<void(RequisicaoHttp&)> antesDeEnviar;

    std::unique_ptr<ObjetoSoap> chama(const QString& acao, const ObjetoSoap& pedido, const DescritorContrato& resposta);

private:
    Contrato contrato_;
    std::shared_ptr<ClienteHttp> http_;
    QString endereco_;
    int tempoLimiteMs_ = 30000;
};

// The HTTPS endpoint the WSDL at `wsdl` names for the service's port, read
// through the client's own HTTP client; raises when the document cannot be
// had or names none, and when the endpoint is not HTTPS.
QString enderecoDoWsdlRemoto(ClienteSoap& cliente, const QString& wsdl, const QString& servico, const QString& porta,
                             const QString& nomeServico);

}  // namespace rede::soap
