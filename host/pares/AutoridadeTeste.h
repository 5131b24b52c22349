#pragma once
// A certificate authority of our own made with OpenSSL's API: its key and
// certificate, a server certificate for 127.0.0.1 and a client certificate,
// each also written as PEM (and the client's as PKCS#12) into a private
// folder, so a client can be told to trust the CA through the settings file
// exactly as a deployment trusts its own. The authority may vouch only for
// localhost, 127.0.0.1 and ::1 (name constraints, which the client's TLS
// checks), so trusting it trusts no other host. A test run's lives in a
// temporary folder; the demonstration's is kept in a folder of its own for
// 90 days and made again when a file is missing, a certificate is about to
// expire or the authority has no such constraints (one made before them).
#include <QDir>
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
    // Kept in `pasta` (created 0700, keys 0600): read back when every file is
    // there and valid for another day, else made anew.
    AutoridadeTeste(const QString& pasta, const QString& nome);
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
    // name, or an address as "IP:1.2.3.4"); one outside the loopback names
    // is refused by whoever checks the chain.
    const ParChaves& emiteServidor(const QStringList& nomes, const QString& arquivoBase);

private:
    void cria(const QString& nome, long validade);
    bool carrega();
    ParChaves emite(const QString& comum, const QStringList& nomes, bool servidor, const QString& base);

    std::unique_ptr<QTemporaryDir> temporaria_;  // a test run's
    QString pasta_;
    long validade_ = 7 * 24 * 3600;  // seconds
    ParChaves ca_, servidor_, cliente_;
    std::vector<std::unique_ptr<ParChaves>> extras_;
    QString pkcs12_;
    long serial_ = 1;
};

}  // namespace apoio
