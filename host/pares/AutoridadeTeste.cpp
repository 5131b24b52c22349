/*
 * Creates a small certificate authority for tests, with a server and a client certificate signed
 * by it, and writes them as PEM files plus a PKCS#12 bundle for the client. cria makes the root
 * first, because emite takes the issuer name, the key identifier and the signing key from ca_.
 * With a folder given by the caller, carrega first tries to reuse the files there, and the whole
 * set is made anew if one part fails. The key pairs hold raw OpenSSL pointers, which the
 * destructor releases through libera.
 */
#include "AutoridadeTeste.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QFile>
#include <ctime>
#include <functional>
#include <stdexcept>

namespace apoio {

namespace {

// Turns a failed step into an exception that names the step, so callers need no error codes.
void exige(bool ok, const char* passo) {
    if (!ok) throw std::runtime_error(std::string("AutoridadeTeste: ") + passo);
}

EVP_PKEY* novaChave() {
    EVP_PKEY* chave = EVP_EC_gen("P-256");
    exige(chave != nullptr, "chave");
    return chave;
}

// Valid from an hour ago, so a skewed clock does not matter.
X509* novoCertificado(EVP_PKEY* chave, const QString& nomeComum, long serial, long validade) {
    X509* c = X509_new();
    // Versions count from zero, so 2 means X.509 v3, the version that allows the extensions added
    // later.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), validade);
    // The certificate takes its own reference to the key, so the two are released separately, as
    // libera does.
    X509_set_pubkey(c, chave);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(nomeComum.toUtf8().constData()), -1, -1, 0);
    return c;
}

// The context gives OpenSSL both certificates: "hash" is computed from the subject's public key,
// and "keyid" is copied from the issuer's key identifier. The key must therefore be set before
// this is called.
void extensao(X509* cert, X509* emissor, int nid, const char* valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    exige(ext != nullptr, "extensão");
    // Adds a copy, so the extension made here still has to be freed.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

void grava(const QString& caminho, const std::function<int(BIO*)>& escreve) {
    BIO* bio = BIO_new(BIO_s_mem());
    exige(escreve(bio) == 1, "PEM");
    char* dados = nullptr;
    // The pointer leads into the BIO's own memory, so the BIO can be freed only after the file has
    // been written.
    const long n = BIO_get_mem_data(bio, &dados);
    QFile f(caminho);
    exige(f.open(QIODevice::WriteOnly) && f.write(dados, n) == n, "arquivo");
    // Private keys pass through here as well as certificates, so the files are left to their owner
    // alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    BIO_free(bio);
}

// Gives null both for a file that cannot be opened and for one without a readable certificate;
// carrega takes either as a reason to start anew. The caller owns the result.
X509* leCertificado(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray pem = f.readAll();
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    X509* c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return c;
}

EVP_PKEY* leChave(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray pem = f.readAll();
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    EVP_PKEY* k = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return k;
}

// What the authority may vouch for: the loopback names and addresses its
// servers answer on, so trusting it (the settings' extra authority) trusts
// nothing else, whoever gets hold of its key.
const char* const restricoesDeNome =
    "critical,permitted;DNS:localhost,permitted;IP:127.0.0.1/255.255.255.255,"
    "permitted;IP:::1/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff";

// The OpenSSL free functions accept null, so a pair that was only partly loaded can be passed.
// Clearing the pointers makes a second call harmless.
void libera(ParChaves& p) {
    X509_free(p.certificado);
    EVP_PKEY_free(p.chave);
    p.certificado = nullptr;
    p.chave = nullptr;
}

}  // namespace

// The files live in a temporary folder, which is deleted together with this object.
AutoridadeTeste::AutoridadeTeste(const QString& nome) : temporaria_(std::make_unique<QTemporaryDir>()) {
    exige(temporaria_->isValid(), "pasta");
    pasta_ = temporaria_->path();
    cria(nome, validade_);
}

AutoridadeTeste::AutoridadeTeste(const QString& pasta, const QString& nome) : pasta_(pasta) {
    exige(QDir().mkpath(pasta_), "pasta");
    QFile::setPermissions(pasta_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Ninety days in seconds, 7,776,000. It is set before cria because emite reads the member for
    // the certificates it signs.
    validade_ = 90 * 24 * 3600L;
    if (carrega()) return;
    // carrega may have stopped halfway with some pairs already loaded, and cria overwrites the
    // pointers without freeing them.
    libera(ca_);
    libera(servidor_);
    libera(cliente_);
    cria(nome, validade_);
}

bool AutoridadeTeste::carrega() {
    const QDir d(pasta_);
    auto par = [&](ParChaves& p, const QString& base) {
        p.arquivoCertificado = d.filePath(base + QStringLiteral(".pem"));
        p.arquivoChave = d.filePath(base + QStringLiteral("-chave.pem"));
        p.certificado = leCertificado(p.arquivoCertificado);
        p.chave = leChave(p.arquivoChave);
        // Still valid tomorrow, and the key is the certificate's.
        time_t amanha = time(nullptr) + 24 * 3600;
        // A certificate with 20 hours left fails this test, so the set is replaced before it
        // expires during use. X509_cmp_time gives 0 on an error, which also counts as a failure.
        return p.certificado && p.chave && X509_check_private_key(p.certificado, p.chave) == 1 &&
               X509_cmp_time(X509_get0_notAfter(p.certificado), &amanha) > 0;
    };
    pkcs12_ = d.filePath(QStringLiteral("cliente.pfx"));
    // An authority made before it was held to the loopback names is made anew.
    return par(ca_, QStringLiteral("ca")) && X509_get_ext_by_NID(ca_.certificado, NID_name_constraints, -1) >= 0 &&
           par(servidor_, QStringLiteral("servidor")) && par(cliente_, QStringLiteral("cliente")) &&
           QFile::exists(pkcs12_);
}

void AutoridadeTeste::cria(const QString& nome, long validade) {
    const QDir d(pasta_);
    ca_.chave = novaChave();
    ca_.certificado = novoCertificado(ca_.chave, nome, serial_++, validade);
    X509* c = ca_.certificado;
    // The root is its own issuer, so its subject name is copied to the issuer field.
    X509_set_issuer_name(c, X509_get_subject_name(c));
    extensao(c, c, NID_basic_constraints, "critical,CA:TRUE");
    extensao(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
    extensao(c, c, NID_subject_key_identifier, "hash");
    extensao(c, c, NID_name_constraints, restricoesDeNome);
    // Signing comes last because the signature covers the extensions; one added afterwards would
    // invalidate it.
    exige(X509_sign(c, ca_.chave, EVP_sha256()) > 0, "assinatura da CA");
    ca_.arquivoCertificado = d.filePath(QStringLiteral("ca.pem"));
    ca_.arquivoChave = d.filePath(QStringLiteral("ca-chave.pem"));
    grava(ca_.arquivoCertificado, [&](BIO* b) { return PEM_write_bio_X509(b, c); });
    grava(ca_.arquivoChave,
          [&](BIO* b) { return PEM_write_bio_PrivateKey(b, ca_.chave, nullptr, nullptr, 0, nullptr, nullptr); });

    // Both names lie within the authority's name constraints. A name outside them would still be
    // signed here, but a client that checks the chain would reject it.
    servidor_ = emite(QStringLiteral("127.0.0.1"), {QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:localhost")},
                      true, QStringLiteral("servidor"));
    cliente_ = emite(QStringLiteral("Cliente de teste"), {}, false, QStringLiteral("cliente"));

    pkcs12_ = d.filePath(QStringLiteral("cliente.pfx"));
    STACK_OF(X509)* cadeia = sk_X509_new_null();
    sk_X509_push(cadeia, ca_.certificado);
    PKCS12* p12 = PKCS12_create(senhaPkcs12().toUtf8().constData(), "cliente", cliente_.chave, cliente_.certificado,
                                cadeia, 0, 0, 0, 0, 0);
    // Frees only the stack: pushing the authority's certificate did not hand it over, and ca_
    // still owns it.
    sk_X509_free(cadeia);
    exige(p12 != nullptr, "PKCS#12");
    grava(pkcs12_, [&](BIO* b) { return i2d_PKCS12_bio(b, p12); });
    PKCS12_free(p12);
}

AutoridadeTeste::~AutoridadeTeste() {
    libera(ca_);
    libera(servidor_);
    libera(cliente_);
    for (auto& e : extras_) libera(*e);
}

// Issues a certificate under the authority, with serverAuth or clientAuth as its only extended
// use. The names need OpenSSL's type prefixes, as in "DNS:localhost". The base becomes the file
// name, so using one twice overwrites the earlier files.
ParChaves AutoridadeTeste::emite(const QString& comum, const QStringList& nomes, bool servidor, const QString& base) {
    ParChaves p;
    p.chave = novaChave();
    p.certificado = novoCertificado(p.chave, comum, serial_++, validade_);
    X509* c = p.certificado;
    X509_set_issuer_name(c, X509_get_subject_name(ca_.certificado));
    extensao(c, ca_.certificado, NID_basic_constraints, "critical,CA:FALSE");
    extensao(c, ca_.certificado, NID_key_usage, "critical,digitalSignature,keyAgreement");
    extensao(c, ca_.certificado, NID_ext_key_usage, servidor ? "serverAuth" : "clientAuth");
    // With "always" the extension fails if the issuer has no key identifier, so cria must have
    // given the root one.
    extensao(c, ca_.certificado, NID_authority_key_identifier, "keyid:always");
    if (!nomes.isEmpty())
        extensao(c, ca_.certificado, NID_subject_alt_name, nomes.join(QLatin1Char(',')).toUtf8().constData());
    exige(X509_sign(c, ca_.chave, EVP_sha256()) > 0, "assinatura");
    p.arquivoCertificado = QDir(pasta_).filePath(base + QStringLiteral(".pem"));
    p.arquivoChave = QDir(pasta_).filePath(base + QStringLiteral("-chave.pem"));
    grava(p.arquivoCertificado, [&](BIO* b) { return PEM_write_bio_X509(b, c); });
    grava(p.arquivoChave,
          [&](BIO* b) { return PEM_write_bio_PrivateKey(b, p.chave, nullptr, nullptr, 0, nullptr, nullptr); });
    return p;
}

const ParChaves& AutoridadeTeste::emiteServidor(const QStringList& nomes, const QString& arquivoBase) {
    // Each pair is held through its own pointer, so the reference returned stays valid when the
    // vector grows, until this object is destroyed. The first name, prefix included, also serves
    // as the common name.
    extras_.push_back(std::make_unique<ParChaves>(emite(nomes.value(0), nomes, true, arquivoBase)));
    return *extras_.back();
}

}  // namespace apoio
