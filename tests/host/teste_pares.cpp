// The stand-in peers as servers others may reach (the demonstration's host
// runs them on loopback ports): what they refuse before they read a body,
// how much they read, how many slow clients they bear, the logins they take,
// and what their certificate authority may vouch for. The clients here write
// their own bytes on a socket, so nothing between them and the peer helps.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <atomic>
#include <memory>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "host/pares/AutoridadeTeste.h"
#include "host/pares/CadastroSefazTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/ParLocal.h"
#include "host/pares/PathFindApiTeste.h"
#include "host/pares/RavexTeste.h"
#include "plataforma/rede/ClienteHttp.h"
#include "tests/apoio/ImpressaoQt.h"
#include "tests/apoio/MemoriaProcesso.h"

using apoio::ParLocal;
using apoio::RespostaRoteiro;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The login of the Ravex stand-in.
const QString USUARIO_PAR = QStringLiteral("serra.azul"), SENHA_PAR = QStringLiteral("demonstracao-ravex");

// A loopback connection that writes the test's own bytes.
class Soquete {
public:
    explicit Soquete(quint16 porta) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(porta);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        conectado_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        const timeval espera{5, 0};  // no write waits for ever on a peer that reads nothing
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &espera, sizeof espera);
    }
    ~Soquete() { ::close(fd_); }
    Soquete(const Soquete&) = delete;
    Soquete& operator=(const Soquete&) = delete;

    int fd() const { return fd_; }
    bool conectado() const { return conectado_; }
    bool envia(const QByteArray& dados) {
        return ::send(fd_, dados.constData(), size_t(dados.size()), MSG_NOSIGNAL) == dados.size();
    }
    bool legivel(int ms) const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    // What the peer sends until it closes, or ms pass without a byte.
    QByteArray le(int ms) {
        QByteArray r;
        char b[4096];
        while (legivel(ms)) {
            const ssize_t n = ::recv(fd_, b, sizeof b, 0);
            if (n <= 0) break;
            r.append(b, n);
        }
        return r;
    }
    // The peer has neither answered nor closed.
    bool aberto() const { return !legivel(0); }

private:
    int fd_;
    bool conectado_ = false;
};

// A body of `total` bytes after the head, written until the peer answers or
// closes: what was written, and the answer.
struct Envio {
    qint64 enviados = 0;
    QByteArray resposta;
};
Envio enviaCorpo(quint16 porta, const QByteArray& cabeca, qint64 total, bool emPedacos) {
    Soquete c(porta);
    Envio e;
    if (!c.envia(cabeca)) return e;
    const QByteArray bloco(64 * 1024, 'a');
    const QByteArray pedaco = emPedacos ? QByteArray::number(bloco.size(), 16) + "\r\n" + bloco + "\r\n" : bloco;
    while (e.enviados < total && !c.legivel(0) && c.envia(pedaco)) e.enviados += bloco.size();
    e.resposta = c.le(5000);
    return e;
}

QByteArray cabeca(const QByteArray& caminho, const QByteArray& autorizacao, qint64 tamanho, bool emPedacos) {
    QByteArray c = "POST " + caminho + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    if (!autorizacao.isEmpty()) c += "Authorization: " + autorizacao + "\r\n";
    c += emPedacos ? QByteArray("Transfer-Encoding: chunked\r\n")
                   : "Content-Length: " + QByteArray::number(tamanho) + "\r\n";
    return c + "\r\n";
}

// Ravex's login, form-encoded, as the console sends it; limiteMs 0: the default limit.
rede::RespostaHttp loginRavex(const ParLocal& par, const QString& usuario, const QString& senha,
                              const QString& concessao = QStringLiteral("password"), int limiteMs = 0) {
    rede::ClienteHttp cliente;
    rede::RequisicaoHttp req;
    req.metodo = "POST";
    req.endereco = par.endereco() + QStringLiteral("/ravex/token");
    req.adicionaCampo(QStringLiteral("password"), senha);
    req.adicionaCampo(QStringLiteral("username"), usuario);
    req.adicionaCampo(QStringLiteral("grant_type"), concessao);
    if (limiteMs > 0) req.defineTempoLimite(limiteMs);
    return cliente.executa(req);
}

