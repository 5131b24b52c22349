#include <gmock/gmock.h>

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <mutex>

#include "boleto/BrCode.h"
#include "boleto/UQrCode.h"
#include "boleto/cbTitulo.h"
#include "host/pares/AutoridadeTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/PspPixTeste.h"
#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rtl/Excecoes.h"

using apoio::PspPixTeste;
using apoio::RequisicaoRecebida;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const QString CLIENT_ID = QStringLiteral("cliente-pix-341");
// Holds a '+' and a '/' on purpose: in a form body a bare '+' reads as a space, so the token
// request must send them as %2B and %2F.
const QString SECRET = QStringLiteral("s3gr3d0+PIX/341");
const QString CHAVE = QStringLiteral("chave-pix@empresa.com.br");
// 32 letters and digits, inside the 26 to 35 that a PIX txid may have; the tests below go just
// outside that range with 25 and 36.
const QString TXID_ANTERIOR = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
// 36 characters long, a length that the reuse test finds again inside the QR code payload.
const QString LOCATION_ANTERIOR = QStringLiteral("pix.psp-teste.local/qr/v2/cob/000099");
constexpr int AMBIENTE = 2;

// Both overloads give std::string, which the gmock matchers search and which a failed check prints
// as text. A QString becomes UTF-8, so accented messages compare equal to the literals of this
// source.
std::string s(const QString& t) { return t.toStdString(); }
std::string s(const QByteArray& t) { return t.toStdString(); }

// The run's CA trusted through the settings file, and the PSP stand-in
// as the settings' environment 2.
struct AmbientePix {
    apoio::AutoridadeTeste ca;
    apoio::ConfiguracaoTeste configuracao{&ca};
    PspPixTeste psp{ca, CLIENT_ID, SECRET};

    AmbientePix() { configura(AMBIENTE, psp); }
    // Points one environment number at a PSP by writing its two settings keys, for instance
    // pix341/api_2 and pix341/token_2. Calling it again for the same number redirects that
    // environment, which the TLS test uses to put another server in place of psp.
    void configura(int ambiente, const PspPixTeste& p) {
        configuracao.define(QStringLiteral("pix341/api_%1").arg(ambiente), p.enderecoApi());
        configuracao.define(QStringLiteral("pix341/token_%1").arg(ambiente), p.enderecoToken());
    }

    // Leaves TXID, idLocation and Vencimento alone, so a test that needs an earlier charge or a
    // due date sets them afterwards. The key and certificate are given as the paths of the CA's
    // files, so this object must outlive the calls made with the title.
    void preenche(boleto::TcbTitulo& t) const {
        boleto::TEmissaoQrCode& e = *t.EmissaoQrCode;
        e.Gerar = 1;
        e.ChavePIX = CHAVE;
        e.RecebedorNome = QStringLiteral("Comércio Exemplo Ltda");
        e.RecebedorCEP = QStringLiteral("01310100");
        e.RecebedorCidade = QStringLiteral("São Paulo");
        e.RecebedorUF = QStringLiteral("SP");
        e.Ambiente = AMBIENTE;
        e.TimeOut = 15000;
        e.CodigoBanco = 341;
        e.ClientID = CLIENT_ID;
        e.ClientSecret = SECRET;
        e.ArqChavePrivada = ca.cliente().arquivoChave;
        e.ArqCertificado = ca.cliente().arquivoCertificado;
        // The punctuation here and the blanks around the name below are part of the test: the
        // request must carry 12345678909 and "Francisco da Silva".
        e.CompradorDocumento = QStringLiteral("123.456.789-09");
        e.CompradorNome = QStringLiteral(" Francisco da Silva ");
        // Equal to the default amount of cobrancaAnterior, as ChavePIX is to its default key;
        // change one without the other and the case that reuses a charge stops matching.
        e.ValorOriginal = 123.45;
        e.TempoExpiracao = 3600;
    }

    // The default prefix keeps to the charge API, so token requests are not counted.
    std::vector<RequisicaoRecebida> pedidos(const char* metodo, const char* prefixo = "/pix/v2/") const {
        return psp.recebidas(metodo, prefixo);
    }
};

// Gives the message of an rtl::Exception, or an empty text when f returns normally. An exception
// of another type passes through and fails the test.
QString erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return {};
}

