/*
 * Drives ClienteHttp against ParLocal, a peer in the same process that gives scripted answers by
 * method and path and records the requests it receives. Most tests set up the environment with its
 * test authority, start a peer, script its answers, make the call through chama, then check both
 * the outcome and the peer's record. An answer has its HTTP status, while a call that ends without
 * a whole answer has status 0 and a message. Several tests also check that refused calls never
 * reached the peer and that messages carry no password or token.
 */
#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <utility>

#include "host/pares/AutoridadeTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/ParLocal.h"
#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/Endereco.h"
#include "tests/apoio/ImpressaoQt.h"

using apoio::ParLocal;
using apoio::RespostaRoteiro;
using ::testing::HasSubstr;
using ::testing::Not;
using Modo = apoio::RespostaRoteiro::Modo;

namespace {

using apoio::s;

// The "@" changes under form encoding, so the form test can tell the encoded password,
// s3nh%40-secreta, from the raw one.
const char* const SENHA = "s3nh@-secreta";
const char* const TOKEN = "tok-123-secreto";

// The test run's CA, trusted through the settings file as a deployment does.
struct Ambiente {
    // The authority comes first because the settings are built with a pointer to it.
    apoio::AutoridadeTeste ca;
    apoio::ConfiguracaoTeste configuracao{&ca};
};

// What a call gave: the answer, or the error's status, text and message.
struct Resultado {
    // Needed besides the status, since a server error raises and has a real status as well: 500
    // with levantou true, but 404 with levantou false.
    bool levantou = false;
    int status = 0;
    QString texto;
    QString mensagem;
};

// Makes one call and folds both outcomes into a Resultado. Only ErroHttp is turned into a result;
// an exception of another type passes through to the test. The message stays empty when an answer
// came.
Resultado chama(rede::ClienteHttp& cliente, const rede::RequisicaoHttp& req) {
    Resultado r;
    try {
        const rede::RespostaHttp resposta = cliente.executa(req);
        r.status = resposta.status;
        r.texto = resposta.texto;
    } catch (const rede::ErroHttp& e) {
        r.levantou = true;
        r.status = e.status();
        r.texto = e.texto();
        r.mensagem = e.Message();
    }
    return r;
}

// Looks for the raw password, the raw token and the header's name, so a message that quoted the
// authentication header would fail even with its value encoded.
void semSegredos(const QString& mensagem) {
    EXPECT_THAT(s(mensagem), Not(HasSubstr(SENHA)));
    EXPECT_THAT(s(mensagem), Not(HasSubstr(TOKEN)));
    EXPECT_THAT(s(mensagem), Not(HasSubstr("Authorization")));
}

struct CasoResposta {
    const char* nome;
    RespostaRoteiro roteiro;
    bool levanta;
    int status;
    const char* texto;     // expected text (answers and server errors)
    const char* mensagem;  // part of the error message
};

// Lets a case without an error leave the message out; the empty default matches any message.
CasoResposta caso(const char* nome, RespostaRoteiro r, bool levanta, int status, const char* texto,
                  const char* mensagem = "") {
    return {nome, std::move(r), levanta, status, texto, mensagem};
}

// A scripted answer of status 200 whose mode decides how it is delivered. The byte count serves
// the modes that produce a body by size instead of sending corpo.
RespostaRoteiro modo(Modo m, QByteArray corpo = {}, qint64 bytes = 0) {
    RespostaRoteiro r = RespostaRoteiro::texto(200, corpo);
    r.modo = m;
    r.bytes = bytes;
    return r;
}

// A GET of a peer that sends the headers and then `bytes` bytes 100 ms
// apart, with the call's own limit (0: the default), and how long it took.
std::pair<Resultado, qint64> chamaAGotas(ParLocal& par, int bytes, int limiteMs) {
    // The time the peer needs is the number of bytes times 100 ms, so 100 bytes take about 10 s,
    // well past the deadlines under test.
    RespostaRoteiro gotas = modo(Modo::gotejamento, QByteArray(bytes, 'a'));
    gotas.intervaloMs = 100;
    par.responde("GET", "/gotas", gotas);
    rede::ClienteHttp cliente;
    rede::RequisicaoHttp req;
    req.endereco = par.endereco() + QStringLiteral("/gotas");
    // With 0 the request is left untouched and only the settings' deadline applies.
    if (limiteMs > 0) req.defineTempoLimite(limiteMs);
    QElapsedTimer relogio;
    // Started after the setup, so the time measured is that of the call alone.
    relogio.start();
    Resultado r = chama(cliente, req);
    return {std::move(r), relogio.elapsed()};
}

TEST(ClienteHttp, statusTextoEMensagemDeCadaResposta) {
    Ambiente amb;
    // A small limit, 65536 bytes, so the cases can reach it exactly and pass it by a single byte.
    amb.configuracao.define(QStringLiteral("rede/limite_resposta"), 64 * 1024);
    ParLocal par;
    // Statuses up to 404 come back as answers, whatever the type of their body; 500 and 503 raise
    // but keep the status and the body's text. A dropped connection or a body over the limit
    // raises with status 0 and no text, even though its status line said 200.
    const std::vector<CasoResposta> casos = {
        caso("200 JSON", RespostaRoteiro::texto(200, R"({"success":true,"data":"Sé"})"), false, 200,
             R"({"success":true,"data":"Sé"})"),
        caso("201", RespostaRoteiro::texto(201, R"({"id":5})"), false, 201, R"({"id":5})"),
        caso("400 JSON", RespostaRoteiro::texto(400, R"({"error":"campo"})"), false, 400, R"({"error":"campo"})"),
        caso("401", RespostaRoteiro::texto(401, R"({"error":"invalid_grant"})"), false, 401,
             R"({"error":"invalid_grant"})"),
        caso("404 HTML", RespostaRoteiro::texto(404, "<html>não há</html>", "text/html"), false, 404,
             "<html>não há</html>"),
        caso("500", RespostaRoteiro::texto(500, "falha interna"), true, 500, "falha interna", "status 500"),
        caso("503", RespostaRoteiro::texto(503, "manutenção", "text/plain"), true, 503, "manutenção", "status 503"),
        caso("200 não JSON", RespostaRoteiro::texto(200, "OK", "text/plain"), false, 200, "OK"),
        caso("200 vazio", RespostaRoteiro::texto(200, ""), false, 200, ""),
        caso("conexão derrubada", modo(Modo::derrubaConexao, R"({"success":tr)"), true, 0, "",
             "foi encerrada antes de a resposta chegar inteira"),
        caso("acima do limite", modo(Modo::corpoDeBytes, {}, 64 * 1024 + 1), true, 0, "",
             "excede o limite de 65536 bytes"),
        caso("acima do limite sem tamanho", modo(Modo::corpoEmPedacos, {}, 200 * 1024), true, 0, "",
             "excede o limite de 65536 bytes"),
        caso("no limite", modo(Modo::corpoDeBytes, {}, 64 * 1024), false, 200, nullptr),
    };
    int i = 0;
    for (const CasoResposta& c : casos) {
        SCOPED_TRACE(c.nome);
        // A path for each case, /caso/0, /caso/1 and so on, so no scripted answer replaces another
        // on the shared peer.
        const QByteArray caminho = "/caso/" + QByteArray::number(i++);
        par.responde("POST", caminho, c.roteiro);
        rede::ClienteHttp cliente;
        cliente.autenticacaoBasica(QStringLiteral("usuario"), QString::fromUtf8(SENHA));
        rede::RequisicaoHttp req;
        req.metodo = "POST";
        req.endereco = par.endereco() + QString::fromLatin1(caminho);
        req.defineCorpoJson(rede::Json::object());
        const Resultado r = chama(cliente, req);
        EXPECT_EQ(r.levantou, c.levanta);
        EXPECT_EQ(r.status, c.status);
        // The client's record of the last answer must agree with what the call returned or raised.
        EXPECT_EQ(cliente.ultimaResposta().status, c.status);
        // A null text marks the case at the limit: its body is checked by size, 65536 bytes, which
        // is still accepted.
        if (c.texto) {
            EXPECT_EQ(s(r.texto), c.texto);
        } else {
            EXPECT_EQ(cliente.ultimaResposta().corpo.size(), 64 * 1024);
        }
        EXPECT_THAT(s(r.mensagem), HasSubstr(c.mensagem));
        semSegredos(r.mensagem);
        if (c.status == 0) {
            EXPECT_EQ(cliente.ultimaResposta().mensagem, r.mensagem);  // nothing of it as if it were whole
            EXPECT_TRUE(cliente.ultimaResposta().corpo.isEmpty());
        }
    }
}

// A body that Qt refuses as a possible bomb (12 MB of zeros in 12 KB, well
// under the limit) is cut short: no answer, though the status line came.
TEST(ClienteHttp, corpoRecusadoPeloQtNaoEhResposta) {
    Ambiente amb;
    ParLocal par;
    // A redirect status goes through the same check, so a body cut short is not taken for a
    // redirect either.
    for (const int status : {200, 302}) {
        SCOPED_TRACE(status);
        // qCompress puts four bytes of length before the zlib data. Dropping them leaves a plain
        // zlib stream, which is what "deflate" announces in Content-Encoding.
        RespostaRoteiro bomba = RespostaRoteiro::texto(status, qCompress(QByteArray(12 * 1024 * 1024, '0'), 9).mid(4),
                                                       "application/octet-stream");
        bomba.cabecalhos = {{"Content-Encoding", "deflate"}};
        par.responde("GET", "/bomba", bomba);
        rede::ClienteHttp cliente;
        rede::RequisicaoHttp req;
        req.endereco = par.endereco() + QStringLiteral("/bomba");
        const Resultado r = chama(cliente, req);
        EXPECT_TRUE(r.levantou);
        EXPECT_EQ(r.status, 0);
        // The whole message is compared: it is the one for a connection closed early, without
        // mention of the 200 or 302 that had arrived.
        EXPECT_EQ(s(r.mensagem),
                  "A conexão com " + s(par.endereco()) + " foi encerrada antes de a resposta chegar inteira.");
        EXPECT_EQ(cliente.ultimaResposta().status, 0);
        EXPECT_TRUE(cliente.ultimaResposta().corpo.isEmpty());
    }
}

TEST(ClienteHttp, semRespostaNoTempoLimiteVoltaComStatusZero) {
    Ambiente amb;
    ParLocal par;
    par.responde("GET", "/lento", modo(Modo::nuncaResponde));
    rede::ClienteHttp cliente;
    rede::RequisicaoHttp req;
    req.endereco = par.endereco() + QStringLiteral("/lento");
    // The limit set on this request alone, shown in the message as 0.3 s.
    req.defineTempoLimite(300);
    QElapsedTimer relogio;
    relogio.start();
    const Resultado r = chama(cliente, req);
    // Two seconds of slack for a busy machine; without the limit the peer would never end the
    // call.
    EXPECT_LT(relogio.elapsed(), 300 + 2000);
    EXPECT_TRUE(r.levantou);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(s(r.mensagem),
                HasSubstr("O serviço " + s(par.endereco()) + " não respondeu dentro do tempo limite (0.3 s)."));
}

// A peer that sends the headers and then a byte every 100 ms would take 10 s;
// the call ends at the settings' deadline for the whole call.
TEST(ClienteHttp, respostaAGotasTerminaNoPrazoDaChamada) {
    Ambiente amb;
    amb.configuracao.define(QStringLiteral("rede/prazo_chamada_ms"), 400);
    ParLocal par;
    // The limit of 0 leaves the call without one of its own, so the 400 ms from the settings are
    // what ends it. Each byte arrives well inside any reading limit, so only a deadline on the
    // whole call can stop it.
    const auto [r, ms] = chamaAGotas(par, 100, 0);
    EXPECT_LT(ms, 400 + 2000);
    EXPECT_TRUE(r.levantou);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s(r.mensagem), "O serviço " + s(par.endereco()) + " não respondeu dentro do tempo limite (0.4 s).");
}

