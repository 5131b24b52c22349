/*
 * Drives the SOAP layer from three sides: writing an envelope from an object, reading an object
 * from reply bytes, and making a whole call over HTTPS to a local peer. The descriptor functions
 * define the contracts; the tests fill ObjetoSoap instances by field index and pass them to
 * escreveEnvelope, or hand reply bytes to leEnvelope and query what comes back. Inherited fields
 * are numbered first, so index 0 of ficha is Codigo, which belongs to its base. The literal() and
 * envelope() helpers supply the settings and the reply wrapper that the tests share. Refusals are
 * checked by message text and, for replies, also by the HTTP status carried in ErroSoap.
 */
#include <gmock/gmock.h>

#include <QElapsedTimer>

#include "host/pares/AutoridadeTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/ParLocal.h"
#include "plataforma/rede/Soap.h"
#include "tests/apoio/ImpressaoQt.h"

using ::testing::HasSubstr;
using namespace rede::soap;

namespace {

using apoio::s;

const QString NS_A = QStringLiteral("urn:teste:a");
const QString NS_B = QStringLiteral("urn:teste:b");
const QString NS_SERVICO = QStringLiteral("urn:teste:servico");

// A small contract of each kind of field: a base in one namespace, a
// derived contract in another, a list of a third contract.
const DescritorContrato& base();
const DescritorContrato& item();
const DescritorContrato& ficha();

// Takes the accessor function, not the descriptor itself, so that the lambdas stored in the
// descriptors call it only when an object is created. Calling the accessor while its own static is
// still being built would re-enter that initialisation, which C++ leaves undefined.
template <class T = ObjetoSoap>
std::unique_ptr<ObjetoSoap> criaDe(const DescritorContrato& (*d)()) {
    return std::make_unique<ObjetoSoap>(d());
}

const DescritorContrato& base() {
    // The static local is built on the first call and lives until the program ends, so references
    // to the descriptor stay valid in the objects and in the other contracts that name it.
    static const DescritorContrato d(QStringLiteral("Base"), NS_A, nullptr, {{QStringLiteral("Codigo"), Tipo::inteiro}},
                                     [] { return criaDe(base); });
    return d;
}
const DescritorContrato& item() {
    static const DescritorContrato d(QStringLiteral("Item"), NS_B, nullptr,
                                     {{QStringLiteral("Nome"), Tipo::texto}, {QStringLiteral("Valor"), Tipo::decimal}},
                                     [] { return criaDe(item); });
    return d;
}
const DescritorContrato& ficha() {
    // The third value lets Data be nil; Ano lacks it and throws on anula. Text and contract fields
    // take nil without it: Obs is read as nil and Sub is written as nil in the tests below. The
    // fourth value names the contract of a list's elements or of a nested object. Reordering the
    // fields changes the order of the written elements.
    static const DescritorContrato d(QStringLiteral("Ficha"), NS_B, base,
                                     {{QStringLiteral("Ano"), Tipo::curto},
                                      {QStringLiteral("Ativo"), Tipo::booleano},
                                      {QStringLiteral("Data"), Tipo::dataHora, true},
                                      {QStringLiteral("Id"), Tipo::longo},
                                      {QStringLiteral("Itens"), Tipo::lista, false, item},
                                      {QStringLiteral("Nivel"), Tipo::octeto},
                                      {QStringLiteral("Obs"), Tipo::texto},
                                      {QStringLiteral("Peso"), Tipo::duplo},
                                      {QStringLiteral("Sub"), Tipo::contrato, false, item}},
                                     [] { return criaDe(ficha); });
    return d;
}
const DescritorContrato& pedido() {
    // No factory is given for the request or the response contract: the tests construct the
    // request directly, and leEnvelope is handed the response descriptor.
    static const DescritorContrato d(
        QStringLiteral("Grava"), NS_SERVICO, nullptr,
        {{QStringLiteral("token"), Tipo::inteiro}, {QStringLiteral("ficha"), Tipo::contrato, true, ficha}}, nullptr);
    return d;
}
const DescritorContrato& resposta() {
    static const DescritorContrato d(QStringLiteral("GravaResponse"), NS_SERVICO, nullptr,
                                     {{QStringLiteral("GravaResult"), Tipo::contrato, true, ficha}}, nullptr);
    return d;
}

// The pairs bind prefixes to namespaces. They appear as xmlns declarations on the envelope in this
// order, so changing them changes the exact text compared in the first test.
Contrato literal(Versao v = Versao::soap11) {
    return {v,
            Estilo::documentoLiteral,
            {{QStringLiteral("a"), NS_A}, {QStringLiteral("b"), NS_B}, {QStringLiteral("s"), NS_SERVICO}}};
}

TEST(Soap, documentoLiteralNaOrdemDoContratoComBaseEmSeuEspacoDeNomes) {
    ObjetoSoap f(ficha());
    const auto& d = ficha();
    // Assigned out of order; Obs and Peso never assigned.
    auto itemComValor = [](const QString& nome, const QString& valor) {
        // The items are shared pointers because the list holds them after the lambda has returned.
        // Index 0 is Nome and index 1 is Valor, as declared in item().
        auto i = std::make_shared<ObjetoSoap>(item());
        i->defineTexto(0, nome);
        i->defineDecimal(1, Decimal(valor));
        return i;
    };
    // The first name holds an ampersand and angle brackets to force escaping, and the second holds
    // a non-ASCII letter to check the UTF-8 output. The value 1234.50 must keep its final zero,
    // which a binary floating-point number would not remember.
    f.defineLista(d.indice(QStringLiteral("Itens")),
                  {itemComValor(QStringLiteral("a & <b>"), QStringLiteral("1234.50")),
                   itemComValor(QStringLiteral("São"), QStringLiteral("-0.1"))});
    // This is 2^53 + 1, the first positive integer a double cannot hold. Passing through a double
    // would print 9007199254740992 instead.
    f.defineInteiro(d.indice(QStringLiteral("Id")), 9007199254740993LL);
    f.anula(d.indice(QStringLiteral("Data")));
    // An assigned false must still be written. Being assigned is what counts, not differing from
    // the default: Ano, Nivel, Obs and Peso were never set and are absent from the expected text.
    f.defineBooleano(d.indice(QStringLiteral("Ativo")), false);
    f.defineInteiro(d.indice(QStringLiteral("Codigo")), 7);
    f.anula(d.indice(QStringLiteral("Sub")));
    ObjetoSoap p(pedido());
    p.defineInteiro(0, 42);
    // The request refers to f without owning it, because f is a local variable. It is declared
    // before p, so it is still alive for as long as p can reach it.
    p.defineObjeto(1, semPosse(f));

    // Codigo comes first and under prefix a because it is inherited from base(). The ficha element
    // itself has prefix s, since it is a field of the request, while its own children use prefix
    // b.
    EXPECT_EQ(s(escreveEnvelope(literal(), p)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:a=\"urn:teste:a\" "
              "xmlns:b=\"urn:teste:b\" xmlns:s=\"urn:teste:servico\"><soap:Body><s:Grava><s:token>42</s:token>"
              "<s:ficha><a:Codigo>7</a:Codigo><b:Ativo>false</b:Ativo><b:Data xsi:nil=\"true\"/>"
              "<b:Id>9007199254740993</b:Id><b:Itens><b:Item><b:Nome>a &amp; &lt;b&gt;</b:Nome>"
              "<b:Valor>1234.50</b:Valor></b:Item><b:Item><b:Nome>São</b:Nome><b:Valor>-0.1</b:Valor></b:Item>"
              "</b:Itens><b:Sub xsi:nil=\"true\"/></s:ficha></s:Grava></soap:Body></soap:Envelope>\n");

    // Not nillable scalars refuse nil; integers their width.
    EXPECT_THROW(f.anula(d.indice(QStringLiteral("Ano"))), rtl::Exception);
    // An octeto field holds 0 to 255, so 256 is the first value above its range. The reading test
    // covers the accepted limit of 255.
    EXPECT_THROW(f.defineInteiro(d.indice(QStringLiteral("Nivel")), 256), rtl::EConvertError);
    EXPECT_THROW(Decimal(QStringLiteral("1,5")), rtl::EConvertError);
}

TEST(Soap, dataHoraEscritaComOFusoQueTem) {
    struct Caso {
        QDateTime valor;
        const char* esperado;
    };
    // The cases cover the fraction and the offset. Milliseconds are written with three digits (60
    // becomes .060) and left out when zero; the year is padded to four digits (987 becomes 0987);
    // and 5 * 3600 + 30 * 60 seconds becomes +05:30. A UTC value ends in Z.
    const Caso casos[] = {
        {QDateTime(QDate(2024, 5, 1), QTime(11, 30, 0, 123), Qt::UTC), "2024-05-01T11:30:00.123Z"},
        {QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::OffsetFromUTC, -3 * 3600), "2024-05-01T08:30:00-03:00"},
        {QDateTime(QDate(987, 1, 2), QTime(3, 4, 5, 60), Qt::OffsetFromUTC, 5 * 3600 + 30 * 60),
         "0987-01-02T03:04:05.060+05:30"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), "2024-12-31T23:59:59"},  // no zone: no offset
    };
    for (const Caso& c : casos) {
        ObjetoSoap f(ficha());
        f.defineDataHora(ficha().indice(QStringLiteral("Data")), c.valor);
        ObjetoSoap p(pedido());
        p.defineObjeto(1, semPosse(f));
        EXPECT_THAT(s(escreveEnvelope(literal(), p)), HasSubstr(std::string("<b:Data>") + c.esperado + "</b:Data>"));
    }
}