// GET /ok of a peer told to answer it, through the module's HTTP client.
rede::RespostaHttp pedeOk(ParLocal& par) {
    par.responde("GET", "/ok", RespostaRoteiro::texto(200, "{}"));
    rede::ClienteHttp cliente;
    rede::RequisicaoHttp req;
    req.endereco = par.endereco() + QStringLiteral("/ok");
    return cliente.executa(req);
}

// A body of 1 GiB, announced or chunked, is never held: without a token the
// peer refuses it before reading it, and a login (whose credentials are in
// its body) that big is refused for its size. The peak memory of the process
// (the peer runs in it) stays where it was.
TEST(Pares, CorpoDeUmGigabyteRecusadoSemSerLido) {
    ParLocal par;
    apoio::RavexTeste ravex(par, USUARIO_PAR, SENHA_PAR);
    constexpr qint64 giga = qint64(1) << 30;
    const struct {
        const char* nome;
        QByteArray caminho, autorizacao;
        bool emPedacos;
        const char* status;
    } casos[] = {
        {"sem token, com tamanho", "/ravex/pedidos", {}, false, "HTTP/1.1 401"},
        {"sem token, em pedaços", "/ravex/pedidos", {}, true, "HTTP/1.1 401"},
        {"token de outro, com tamanho", "/ravex/pedidos", "Bearer outro", false, "HTTP/1.1 401"},
        {"login, com tamanho", "/ravex/token", {}, false, "HTTP/1.1 413"},
        {"login, em pedaços", "/ravex/token", {}, true, "HTTP/1.1 411"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(apoio::reiniciaPico());
        const double inicio = apoio::residente();
        const Envio e = enviaCorpo(par.porta(), cabeca(c.caminho, c.autorizacao, giga, c.emPedacos), giga, c.emPedacos);
        EXPECT_THAT(apoio::s(e.resposta), StartsWith(c.status));
        EXPECT_THAT(apoio::s(e.resposta), HasSubstr("Connection: close"));
        EXPECT_LT(e.enviados, giga / 8) << "the peer read on";
        EXPECT_LT(apoio::pico() - inicio, 64.0 * 1024 * 1024);
    }
    // The peer goes on answering, its logins included.
    EXPECT_EQ(loginRavex(par, USUARIO_PAR, SENHA_PAR).status, 200);
}

// Twelve clients that send their request a byte every 2 s (within the 5 s a
// read may wait) hold twelve workers; an ordinary request is still answered
// at once, while they hold their sockets.
TEST(Pares, ClientesLentosNaoCalamOPar) {
    ParLocal par;
    apoio::RavexTeste ravex(par, USUARIO_PAR, SENHA_PAR);
    const QByteArray pedido = "POST /ravex/pedidos HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    std::vector<std::unique_ptr<Soquete>> lentos;
    for (int i = 0; i < 12; ++i) {
        // One at a time, each with its first byte: the peer's queue of connections
        // not yet taken is short, and a connection it takes late, whose byte comes
        // late, would be closed as idle rather than held.
        lentos.push_back(std::make_unique<Soquete>(par.porta()));
        lentos.back()->envia(pedido.left(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::atomic<bool> para = false;
    std::thread gotas([&] {
        for (int i = 1; !para; ++i) {
            for (int t = 0; t < 20 && !para; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!para)
                for (auto& l : lentos) l->envia(pedido.mid(i % pedido.size(), 1));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // every one has its worker by now
    QElapsedTimer relogio;
    relogio.start();
    int status = 0;
    try {
        status = loginRavex(par, USUARIO_PAR, SENHA_PAR, QStringLiteral("password"), 5000).status;
    } catch (const rede::ErroHttp& e) {
        ADD_FAILURE() << apoio::s(e.Message());
    }
    EXPECT_EQ(status, 200);
    EXPECT_LT(relogio.elapsed(), 5000);
    for (const auto& l : lentos) {
        EXPECT_TRUE(l->conectado());
        EXPECT_TRUE(l->aberto());
    }
    para = true;
    gotas.join();
}

// Over HTTPS a request must come whole within the peer's deadline for a
// request, from the handshake on: a client that sends a byte every 200 ms is
// cut off near it, however steadily the bytes come.
TEST(Pares, RequisicaoAGotasCortadaNoPrazoDoPar) {
    apoio::AutoridadeTeste ca;
    ParLocal::Opcoes opcoes{&ca};
    opcoes.prazoRequisicaoMs = 1000;
    ParLocal par(opcoes);
    apoio::RavexTeste ravex(par, USUARIO_PAR, SENHA_PAR);

    Soquete soquete(par.porta());
    ASSERT_TRUE(soquete.conectado());
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> contexto(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
    std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(contexto.get()), SSL_free);
    SSL_set_fd(tls.get(), soquete.fd());
    ASSERT_EQ(SSL_connect(tls.get()), 1);
    // The session tickets the peer sends after the handshake are read without
    // waiting for more: a read that waited would stop the bytes, and the peer
    // would close the idle connection for that.
    ::fcntl(soquete.fd(), F_SETFL, ::fcntl(soquete.fd(), F_GETFL) | O_NONBLOCK);
    auto falhou = [&](int n) {
        const int erro = SSL_get_error(tls.get(), n);
        return n <= 0 && erro != SSL_ERROR_WANT_READ && erro != SSL_ERROR_WANT_WRITE;
    };
    QElapsedTimer relogio;
    relogio.start();
    const QByteArray pedido = "POST /ravex/token HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n";
    bool cortado = false;
    int enviados = 0;
    while (!cortado && relogio.elapsed() < 6000) {
        if (soquete.legivel(200)) {
            char b[512];
            cortado = falhou(SSL_read(tls.get(), b, sizeof b));
        } else {
            const int n = SSL_write(tls.get(), pedido.constData() + enviados % pedido.size(), 1);
            cortado = falhou(n);
            enviados += n > 0;
        }
    }
    EXPECT_TRUE(cortado);
    EXPECT_LT(relogio.elapsed(), 1000 + 2000);
    EXPECT_GT(enviados, 2) << "the peer was sent its bytes";
    EXPECT_EQ(ravex.chamadas().size(), 0u);
}

// Each stand-in refuses what the service it plays refuses, as the service
// answers it: Ravex's password grant of another user or password (OAuth's
// invalid_grant), the PathFind login of another operation, user or uuid,
// and the NF-e manager's query of a group it was not configured with, or
// without the group's login.
TEST(Pares, CadaUmRecusaOQueOServicoRecusa) {
    ParLocal ravexPar, pathFindPar;
    apoio::RavexTeste ravex(ravexPar, USUARIO_PAR, SENHA_PAR);
    apoio::PathFindApiTeste pathFind(
        pathFindPar, "/pathfind/", "tok-pf",
        {QStringLiteral("OPERACAO01"), QStringLiteral("vale.rio"), QStringLiteral("uuid-1")});
    apoio::GerenteNFeTeste gerente;
    gerente.exigeCredenciais(QStringLiteral("SERRAAZUL"), QStringLiteral("admin"), QStringLiteral("demonstracao"));
    gerente.conheceGrupo(QStringLiteral("CAMPOVERDE"));
    apoio::BlocoCadastro cadastro;
    cadastro.IE = QStringLiteral("123456789");
    cadastro.CNPJ = QStringLiteral("12345678000190");
    gerente.conhece(cadastro.CNPJ, cadastro);

    const QByteArray recusaRavex = R"({"error":"invalid_grant","error_description":"Usuário ou senha inválidos."})";
    for (const auto& [usuario, senha, concessao] : {std::tuple{USUARIO_PAR, QStringLiteral("errada"), "password"},
                                                    {QStringLiteral("intruso"), SENHA_PAR, "password"},
                                                    {USUARIO_PAR, SENHA_PAR, "client_credentials"}}) {
        SCOPED_TRACE(apoio::s(usuario + u' ' + senha));
        const rede::RespostaHttp r = loginRavex(ravexPar, usuario, senha, QString::fromLatin1(concessao));
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.corpo, recusaRavex);
    }
    const rede::RespostaHttp aceito = loginRavex(ravexPar, USUARIO_PAR, SENHA_PAR);
    EXPECT_EQ(aceito.status, 200);
    EXPECT_THAT(apoio::s(aceito.corpo), HasSubstr(R"("access_token":)"));

    auto loginPathFind = [&](const char* operacao, const char* usuario, const char* uuid) {
        rede::ClienteHttp cliente;
        rede::RequisicaoHttp req;
        req.metodo = "POST";
        req.endereco = pathFindPar.endereco() + QStringLiteral("/pathfind/login");
        req.defineCorpoJson({{"operationCode", operacao}, {"userCode", usuario}, {"uuid", uuid}});
        return cliente.executa(req);
    };
    for (const auto& [operacao, usuario, uuid] : {std::tuple{"OPERACAO01", "vale.rio", "errado"},
                                                  {"OPERACAO01", "intruso", "uuid-1"},
                                                  {"OUTRA", "vale.rio", "uuid-1"}}) {
        SCOPED_TRACE(std::string(operacao) + ' ' + usuario + ' ' + uuid);
        const rede::RespostaHttp r = loginPathFind(operacao, usuario, uuid);
        EXPECT_EQ(r.status, 401);
        EXPECT_EQ(r.corpo, R"({"message":"usuário ou uuid inválido"})");
    }
    EXPECT_EQ(loginPathFind("OPERACAO01", "vale.rio", "uuid-1").corpo, R"({"token":"tok-pf"})");

    const struct {
        const char* nome;
        const char* grupo;  // nullptr: none
        QByteArray autorizacao;
        int status;
        const char* texto;
    } consultas[] = {
        {"grupo desconhecido", "INTRUSO", {}, 400, "EspdManNFeException|Grupo não configurado no gerenciador."},
        {"sem grupo", nullptr, {}, 400, "EspdManNFeException|Grupo não configurado no gerenciador."},
        {"sem login", "SERRAAZUL", {}, 401, "EspdManNFeException|Usuário ou senha inválidos."},
        {"outra senha", "SERRAAZUL", "Basic " + QByteArray("admin:errada").toBase64(), 401,
         "EspdManNFeException|Usuário ou senha inválidos."},
        {"o grupo e seu login", "SERRAAZUL", "Basic " + QByteArray("admin:demonstracao").toBase64(), 200, nullptr},
        {"grupo sem login", "CAMPOVERDE", {}, 200, nullptr},
    };
    for (const auto& c : consultas) {
        SCOPED_TRACE(c.nome);
        rede::ClienteHttp cliente;
        rede::RequisicaoHttp req;
        QUrlQuery consulta;
        if (c.grupo) consulta.addQueryItem(QStringLiteral("grupo"), QString::fromLatin1(c.grupo));
        consulta.addQueryItem(QStringLiteral("CNPJConsCad"), QStringLiteral("12345678000190"));
        req.endereco = gerente.endereco() + QLatin1String(apoio::GerenteNFeTeste::caminho) + u'?' +
                       consulta.toString(QUrl::FullyEncoded);
        if (!c.autorizacao.isEmpty()) req.adicionaCabecalho("Authorization", c.autorizacao);
        const rede::RespostaHttp r = cliente.executa(req);
        EXPECT_EQ(r.status, c.status);
        if (c.texto) {
            EXPECT_EQ(r.texto, QString::fromUtf8(c.texto));
        }
    }
}

// The demonstration's authority, kept in its folder, vouches only for the
// loopback names for a limited time: its own server certificate is trusted,
// one it signs for another name is refused by the module's HTTP client.
TEST(Pares, AutoridadeDaDemonstracaoSoGaranteOLoopback) {
    QTemporaryDir raiz;
    apoio::AutoridadeTeste ca(raiz.filePath(QStringLiteral("autoridade")), QStringLiteral("Autoridade de teste"));
    X509* c = ca.certificadoCa();
    const int i = X509_get_ext_by_NID(c, NID_name_constraints, -1);
    ASSERT_GE(i, 0);
    EXPECT_EQ(X509_EXTENSION_get_critical(X509_get_ext(c, i)), 1);
    int dias = 0, segundos = 0;
    ASSERT_EQ(ASN1_TIME_diff(&dias, &segundos, X509_get0_notBefore(c), X509_get0_notAfter(c)), 1);
    EXPECT_LE(dias, 91);

    apoio::ConfiguracaoTeste configuracao(&ca);
    ParLocal bom(ParLocal::Opcoes{&ca});
    EXPECT_EQ(pedeOk(bom).status, 200);

    const apoio::ParChaves& outro =
        ca.emiteServidor({QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:banco.exemplo.com.br")}, "outro");
    ParLocal ruim(ParLocal::Opcoes{&ca, &outro});
    try {
        pedeOk(ruim);
        ADD_FAILURE() << "a certificate for another name was trusted";
    } catch (const rede::ErroHttp& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Falha na conexão segura com %1: o certificado não passou na "
                                              "verificação da cadeia de certificação.")
                                   .arg(ruim.endereco()));
    }
    EXPECT_TRUE(ruim.recebidas().empty());
}

// An authority left on disk by an earlier version, without the constraints,
// is made anew at the next start, keys and certificates together.
TEST(Pares, AutoridadeSemRestricoesNoDiscoEhRefeita) {
    QTemporaryDir raiz;
    const QString pasta = raiz.filePath(QStringLiteral("autoridade"));
    const QString arquivoCa = QDir(pasta).filePath(QStringLiteral("ca.pem"));
    { apoio::AutoridadeTeste primeira(pasta, QStringLiteral("Autoridade de teste")); }
    // The same key and name, signed again without the constraints.
    {
        QFile k(QDir(pasta).filePath(QStringLiteral("ca-chave.pem")));
        ASSERT_TRUE(k.open(QIODevice::ReadOnly));
        const QByteArray pem = k.readAll();
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        EVP_PKEY* chave = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        ASSERT_NE(chave, nullptr);
        X509* c = X509_new();
        X509_set_version(c, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
        X509_gmtime_adj(X509_getm_notBefore(c), -3600);
        X509_gmtime_adj(X509_getm_notAfter(c), 2 * 365 * 24 * 3600L);
        X509_set_pubkey(c, chave);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(c), "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>("Autoridade de teste"), -1, -1, 0);
        X509_set_issuer_name(c, X509_get_subject_name(c));
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, c, c, nullptr, nullptr, 0);
        for (const auto& [nid, valor] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                         {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                         {NID_subject_key_identifier, "hash"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
            X509_add_ext(c, ext, -1);
            X509_EXTENSION_free(ext);
        }
        ASSERT_GT(X509_sign(c, chave, EVP_sha256()), 0);
        BIO* saida = BIO_new_file(arquivoCa.toLocal8Bit().constData(), "w");
        PEM_write_bio_X509(saida, c);
        BIO_free(saida);
        X509_free(c);
        EVP_PKEY_free(chave);
    }
    QFile f(arquivoCa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray plantada = f.readAll();
    f.close();

    apoio::AutoridadeTeste segunda(pasta, QStringLiteral("Autoridade de teste"));
    EXPECT_GE(X509_get_ext_by_NID(segunda.certificadoCa(), NID_name_constraints, -1), 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), plantada);
    // Its server certificate is its own: the stand-ins still answer over it.
    apoio::ConfiguracaoTeste configuracao(&segunda);
    ParLocal par(ParLocal::Opcoes{&segunda});
    EXPECT_EQ(pedeOk(par).status, 200);
}

}  // namespace