// The whole call's deadline follows from the call's own limits (connection
// and reading, and a second more), within the settings' deadline: a peer that
// trickles a byte every 100 ms never lets a 0.5 s call run past 2 s.
TEST(ClienteHttp, respostaAGotasTerminaPertoDoLimiteDaPropriaChamada) {
    const struct {
        int limiteMs;
        int configuradoMs;  // 0: the default setting
        int prazoMs;
        const char* segundos;
    } casos[] = {{500, 0, 2000, "2"}, {300, 0, 1600, "1.6"}, {5000, 1500, 1500, "1.5"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.limiteMs);
        // Built again for each case, so a deadline configured for one does not stay for the next.
        Ambiente amb;
        if (c.configuradoMs > 0) amb.configuracao.define(QStringLiteral("rede/prazo_chamada_ms"), c.configuradoMs);
        ParLocal par(ParLocal::Opcoes{.comprime = false});  // each byte leaves as it is written
        // 200 bytes take about 20 s, far beyond the longest deadline of the cases.
        const auto [r, ms] = chamaAGotas(par, 200, c.limiteMs);
        EXPECT_LT(ms, c.prazoMs + 2000);
        EXPECT_TRUE(r.levantou);
        EXPECT_EQ(s(r.mensagem),
                  "O serviço " + s(par.endereco()) + " não respondeu dentro do tempo limite (" + c.segundos + " s).");
    }
}