// The CRC is the payload's last four characters and covers everything before them, its own tag and
// length "6304" included; that is why only four characters are cut off. The value is padded to
// four upper-case hex digits: 0xA3 must appear as "00A3".
bool crcConfere(const QString& payload) {
    const QString sem = payload.chopped(4);
    return sem.endsWith(QLatin1String("6304")) &&
           payload.right(4) ==
               QStringLiteral("%1").arg(boleto::crc16CcittFalse(sem.toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
}

// Takes what follows the last slash, so it suits requests whose path ends in the txid.
QString txidDoCaminho(const RequisicaoRecebida& r) {
    return QString::fromUtf8(r.caminho.mid(r.caminho.lastIndexOf('/') + 1));
}

// The defaults describe a charge that matches what preenche asks for, so a case names only the
// argument in which it differs.
PspPixTeste::Cobranca cobrancaAnterior(const char* status = "ATIVA", const char* valor = "123.45",
                                       const QString& chave = CHAVE) {
    PspPixTeste::Cobranca c;
    c.status = QString::fromLatin1(status);
    c.valor = QString::fromLatin1(valor);
    c.chave = chave;
    c.location = LOCATION_ANTERIOR;
    return c;
}

TEST(CobrancaPix, novaCobrancaImediataPedeOTokenComOCertificadoECriaACobranca) {
    AmbientePix a;
    boleto::TcbTitulo t;
    a.preenche(t);
    const boleto::TQrCodePIX& qr = t.GerarCobrancaImediataPix();
    // Compares addresses: the routine hands back the title's own QRCodePix, not a copy of it.
    EXPECT_EQ(&qr, &*std::as_const(t.QRCodePix));

    const auto todas = a.psp.recebidas();
    // Fatal, since the entries are indexed below.
    ASSERT_EQ(todas.size(), 2u);
    // The token first, over the TLS connection the stand-in only accepts with
    // the client's certificate, its credentials in the form body.
    EXPECT_EQ(todas[0].metodo, "POST");
    EXPECT_EQ(todas[0].caminho, PspPixTeste::caminhoToken);
    EXPECT_EQ(s(todas[0].corpo),
              "grant_type=client_credentials&client_id=cliente-pix-341&client_secret=s3gr3d0%2BPIX%2F341");
    EXPECT_FALSE(todas[0].temCabecalho("Authorization"));

    const RequisicaoRecebida& put = todas[1];
    EXPECT_EQ(put.metodo, "PUT");
    const QString txid = txidDoCaminho(put);
    // The txid is made on this side and sent in the path, so its form is checked here: 32
    // upper-case hex digits fit the PIX limits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(txid).hasMatch()) << s(txid);
    EXPECT_EQ(s(put.caminho), "/pix/v2/cob/" + s(txid));
    EXPECT_EQ(s(put.cabecalho("Authorization")), "Bearer " + s(a.psp.tokensEmitidos().value(0)));
    EXPECT_EQ(s(put.cabecalho("Content-Type")), "application/json");
    // Compared as a whole text, so the order of the keys counts too, and the amount must be a
    // string with two decimals.
    EXPECT_EQ(s(put.corpo),
              R"({"calendario":{"expiracao":3600},"devedor":{"cpf":"12345678909","nome":"Francisco da Silva"},)"
              R"("valor":{"original":"123.45"},"chave":"chave-pix@empresa.com.br"})");

    const auto criada = a.psp.cobranca(QStringLiteral("cob"), txid);
    ASSERT_TRUE(criada);
    EXPECT_EQ(s(qr.IdTX), s(txid));
    EXPECT_EQ(s(qr.idLocation), s(criada->location));
    EXPECT_EQ(s(qr.QrCode), s(criada->pixCopiaECola.trimmed()));  // the answer's text, trimmed
    EXPECT_NE(criada->pixCopiaECola, qr.QrCode);
    // The new txid goes out through QRCodePix only. Were it left in EmissaoQrCode, the second call
    // below would take it for an earlier charge and query it.
    EXPECT_TRUE(t.EmissaoQrCode->TXID.isEmpty());

    // Amount changeable by the payer, no debtor, the PSP's default expiry;
    // each charge its own txid.
    a.psp.limpa();
    // CompradorDocumento stays filled: the empty name alone is enough to leave the debtor out of
    // the body.
    t.EmissaoQrCode->CompradorNome.clear();
    t.EmissaoQrCode->TempoExpiracao = 0;
    t.EmissaoQrCode->AlterarValor = true;
    t.EmissaoQrCode->ValorOriginal = 10;
    t.GerarCobrancaImediataPix();
    const auto puts = a.pedidos("PUT");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(s(puts[0].corpo),
              R"({"valor":{"original":"10.00","modalidadeAlteracao":1},"chave":"chave-pix@empresa.com.br"})");
    EXPECT_NE(txidDoCaminho(puts[0]), txid);
    EXPECT_EQ(t.QRCodePix->IdTX, txidDoCaminho(puts[0]));
}

// An earlier charge is used again only if the PSP still has it as ATIVA with the same amount and
// key, and its saved location can go into a QR code. Each of the other cases breaks one of these
// conditions and must end in a new charge under a new txid, without an error.
TEST(CobrancaPix, cobrancaImediataAnteriorSoServeAtivaComOMesmoValorEAMesmaChave) {
    struct Caso {
        const char* nome;
        std::optional<PspPixTeste::Cobranca> noPsp;
        QString txid, location;
        bool reaproveita;
        // Expected number of queries: 0 when the txid itself is unfit to be put in a path,
        // otherwise 1, even if the saved location already rules out reuse.
        int consultas;
    };
    const QString outraChave = QStringLiteral("outra-chave@empresa.com.br");
    // The location of 90 characters fails on a length of two digits: the field that holds it also
    // has 18 characters of "0014br.gov.bcb.pix" and 4 of the location's own tag and length, and 90
    // + 18 + 4 = 112 is over 99. The usual location gives 36 + 22 = 58.
    const std::vector<Caso> casos = {
        {"ativa, mesmo valor e chave", cobrancaAnterior(), TXID_ANTERIOR, LOCATION_ANTERIOR, true, 1},
        {"ativa, outro valor", cobrancaAnterior("ATIVA", "120.00"), TXID_ANTERIOR, LOCATION_ANTERIOR, false, 1},
        {"ativa, outra chave", cobrancaAnterior("ATIVA", "123.45", outraChave), TXID_ANTERIOR, LOCATION_ANTERIOR, false,
         1},
        {"concluída", cobrancaAnterior("CONCLUIDA"), TXID_ANTERIOR, LOCATION_ANTERIOR, false, 1},
        {"removida", cobrancaAnterior("REMOVIDA_PELO_USUARIO_RECEBEDOR"), TXID_ANTERIOR, LOCATION_ANTERIOR, false, 1},
        {"não encontrada", std::nullopt, TXID_ANTERIOR, LOCATION_ANTERIOR, false, 1},
        {"sem location guardada", cobrancaAnterior(), TXID_ANTERIOR, QString(), false, 1},
        {"location que não cabe no QR Code", cobrancaAnterior(), TXID_ANTERIOR, QString(90, QLatin1Char('x')), false,
         1},
        {"txid fora do padrão", cobrancaAnterior(), QStringLiteral("../cobv/") + TXID_ANTERIOR, LOCATION_ANTERIOR,
         false, 0},
        {"txid curto demais", cobrancaAnterior(), TXID_ANTERIOR.left(25), LOCATION_ANTERIOR, false, 0},
    };
    AmbientePix a;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        a.psp.reinicia();
        // The charge is registered under the malformed txids as well, so in those cases it is the
        // txid's form, not a missing charge, that has to prevent reuse.
        if (c.noPsp) a.psp.registraCobranca(QStringLiteral("cob"), c.txid, *c.noPsp);
        boleto::TcbTitulo t;
        a.preenche(t);
        t.EmissaoQrCode->TXID = c.txid;
        t.EmissaoQrCode->idLocation = c.location;
        t.GerarCobrancaImediataPix();

        const auto consultas = a.pedidos("GET");
        ASSERT_EQ(int(consultas.size()), c.consultas);
        if (c.consultas) {
            EXPECT_EQ(s(consultas[0].caminho), "/pix/v2/cob/" + s(c.txid));
        }
        EXPECT_EQ(a.psp.tokensEmitidos().size(), 1);  // one token for the query and the creation
        const auto puts = a.pedidos("PUT");
        // Holds on both paths: once the call succeeds, the earlier txid is used up and the current
        // one is in QRCodePix.
        EXPECT_TRUE(t.EmissaoQrCode->TXID.isEmpty());
        if (c.reaproveita) {
            EXPECT_TRUE(puts.empty());
            EXPECT_EQ(t.QRCodePix->IdTX, TXID_ANTERIOR);
            EXPECT_EQ(t.QRCodePix->idLocation, LOCATION_ANTERIOR);
            // A reused charge gets its payload built here from the saved location and the
            // receiver's name and city; no creation answer exists to take it from.
            EXPECT_EQ(s(t.QRCodePix->QrCode),
                      s(boleto::payloadCobrancaDinamica(LOCATION_ANTERIOR, QStringLiteral("Comércio Exemplo Ltda"),
                                                        QStringLiteral("São Paulo"))));
            // Tag 25 followed by the length 36 and the location.
            EXPECT_THAT(s(t.QRCodePix->QrCode), HasSubstr("2536" + s(LOCATION_ANTERIOR)));
            // Accents are dropped before the lengths are counted: "Comercio Exemplo Ltda" is 21
            // characters under tag 59 and "Sao Paulo" 9 under tag 60.
            EXPECT_THAT(s(t.QRCodePix->QrCode), HasSubstr("5921Comercio Exemplo Ltda6009Sao Paulo"));
            EXPECT_TRUE(crcConfere(t.QRCodePix->QrCode)) << s(t.QRCodePix->QrCode);
        } else {
            ASSERT_EQ(puts.size(), 1u);
            const QString novo = txidDoCaminho(puts[0]);
            // The earlier txid must not be used again, since the PSP may still hold a charge under
            // it.
            EXPECT_NE(novo, c.txid);
            EXPECT_EQ(t.QRCodePix->IdTX, novo);
            EXPECT_EQ(s(t.QRCodePix->QrCode), s(a.psp.cobranca(QStringLiteral("cob"), novo)->pixCopiaECola.trimmed()));
        }
    }
}

TEST(CobrancaPix, tokenPedidoDeNovoQuandoExpira) {
    AmbientePix a;
    // With a validity of zero, the token fetched for the query cannot serve the creation that
    // follows, so each request must carry its own.
    a.psp.defineValidadeToken(0);
    boleto::TcbTitulo t;
    a.preenche(t);
    t.EmissaoQrCode->TXID = TXID_ANTERIOR;  // a query, then a creation
    t.EmissaoQrCode->idLocation = LOCATION_ANTERIOR;
    t.GerarCobrancaImediataPix();
    const QStringList tokens = a.psp.tokensEmitidos();
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(s(a.pedidos("GET").at(0).cabecalho("Authorization")), "Bearer " + s(tokens[0]));
    EXPECT_EQ(s(a.pedidos("PUT").at(0).cabecalho("Authorization")), "Bearer " + s(tokens[1]));
}

// Whatever expires_in says, the token serves up to a day or not at all;
// nothing overflows on the way to milliseconds (the sanitizers would stop
// the run). Two calls: one token while it holds, two when it does not.
TEST(CobrancaPix, validadeDoTokenForaDaFaixaServeUmDiaOuNada) {
    // The texts go into the answer as raw JSON, so the escaped quotes make a JSON string: a number
    // in a string counts as a number, "muito" does not. 9223372036854775807 is the largest signed
    // 64-bit value, which times 1000 no longer fits, and 18446744073709551615 does not fit even
    // before that.
    const struct {
        const char* expiresIn;
        int tokens;
    } casos[] = {
        {"1e300", 1},
        {"9223372036854775807", 1},
        {"18446744073709551615", 1},
        {"\"9223372036854775807\"", 1},
        {"299.9", 1},
        {"-1e300", 2},
        {"-9223372036854775808", 2},
        {"\"-9223372036854775808\"", 2},
        {"\"muito\"", 2},
        {"null", 2},
    };
    AmbientePix a;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.expiresIn);
        a.psp.reinicia();
        a.psp.defineValidadeTokenJson(c.expiresIn);
        boleto::TcbTitulo t;
        a.preenche(t);
        t.EmissaoQrCode->TXID = TXID_ANTERIOR;  // a query, then a creation
        t.EmissaoQrCode->idLocation = LOCATION_ANTERIOR;
        t.GerarCobrancaImediataPix();
        EXPECT_EQ(a.pedidos("PUT").size(), 1u);
        // The query and the creation share one token when it holds; otherwise the creation asks
        // for a second.
        EXPECT_EQ(a.psp.tokensEmitidos().size(), c.tokens);
    }
}