TEST(Soap, caractereDeControleRecusadoAoEscrever) {
    ObjetoSoap f(ficha());
    // The setter accepts the control character; the refusal comes when the envelope is written.
    // That is why this call stands outside the try block.
    f.defineTexto(ficha().indice(QStringLiteral("Obs")), QStringLiteral("linha\x01"));
    ObjetoSoap p(pedido());
    p.defineObjeto(1, semPosse(f));
    try {
        escreveEnvelope(literal(), p);
        FAIL() << "devia recusar";
    } catch (const rtl::Exception& e) {
        EXPECT_THAT(s(e.Message()), HasSubstr("O campo Obs tem um caractere que o XML não admite (código 1)"));
    }
    // Tab, carriage return and line feed are the only control characters below U+0020 that XML 1.0
    // admits. The emoji lies outside the basic plane, so QString stores it as two surrogates,
    // which must be taken as one valid character. Since p refers to f, changing f is enough and p
    // need not be rebuilt.
    f.defineTexto(ficha().indice(QStringLiteral("Obs")), QString::fromUtf8("tab\tlinha\r\n emoji \xF0\x9F\x98\x80"));
    EXPECT_NO_THROW(escreveEnvelope(literal(), p));
}

// Prefix s is bound to the envelope namespace, so a body passed in can use s:Fault without
// declaring it. The default namespace is that of SOAP 1.1; a 1.2 test must pass its own.
QByteArray envelope(const QByteArray& corpo, const char* ns = "http://schemas.xmlsoap.org/soap/envelope/") {
    return QByteArray("<s:Envelope xmlns:s=\"") + ns + "\"><s:Body>" + corpo + "</s:Body></s:Envelope>";
}

