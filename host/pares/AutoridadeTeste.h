#pragma once
// A certificate authority made for one test run with OpenSSL's API: its own
// key and certificate, a server certificate for 127.0.0.1 and a client
// certificate, each also written as PEM (and the client's as PKCS#12) into a
// private temporary folder, so a client can be told to trust the CA through
// the settings file exactly as a deployment trusts its own.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace apoio {

struct ParChaves {
    X509* certificado = nullptr;
    EVP_PKEY* chave = nullptr;
    QString arquivoCertificado;  // PEM
    QString arquivoChave;        // PEM, no passphrase
};

class AutoridadeTeste {
public:
    explicit AutoridadeTeste(const QString& nome = QStringLiteral("Autoridade de teste Kavro"));
    ~AutoridadeTeste();
    AutoridadeTeste(const AutoridadeTeste&) = delete;
    AutoridadeTeste& operator=(const AutoridadeTeste&) = delete;

    QString arquivoCa() const { return ca_.arquivoCertificado; }
    X509* certificadoCa() const { return ca_.certificado; }

    const ParChaves& servidor() const { return servidor_; }  // 127.0.0.1 and localhost
    const ParChaves& cliente() const { return cliente_; }
    QString arquivoPkcs12Cliente() const { return pkcs12_; }
    static QString senhaPkcs12() { return QStringLiteral("senha-do-teste"); }

    // Another server certificate of this CA, for the names given (a host
    // name, or an address as "IP:1.2.3.4").
    const ParChaves& emiteServidor(const QStringList& nomes, const QString& arquivoBase);

private:
    ParChaves emite(const QString& comum, const QStringList& nomes, bool servidor, const QString& base);

    QTemporaryDir pasta_;
    ParChaves ca_, servidor_, cliente_;
    std::vector<std::unique_ptr<ParChaves>> extras_;
    QString pkcs12_;
    long serial_ = 1;
};

}  // namespace apoio