TEST(ClienteHttp, conexaoRecusadaTemMensagemPropria) {
    Ambiente amb;
    QString endereco;
    {
        // The peer is destroyed at the end of the block and its address outlives it, so the call
        // goes to a port where nothing listens.
        ParLocal fechado;  // a port that was just free again
        endereco = fechado.endereco();
    }
    rede::ClienteHttp cliente;
    rede::RequisicaoHttp req;
    req.endereco = endereco + QStringLiteral("/x");
    const Resultado r = chama(cliente, req);
    EXPECT_EQ(r.status, 0);
    // The refusal has a message of its own, different from the one for a time limit.
    EXPECT_THAT(s(r.mensagem), HasSubstr("Conexão recusada por " + s(endereco)));
}

TEST(ClienteHttp, requisicaoComoRecebidaPeloPar) {
    Ambiente amb;
    ParLocal par;
    // A value with a letter outside ASCII and the characters that would otherwise split an
    // address: unencoded, "/" would add a path segment, "?" start the query and "&" separate
    // parameters.
    const QString valor = QStringLiteral("São/x?y=1&z");
    const QByteArray caminho = "/pedidos/S%C3%A3o%2Fx%3Fy%3D1%26z";
    par.responde("POST", caminho, RespostaRoteiro::texto(200, "{}"));
    par.responde("POST", "/token", RespostaRoteiro::texto(200, "{}"));
    par.responde("GET", "/leitura", RespostaRoteiro::texto(200, "{}"));

    rede::ClienteHttp cliente;
    cliente.autenticacaoBasica(QStringLiteral("usuário"), QString::fromUtf8(SENHA));
    rede::RequisicaoHttp json;
    json.metodo = "POST";
    // Only the values are encoded, each on its own; the separators around them must stay as they
    // are.
    json.endereco = par.endereco() + QStringLiteral("/pedidos/") + rede::codificaComponente(valor) +
                    QStringLiteral("?cnpj=") + rede::codificaComponente(QStringLiteral("12.345/0001 x"));
    json.adicionaCabecalho("X-Grupo", "grupo 1");
    rede::Json corpo = rede::Json::object();
    corpo["operationCode"] = "OP";
    corpo["userCode"] = "usuário";
    corpo["uuid"] = 7;
    json.defineCorpoJson(corpo);
    cliente.executa(json);

    // The fields are added out of alphabetical order, which lets the body below show that they are
    // sent in the order given.
    rede::RequisicaoHttp formulario;
    formulario.metodo = "POST";
    formulario.endereco = par.endereco() + QStringLiteral("/token");
    formulario.adicionaCampo(QStringLiteral("password"), QString::fromUtf8(SENHA));
    formulario.adicionaCampo(QStringLiteral("username"), QStringLiteral("José"));
    formulario.adicionaCampo(QStringLiteral("grant_type"), QStringLiteral("password"));
    // Setting a token replaces the basic authentication of the first call on the same client, and
    // semAutenticacao later removes both.
    cliente.tokenPortador(QString::fromUtf8(TOKEN));
    cliente.executa(formulario);

    rede::RequisicaoHttp leitura;  // the reset state: GET with the body "{}"
    leitura.endereco = par.endereco() + QStringLiteral("/leitura");
    leitura.defineCorpoJson(rede::Json::object());
    cliente.semAutenticacao();
    cliente.executa(leitura);

    // Requests are recorded in order of arrival, so 0, 1 and 2 are the three calls above.
    const auto r = par.recebidas();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].metodo, "POST");
    // The path is compared still encoded, so %2F proves that the slash travelled as part of the
    // value.
    EXPECT_EQ(r[0].caminho, caminho);
    EXPECT_EQ(r[0].consulta, "cnpj=12.345%2F0001%20x");
    EXPECT_EQ(r[0].cabecalho("Accept"), "application/json, text/plain;q=0.9, text/html;q=0.8");
    EXPECT_EQ(r[0].cabecalho("Accept-Charset"), "utf-8, *;q=0.8");
    EXPECT_EQ(r[0].cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(r[0].cabecalho("X-Grupo"), "grupo 1");
    // The user name and password are joined as UTF-8 before the Base64 step; another encoding of
    // "á" would give a different header.
    EXPECT_EQ(r[0].cabecalho("Authorization"), "Basic " + QByteArray("usuário:").append(SENHA).toBase64());
    EXPECT_EQ(r[0].corpo, QByteArray(R"({"operationCode":"OP","userCode":"usuário","uuid":7})"));

    EXPECT_EQ(r[1].cabecalho("Content-Type"), "application/x-www-form-urlencoded");
    // In the form "@" becomes %40 and "é" its two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(r[1].corpo, "password=s3nh%40-secreta&username=Jos%C3%A9&grant_type=password");
    EXPECT_EQ(r[1].cabecalho("Authorization"), QByteArray("Bearer ") + TOKEN);

    EXPECT_EQ(r[2].metodo, "GET");
    // A GET with a body is unusual, and the peer must still receive it. On failure the request is
    // printed in its masked form.
    EXPECT_EQ(r[2].corpo, "{}") << ::testing::PrintToString(r[2]);
    EXPECT_FALSE(r[2].temCabecalho("Authorization"));

    // The record prints masked.
    const std::string impresso = ::testing::PrintToString(r[1]);
    // Searching for "s3nh" finds the password in both its raw and its encoded form, as the two
    // differ only after that point. The user name stays readable, so the masking picks out fields
    // and does not hide the whole body.
    EXPECT_THAT(impresso, Not(HasSubstr("s3nh")));
    EXPECT_THAT(impresso, Not(HasSubstr(TOKEN)));
    EXPECT_THAT(impresso, HasSubstr("password=***"));
    EXPECT_THAT(impresso, HasSubstr("username=Jos%C3%A9"));
    EXPECT_THAT(s(r[0].descricaoMascarada()), HasSubstr(R"("uuid":***)"));
}