// A PSP that echoes the requests in its problems (the token request's body,
// the bearer token): the refusal's description keeps the PSP's words but
// neither the secret nor the token, in ultimoProblema() and in the error of
// a server failure alike.
TEST(CobrancaPix, problemasDoPspQueEcoaOPedidoNaoMostramSegredos) {
    AmbientePix a;
    a.psp.ecoaPedidos(true);
    boleto::TcbTitulo t;
    a.preenche(t);
    // Uses the client without a title because ultimoStatus() and ultimoProblema() are read from it
    // after each call.
    boleto::ClientePix pix;
    boleto::PspItau psp;
    ASSERT_TRUE(boleto::ConfigurarPixItau(boleto::configuracaoPixDe(*t.EmissaoQrCode), pix, psp));
    // The key and the amount of the charge are set by hand, as ConfigurarPixItau gets only the
    // connection's configuration.
    pix.cobrancaSolicitada.chave = CHAVE;
    pix.cobrancaSolicitada.valorOriginal = 10;
    // First shows that the echo is there, then that the secrets are not; without the first check,
    // an empty text would pass.
    auto semSegredos = [&](const QString& texto) {
        EXPECT_THAT(s(texto), HasSubstr("client_id=cliente-pix-341"));  // the echo reached the text
        EXPECT_THAT(s(texto), Not(HasSubstr(s(SECRET))));
        // Looking for the whole secret is not enough: in the echoed form body its '+' and '/' are
        // percent-encoded, so only the plain characters at its start would still match.
        EXPECT_THAT(s(texto), Not(HasSubstr("s3gr3d0")));
        // Guards the loop below, which would check nothing without a token. Being fatal inside a
        // lambda, it leaves only the lambda, not the test.
        ASSERT_FALSE(a.psp.tokensEmitidos().isEmpty());
        for (const QString& token : a.psp.tokensEmitidos()) EXPECT_THAT(s(texto), Not(HasSubstr(s(token))));
    };

    a.psp.defineCriacao(PspPixTeste::Criacao::recusa);
    // A refusal with status 400 is reported by the false result and the problem text; the server
    // failure further down raises instead.
    EXPECT_FALSE(pix.CriarCobrancaImediata(TXID_ANTERIOR));
    EXPECT_EQ(pix.ultimoStatus(), 400);
    EXPECT_THAT(s(pix.ultimoProblema()),
                HasSubstr("status 400: Cobrança inválida - A requisição não respeita o schema."));
    semSegredos(pix.ultimoProblema());

    // The creation above was refused, so no charge exists under this txid.
    EXPECT_FALSE(pix.ConsultarCobrancaImediata(TXID_ANTERIOR, 0));  // not found
    EXPECT_EQ(pix.ultimoStatus(), 404);
    semSegredos(pix.ultimoProblema());

    a.psp.defineCriacao(PspPixTeste::Criacao::erroServidor);
    try {
        pix.CriarCobrancaImediata(TXID_ANTERIOR);
        // Reached only if nothing was raised, as the checks in the handler would then be skipped
        // unnoticed.
        ADD_FAILURE() << "sem erro";
    } catch (const rede::ErroHttp& e) {
        EXPECT_EQ(e.status(), 500);
        EXPECT_THAT(s(e.Message()), Not(HasSubstr("s3gr3d0")));
        // Message() must lack the secret, while texto() is the one that also has to show the echo.
        semSegredos(e.texto());
    }
}

