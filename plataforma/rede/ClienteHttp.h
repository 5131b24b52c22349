#pragma once
// The one HTTP client of the module's outside services, REST and SOAP alike.
// A call blocks in a local event loop that lets no user input through, one
// request at a time per client, and ends at its deadline for the whole call
// however the bytes come: its connection and reading limits and a second
// more, within the settings' deadline (ConfiguracaoRede). The request starts
// in the REST defaults (GET, 30 s, redirects followed, JSON preferred, UTF-8
// accepted, nothing else set); the address is given per call. Certificates are always checked:
// the deployment's extra CA (settings file) is trusted besides the system's.
// Authorization never leaves the origin it was given for; no secret reaches
// an error text. An address, a header or a redirect with a control character
// (a token's CR LF would start a header of its own) stops the call unsent.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

#include "plataforma/rede/ConfiguracaoRede.h"
#include "plataforma/rede/Json.h"
#include "plataforma/rtl/Excecoes.h"

namespace rede {

using Cabecalhos = QList<QPair<QByteArray, QByteArray>>;

struct RequisicaoHttp {
    QByteArray metodo = "GET";
    QString endereco;  // whole address; values in it went through codificaComponente
    Cabecalhos cabecalhos;
    QByteArray aceita = "application/json, text/plain;q=0.9, text/html;q=0.8";
    QByteArray aceitaCharset = "utf-8, *;q=0.8";
    QList<QPair<QString, QString>> camposFormulario;  // form-encoded body, in the order added
    QByteArray corpo;
    QByteArray tipoConteudo;
    int tempoConexaoMs = 30000;
    int tempoLeituraMs = 30000;  // the longest wait for the next bytes of the answer
    bool segueRedirecionamentos = true;
    bool erroStatusServidor = true;  // a status of 500 or more raises

    void adicionaCabecalho(const QByteArray& nome, const QByteArray& valor);
    void adicionaCampo(const QString& nome, const QString& valor);
    void defineCorpoJson(const Json& valor);
    void defineCorpo(const QByteArray& corpo, const QByteArray& tipo);
    void defineTempoLimite(int ms);  // connection and reading alike
};

struct RespostaHttp {
    int status = 0;  // 0 when no whole answer came
    QByteArray corpo;
    QString texto;  // the body decoded as UTF-8
    Cabecalhos cabecalhos;
    QString mensagem;  // why there is no answer, when status is 0

    QByteArray cabecalho(const QByteArray& nome) const;  // first of that name, any case
};

// No answer (status 0, the reason as message) or a status of 500 or more
// (status and text kept for the caller's log).
class ErroHttp : public rtl::Exception {
public:
    ErroHttp(QString mensagem, int status, QString texto);
    ~ErroHttp() override;
    int status() const { return status_; }
    const QString& texto() const { return texto_; }

private:
    int status_;
    QString texto_;
};

class ClienteHttp {
public:
    ClienteHttp();  // with the deployment's settings
    explicit ClienteHttp(const ConfiguracaoRede& configuracao);
    ~ClienteHttp();
    ClienteHttp(const ClienteHttp&) = delete;
    ClienteHttp& operator=(const ClienteHttp&) = delete;

    // The authenticator stays for every later call until changed, as the
    // request's defaults do not touch it. Sent with the first request.
    void autenticacaoBasica(const QString& usuario, const QString& senha);
    void tokenPortador(const QString& token);
    void semAutenticacao();

    // More authorities to trust for this client (PEM file), on top of the
    // system's and the settings' one.
    void confiaAutoridades(const QString& arquivoPem);
    // The client's own certificate: PEM certificate and key, or PKCS#12.
    void certificadoCliente(const QString& arquivoCertificado, const QString& arquivoChave,
                            const QByteArray& senhaChave = {});
    void certificadoPkcs12(const QString& arquivo, const QString& senha);

    RespostaHttp executa(const RequisicaoHttp& requisicao);
    const RespostaHttp& ultimaResposta() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace rede