TEST(ClienteHttp, httpsComAutoridadeDoTesteConfiadaPelaConfiguracao) {
    Ambiente amb;
    // Giving the peer an authority makes it serve https with a certificate issued by it. The
    // client trusts that authority only through the settings made by Ambiente.
    ParLocal par(ParLocal::Opcoes{&amb.ca});
    par.responde("GET", "/ok", RespostaRoteiro::texto(200, R"({"success":true})"));
    rede::ClienteHttp cliente;
    rede::RequisicaoHttp req;
    req.endereco = par.endereco() + QStringLiteral("/ok");
    EXPECT_EQ(cliente.executa(req).status, 200);

    // A setting naming an unreadable file is reported at the call.
    amb.configuracao.define(QStringLiteral("rede/autoridade_extra"), QStringLiteral("/nao/existe/ca.pem"));
    // A new client, so that nothing kept by the one that already connected can influence the
    // result.
    rede::ClienteHttp semArquivo;
    EXPECT_EQ(s(chama(semArquivo, req).mensagem),
              "Não foi possível ler a autoridade certificadora em /nao/existe/ca.pem.");
    // Still the single request of the first call: the unreadable file stops the second one before
    // it reaches the peer.
    EXPECT_TRUE(par.recebidas().size() == 1u);

    // Without the setting the same peer is not trusted.
    amb.configuracao.remove(QStringLiteral("rede/autoridade_extra"));
    rede::ClienteHttp semConfianca;
    const Resultado r = chama(semConfianca, req);
    // Status 0 and not an HTTP error: the connection fails before there is any answer.
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(s(r.mensagem), HasSubstr("não foi emitido por uma autoridade confiável"));
}