TEST(CobrancaPix, respostaDaCriacaoRecusadaSemCopiaEColaOuComErroDoServidor) {
    {
        SCOPED_TRACE("recusada: campos vazios, sem erro");
        AmbientePix a;
        a.psp.defineCriacao(PspPixTeste::Criacao::recusa);
        boleto::TcbTitulo t;
        a.preenche(t);
        // Old values, so that the empty fields below show that the call cleared them.
        t.QRCodePix->IdTX = QStringLiteral("antigo");
        t.QRCodePix->idLocation = QStringLiteral("antiga");
        EXPECT_NO_THROW(t.GerarCobrancaImediataPix());
        EXPECT_EQ(a.pedidos("PUT").size(), 1u);
        EXPECT_TRUE(t.QRCodePix->QrCode.isEmpty() && t.QRCodePix->IdTX.isEmpty() && t.QRCodePix->idLocation.isEmpty());
    }
    {
        SCOPED_TRACE("sem copia-e-cola: payload montado da location");
        AmbientePix a;
        a.psp.defineCriacao(PspPixTeste::Criacao::criaSemCopiaECola);
        boleto::TcbTitulo t;
        a.preenche(t);
        t.GerarCobrancaImediataPix();
        // Looks the charge up by the txid left on the title, which proves that the title and the
        // PSP agree on it.
        const auto criada = a.psp.cobranca(QStringLiteral("cob"), t.QRCodePix->IdTX);
        ASSERT_TRUE(criada);
        EXPECT_EQ(t.QRCodePix->idLocation, criada->location);
        EXPECT_EQ(s(t.QRCodePix->QrCode),
                  s(boleto::payloadCobrancaDinamica(criada->location, QStringLiteral("Comércio Exemplo Ltda"),
                                                    QStringLiteral("São Paulo"))));
    }
    {
        SCOPED_TRACE("erro do servidor: levanta");
        AmbientePix a;
        a.psp.defineCriacao(PspPixTeste::Criacao::erroServidor);
        boleto::TcbTitulo t;
        a.preenche(t);
        // Unlike a refusal, which leaves empty fields and no error, a 5xx answer reaches the
        // caller as an exception.
        EXPECT_THAT(s(erroDe([&] { t.GerarCobrancaImediataPix(); })), HasSubstr("respondeu com o status 500"));
    }
}