// Id is left out on purpose, to be read as unset. Desconhecido holds a nested Ano of 1 that must
// not replace the real 2024, and Outro inside Itens must not count as an item. The error cases and
// the HTTPS test reuse these bytes, so a change here reaches them too.
const QByteArray RESPOSTA_CHEIA =
    "<GravaResponse xmlns=\"urn:teste:servico\"><GravaResult xmlns:a=\"urn:teste:a\" xmlns:b=\"urn:teste:b\" "
    "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<a:Codigo>3</a:Codigo><b:Ano>2024</b:Ano><b:Ativo>true</b:Ativo><b:Data>2024-05-01T08:30:00.1234567-03:00</b:Data>"
    "<b:Desconhecido><b:Ano>1</b:Ano></b:Desconhecido>"
    "<b:Itens><b:Item><b:Nome>x</b:Nome><b:Valor>10.00</b:Valor></b:Item><b:Outro/></b:Itens>"
    "<b:Nivel>255</b:Nivel><b:Obs i:nil=\"true\"/><b:Peso>1.5E3</b:Peso><b:Sub><b:Nome>s</b:Nome></b:Sub>"
    "</GravaResult></GravaResponse>";

TEST(Soap, leituraComPresencaDeCadaCampo) {
    const auto r = leEnvelope(literal(), resposta(), envelope(RESPOSTA_CHEIA));
    const ObjetoSoap& f = *r->objeto(0);
    const auto& d = ficha();
    auto i = [&](const char* n) { return d.indice(QString::fromLatin1(n)); };
    EXPECT_EQ(f.inteiro(i("Codigo")), 3);
    EXPECT_EQ(f.inteiro(i("Ano")), 2024);
    EXPECT_TRUE(f.booleano(i("Ativo")));
    // The seven-digit fraction .1234567 is cut to 123 ms, and 08:30 at -03:00 is 11:30 in UTC. The
    // next check shows that the original offset is kept and the value is not converted to UTC.
    EXPECT_EQ(f.dataHora(i("Data")).toUTC(), QDateTime(QDate(2024, 5, 1), QTime(11, 30, 0, 123), Qt::UTC));
    EXPECT_EQ(f.dataHora(i("Data")).offsetFromUtc(), -3 * 3600);
    EXPECT_FALSE(f.definido(i("Id")));  // omitted: empty and unset
    EXPECT_EQ(f.inteiro(i("Id")), 0);
    ASSERT_EQ(f.lista(i("Itens")).size(), 1u);
    // Comparing the text, not the number, proves that the two decimal places received were
    // preserved.
    EXPECT_EQ(f.lista(i("Itens"))[0]->decimal(1).texto(), "10.00");
    EXPECT_EQ(f.inteiro(i("Nivel")), 255);
    EXPECT_TRUE(f.nulo(i("Obs")));
    EXPECT_EQ(f.duplo(i("Peso")), 1500.0);
    EXPECT_EQ(f.objeto(i("Sub"))->texto(0), "s");
}

