/*
 * Checks the taxpayer registration query from its text helpers up to complete runs against local
 * test servers and a test database. A run writes a parameters row whose messenger letter picks the
 * route: "M" asks the manager with a login, "S" asks it without one, and "N" posts to the state's
 * service with a client certificate. ConsultaCNPJ then returns a code and fills XMLCadastro, and
 * the tests compare both with the scripted answer, the request the server recorded and the rows
 * left in the cache table. The server has to exist before the parameters are written, because its
 * port goes into them. The database host's clock offset and injected failures are shared state
 * reached through a singleton, so a test that injects a failure clears it before going on.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "base/ComponenteNFe.h"
#include "base/ConsultaCadastro.h"
#include "tests/apoio/BancoCadastro.h"

using apoio::BlocoCadastro;
using apoio::CadastroEstadualTeste;
using apoio::GerenteNFeTeste;
using apoio::RespostaRoteiro;
using apoio::retConsCad;

namespace {

// Records what the query reports. Progress texts accumulate in order, so a test can compare the
// whole sequence or just the last one, while the registration is overwritten by each showing. The
// query holds a pointer to this object, so the tests declare it before the query and it is
// destroyed after it.
struct AvisoGravado : ConsultaCadastro::Aviso {
    QStringList progressos;
    QStringList cadastro;  // name, address, CEP of the last showing
    void progresso(const QString& t) override { progressos << t; }
    void mostraCadastro(const QString& n, const QString& e, const QString& c) override { cadastro = {n, e, c}; }
};

// The same constants build the scripted answer and the expected texts, so a changed wording stays
// consistent on both sides.
const QString motivo111 = QStringLiteral("Consulta cadastro com uma ocorrência");
const QString motivo112 = QStringLiteral("Consulta cadastro com mais de uma ocorrência");

// An answer with status 111 and a single block. Only the situation code varies: "1" makes the
// query return 0 and "2" makes it return 1, which lets a test tell two answers apart by the result
// alone.
QByteArray resposta111(const QString& cSit) {
    return retConsCad(QStringLiteral("111"), motivo111, QStringLiteral("SP"), apoio::CNPJ_CLIENTE,
                      {apoio::blocoCliente(QStringLiteral("111222333444"), cSit)});
}

// The 15 texts after XML when the client's one registration answers.
QStringList textosCliente(const QString& status, const QString& motivo, const QString& cSit, const QString& ie) {
    // The order is that of XMLCadastro.textos() without its first entry, the XML. Tests overwrite
    // entries by position (2 situation, 3 name, 4 trade name, 7 street, 10 city, 11 CEP), so
    // inserting a text here shifts those indexes. The names hold & and <, which XML has to escape,
    // so they match only if the entities were decoded.
    return {status,
            motivo,
            cSit,
            QStringLiteral("Mercado Bom Preço A&B Ltda"),
            QStringLiteral("Bom <Preço>"),
            apoio::CNPJ_CLIENTE,
            ie,
            QStringLiteral("Rua das Flores, Sala 2"),
            QStringLiteral("100"),
            QStringLiteral("Centro"),
            QStringLiteral("CAMPINAS"),
            QStringLiteral("13010-100"),
            QStringLiteral("SP"),
            QStringLiteral("NORMAL - REGIME PERIÓDICO DE APURAÇÃO"),
            QStringLiteral("4711302")};
}

// Status and reason only: every other text empty.
QStringList soMotivo(const QString& status, const QString& motivo) {
    // Builds fifteen null strings; QString compares null and empty as equal, so it does not matter
    // which of the two the query leaves in an unused field.
    QStringList t(15);
    t[0] = status;
    t[1] = motivo;
    return t;
}

// GetValueTag is a plain text search for the exact opening and closing tags, not an XML parser. It
// knows nothing of nesting, so the CNPJ inside infCad wins simply because it comes first in the
// text. When either tag is missing, or the pair is out of order, the result is an empty string
// rather than an error.
TEST(RotinasCadastro, GetValueTagEFindString) {
    struct Caso {
        const char* tag;
        const char* xml;
        const char* esperado;
    };
    const Caso casos[] = {
        {"cStat", "<a><cStat>111</cStat><cStat>9</cStat></a>", "111"},  // the first one
        {"cStat", "<cStat versao=\"1\">111</cStat>", ""},               // attributes are not recognised
        {"cStat", "<cStat>111", ""},                                    // no closing tag
        {"CNPJ", "<infCad><CNPJ>1</CNPJ></infCad><CNPJ>2</CNPJ>", "1"},
        {"xNome", "</xNome><xNome>x", ""},    // closing before opening
        {"cstat", "<cStat>111</cStat>", ""},  // case-sensitive
    };
    for (const Caso& c : casos)
        EXPECT_EQ(GetValueTag(QString::fromUtf8(c.tag), QString::fromUtf8(c.xml)), QString::fromUtf8(c.esperado))
            << c.xml;
    // The text sought comes first and the text searched second. The match depends on case, so a
    // mixed-case "Exception" does not count as "EXCEPTION".
    EXPECT_TRUE(FindString(QStringLiteral("EXCEPTION"), QStringLiteral("xx EXCEPTION")));
    EXPECT_FALSE(FindString(QStringLiteral("EXCEPTION"), QStringLiteral("xx Exception")));
}

TEST(RotinasCadastro, EntidadesHtmlECep) {
    struct Caso {
        const char* entrada;
        const char* esperado;
    };
    // Decoding is a single pass whose output is not scanned again: "&amp;amp;B" gives "&amp;B",
    // not "&B". Numeric forms work in decimal and in hexadecimal with either x or X, so &#195; is
    // Ã and &#x41; is A. What has no valid character stays as written: an unknown name, a bare
    // "&;", code zero and the surrogate D800.
    const Caso entidades[] = {
        {"Com&eacute;rcio &amp; Cia", "Comércio & Cia"},
        {"S&#195;O PAULO &#x41;&#X42;", "SÃO PAULO AB"},
        {"A&amp;amp;B", "A&amp;B"},  // decoded once
        {"&naoexiste; & &;  &#0; &#xD800;", "&naoexiste; & &;  &#0; &#xD800;"},
        {"&lt;b&gt;x&lt;/b&gt; &quot;&apos;&nbsp;&euro;", "<b>x</b> \"'\u00A0€"},
        {"AÇÚCAR", "AÇÚCAR"},
    };
    for (const Caso& c : entidades)
        EXPECT_EQ(decodificaEntidadesHtml(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado)) << c.entrada;
    // Punctuation is ignored and the hyphen goes after the fifth digit, but only when there are
    // exactly eight digits. Seven or nine digits, or an empty text, come back unchanged, so an
    // incomplete CEP is not made to look valid.
    const Caso ceps[] = {{"13010100", "13010-100"},
                         {"13010-100", "13010-100"},
                         {"13.010-100", "13010-100"},
                         {"1301010", "1301010"},
                         {"", ""},
                         {"130101001", "130101001"}};
    for (const Caso& c : ceps) EXPECT_EQ(formataCep(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado));
}

// One scripted exchange with the manager and everything it should leave behind. The cases fill it
// by position, so the order of the fields matters.
struct CasoGerente {
    const char* nome;
    QString mensageiro;
    // The front answer's body is also the text expected in XML and in the cache row.
    QList<RespostaRoteiro> respostas;
    // What ConsultaCNPJ returns: 0 for an enabled registration, 1 for one that is not, -1 when the
    // answer has a status but no registration, 9 when no usable answer was obtained.
    int resultado;
    QStringList textos;  // the 15 after XML; "%1" stands for the manager's address
    bool xmlDaResposta;  // XML is the answer's body (else empty)
    bool cacheada;       // the answer became the one cache row
    QString cacheAntes;  // a row cached before the question
};

// The base supplies the database host, the parameters row and the cache reader. GoogleTest builds
// a new fixture object for each test but not for each turn of a loop inside one.
class ConsultaGerente : public ::testing::Test, protected apoio::BancoCadastro {};

// Runs each case through the same steps: empty the cache, start a manager, point the parameters at
// it, ask once, then compare result, texts, cache and request.
TEST_F(ConsultaGerente, CadaRespostaDoGerente) {
    // Placed last in the lists and enabled. A walk that went past the client's own block would end
    // up here and show "Filial Norte" with another registration number.
    BlocoCadastro outroHabilitado = apoio::blocoCliente(QStringLiteral("999000111222"), QStringLiteral("1"));
    outroHabilitado.xNome = QStringLiteral("Filial Norte");
    // Neither enabled nor the client's, so the walk has to move on from it.
    BlocoCadastro primeiro = apoio::blocoCliente(QStringLiteral("555666777888"), QStringLiteral("0"));
    primeiro.xNome = QStringLiteral("Filial Sul");
    // This block and the next carry the registration number recognised as the client's. Reaching
    // it ends the walk whatever its situation, so "1" gives result 0 and "0" gives result 1, even
    // with an enabled block still to come.
    const BlocoCadastro doCliente = apoio::blocoCliente(QStringLiteral("222333444555"), QStringLiteral("1"), false);
    const BlocoCadastro doClienteInapto =
        apoio::blocoCliente(QStringLiteral("222333444555"), QStringLiteral("0"), false);
    // With no enabled block and none of the client's, the last one visited supplies the texts. The
    // changes show how its fields are treated: without a complement the street has no ", Sala 2",
    // a city of "-" is replaced by CAMPINAS, and "13.020-200" becomes "13020-200".
    BlocoCadastro terceiro = apoio::blocoCliente(QStringLiteral("777888999000"), QStringLiteral("2"));
    terceiro.ender->xLgr = QStringLiteral("Avenida Brasil");
    terceiro.ender->xCpl.clear();
    terceiro.ender->xMun = QStringLiteral("-");  // the city comes from KAVRO_FIN.CIDADE
    terceiro.ender->CEP = QStringLiteral("13.020-200");
    // Wraps the given blocks in a status 112 answer; an empty list gives an answer with status and
    // reason but no registration, which leads to -1.
    auto r112 = [&](const std::vector<BlocoCadastro>& blocos) {
        return RespostaRoteiro::texto(
            200, retConsCad(QStringLiteral("112"), motivo112, QStringLiteral("SP"), apoio::CNPJ_CLIENTE, blocos),
            "text/xml");
    };
    QStringList doSegundo =
        textosCliente(QStringLiteral("112"), motivo112, QStringLiteral("1"), QStringLiteral("222333444555"));
    doSegundo[3] = QStringLiteral("Mercado Bom Preço A&B Ltda");
    // Differs from the enabled variant only in the situation, since the same block is chosen in
    // both cases.
    QStringList inaptoDoSegundo = doSegundo;
    inaptoDoSegundo[2] = QStringLiteral("0");
    QStringList doTerceiro =
        textosCliente(QStringLiteral("112"), motivo112, QStringLiteral("2"), QStringLiteral("777888999000"));
    doTerceiro[7] = QStringLiteral("Avenida Brasil");
    doTerceiro[11] = QStringLiteral("13020-200");
    // The trade name alone has 4000 characters, so the tags around it take the whole answer past
    // that limit. The query still uses the answer in full, but writes no cache row.
    BlocoCadastro longo = apoio::blocoCliente(QStringLiteral("111222333444"), QStringLiteral("1"));
    longo.xFant = QString(4000, QLatin1Char('F'));
    QStringList textosLongo =
        textosCliente(QStringLiteral("111"), motivo111, QStringLiteral("1"), QStringLiteral("111222333444"));
    textosLongo[4] = longo.xFant;
    // Carries a reason but no cStat. As an answer it is shown and gives 9 without being cached; as
    // a cached row it is passed over, so the manager is asked again.
    const QString semStatus = QStringLiteral("<retConsCad><infCons><xMotivo>?</xMotivo></infCons></retConsCad>");

    // Having a cStat decides whether an answer can be cached, not whether it is favourable: the
    // 259 rejection is kept although it returns -1. The two exception texts arrive with HTTP 200,
    // so their body still fills XML, and the reason is what remains after the marker words and the
    // | and ; characters are removed: "EXCEPTION|Grupo inexistente|exception;" leaves "Grupo
    // inexistente". With HTTP 401 or 500 the body is dropped and the reason names the service and
    // the status.
    const std::vector<CasoGerente> casos = {
        {"111 habilitado",
         QStringLiteral("M"),
         {RespostaRoteiro::texto(200, resposta111("1"), "text/xml")},
         0,
         textosCliente(QStringLiteral("111"), motivo111, QStringLiteral("1"), QStringLiteral("111222333444")),
         true,
         true,
         {}},
        {"111 inapto, sem autenticação",
         QStringLiteral("S"),
         {RespostaRoteiro::texto(200, resposta111("2"), "text/xml")},
         1,
         textosCliente(QStringLiteral("111"), motivo111, QStringLiteral("2"), QStringLiteral("111222333444")),
         true,
         true,
         {}},
        {"112 o segundo é o do cliente, habilitado",
         QStringLiteral("M"),
         {r112({primeiro, doCliente, outroHabilitado})},
         0,
         doSegundo,
         true,
         true,
         {}},
        {"112 o do cliente inapto encerra",
         QStringLiteral("M"),
         {r112({primeiro, doClienteInapto, outroHabilitado})},
         1,
         inaptoDoSegundo,
         true,
         true,
         {}},
        {"112 nenhum habilitado nem do cliente",
         QStringLiteral("M"),
         {r112({primeiro, terceiro})},
         1,
         doTerceiro,
         true,
         true,
         {}},
        {"112 sem bloco",
         QStringLiteral("M"),
         {r112({})},
         -1,
         soMotivo(QStringLiteral("112"), motivo112),
         true,
         true,
         {}},
        {"outro cStat",
         QStringLiteral("M"),
         {RespostaRoteiro::texto(200,
                                 retConsCad(QStringLiteral("259"),
                                            QStringLiteral("Rejeição: CNPJ da consulta "
                                                           "não cadastrado como contribuinte na UF"),
                                            QStringLiteral("SP"), apoio::CNPJ_CLIENTE, {}),
                                 "text/xml")},
         -1,
         soMotivo(QStringLiteral("259"),
                  QStringLiteral("Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF")),
         true,
         true,
         {}},
        {"sem cStat: usada, não guardada",
         QStringLiteral("M"),
         {RespostaRoteiro::texto(200, semStatus.toUtf8(), "text/xml")},
         9,
         soMotivo({}, QStringLiteral("?")),
         true,
         false,
         {}},
        {"guardada sem cStat é ignorada",
         QStringLiteral("M"),
         {RespostaRoteiro::texto(200, resposta111("1"), "text/xml")},
         0,
         textosCliente(QStringLiteral("111"), motivo111, QStringLiteral("1"), QStringLiteral("111222333444")),
         true,
         true,
         semStatus},
        {"mais de 4000 caracteres: usada, não guardada",
         QStringLiteral("M"),
         {RespostaRoteiro::texto(
             200, retConsCad(QStringLiteral("111"), motivo111, QStringLiteral("SP"), apoio::CNPJ_CLIENTE, {longo}),
             "text/xml")},
         0,
         textosLongo,
         true,
         false,
         {}},
        {"EspdManNFeException",
         QStringLiteral("M"),
         {RespostaRoteiro::texto(200, "EspdManNFeException: Certificado| vencido;", "text/plain")},
         9,
         soMotivo({}, QStringLiteral(": Certificado vencido")),
         true,
         false,
         {}},
        {"EXCEPTION",
         QStringLiteral("M"),
         {RespostaRoteiro::texto(200, "EXCEPTION|Grupo inexistente|exception;", "text/plain")},
         9,
         soMotivo({}, QStringLiteral("Grupo inexistente")),
         true,
         false,
         {}},
        {"401",
         QStringLiteral("M"),
         {RespostaRoteiro::texto(401, "nao autorizado", "text/plain")},
         9,
         soMotivo({}, QStringLiteral("O serviço %1 respondeu com o status 401.")),
         false,
         false,
         {}},
        {"500",
         QStringLiteral("M"),
         {RespostaRoteiro::texto(500, "erro interno", "text/plain")},
         9,
         soMotivo({}, QStringLiteral("O serviço %1 respondeu com o status 500.")),
         false,
         false,
         {}},
    };

    for (const CasoGerente& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A row left by the previous case has the same CNPJ and UF and would answer the question,
        // and the manager would then receive nothing.
        host.executa(QStringLiteral("DELETE FROM KAVRO.CACHE_CADASTRO"));
        if (!caso.cacheAntes.isEmpty())
            host.executa(QStringLiteral("INSERT INTO KAVRO.CACHE_CADASTRO (CNPJ, UF, XML) VALUES (?1, 'SP', ?2)"),
                         {apoio::CNPJ_CLIENTE, caso.cacheAntes});
        // A new manager for each case keeps its record of requests to that case; the parameters
        // are written after it because they need its port.
        GerenteNFeTeste gerente;
        gerente.responde(caso.respostas);
        parametros(QStringLiteral("127.0.0.1"), gerente.porta(), caso.mensageiro);
        AvisoGravado aviso;
        ConsultaCadastro consulta(&aviso);
        // The company code does not choose the parameters: the session's company's are used.
        EXPECT_EQ(consulta.ConsultaCNPJ(42, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), caso.resultado);

        const QString corpo = QString::fromUtf8(caso.respostas.front().corpo);
        EXPECT_EQ(consulta.XMLCadastro.XML, caso.xmlDaResposta ? corpo : QString());
        QStringList esperados;
        // Uses replace instead of arg() because most texts have no "%1", and arg() warns when
        // there is no marker to fill.
        for (const QString& t : caso.textos) esperados << QString(t).replace(QStringLiteral("%1"), gerente.endereco());
        // The first text is the XML, already compared above, so it is skipped here.
        EXPECT_EQ(consulta.XMLCadastro.textos().mid(1), esperados);

        const auto linhas = cache();
        if (caso.cacheada) {
            // An assertion that stops the test, because the lines below index the first row. In
            // the case that starts with a row without status, a count of one also shows that the
            // new answer replaced it instead of being added.
            ASSERT_EQ(linhas.size(), 1u);
            EXPECT_EQ(linhas[0].cnpj, apoio::CNPJ_CLIENTE);
            EXPECT_EQ(linhas[0].uf, QStringLiteral("SP"));
            EXPECT_EQ(linhas[0].xml, corpo);
        } else {
            // An answer that is not cached must leave the number of rows as it was before the
            // question.
            EXPECT_EQ(linhas.size(), caso.cacheAntes.isEmpty() ? 0u : 1u);
        }

        const auto recebidas = gerente.recebidas();
        // Exactly one request, also for the 401 and 500 answers: a refusal is not tried again.
        ASSERT_EQ(recebidas.size(), 1u);
        const auto& r = recebidas.front();
        EXPECT_EQ(r.metodo, "GET");
        EXPECT_EQ(r.caminho, GerenteNFeTeste::caminho);
        // The group is "GRUPO 1&A": its space and & have to be percent-encoded, otherwise the &
        // would end the value and start another parameter. The cnpj parameter is the asking
        // company's and CNPJConsCad is the one being looked up.
        EXPECT_EQ(r.consulta, "grupo=GRUPO%201%26A&cnpj=11222333000181&CNPJConsCad=99888777000166&UF=SP");
        EXPECT_EQ(r.cabecalho("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
        const bool autenticado = caso.mensageiro == QLatin1String("M");
        // The password itself contains a colon. Basic authentication allows that, because the user
        // name ends at the first colon. Without a login the header is expected to be empty.
        EXPECT_EQ(r.cabecalho("Authorization"),
                  autenticado ? "Basic " + QByteArray("usuario:s3nh@:x").toBase64() : QByteArray());
        // These extra headers go along with the login only; the query string carries the company
        // and the group in both modes.
        EXPECT_EQ(r.cabecalho("encode"), autenticado ? "true" : "");
        EXPECT_EQ(r.cabecalho("cnpj"), autenticado ? "11222333000181" : "");
        EXPECT_EQ(r.cabecalho("grupo"), autenticado ? "GRUPO 1&A" : "");
    }
}

TEST_F(ConsultaGerente, ProgressoERotulos) {
    GerenteNFeTeste gerente;
    gerente.responde({RespostaRoteiro::texto(200, resposta111("1"), "text/xml")});
    // Here the address carries its scheme, while other tests give only the host; both forms must
    // lead to the same service.
    parametros(QStringLiteral("http://127.0.0.1"), gerente.porta(), QStringLiteral("M"));
    AvisoGravado aviso;
    ConsultaCadastro consulta(&aviso);
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 0);
    // The whole list is compared, so an extra, missing or reordered progress text fails the test.
    EXPECT_EQ(aviso.progressos,
              QStringList({QStringLiteral("Incializando variáveis de ambiente"),
                           QStringLiteral("Manager eDoc Consultando Sefaz"), QStringLiteral("Analisando retorno"),
                           QStringLiteral("Retorno: 111 - ") + motivo111}));
    // The address label joins street with complement, number, district and city with spaces, then
    // adds the state after a hyphen.
    EXPECT_EQ(aviso.cadastro, QStringList({QStringLiteral("Mercado Bom Preço A&B Ltda"),
                                           QStringLiteral("Rua das Flores, Sala 2 100 Centro CAMPINAS-SP"),
                                           QStringLiteral("13010-100")}));
}

TEST_F(ConsultaGerente, SemParametrosOuSemConexao) {
    AvisoGravado aviso;
    ConsultaCadastro consulta(&aviso);
    // No parameters have been written yet, so the query has to stop before any connection and
    // explain why.
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 9);
    // Sixteen entries: the XML, the status, then the reason as the only one filled.
    EXPECT_EQ(consulta.XMLCadastro.textos(),
              QStringList({{},
                           {},
                           QStringLiteral("Parametros NFE não configurado para a empresa"),
                           {},
                           {},
                           {},
                           {},
                           {},
                           {},
                           {},
                           {},
                           {},
                           {},
                           {},
                           {},
                           {}}));
    // The two spaces after the colon are where the empty status would be.
    EXPECT_EQ(aviso.progressos.last(), QStringLiteral("Retorno:  - Parametros NFE não configurado para a empresa"));

    // A port nobody listens on any more.
    quint16 porta = 0;
    {
        // Lives only long enough to obtain a free port. Its destruction closes the listener, so
        // the connection below is refused at once instead of waiting for the time limit.
        GerenteNFeTeste fechado;
        porta = fechado.porta();
    }
    parametros(QStringLiteral("127.0.0.1"), porta, QStringLiteral("M"));
    // The same query object is used again, so this also checks that the reason of the first
    // failure is replaced.
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 9);
    EXPECT_EQ(consulta.XMLCadastro.MotivoRetorno,
              QStringLiteral("Conexão recusada por http://127.0.0.1:%1.").arg(porta));
    EXPECT_TRUE(cache().empty());
}

TEST_F(ConsultaGerente, GerenteMudoTerminaNoTempoLimite) {
    GerenteNFeTeste gerente;
    RespostaRoteiro mudo;
    // The connection is accepted but no answer follows, so only the time limit can end the query.
    mudo.modo = RespostaRoteiro::Modo::nuncaResponde;
    gerente.responde({mudo});
    // Without authentication too: every route has the limit, 12 s unless
    // set; this test waits 0.3 s of it.
    EXPECT_EQ(ConsultaCadastro::tempoLimitePadraoMs, 12000);
    parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QStringLiteral("S"));
    ConsultaCadastro consulta;
    // Given in milliseconds, while the message shows seconds: 300 becomes "0.3 s".
    consulta.defineTempoLimite(300);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 9);
    // Shows that the query really waited; the 20 ms below the limit allow for timer inaccuracy.
    EXPECT_GE(relogio.elapsed(), 280);
    EXPECT_EQ(consulta.XMLCadastro.MotivoRetorno,
              QStringLiteral("O serviço %1 não respondeu dentro do tempo limite (0.3 s).").arg(gerente.endereco()));
}

// The manager's stand-in refuses what the manager refuses: a group it is not
// configured with, and a group's query without its login or with another
// one; the query then has no answer and says why.
TEST_F(ConsultaGerente, GerenteRecusaOutroGrupoEOutroLogin) {
    // A null group means the one in the parameters. The status serves as the expectation too:
    // nonzero means result 9 with that status in the reason, zero means result 0.
    const struct {
        const char* nome;
        const char* grupo;  // the manager's
        const char* senha;  // the parameters'
        const char* mensageiro;
        int status;  // 0: answered
    } casos[] = {
        {"outro grupo", "OUTRO GRUPO", "s3nh@:x", "M", 400},
        {"outra senha", nullptr, "errada", "M", 401},
        {"sem login", nullptr, "s3nh@:x", "S", 401},
        {"o grupo e seu login", nullptr, "s3nh@:x", "M", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        GerenteNFeTeste gerente;
        // The manager is given a registration to look up instead of a scripted answer, so it can
        // check group and login before it replies.
        gerente.conhece(apoio::CNPJ_CLIENTE, apoio::blocoCliente(QStringLiteral("111222333444"), QStringLiteral("1")));
        gerente.exigeCredenciais(c.grupo ? QString::fromUtf8(c.grupo) : apoio::GRUPO, QStringLiteral("usuario"),
                                 QStringLiteral("s3nh@:x"));
        parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QString::fromLatin1(c.mensageiro));
        // Has to come after parametros, which writes the row with the matching password, and
        // before the query reads it.
        host.executa(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_SENHA = ?1"), {QString::fromUtf8(c.senha)});
        ConsultaCadastro consulta;
        EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), c.status ? 9 : 0);
        if (c.status) {
            EXPECT_EQ(consulta.XMLCadastro.MotivoRetorno,
                      QStringLiteral("O serviço %1 respondeu com o status %2.").arg(gerente.endereco()).arg(c.status));
        }
        // A refused login is not repeated, neither with nor without credentials.
        EXPECT_EQ(gerente.recebidas().size(), 1u);
    }
}

TEST_F(ConsultaGerente, HttpsComAutoridadeDaConfiguracao) {
    apoio::AutoridadeTeste autoridade;
    // Built with an authority, the manager serves HTTPS with a certificate that authority issued.
    GerenteNFeTeste gerente(autoridade);
    gerente.responde({RespostaRoteiro::texto(200, resposta111("1"), "text/xml")});
    parametros(QStringLiteral("https://127.0.0.1"), gerente.porta(), QStringLiteral("M"));
    {
        // Not trusted: no answer, and why.
        ConsultaCadastro consulta;
        // This attempt has to run before the configuration below exists, since that configuration
        // is what makes the authority trusted.
        EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 9);
        EXPECT_EQ(consulta.XMLCadastro.MotivoRetorno,
                  QStringLiteral("Falha na conexão segura com %1: o certificado não foi emitido por uma autoridade "
                                 "confiável.")
                      .arg(gerente.endereco()));
    }
    // Stays alive to the end of the test; the address, the manager and the parameters are the same
    // as before, so trust is the only difference.
    apoio::ConfiguracaoTeste configuracao(&autoridade);
    ConsultaCadastro consulta;
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 0);
    EXPECT_EQ(consulta.XMLCadastro.Nome, QStringLiteral("Mercado Bom Preço A&B Ltda"));
}

// Two rules apply to the cache: a row answers for 24 hours, and a write removes rows from before
// the start of the day two days back. If today is the 10th, the limit is the 8th at 00:00, so the
// row of the 7th at 23:59 goes and that of the 8th at 00:01 stays. Time passes by shifting the
// database host's clock, not by waiting.
TEST_F(ConsultaGerente, CacheDe24HorasNoRelogioDoServidor) {
    auto& estado = host::EstadoHost::instancia();
    // Another question's rows: one before the start of the day two days back, one after it.
    host.executa(
        QStringLiteral("INSERT INTO KAVRO.CACHE_CADASTRO (CNPJ, UF, XML, DATA) VALUES "
                       "('1', 'SP', '<cStat>111</cStat>', DATETIME((SELECT SYSDATE FROM DUAL), 'start of day', '-2 "
                       "days', '-1 minute')), "
                       "('2', 'SP', '<cStat>111</cStat>', DATETIME((SELECT SYSDATE FROM DUAL), 'start of day', '-2 "
                       "days', '+1 minute'))"));
    GerenteNFeTeste gerente;
    // The two answers differ in situation, so a result of 0 or 1 tells whether the first or the
    // second one was used.
    gerente.responde({RespostaRoteiro::texto(200, resposta111("1"), "text/xml"),
                      RespostaRoteiro::texto(200, resposta111("2"), "text/xml")});
    parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QStringLiteral("M"));
    ConsultaCadastro consulta;

    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 0);
    EXPECT_EQ(gerente.recebidas().size(), 1u);
    auto linhas = cache();
    ASSERT_EQ(linhas.size(), 2u);  // the old one went with the write
    EXPECT_EQ(linhas[0].cnpj, QStringLiteral("2"));
    EXPECT_EQ(linhas[1].cnpj, apoio::CNPJ_CLIENTE);
    // Read before the clock is shifted, to be compared with the date of the row that replaces this
    // one.
    const QString gravadaEm =
        host.Valor(QStringLiteral("SELECT DATA FROM KAVRO.CACHE_CADASTRO WHERE CNPJ = ?1"), {apoio::CNPJ_CLIENTE})
            .toString();

    // At 23 hours the row is still valid: the result comes from it and the manager's count stays
    // at one.
    estado.defineDeslocamentoRelogio(23 * 3600);
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 0);
    EXPECT_EQ(gerente.recebidas().size(), 1u);  // from the cache
    // The cached row holds only the XML, so the fields are read from it again, as the city shows.
    EXPECT_EQ(consulta.XMLCadastro.XML, QString::fromUtf8(resposta111("1")));
    EXPECT_EQ(consulta.XMLCadastro.Cidade, QStringLiteral("CAMPINAS"));

    // The offset replaces the earlier one rather than adding to it. At 25 hours the row has
    // expired and the second scripted answer is fetched. The date has also moved on by at least
    // one day, which takes the cleaning limit past the other row.
    estado.defineDeslocamentoRelogio(25 * 3600);
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 1);
    EXPECT_EQ(gerente.recebidas().size(), 2u);
    linhas = cache();
    ASSERT_EQ(linhas.size(), 1u);  // the row replaced; "2" is now past two days back as well
    EXPECT_EQ(linhas[0].xml, QString::fromUtf8(resposta111("2")));
    // The dates are compared as text; this works because their format runs from year down to
    // seconds.
    EXPECT_GT(host.Valor(QStringLiteral("SELECT DATA FROM KAVRO.CACHE_CADASTRO")).toString(), gravadaEm);
}

TEST_F(ConsultaGerente, ErrosDoBanco) {
    GerenteNFeTeste gerente;
    gerente.responde({RespostaRoteiro::texto(200, resposta111("1"), "text/xml")});
    parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QStringLiteral("M"));
    auto& estado = host::EstadoHost::instancia();
    {
        // The parameters cannot be read: no status, no reason.
        estado.falhaEm(QStringLiteral("KAVRO.PKG_KAVRO.GET_EMPRESA"), QStringLiteral("ORA-03113: fim de arquivo"));
        AvisoGravado aviso;
        ConsultaCadastro consulta(&aviso);
        EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 9);
        // When the parameters cannot be read, the progress text is the only explanation the user
        // gets, as the fields stay empty.
        EXPECT_EQ(aviso.progressos.last(), QStringLiteral("Conexão com eDoc falhou"));
        EXPECT_EQ(consulta.XMLCadastro.textos(), QStringList(16));
        // The failure comes before the request, so the manager must not have been contacted.
        EXPECT_TRUE(gerente.recebidas().empty());
        estado.limpaFalhas();
    }
    {
        // The cache write fails after its deletes: all of it is undone, and
        // the answer counts as not obtained.
        host.executa(
            QStringLiteral("INSERT INTO KAVRO.CACHE_CADASTRO (CNPJ, UF, XML, DATA) VALUES ('1', 'SP', "
                           "'<cStat>111</cStat>', '2000-01-01 00:00:00')"));
        // Created after the old row is in place, since it would block that insert as well. It
        // fires on the new insert, when the deletes have already run, so the old row survives only
        // if the transaction is rolled back.
        host.executa(
            QStringLiteral("CREATE TRIGGER KAVRO.CACHE_CHEIO BEFORE INSERT ON CACHE_CADASTRO "
                           "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        ConsultaCadastro consulta;
        EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 9);
        // The database's own message is carried into the reason.
        EXPECT_TRUE(consulta.XMLCadastro.MotivoRetorno.contains(QStringLiteral("disco cheio")))
            << consulta.XMLCadastro.MotivoRetorno.toStdString();
        // The received body stays in XML, although the situation is empty and the result is 9.
        EXPECT_EQ(consulta.XMLCadastro.XML, QString::fromUtf8(resposta111("1")));
        EXPECT_TRUE(consulta.XMLCadastro.SituacaoRetorno.isEmpty());
        ASSERT_EQ(cache().size(), 1u);
        // The surviving row is dated 2000, which the cleaning would have removed if its delete had
        // been kept.
        EXPECT_EQ(cache()[0].cnpj, QStringLiteral("1"));
        // The trigger would make later cache writes fail, so it goes before the next block.
        host.executa(QStringLiteral("DROP TRIGGER KAVRO.CACHE_CHEIO"));
    }
    {
        // In the several-registrations walk the client's lookup is the error that reaches the caller.
        gerente.responde({RespostaRoteiro::texto(
            200,
            retConsCad(QStringLiteral("112"), motivo112, QStringLiteral("SP"), apoio::CNPJ_CLIENTE,
                       {apoio::blocoCliente(QStringLiteral("1"), QStringLiteral("1"))}),
            "text/xml")});
        host.executa(QStringLiteral("DELETE FROM KAVRO.CACHE_CADASTRO"));
        estado.falhaEm(QStringLiteral("KAVRO.SO_NUMERO"), QStringLiteral("ORA-00942: tabela ou visão não existe"), -1);
        ConsultaCadastro consulta;
        // Unlike the failures above, this one is not turned into result 9: the exception leaves
        // ConsultaCNPJ, so a caller has to be ready to catch it.
        EXPECT_THROW(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), std::exception);
        estado.limpaFalhas();
    }
}

TEST_F(ConsultaGerente, CookiesDoGerenteVoltamNaProximaPergunta) {
    GerenteNFeTeste gerente;
    RespostaRoteiro comCookie = RespostaRoteiro::texto(200, resposta111("1"), "text/xml");
    comCookie.cabecalhos.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("JSESSIONID=abc123; Path=/")));
    // A single scripted answer serves both questions, so the second reply sets the same cookie
    // again.
    gerente.responde({comCookie});
    parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QStringLiteral("M"));
    ConsultaCadastro consulta;
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 0);
    // Asks for another state because the cache is looked up by CNPJ and UF; a second question for
    // SP would be answered from the cache and send no request.
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("RJ")), 0);
    const auto recebidas = gerente.recebidas();
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_FALSE(recebidas[0].temCabecalho("Cookie"));
    // Only the name and value go back; the Path attribute is an instruction to the client and is
    // not returned.
    EXPECT_EQ(recebidas[1].cabecalho("Cookie"), "JSESSIONID=abc123");
}

// Fixture for the route that asks the state's service directly. Server certificate, client
// certificate and trusted authority file all come from the one authority held here, which outlives
// the servers and configurations local to each test.
class ConsultaEstadual : public ::testing::Test, protected apoio::BancoCadastro {
protected:
    apoio::AutoridadeTeste autoridade;
};

TEST_F(ConsultaEstadual, ConsCadComCertificadoDoCliente) {
    CadastroEstadualTeste registro(autoridade);
    registro.responde({CadastroEstadualTeste::resposta(resposta111("1"))});
    // Provides a folder whose nfeConfig.ini names the service address and the authority to trust;
    // the query finds it through definePastaPrograma, which therefore has to be called before
    // asking.
    apoio::ConfiguracaoNFe nfe(registro.enderecoServico(), autoridade.arquivoCa());
    // With "N" the manager's address and port are not the ones contacted: the request arrives at
    // the state's test server, and the certificate file and its password come from these
    // parameters.
    parametros(QStringLiteral("127.0.0.1"), 1, QStringLiteral("N"), autoridade.arquivoPkcs12Cliente(),
               apoio::AutoridadeTeste::senhaPkcs12());
    ConsultaCadastro consulta;
    consulta.definePastaPrograma(nfe.caminho());
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 0);
    EXPECT_EQ(consulta.XMLCadastro.textos().mid(1),
              textosCliente(QStringLiteral("111"), motivo111, QStringLiteral("1"), QStringLiteral("111222333444")));
    // The XML kept is the retConsCad element itself, without the SOAP envelope it travelled in.
    EXPECT_TRUE(consulta.XMLCadastro.XML.startsWith(
        QStringLiteral("<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>")))
        << consulta.XMLCadastro.XML.toStdString();
    ASSERT_EQ(cache().size(), 1u);

    const auto recebidas = registro.recebidas();
    ASSERT_EQ(recebidas.size(), 1u);
    const auto& r = recebidas.front();
    EXPECT_EQ(r.metodo, "POST");
    EXPECT_EQ(r.caminho, CadastroEstadualTeste::caminho);
    // SOAP 1.2 carries the action as a parameter of the content type, not in a separate header.
    EXPECT_EQ(r.cabecalho("Content-Type"),
              "application/soap+xml; charset=utf-8; action=\"" + CadastroEstadualTeste::acao.toUtf8() + '"');
    // On this route the client certificate identifies the caller, so the manager's login must not
    // be sent.
    EXPECT_FALSE(r.temCabecalho("Authorization"));
    // Matches the request as one unbroken string, so whitespace between the tags or a different
    // order of elements would fail.
    EXPECT_TRUE(r.corpo.contains(
        "<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ>"
        "<UF>SP</UF><CNPJ>99888777000166</CNPJ></infCons></ConsCad>"))
        << r.corpo.toStdString();
    // A prefixed and a default namespace declaration mean the same in XML, so either form is
    // accepted.
    EXPECT_TRUE(
        r.corpo.contains(":nfeDadosMsg xmlns:n1=\"http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4\"") ||
        r.corpo.contains("nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4\""))
        << r.corpo.toStdString();
}

TEST_F(ConsultaEstadual, FalhasDaRotaEstadual) {
    CadastroEstadualTeste registro(autoridade);
    // Only the first case gets as far as this fault; the others stop at the configuration file,
    // the server's certificate or the client's certificate file.
    registro.responde({CadastroEstadualTeste::falha(QStringLiteral("Rejeição: Certificado Transmissor inválido"))});
    const QString pkcs12 = autoridade.arquivoPkcs12Cliente();
    const QString senha = apoio::AutoridadeTeste::senhaPkcs12();
    apoio::ConfiguracaoNFe confiavel(registro.enderecoServico(), autoridade.arquivoCa());
    // The right address but no authority file, so the server's certificate cannot be verified.
    apoio::ConfiguracaoNFe semAutoridade(registro.enderecoServico(), {});
    QTemporaryDir semArquivo;
    // Keeps the first three pieces between slashes, the scheme, the empty piece and the host with
    // port, which is how the message names the service.
    const QString origem = registro.enderecoServico().section(QLatin1Char('/'), 0, 2);

    struct Caso {
        const char* nome;
        QString pasta;
        QString senha;
        QString motivo;
    };
    const Caso casos[] = {
        {"falha SOAP", confiavel.caminho(), senha, QStringLiteral("Rejeição: Certificado Transmissor inválido")},
        {"sem nfeConfig.ini", semArquivo.path(), senha,
         QStringLiteral("Nenhum endereço do serviço de consulta cadastro configurado para a UF SP.")},
        {"certificado do servidor não confiável", semAutoridade.caminho(), senha,
         QStringLiteral("Falha na conexão segura com %1: o certificado não foi emitido por uma autoridade confiável.")
             .arg(origem)},
        {"senha do certificado errada", confiavel.caminho(), QStringLiteral("outra"),
         QStringLiteral("Não foi possível ler o certificado digital %1 (arquivo ou senha incorretos).").arg(pkcs12)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        parametros(QStringLiteral("127.0.0.1"), 1, QStringLiteral("N"), pkcs12, c.senha);
        ConsultaCadastro consulta;
        consulta.definePastaPrograma(c.pasta);
        EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 9);
        EXPECT_EQ(consulta.XMLCadastro.MotivoRetorno, c.motivo);
        // Messages may name the certificate file but must not reveal its password.
        EXPECT_FALSE(consulta.XMLCadastro.MotivoRetorno.contains(senha));
        // No failure on this route may leave a row that would later be taken for an answer.
        EXPECT_TRUE(cache().empty());
    }
}

// A fault of half a million characters reaches the reason as its quoted start.
TEST_F(ConsultaEstadual, FalhaEnormeDoRegistroCitadaPeloInicio) {
    CadastroEstadualTeste registro(autoridade);
    registro.responde({CadastroEstadualTeste::falha(QStringLiteral("Rejeição ") + QString(500'000, u'x'))});
    apoio::ConfiguracaoNFe confiavel(registro.enderecoServico(), autoridade.arquivoCa());
    parametros(QStringLiteral("127.0.0.1"), 1, QStringLiteral("N"), autoridade.arquivoPkcs12Cliente(),
               apoio::AutoridadeTeste::senhaPkcs12());
    ConsultaCadastro consulta;
    consulta.definePastaPrograma(confiavel.caminho());
    EXPECT_EQ(consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP")), 9);
    // The quote is cut at 60 characters: "Rejeição " takes 9, 51 of the x follow, and an ellipsis
    // marks the cut.
    EXPECT_EQ(consulta.XMLCadastro.MotivoRetorno, QStringLiteral("Rejeição ") + QString(51, u'x') + QChar(0x2026));
}

TEST_F(ConsultaEstadual, SemCertificadoDoClienteORegistroRecusa) {
    CadastroEstadualTeste registro(autoridade);
    registro.responde({CadastroEstadualTeste::resposta(resposta111("1"))});
    apoio::ConfiguracaoNFe nfe(registro.enderecoServico(), autoridade.arquivoCa());
    ComponenteNFe componente;  // configured, but with no certificate of its own
    // Loads the configuration straight into the component, bypassing ConsultaCadastro, which would
    // also supply the certificate from the parameters.
    componente.carregarConfiguracao(QDir(nfe.caminho()).filePath(QStringLiteral("nfeConfig.ini")));
    EXPECT_THROW(componente.ConsultarCadastro(apoio::CNPJ_CLIENTE, QStringLiteral("CNPJ"), QStringLiteral("SP")),
                 rtl::Exception);
    // The refusal happens before any HTTP request is recorded, so the scripted answer is never
    // used.
    EXPECT_TRUE(registro.recebidas().empty());
}

}  // namespace