// A due-date charge is never queried for reuse here: the earlier one is withdrawn by a PATCH and a
// new one is made by a PUT under cobv.
TEST(CobrancaPix, cobrancaComVencimentoRetiraAAnteriorECriaComMultaJurosEDesconto) {
    struct Caso {
        // Modality 0 leaves the object out. Discount modalities 1 and 2 go inside descontoDataFixa
        // with a date, while 3 puts valorPerc directly in the object.
        int multa, juros, desconto;
        const char* valor;  // the "valor" object expected
    };
    const std::vector<Caso> casos = {
        {0, 0, 0, R"({"original":"123.45"})"},
        {1, 1, 1,
         R"({"original":"123.45","multa":{"modalidade":1,"valorPerc":"2.50"},"juros":{"modalidade":1,"valorPerc":"0.33"},)"
         R"("desconto":{"modalidade":1,"descontoDataFixa":[{"data":"2026-12-31","valorPerc":"5.00"}]}})"},
        {2, 2, 2,
         R"({"original":"123.45","multa":{"modalidade":2,"valorPerc":"2.50"},"juros":{"modalidade":2,"valorPerc":"0.33"},)"
         R"("desconto":{"modalidade":2,"descontoDataFixa":[{"data":"2026-12-31","valorPerc":"5.00"}]}})"},
        {2, 3, 3,
         R"({"original":"123.45","multa":{"modalidade":2,"valorPerc":"2.50"},"juros":{"modalidade":3,"valorPerc":"0.33"},)"
         R"("desconto":{"modalidade":3,"valorPerc":"5.00"}})"},
    };
    AmbientePix a;
    for (const Caso& c : casos) {
        // The discount modality runs from 0 to 3 without repeating, so it is enough to tell the
        // cases apart in a failure.
        SCOPED_TRACE(c.desconto);
        a.psp.reinicia();
        a.psp.registraCobranca(QStringLiteral("cobv"), TXID_ANTERIOR, cobrancaAnterior());
        boleto::TcbTitulo t;
        a.preenche(t);
        boleto::TEmissaoQrCode& e = *t.EmissaoQrCode;
        e.CompradorDocumento = QStringLiteral("12.345.678/0001-95");
        e.CompradorNome = QStringLiteral("Empresa Devedora SA");
        // The only date given: it is expected both as dataDeVencimento and as the date of the
        // fixed discount.
        e.Vencimento = rtl::TDateTime::EncodeDate(2026, 12, 31);
        e.DiasPagarAposVenc = 30;
        e.MultaModaliade = c.multa;
        e.MultaValorPerc = 2.5;
        e.JurosModaliade = c.juros;
        // Three decimals, to see it written with two: "0.33".
        e.JurosValorPerc = 0.333;
        e.DescontoModaliade = c.desconto;
        e.DescontoValorPerc = 5;
        e.AlterarValor = true;  // not for a due-date charge
        e.TXID = TXID_ANTERIOR;
        e.idLocation = LOCATION_ANTERIOR;
        const boleto::TQrCodePIX& qr = t.GerarCobrancaPix();
        EXPECT_EQ(&qr, &*std::as_const(t.QRCodePix));

        // Keeps only the charge requests, in order of arrival; the token requests in between would
        // shift the indexes.
        std::vector<RequisicaoRecebida> api;
        for (const auto& r : a.psp.recebidas())
            if (r.caminho.startsWith("/pix/v2/")) api.push_back(r);
        ASSERT_EQ(api.size(), 2u);
        EXPECT_EQ(api[0].metodo, "PATCH");  // withdrawn before the new one is made
        EXPECT_EQ(s(api[0].caminho), "/pix/v2/cobv/" + s(TXID_ANTERIOR));
        EXPECT_EQ(s(api[0].corpo), R"({"status":"REMOVIDA_PELO_USUARIO_RECEBEDOR"})");
        EXPECT_EQ(s(a.psp.cobranca(QStringLiteral("cobv"), TXID_ANTERIOR)->status), "REMOVIDA_PELO_USUARIO_RECEBEDOR");
        EXPECT_EQ(api[1].metodo, "PUT");
        const QString novo = txidDoCaminho(api[1]);
        EXPECT_EQ(s(api[1].caminho), "/pix/v2/cobv/" + s(novo));
        EXPECT_EQ(s(api[1].corpo),
                  std::string(R"({"calendario":{"dataDeVencimento":"2026-12-31","validadeAposVencimento":30},)"
                              R"("devedor":{"cnpj":"12345678000195","nome":"Empresa Devedora SA"},"valor":)") +
                      c.valor + R"(,"chave":"chave-pix@empresa.com.br"})");
        EXPECT_EQ(a.psp.tokensEmitidos().size(), 2);  // each routine its own client
        EXPECT_EQ(qr.IdTX, novo);
        EXPECT_EQ(s(qr.QrCode), s(a.psp.cobranca(QStringLiteral("cobv"), novo)->pixCopiaECola.trimmed()));
        EXPECT_EQ(qr.idLocation, a.psp.cobranca(QStringLiteral("cobv"), novo)->location);
        EXPECT_TRUE(e.TXID.isEmpty());
    }
}