// One reply that must be refused. The message is only a fragment that the real one must contain,
// and nome labels the case when it fails.
struct CasoErro {
    const char* nome;
    QByteArray corpo;
    int status;
    const char* mensagem;
};

TEST(Soap, respostasRecusadasComMensagemClara) {
    // The cases also fix which problem is reported. A fault gives its own text whether the status
    // is 500 or 200; a 500 without a fault quotes the body; a 404 is an error even with a valid
    // envelope inside. The DOCTYPE case also carries a valid envelope, so the declaration alone
    // causes the refusal. With status 200, the remaining cases fail on XML form, element names,
    // namespaces or field values.
    const CasoErro casos[] = {
        {"falha 1.1 com 500",
         envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring xml:lang=\"pt-BR\">Token inválido</faultstring>"
                  "<detail><x/></detail></s:Fault>"),
         500, "Token inválido"},
        {"falha com 200", envelope("<s:Fault><faultcode>s:Server</faultcode><faultstring>Erro</faultstring></s:Fault>"),
         200, "Erro"},
        {"500 sem falha", "<html><body>Erro interno do servidor</body></html>", 500,
         "O serviço respondeu com o status 500: <html><body>Erro interno do servidor</body></html>"},
        {"404 com envelope", envelope(RESPOSTA_CHEIA), 404, "O serviço respondeu com o status 404"},
        {"DOCTYPE",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + envelope(RESPOSTA_CHEIA),
         200, "Resposta SOAP malformada: a resposta traz um DOCTYPE"},
        {"cortada", envelope(RESPOSTA_CHEIA).left(300), 200, "Resposta SOAP malformada"},
        {"não XML", "OK", 200, "Resposta SOAP malformada"},
        {"raiz inesperada", "<html/>", 200, "Resposta SOAP inesperada: elemento raiz html em vez de Envelope."},
        {"operação inesperada", envelope("<OutraResponse xmlns=\"urn:teste:servico\"/>"), 200,
         "Resposta SOAP inesperada: elemento OutraResponse em vez de GravaResponse."},
        {"espaço de nomes errado",
         envelope("<GravaResponse xmlns=\"urn:teste:servico\"><GravaResult><Ano xmlns=\"urn:teste:a\">1</Ano>"
                  "</GravaResult></GravaResponse>"),
         200, "O elemento Ano da resposta está no espaço de nomes \"urn:teste:a\", e não em \"urn:teste:b\"."},
        {"byte 300",
         envelope("<GravaResponse xmlns=\"urn:teste:servico\"><GravaResult><Nivel xmlns=\"urn:teste:b\">300</Nivel>"
                  "</GravaResult></GravaResponse>"),
         200, "O valor \"300\" do elemento Nivel da resposta não é um unsignedByte válido."},
        {"data inválida",
         envelope(
             "<GravaResponse xmlns=\"urn:teste:servico\"><GravaResult><Data xmlns=\"urn:teste:b\">01/05/2024</Data>"
             "</GravaResult></GravaResponse>"),
         200, "não é um dateTime válido"},
        {"nulo não admitido",
         envelope(
             "<GravaResponse xmlns=\"urn:teste:servico\"><GravaResult><Ano xmlns=\"urn:teste:b\" "
             "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\"/></GravaResult></GravaResponse>"),
         200, "O elemento Ano da resposta veio nulo e não o admite."},
    };
    for (const CasoErro& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            leEnvelope(literal(), resposta(), c.corpo, c.status);
            // This records a failure without leaving the function, so the cases after it still
            // run; FAIL would return from the whole test.
            ADD_FAILURE() << "devia recusar";
        } catch (const ErroSoap& e) {
            EXPECT_THAT(s(e.Message()), HasSubstr(c.mensagem));
            // The status given to leEnvelope comes back in the exception unchanged, even when it
            // is 200 and the problem lies in the content.
            EXPECT_EQ(e.status(), c.status);
        }
    }
}