TEST(ClienteHttp, certificadoDeOutraAutoridadeOuDeOutroNomeFalhaSemEnviarNada) {
    Ambiente amb;
    apoio::AutoridadeTeste outra(QStringLiteral("Outra autoridade"));
    // Issued by the trusted authority, but for a name that is not the one in the peer's address,
    // so only the name check can refuse it.
    const apoio::ParChaves& outroNome = amb.ca.emiteServidor({QStringLiteral("DNS:servico.exemplo")}, "outro-nome");
    // The address matches, but the authority may not vouch for the other name.
    const apoio::ParChaves& foraDoLoopback = amb.ca.emiteServidor(
        {QStringLiteral("IP:127.0.0.1"), QStringLiteral("DNS:banco.exemplo.com.br")}, "fora-do-loopback");
    // Each case breaks one check alone, and its message must say which. The options point to the
    // keys above, which have to live as long as the peers that use them.
    struct Caso {
        const char* nome;
        ParLocal::Opcoes opcoes;
        const char* problema;
    } casos[] = {
        {"outra autoridade", {&outra}, "não foi emitido por uma autoridade confiável"},
        {"outro nome", {&amb.ca, &outroNome}, "o certificado não vale para o nome do servidor"},
        {"nome que a autoridade não garante",
         {&amb.ca, &foraDoLoopback},
         "o certificado não passou na verificação da cadeia de certificação"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ParLocal par(c.opcoes);
        par.responde("POST", "/dados", RespostaRoteiro::texto(200, "{}"));
        rede::ClienteHttp cliente;
        cliente.autenticacaoBasica(QStringLiteral("u"), QString::fromUtf8(SENHA));
        rede::RequisicaoHttp req;
        req.metodo = "POST";
        req.endereco = par.endereco() + QStringLiteral("/dados");
        // Content that must not leave the machine before the peer has proved who it is.
        req.defineCorpo("segredo=1", "text/plain");
        const Resultado r = chama(cliente, req);
        EXPECT_EQ(r.status, 0);
        EXPECT_THAT(s(r.mensagem), HasSubstr("Falha na conexão segura com " + s(par.endereco())));
        EXPECT_THAT(s(r.mensagem), HasSubstr(c.problema));
        semSegredos(r.mensagem);
        // The peer's record is empty: neither the body nor the credentials were sent, as the
        // secure connection was never completed.
        EXPECT_TRUE(par.recebidas().empty());
    }
}

TEST(ClienteHttp, certificadoDoClienteExigidoPeloPar) {
    Ambiente amb;
    // The last option makes the peer demand a certificate from the client; the null pointer leaves
    // it with its usual server certificate.
    ParLocal par(ParLocal::Opcoes{&amb.ca, nullptr, true});
    par.responde("GET", "/cadastro", RespostaRoteiro::texto(200, "<ok/>", "application/xml"));
    rede::RequisicaoHttp req;
    req.endereco = par.endereco() + QStringLiteral("/cadastro");

    rede::ClienteHttp semCertificado;
    // Without a certificate the call fails with a message that tells the user what is needed, not
    // just that the connection broke.
    const Resultado r = chama(semCertificado, req);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s(r.mensagem), "Falha na conexão segura com " + s(par.endereco()) +
                                 ": o servidor exige um certificado digital do cliente.");
    EXPECT_TRUE(par.recebidas().empty());

    rede::ClienteHttp comPem;
    comPem.certificadoCliente(amb.ca.cliente().arquivoCertificado, amb.ca.cliente().arquivoChave);
    EXPECT_EQ(comPem.executa(req).status, 200);

    // A well-formed certificate from an authority the peer does not trust. It is presented and
    // turned down, so the message differs from that of a client with none.
    apoio::AutoridadeTeste outra(QStringLiteral("Outra autoridade"));
    rede::ClienteHttp deOutraAutoridade;
    deOutraAutoridade.certificadoCliente(outra.cliente().arquivoCertificado, outra.cliente().arquivoChave);
    EXPECT_THAT(s(chama(deOutraAutoridade, req).mensagem),
                HasSubstr("o servidor recusou o certificado digital do cliente"));

    rede::ClienteHttp comPkcs12;
    comPkcs12.certificadoPkcs12(amb.ca.arquivoPkcs12Cliente(), apoio::AutoridadeTeste::senhaPkcs12());
    EXPECT_EQ(comPkcs12.executa(req).status, 200);
    // Only the calls with an accepted certificate, one from PEM files and one from PKCS#12,
    // reached the peer as requests.
    EXPECT_EQ(par.recebidas().size(), 2u);

    rede::ClienteHttp senhaErrada;
    try {
        // A wrong password shows when the certificate is loaded, before any call, and the message
        // must not repeat the password that was tried.
        senhaErrada.certificadoPkcs12(amb.ca.arquivoPkcs12Cliente(), QStringLiteral("errada"));
        FAIL() << "devia recusar o certificado";
    } catch (const rtl::Exception& e) {
        EXPECT_THAT(s(e.Message()), HasSubstr("arquivo ou senha incorretos"));
        EXPECT_THAT(s(e.Message()), Not(HasSubstr("errada")));
    }
}