// The new charge depends on the old one being gone. If the PSP refuses or fails, no PUT may
// follow, or the payer could be left with two payable charges; a charge that the PSP does not know
// counts as withdrawn.
TEST(CobrancaPix, retiradaDaCobrancaComVencimentoAnterior) {
    struct Caso {
        const char* nome;
        bool registrada;
        PspPixTeste::Revisao revisao;
        QString txid;
        const char* erro;  // nullptr: the new charge is made
        // Expected number of PATCH requests: 0 for the malformed txid, whose %2F would read as a
        // slash in a path, and yet the new charge is still made.
        int revisoes;
    };
    const std::vector<Caso> casos = {
        {"recusada", true, PspPixTeste::Revisao::recusa, TXID_ANTERIOR,
         "Não foi possível retirar a cobrança PIX anterior (txid 0123456789ABCDEF0123456789ABCDEF); nenhuma cobrança "
         "nova foi criada.",
         1},
        {"erro do servidor", true, PspPixTeste::Revisao::erroServidor, TXID_ANTERIOR, "status 500", 1},
        {"não encontrada", false, PspPixTeste::Revisao::aceita, TXID_ANTERIOR, nullptr, 1},
        {"txid fora do padrão", true, PspPixTeste::Revisao::aceita, QStringLiteral("abc%2F..%2Fcob"), nullptr, 0},
    };
    AmbientePix a;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        a.psp.reinicia();
        if (c.registrada) a.psp.registraCobranca(QStringLiteral("cobv"), c.txid, cobrancaAnterior());
        a.psp.defineRevisao(c.revisao);
        boleto::TcbTitulo t;
        a.preenche(t);
        t.EmissaoQrCode->Vencimento = rtl::TDateTime::EncodeDate(2026, 12, 31);
        t.EmissaoQrCode->TXID = c.txid;
        const QString erro = erroDe([&] { t.GerarCobrancaPix(); });
        EXPECT_EQ(int(a.pedidos("PATCH").size()), c.revisoes);
        if (c.erro) {
            EXPECT_THAT(s(erro), HasSubstr(c.erro));
            // The txid must be in the message whatever the failure, so that the charge concerned
            // can be identified.
            EXPECT_THAT(s(erro), HasSubstr(s(c.txid)));
            EXPECT_TRUE(a.pedidos("PUT").empty());
            EXPECT_EQ(t.EmissaoQrCode->TXID, c.txid);  // still the caller's to retry
        } else {
            EXPECT_TRUE(erro.isEmpty()) << s(erro);
            ASSERT_EQ(a.pedidos("PUT").size(), 1u);
            EXPECT_EQ(t.QRCodePix->IdTX, txidDoCaminho(a.pedidos("PUT")[0]));
        }
    }
}