TEST(Soap, falhaSoap12) {
    // SOAP 1.2 puts the code in Code/Value and the message in Reason/Text, where 1.1 uses
    // faultcode and faultstring. The code is returned with its prefix, as received.
    const QByteArray falha = envelope(
        "<s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code><s:Reason><s:Text xml:lang=\"pt\">Rejeição: CNPJ inválido"
        "</s:Text></s:Reason></s:Fault>",
        "http://www.w3.org/2003/05/soap-envelope");
    try {
        leEnvelope(literal(Versao::soap12), resposta(), falha, 500);
        FAIL();
    } catch (const ErroSoap& e) {
        EXPECT_EQ(s(e.Message()), "Rejeição: CNPJ inválido");
        EXPECT_EQ(s(e.codigoFalha()), "s:Sender");
    }
}

// The postal-code style: RPC with SOAP encoding, typed values and an array.
const DescritorContrato& cepStruct() {
    // The structure has a different namespace from the operation, so the RPC test needs two
    // prefixes: ns1 for the call and ns2 for the type name.
    static const DescritorContrato d(QStringLiteral("CepStruct"), QStringLiteral("urn:ActionWebService"), nullptr,
                                     {{QStringLiteral("cep"), Tipo::texto}, {QStringLiteral("uf"), Tipo::texto}},
                                     [] { return criaDe(cepStruct); });
    return d;
}
const DescritorContrato& consultaCep() {
    static const DescritorContrato d(QStringLiteral("ConsultaCep"), QStringLiteral("urn:U_QVB-IQVBCep"), nullptr,
                                     {{QStringLiteral("cep"), Tipo::texto}, {QStringLiteral("limit"), Tipo::inteiro}},
                                     nullptr);
    return d;
}
const DescritorContrato& consultaCepResposta() {
    static const DescritorContrato d(QStringLiteral("ConsultaCepResponse"), QStringLiteral("urn:U_QVB-IQVBCep"),
                                     nullptr, {{QStringLiteral("return"), Tipo::lista, false, cepStruct}}, nullptr);
    return d;
}

