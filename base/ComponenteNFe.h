#pragma once
// Our stand-in for the invoicing platform's NF-e component, as far as the
// registry query needs it: the state registry's registration query
// (ConsCad, web service CadConsultaCadastro4) over SOAP 1.2, signed in with
// the company's PKCS#12 certificate. The endpoints per state and an extra
// authority to trust come from "nfeConfig.ini":
//
//   [cadastro]
//   SP=https://host/ws/cadconsultacadastro4.asmx
//   [rede]
//   autoridade_extra=/path/ca.pem
//
// Without the file no state has an endpoint and every query fails.
#include <QMap>
#include <QString>
#include <memory>

namespace rede {
class ClienteHttp;
}

class ComponenteNFe {
public:
    ComponenteNFe();
    ~ComponenteNFe();
    ComponenteNFe(const ComponenteNFe&) = delete;
    ComponenteNFe& operator=(const ComponenteNFe&) = delete;

    // Reads the endpoints and the extra authority; rtl::Exception when the
    // file cannot be read or names an authority that cannot be read.
    void carregarConfiguracao(const QString& arquivoIni);
    void defineCertificado(const QString& arquivo, const QString& senha);  // PKCS#12
    void defineTempoLimite(int ms) { tempoLimiteMs_ = ms; }

    QString CNPJ;  // the company that asks
    QString UF;    // its state

    // The registry's answer (the retConsCad element) as text. tipoDocumento
    // is "CNPJ", "CPF" or "IE". Raises rtl::Exception (a fault, a connection
    // failure, no endpoint) with the reason.
    QString ConsultarCadastro(const QString& documento, const QString& tipoDocumento, const QString& uf);

    // The ConsCad message as sent inside the SOAP body.
    static QString mensagemConsCad(const QString& documento, const QString& tipoDocumento, const QString& uf);

private:
    std::shared_ptr<rede::ClienteHttp> http_;
    QMap<QString, QString> enderecos_;  // state -> endpoint
    int tempoLimiteMs_ = 12000;
};