// The name decides whether there is a debtor; then the digits of the document decide its kind: 11
// make a cpf, 14 a cnpj. A name of blanks counts as none, and a name with a document without
// digits is an error.
TEST(CobrancaPix, devedorPeloNomeEPelosDigitosDoDocumento) {
    struct Caso {
        const char* nome;
        QString comprador, documento;
        const char* devedor;  // the body's "devedor", or "" for none
        const char* erro;
    };
    const std::vector<Caso> casos = {
        {"sem nome", QStringLiteral("   "), QStringLiteral("123.456.789-09"), "", nullptr},
        {"CPF com pontuação", QStringLiteral("Maria"), QStringLiteral("123.456.789-09"),
         R"("devedor":{"cpf":"12345678909","nome":"Maria"})", nullptr},
        {"CNPJ", QStringLiteral("Loja"), QStringLiteral("12.345.678/0001-95"),
         R"("devedor":{"cnpj":"12345678000195","nome":"Loja"})", nullptr},
        {"nome sem documento", QStringLiteral("Maria"), QStringLiteral("não informado"), nullptr,
         "Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ"},
    };
    AmbientePix a;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const bool imediata : {true, false}) {
            a.psp.reinicia();
            boleto::TcbTitulo t;
            a.preenche(t);
            t.EmissaoQrCode->CompradorNome = c.comprador;
            t.EmissaoQrCode->CompradorDocumento = c.documento;
            const QString erro = erroDe([&] { imediata ? t.GerarCobrancaImediataPix() : t.GerarCobrancaPix(); });
            if (c.erro) {
                EXPECT_EQ(s(erro), c.erro);
                // The debtor is checked before any request, even the one for the token.
                EXPECT_TRUE(a.psp.recebidas().empty());
                continue;
            }
            ASSERT_EQ(a.pedidos("PUT").size(), 1u);
            const std::string corpo = s(a.pedidos("PUT")[0].corpo);
            // An empty text means that no debtor is expected. The nullptr of the error case is
            // never dereferenced, because that case has already left through continue.
            if (*c.devedor)
                EXPECT_THAT(corpo, HasSubstr(c.devedor));
            else
                EXPECT_THAT(corpo, Not(HasSubstr("devedor")));
        }
    }
}

// Only Gerar equal to 1 together with bank 341 starts a charge; Gerar 2 counts as off. The call
// then returns normally with the fields empty.
TEST(CobrancaPix, semGerarOuComOutroBancoNadaEPedidoEOsCamposFicamVazios) {
    struct Caso {
        const char* nome;
        int gerar;
        double banco;
    };
    AmbientePix a;
    for (const Caso& c : {Caso{"Gerar 0", 0, 341}, Caso{"Gerar 2", 2, 341}, Caso{"banco 237", 1, 237}}) {
        SCOPED_TRACE(c.nome);
        for (const bool imediata : {true, false}) {
            boleto::TcbTitulo t;
            a.preenche(t);
            t.EmissaoQrCode->Gerar = c.gerar;
            t.EmissaoQrCode->CodigoBanco = c.banco;
            t.EmissaoQrCode->TXID = TXID_ANTERIOR;
            t.EmissaoQrCode->idLocation = LOCATION_ANTERIOR;
            t.QRCodePix->QrCode = QStringLiteral("antigo");
            t.QRCodePix->IdTX = QStringLiteral("antigo");
            t.QRCodePix->idLocation = QStringLiteral("antiga");
            const boleto::TQrCodePIX& qr = imediata ? t.GerarCobrancaImediataPix() : t.GerarCobrancaPix();
            EXPECT_TRUE(qr.QrCode.isEmpty() && qr.IdTX.isEmpty() && qr.idLocation.isEmpty());
            EXPECT_TRUE(a.psp.recebidas().empty());
        }
    }
}

// Calls the client directly, since the routines of the title pass over a malformed txid by
// themselves. Creating and revising raise an error, while a query only returns false.
TEST(CobrancaPix, txidVazioOuForaDoPadraoNuncaChegaAoCaminho) {
    AmbientePix a;
    boleto::ClientePix pix;
    boleto::PspItau psp;
    boleto::TcbTitulo t;
    a.preenche(t);
    ASSERT_TRUE(boleto::ConfigurarPixItau(boleto::configuracaoPixDe(*t.EmissaoQrCode), pix, psp));
    // Gives the revision a status to send, so that the txid is what it fails on.
    pix.statusRevisado = boleto::stcRemovidaPeloUsuarioRecebedor;
    // An empty txid, one that would climb out of the charge path, and one of 36 characters, one
    // over the limit.
    for (const QString& txid : {QString(), QStringLiteral("../token"), QString(36, QLatin1Char('A'))}) {
        SCOPED_TRACE(s(txid));
        EXPECT_THAT(s(erroDe([&] { pix.CriarCobrancaImediata(txid); })), HasSubstr("txid) inválido"));
        EXPECT_THAT(s(erroDe([&] { pix.CriarCobranca(txid); })), HasSubstr("txid) inválido"));
        EXPECT_THAT(s(erroDe([&] { pix.RevisarCobranca(txid); })), HasSubstr("txid) inválido"));
        EXPECT_FALSE(pix.ConsultarCobrancaImediata(txid, 0));
    }
    EXPECT_TRUE(a.psp.recebidas().empty());
}

TEST(CobrancaPix, ambienteEscolheOPspDasConfiguracoes) {
    AmbientePix a;
    // Built from the same CA, so the certificates of both servers are accepted and only the
    // environment number decides which one is called.
    PspPixTeste producao{a.ca, CLIENT_ID, SECRET};
    a.configura(1, producao);
    boleto::TcbTitulo t;
    a.preenche(t);
    t.EmissaoQrCode->Ambiente = 1;
    t.GerarCobrancaImediataPix();
    EXPECT_TRUE(a.psp.recebidas().empty());
    // The token request and the creation: both addresses must come from the same environment.
    EXPECT_EQ(producao.recebidas().size(), 2u);
    EXPECT_TRUE(producao.cobranca(QStringLiteral("cob"), t.QRCodePix->IdTX));

    // No settings exist for 7, and the error has to name both missing keys.
    t.EmissaoQrCode->Ambiente = 7;
    EXPECT_EQ(s(erroDe([&] { t.GerarCobrancaImediataPix(); })),
              "Os endereços do PSP PIX do banco 341 para o ambiente 7 não estão configurados (pix341/api_7 e "
              "pix341/token_7 nas configurações).");
}