TEST(Soap, rpcCodificadoComValoresTipadosEArray) {
    const Contrato rpc{Versao::soap11,
                       Estilo::rpcCodificado,
                       {{QStringLiteral("ns1"), QStringLiteral("urn:U_QVB-IQVBCep")},
                        {QStringLiteral("ns2"), QStringLiteral("urn:ActionWebService")}}};
    ObjetoSoap p(consultaCep());
    p.defineTexto(0, QStringLiteral("01001000"));
    p.defineInteiro(1, 30);
    // In this style only the operation element has a prefix. The parameters are unqualified and
    // each states its type, so the tipo declared for the field selects xsd:string or xsd:int.
    EXPECT_THAT(
        s(escreveEnvelope(rpc, p)),
        HasSubstr("<soap:Body><ns1:ConsultaCep soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                  "<cep xsi:type=\"xsd:string\">01001000</cep><limit xsi:type=\"xsd:int\">30</limit>"
                  "</ns1:ConsultaCep></soap:Body>"));

    // The reply uses prefixes n, enc and t, not those of the contract, so matching must go by
    // namespace. The uf elements state no type, and are read by the contract alone. This local
    // variable hides the resposta() function for the rest of the test.
    const QByteArray resposta = envelope(
        "<n:ConsultaCepResponse xmlns:n=\"urn:U_QVB-IQVBCep\" xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:t=\"urn:ActionWebService\">"
        "<return xsi:type=\"enc:Array\" enc:arrayType=\"t:CepStruct[2]\">"
        "<item xsi:type=\"t:CepStruct\"><cep xsi:type=\"xsd:string\">01001000</cep><uf>SP</uf></item>"
        "<item xsi:type=\"t:CepStruct\"><cep>01001001</cep><uf>SP</uf></item></return></n:ConsultaCepResponse>");
    const auto r = leEnvelope(rpc, consultaCepResposta(), resposta);
    ASSERT_EQ(r->lista(0).size(), 2u);
    EXPECT_EQ(r->lista(0)[1]->texto(0), "01001001");

    ObjetoSoap volta(consultaCepResposta());
    // An object obtained by reading is put into a new list and written again. The array size in
    // arrayType follows the list, hence [1] here though the reply had two elements.
    volta.defineLista(0, {r->lista(0)[0]});
    EXPECT_THAT(s(escreveEnvelope(rpc, volta)),
                HasSubstr("<return xsi:type=\"soapenc:Array\" soapenc:arrayType=\"ns2:CepStruct[1]\">"
                          "<item xsi:type=\"ns2:CepStruct\"><cep xsi:type=\"xsd:string\">01001000</cep>"));
}