// An empty answer with a Location header. The target goes in exactly as given, so a test can use a
// relative path, a full address or one with a control character.
RespostaRoteiro redireciona(int status, const QString& destino) {
    RespostaRoteiro r = RespostaRoteiro::texto(status, "");
    r.cabecalhos.append({"Location", destino.toUtf8()});
    return r;
}

TEST(ClienteHttp, redirecionamentosSoParaAMesmaOrigemComCredenciais) {
    Ambiente amb;
    // Two peers on http differ only in port, which is enough to make them different origins.
    ParLocal http, outro;
    ParLocal https(ParLocal::Opcoes{&amb.ca});
    // The same https peer under another host name: the address differs by name alone, and that
    // counts as another host.
    const QString httpsLocalhost = QStringLiteral("https://localhost:%1").arg(https.porta());
    http.responde("POST", "/mesma", redireciona(307, QStringLiteral("/destino?x=1")));
    http.responde("POST", "/destino", RespostaRoteiro::texto(200, "chegou"));
    http.responde("POST", "/outra-porta", redireciona(302, outro.endereco() + QStringLiteral("/destino")));
    http.responde("POST", "/para-https", redireciona(308, https.endereco() + QStringLiteral("/seguro")));
    http.responde("POST", "/para-outro-host", redireciona(308, httpsLocalhost + QStringLiteral("/seguro")));
    https.responde("POST", "/para-http", redireciona(301, http.endereco() + QStringLiteral("/destino")));
    https.responde("POST", "/seguro", RespostaRoteiro::texto(200, "seguro"));
    outro.responde("POST", "/destino", RespostaRoteiro::texto(200, "não devia chegar"));

    rede::ClienteHttp cliente;
    cliente.autenticacaoBasica(QStringLiteral("u"), QString::fromUtf8(SENHA));
    auto post = [&](const QString& endereco) {
        rede::RequisicaoHttp req;
        req.metodo = "POST";
        req.endereco = endereco;
        req.defineCorpo("corpo", "text/plain");
        return chama(cliente, req);
    };

    // A relative target stays on the same origin, so the request is repeated there with its
    // method, its body and its credentials.
    Resultado r = post(http.endereco() + QStringLiteral("/mesma"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(s(r.texto), "chegou");
    auto recebidas = http.recebidas();
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_EQ(recebidas[1].consulta, "x=1");
    EXPECT_EQ(recebidas[1].corpo, "corpo");  // 307 keeps method and body
    EXPECT_TRUE(recebidas[1].temCabecalho("Authorization"));

    // http to https on the same host is followed, without the credentials.
    r = post(http.endereco() + QStringLiteral("/para-https"));
    EXPECT_EQ(s(r.texto), "seguro");
    // The peer's record shows the request was followed across the change to https, and the next
    // check that the password did not go along.
    ASSERT_EQ(https.recebidas().size(), 1u);
    EXPECT_FALSE(https.recebidas()[0].temCabecalho("Authorization"));

    struct Recusa {
        const char* nome;
        QString endereco;
    } recusas[] = {
        {"outra porta", http.endereco() + QStringLiteral("/outra-porta")},
        {"https para http", https.endereco() + QStringLiteral("/para-http")},
        {"outro host", http.endereco() + QStringLiteral("/para-outro-host")},
    };
    // Clears what was recorded, as /destino and /seguro were rightly reached above and the checks
    // below look for them. The scripted answers remain, since the refused redirects still come
    // from them.
    http.limpa();
    https.limpa();
    for (const Recusa& c : recusas) {
        SCOPED_TRACE(c.nome);
        r = post(c.endereco);
        EXPECT_EQ(r.status, 0);
        // The three refusals share one message: another port, a step down from https to http, and
        // another host name.
        EXPECT_THAT(s(r.mensagem), HasSubstr("recusado: o serviço só pode redirecionar para o mesmo servidor"));
    }
    EXPECT_TRUE(outro.recebidas().empty());
    // The peers did receive the first request of each case, so the lists are not empty; what must
    // be absent is the request to the redirect's target.
    for (const auto& q : http.recebidas()) EXPECT_NE(q.caminho, "/destino");
    for (const auto& q : https.recebidas()) EXPECT_NE(q.caminho, "/seguro");
}

// A control character from a peer or a setting never reaches the request
// line or a header: a token's CR LF would start a header of its own. The call
// stops before anything is sent, naming the header and never its value.
TEST(ClienteHttp, caractereDeControleNaoEntraEmCabecalhoNemEndereco) {
    Ambiente amb;
    ParLocal par;
    par.responde("GET", "/dados", RespostaRoteiro::texto(200, "{}"));
    // The address without the injected part, as the messages are expected to quote it.
    const QString origem = par.endereco();
    using Poe = std::function<void(rede::ClienteHttp&, rede::RequisicaoHttp&, const QByteArray&)>;
    // One place where outside text enters a request: poe writes the control character there, and
    // mensagem is the full text expected.
    struct Lugar {
        const char* nome;
        Poe poe;
        QString mensagem;
    };
    // The %1 is filled with the header's name in each case, so the messages differ only in the
    // header they point to.
    const QString cabecalho = QStringLiteral("O cabeçalho %1 da requisição a ") + origem +
                              QStringLiteral(" contém um caractere de controle; a requisição não foi enviada.");
    const Lugar lugares[] = {
        {"token do login",
         [](rede::ClienteHttp& c, rede::RequisicaoHttp&, const QByteArray& x) {
             c.tokenPortador(QString::fromLatin1("tk" + x + "X-Injetado: sim"));
         },
         cabecalho.arg(QStringLiteral("Authorization"))},
        {"cabeçalho de configuração",
         [](rede::ClienteHttp&, rede::RequisicaoHttp& r, const QByteArray& x) {
             r.adicionaCabecalho("X-App-Trafegus", "773" + x + "X-Injetado: sim");
         },
         cabecalho.arg(QStringLiteral("X-App-Trafegus"))},
        {"tipo do corpo",
         [](rede::ClienteHttp&, rede::RequisicaoHttp& r, const QByteArray& x) {
             r.defineCorpo("{}", "application/json" + x + "X-Injetado: sim");
         },
         cabecalho.arg(QStringLiteral("Content-Type"))},
        {"nome de cabeçalho",
         [](rede::ClienteHttp&, rede::RequisicaoHttp& r, const QByteArray& x) {
             r.adicionaCabecalho("X-Grupo" + x + "X-Injetado", "sim");
         },
         QStringLiteral("Um nome de cabeçalho da requisição a ") + origem +
             QStringLiteral(" contém um caractere de controle; a requisição não foi enviada.")},
        {"endereço",
         [](rede::ClienteHttp&, rede::RequisicaoHttp& r, const QByteArray& x) {
             r.endereco += QString::fromLatin1(x + "X-Injetado: sim");
         },
         QStringLiteral("O endereço do serviço contém um caractere de controle; a requisição não foi enviada.")},
    };
    // The zero byte needs its length given, because a C string would end at it and the case would
    // be empty. The tab is refused like the rest.
    const QByteArray controles[] = {"\r\n", "\n", "\r", QByteArray("\0", 1), "\x01", "\t", "\x1f", "\x7f"};
    for (const Lugar& l : lugares) {
        for (const QByteArray& controle : controles) {
            // The character is shown in hexadecimal, since most of these would be invisible or
            // break the line in the test's output.
            SCOPED_TRACE(std::string(l.nome) + " " + controle.toHex().toStdString());
            rede::ClienteHttp cliente;
            rede::RequisicaoHttp req;
            // Each round starts from a correct address, as one of the places appends to it.
            req.endereco = par.endereco() + QStringLiteral("/dados");
            l.poe(cliente, req, controle);
            const Resultado r = chama(cliente, req);
            EXPECT_TRUE(r.levantou);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.mensagem, l.mensagem);
            EXPECT_EQ(cliente.ultimaResposta().mensagem, l.mensagem);
            // The text after the control character must not be quoted, as in the real case it
            // could be part of a token.
            EXPECT_THAT(s(r.mensagem), Not(HasSubstr("Injetado")));
        }
    }
    // Five places by eight characters make 40 calls, and none of them reached the peer.
    EXPECT_TRUE(par.recebidas().empty());

    // Basic authentication travels encoded: a password with CR LF is sent as it is.
    rede::ClienteHttp cliente;
    cliente.autenticacaoBasica(QStringLiteral("u"), QStringLiteral("linha\r\nX-Injetado: sim"));
    rede::RequisicaoHttp req;
    req.endereco = par.endereco() + QStringLiteral("/dados");
    // Base64 has no control characters in its output, so the line break stays inside the encoded
    // value and cannot begin a header. The check above must therefore leave basic authentication
    // alone.
    EXPECT_EQ(cliente.executa(req).status, 200);
    ASSERT_EQ(par.recebidas().size(), 1u);
    EXPECT_FALSE(par.recebidas()[0].temCabecalho("X-Injetado"));
    EXPECT_EQ(par.recebidas()[0].cabecalho("Authorization"),
              "Basic " + QByteArray("u:linha\r\nX-Injetado: sim").toBase64());

    // A redirect whose address carries one is not followed.
    par.responde("GET", "/volta", redireciona(302, QStringLiteral("/dados\x01x")));
    req.endereco = par.endereco() + QStringLiteral("/volta");
    const Resultado r = chama(cliente, req);
    EXPECT_EQ(s(r.mensagem),
              "O redirecionamento de " + s(origem) + " contém um caractere de controle e não foi seguido.");
    // The second request is the one to /volta itself; a third would mean the redirect had been
    // followed.
    EXPECT_EQ(par.recebidas().size(), 2u);
}

TEST(ClienteHttp, umaRequisicaoPorVez) {
    Ambiente amb;
    ParLocal par;
    RespostaRoteiro lenta = RespostaRoteiro::texto(200, "{}");
    // Long enough for the timer at 50 ms to fire while the first call is still waiting for its
    // answer.
    lenta.atrasoMs = 200;
    par.responde("GET", "/lenta", lenta);
    rede::ClienteHttp cliente;
    rede::RequisicaoHttp req;
    req.endereco = par.endereco() + QStringLiteral("/lenta");
    QString recusa;
    // A timer that fires inside the call's own loop tries a second request.
    QTimer::singleShot(50, [&] {
        // The exception is caught inside the timer's function because Qt does not support
        // exceptions that pass through its event loop.
        try {
            cliente.executa(req);
        } catch (const rtl::Exception& e) {
            recusa = e.Message();
        }
    });
    // The outer call must still finish with its own answer: the refused request neither replaces
    // nor interrupts it, and it never reaches the peer.
    EXPECT_EQ(cliente.executa(req).status, 200);
    EXPECT_THAT(s(recusa), HasSubstr("Já há uma requisição em andamento"));
    EXPECT_EQ(par.recebidas().size(), 1u);
}

}  // namespace