// Every Qt message of the calls, to show that none of them carries a secret.
struct LogCapturado {
    // Static because Qt takes a plain function as handler, so the lambda cannot capture the
    // object. The lock is there because messages may come from other threads. All instances share
    // the list, so only one should exist at a time.
    static inline std::mutex trava;
    static inline QStringList mensagens;
    QtMessageHandler anterior;
    LogCapturado() {
        // Emptied before the handler is installed, so that messages of an earlier case do not
        // count.
        mensagens.clear();
        anterior = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            std::lock_guard<std::mutex> l(trava);
            mensagens << m;
        });
    }
    ~LogCapturado() { qInstallMessageHandler(anterior); }
};

TEST(CobrancaPix, falhasDeTlsEDeCredenciaisLevantamSemExporSegredos) {
    apoio::AutoridadeTeste outra(QStringLiteral("Outra autoridade"));
    // Declared outside the cases because the server is created in a lambda but called after that
    // lambda has returned; it must still be running then.
    std::unique_ptr<PspPixTeste> estranho;  // its certificate from the other CA
    struct Caso {
        const char* nome;
        // Runs after preenche, so that it can spoil either the valid title or the environment.
        std::function<void(AmbientePix&, boleto::TcbTitulo&)> prepara;
        const char* erro;
    };
    const std::vector<Caso> casos = {
        {"certificado do servidor de outra autoridade",
         [&](AmbientePix& a, boleto::TcbTitulo&) {
             estranho = std::make_unique<PspPixTeste>(outra, CLIENT_ID, SECRET);
             a.configura(AMBIENTE, *estranho);
         },
         "não foi emitido por uma autoridade confiável"},
        {"sem certificado do cliente",
         [](AmbientePix&, boleto::TcbTitulo& t) {
             t.EmissaoQrCode->ArqCertificado.clear();
             t.EmissaoQrCode->ArqChavePrivada.clear();
         },
         "certificado digital do cliente"},
        {"segredo errado",
         [](AmbientePix&, boleto::TcbTitulo& t) { t.EmissaoQrCode->ClientSecret = QStringLiteral("errado"); },
         "O PSP PIX recusou a autenticação do cliente cliente-pix-341 (status 401: invalid_client)."},
        {"token recusado pela API", [](AmbientePix& a, boleto::TcbTitulo&) { a.psp.recusaTokens(true); },
         "O PSP PIX recusou o acesso à API (status 401: Não autorizado - Token de acesso ausente ou inválido: ***)."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbientePix a;
        boleto::TcbTitulo t;
        a.preenche(t);
        c.prepara(a, t);
        // The path comes from the CA and not from the title, because one case clears the title's
        // paths.
        QFile arquivoChave(a.ca.cliente().arquivoChave);
        ASSERT_TRUE(arquivoChave.open(QIODevice::ReadOnly));
        const QList<QByteArray> linhasChave = arquivoChave.readAll().split('\n');
        LogCapturado log;
        for (const bool imediata : {true, false}) {
            // Made before the lock below is taken: the message handler locks the same mutex, so a
            // message logged during the call would block for ever.
            const QString erro = erroDe([&] { imediata ? t.GerarCobrancaImediataPix() : t.GerarCobrancaPix(); });
            EXPECT_THAT(s(erro), HasSubstr(c.erro));
            std::lock_guard<std::mutex> l(LogCapturado::trava);
            // The messages pile up over both routines, so the second pass checks those of the
            // first again.
            for (const QString& texto : QStringList{erro} + LogCapturado::mensagens) {
                EXPECT_THAT(s(texto), Not(HasSubstr(s(SECRET))));
                EXPECT_THAT(s(texto), Not(HasSubstr("s3gr3d0")));
                EXPECT_THAT(s(texto), Not(HasSubstr("Authorization")));
                EXPECT_THAT(s(texto), Not(HasSubstr("Bearer")));
                for (const QString& token : a.psp.tokensEmitidos()) EXPECT_THAT(s(texto), Not(HasSubstr(s(token))));
                // Skips the PEM header and footer and the short lines. The empty piece after the
                // final line break would be found in any text, and a short remainder could match
                // by chance.
                for (const QByteArray& linha : linhasChave)
                    if (linha.size() > 20 && !linha.startsWith("-----")) {
                        EXPECT_THAT(s(texto), Not(HasSubstr(s(linha))));
                    }
            }
        }
        // Asks for both kinds because the list mixes the PUTs of the two routines: a refused token
        // must leave no charge of either.
        for (const RequisicaoRecebida& put : a.pedidos("PUT")) {  // refused, when they came at all
            EXPECT_FALSE(a.psp.cobranca(QStringLiteral("cob"), txidDoCaminho(put)));
            EXPECT_FALSE(a.psp.cobranca(QStringLiteral("cobv"), txidDoCaminho(put)));
        }
    }
}

}  // namespace