TEST(Soap, clienteSobreHttpsComAcaoGanchoEVersao) {
    // The authority is declared first because the configuration and the peer both receive its
    // address, and locals are destroyed in reverse order.
    apoio::AutoridadeTeste ca;
    apoio::ConfiguracaoTeste configuracao(&ca);
    apoio::ParLocal par(apoio::ParLocal::Opcoes{&ca});
    par.responde("POST", "/servico", apoio::RespostaRoteiro::texto(200, envelope(RESPOSTA_CHEIA), "text/xml"));
    par.responde(
        "POST", "/servico12",
        apoio::RespostaRoteiro::texto(
            200, envelope("<GravaResponse xmlns=\"urn:teste:servico\"/>", "http://www.w3.org/2003/05/soap-envelope"),
            "application/soap+xml"));
    ObjetoSoap p(pedido());
    p.defineInteiro(0, 1);

    ClienteSoap cliente(literal());
    cliente.defineEndereco(par.endereco() + QStringLiteral("/servico"));
    int chamadasDoGancho = 0;
    // The hook is set on this client alone. The count of 1 after two calls, checked below, shows
    // that it ran once here and not for cliente12.
    cliente.antesDeEnviar = [&](rede::RequisicaoHttp& req) {
        ++chamadasDoGancho;
        req.adicionaCabecalho("X-Gancho", "sim");
    };
    const auto r = cliente.chama(QStringLiteral("urn:teste:servico/Grava"), p, resposta());
    EXPECT_EQ(r->objeto(0)->inteiro(0), 3);

    ClienteSoap cliente12(literal(Versao::soap12));
    cliente12.defineEndereco(par.endereco() + QStringLiteral("/servico12"));
    const auto r12 = cliente12.chama(QStringLiteral("urn:teste:servico/Grava"), p, resposta());
    // The 1.2 reply has an empty GravaResponse, so the result exists but its GravaResult field is
    // unset.
    EXPECT_FALSE(r12->definido(0));

    // Taken before the two time-out calls further down, so exactly the two successful requests are
    // expected, in the order they were made.
    const auto recebidas = par.recebidas();
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_EQ(chamadasDoGancho, 1);
    EXPECT_EQ(recebidas[0].cabecalho("SOAPAction"), "\"urn:teste:servico/Grava\"");
    EXPECT_EQ(recebidas[0].cabecalho("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(recebidas[0].cabecalho("X-Gancho"), "sim");
    EXPECT_EQ(recebidas[0].corpo, escreveEnvelope(literal(), p));
    // SOAP 1.2 carries the action as a parameter of Content-Type, where 1.1 sends a quoted
    // SOAPAction header. Each version must use its own form and not the other.
    EXPECT_EQ(recebidas[1].cabecalho("Content-Type"),
              "application/soap+xml; charset=utf-8; action=\"urn:teste:servico/Grava\"");
    EXPECT_FALSE(recebidas[1].temCabecalho("SOAPAction"));
    EXPECT_THAT(s(recebidas[1].corpo), HasSubstr("xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""));

    // A silent peer ends as a SOAP error with the transport's message.
    par.responde("POST", "/mudo", [] {
        // The lambda is called on the spot, so the reply can be built, adjusted and passed as a
        // single argument.
        auto r = apoio::RespostaRoteiro::texto(200, "");
        r.modo = apoio::RespostaRoteiro::Modo::nuncaResponde;
        return r;
    }());
    ClienteSoap mudo(literal());
    mudo.defineEndereco(par.endereco() + QStringLiteral("/mudo"));
    mudo.defineTempoLimite(300);
    try {
        mudo.chama(QStringLiteral("x"), p, resposta());
        FAIL();
    } catch (const ErroSoap& e) {
        // Status 0 marks a call that ended without a usable HTTP reply. The 300 ms limit appears
        // in the message as 0.3 s.
        EXPECT_EQ(e.status(), 0);
        EXPECT_THAT(s(e.Message()), HasSubstr("não respondeu dentro do tempo limite (0.3 s)"));
    }

    // A peer that trickles the envelope a byte every 50 ms ends at the settings'
    // deadline for the whole call, though no single wait reaches the time-out.
    configuracao.define(QStringLiteral("rede/prazo_chamada_ms"), 500);
    par.responde("POST", "/gotas", [] {
        auto r = apoio::RespostaRoteiro::texto(200, envelope(RESPOSTA_CHEIA), "text/xml");
        r.modo = apoio::RespostaRoteiro::Modo::gotejamento;
        r.intervaloMs = 50;
        return r;
    }());
    ClienteSoap gotas(literal());
    gotas.defineEndereco(par.endereco() + QStringLiteral("/gotas"));
    // Ten times the deadline of 500 ms, so the two limits can be told apart: the message must say
    // 0.5 s, not 5 s. The envelope has more than 300 bytes, so at 50 ms a byte it would take over
    // 15 seconds to arrive.
    gotas.defineTempoLimite(5000);
    QElapsedTimer relogio;
    relogio.start();
    try {
        gotas.chama(QStringLiteral("x"), p, resposta());
        FAIL();
    } catch (const ErroSoap& e) {
        // The 2000 ms of slack allows for a slow machine, yet the total of 2500 ms stays under the
        // 5000 ms time-out, so a call ended by that time-out would fail here.
        EXPECT_LT(relogio.elapsed(), 500 + 2000);
        EXPECT_EQ(e.status(), 0);
        EXPECT_THAT(s(e.Message()), HasSubstr("não respondeu dentro do tempo limite (0.5 s)"));
    }
}

}  // namespace