namespace {

TEST(ClienteHttp, cookiesDoServicoVoltamNasChamadasSeguintes) {
    Ambiente amb;
    ParLocal par;
    RespostaRoteiro entrada = RespostaRoteiro::texto(200, "{}");
    // Path=/ makes the cookie valid for the whole service, so it applies to /consulta although
    // /entrada set it.
    entrada.cabecalhos.append({QByteArray("Set-Cookie"), QByteArray("sessao=abc123; Path=/")});
    par.responde("GET", "/entrada", entrada);
    par.responde("GET", "/consulta", RespostaRoteiro::texto(200, "{}"));
    rede::ClienteHttp cliente;
    rede::RequisicaoHttp req;
    req.endereco = par.endereco() + QStringLiteral("/entrada");
    cliente.executa(req);
    req.endereco = par.endereco() + QStringLiteral("/consulta");
    cliente.executa(req);
    const auto r = par.recebidas();
    ASSERT_EQ(r.size(), 2u);
    // Only the name and value go back; the Path attribute is an instruction to the client.
    EXPECT_EQ(r[1].cabecalho("Cookie"), "sessao=abc123");
    rede::ClienteHttp outro;  // another client starts without them
    outro.executa(req);
    // Index 2 is the third request, made by the other client: cookies belong to the client that
    // received them and are not shared in the process.
    EXPECT_FALSE(par.recebidas()[2].temCabecalho("Cookie"));
}

}  // namespace
