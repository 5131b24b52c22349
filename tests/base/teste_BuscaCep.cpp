/*
 * Checks postal-code lookup from the access proof to the stored rows, against an HTTPS service on
 * loopback. Consulta takes a code with its dash, asks the service, fills Dados from the first
 * record and stores municipality and code; it reports errors as a number. localizaEnderecos
 * returns the records found and lets errors out as exceptions. Requests are compared byte by byte
 * with an envelope built here, and the last test runs the combinations of service behaviour and
 * database state.
 */
#include <gtest/gtest.h>

#include <QSysInfo>

#include "base/BuscaCep.h"
#include "base/WS_CEP.h"
#include "tests/apoio/AmbienteCep.h"

using apoio::RegistroCep;
using apoio::ServicoCepTeste;

namespace {

// MD5 of "k7" + "KAVRODB12345678000190" + "R" + "#cepQvb", worked out apart.
const QString PROVA = QStringLiteral("8B50877A4EDBCFD9B510D56CECBBD7D6");

// Both records belong to municipality 3549904 but differ in code, street and district, so a test
// can see which one was used. The "<", ">" and "&" in this address have to survive the trip
// through XML.
const RegistroCep PRACA{QStringLiteral("3549904"),
                        QStringLiteral("12345678"),
                        QStringLiteral("Praça <Central> & Cia"),
                        QStringLiteral("SP"),
                        QStringLiteral("São José dos Campos"),
                        QStringLiteral("Centro")};
const RegistroCep RUA{QStringLiteral("3549904"),
                      QStringLiteral("12345999"),
                      QStringLiteral("Rua Sete"),
                      QStringLiteral("SP"),
                      QStringLiteral("São José dos Campos"),
                      QStringLiteral("Vila Ema")};

// Client and service machine are the same here, so %1 fills both places. The two-argument arg
// replaces them in one pass, so a "%" inside a name is not expanded again.
QString infoSessao() {
    const QString maquina = QSysInfo::machineHostName();
    return QStringLiteral("SR:%1 CL:%1 DB:kavrodb U:%2 UC:KAVRO").arg(maquina, qEnvironmentVariable("USER"));
}

// The request as the contract writes it: the call element in the service's
// namespace, each parameter typed.
QByteArray envelope(const char* operacao, const QByteArray& parametros) {
    // Attribute order, the lack of spaces between elements and the final line break all count,
    // because the result is compared with the request's raw bytes.
    const QByteArray op(operacao);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:urn=\"urn:U_QVB-IQVBCep\" "
           "xmlns:aws=\"urn:ActionWebService\"><soap:Body><urn:" +
           op + " soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" + parametros + "</urn:" + op +
           "></soap:Body></soap:Envelope>\n";
}

class Cep : public ::testing::Test, protected apoio::AmbienteCep {};

TEST_F(Cep, ProvaDeAcessoESessao) {
    EXPECT_EQ(IdentificacaoBase(), QStringLiteral("KAVRODB12345678000190"));
    // The module's proof must match both the constant and the value the service works out for
    // itself.
    EXPECT_EQ(provaAcessoCep(), PROVA);
    EXPECT_EQ(servico.provaEsperada(), PROVA);
    // Each character one byte: "ã" and "é" as Windows-1252 has them.
    EXPECT_EQ(HashAutenticacao(QStringLiteral("São José")), QStringLiteral("B48BD2DEFC920417B0B69ABF226EABED"));
    EXPECT_EQ(InfoSessao(), infoSessao());
    // Without a company there is no CNPJ, and the identification is empty rather than just the
    // database name.
    host.executa(QStringLiteral("DELETE FROM KAVRO_FIS.EMPRESA"));
    EXPECT_EQ(IdentificacaoBase(), QString());
}

TEST_F(Cep, SemAcordoConfiguradoNaoHaProva) {
    // The hash itself throws when the suffix is not configured; Consulta turns that into 9 and
    // sends nothing.
    configuracao.remove(QStringLiteral("cep/sufixo_hash"));
    EXPECT_THROW(HashAutenticacao(QStringLiteral("x")), rtl::Exception);
    BuscaCep busca;
    EXPECT_EQ(busca.Consulta(QStringLiteral("12345-678")), 9);
    EXPECT_TRUE(servico.par.recebidas().empty());
}

TEST_F(Cep, PedidoDeConsultaCepByteAByte) {
    // Two records for one code, to show that only the first reaches Dados.
    servico.respondeCom({PRACA, RUA});
    BuscaCep busca;
    ASSERT_EQ(busca.Consulta(QStringLiteral("12345-678")), 0);
    const auto recebidas = servico.par.recebidas();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].caminho, ServicoCepTeste::CAMINHO);
    EXPECT_EQ(recebidas[0].cabecalho("SOAPAction"), QByteArray("\"urn:U_QVB-IQVBCep#ConsultaCep\""));
    EXPECT_EQ(recebidas[0].cabecalho("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    const QByteArray esperado = envelope("ConsultaCep", "<pHashAut xsi:type=\"xsd:string\">" + PROVA.toUtf8() +
                                                            "</pHashAut>"
                                                            "<cep xsi:type=\"xsd:string\">12345678</cep>"
                                                            "<pInfo xsi:type=\"xsd:string\">" +
                                                            infoSessao().toUtf8() + "</pInfo>");
    // Compared as std::string so that a difference is printed as readable text.
    EXPECT_EQ(recebidas[0].corpo.toStdString(), esperado.toStdString());
    // The first record is the one taken.
    EXPECT_EQ(busca.Dados.CEP, QStringLiteral("12345-678"));
    EXPECT_EQ(busca.Dados.Endereco, PRACA.endereco);
    EXPECT_EQ(busca.Dados.Bairro, QStringLiteral("Centro"));
    EXPECT_EQ(busca.Dados.Municipio, QStringLiteral("São José dos Campos"));
    EXPECT_EQ(busca.Dados.UF, QStringLiteral("SP"));
    EXPECT_EQ(busca.Dados.CodigoMunicipio, QStringLiteral("3549904"));
    // The id is not in the reply; it is that of the municipality's row in the module's database.
    EXPECT_GT(busca.Dados.IDCidade, 0);
}

TEST_F(Cep, PedidoDeConsultaEnderecoByteAByte) {
    servico.respondeCom({PRACA, RUA});
    BuscaCep busca;
    // The texts go out as given and 30 travels as a typed integer. The reply is not filtered here:
    // both records come back, although only the second matches the street asked for.
    const auto linhas = busca.localizaEnderecos(QStringLiteral("RUA SETE"), QStringLiteral("VILA EMA"),
                                                QStringLiteral("SÃO JOSÉ DOS CAMPOS"), QStringLiteral("SP"), 30);
    const auto recebidas = servico.par.recebidas();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].cabecalho("SOAPAction"), QByteArray("\"urn:U_QVB-IQVBCep#ConsultaEndereco\""));
    const QByteArray esperado = envelope("ConsultaEndereco", "<pHashAut xsi:type=\"xsd:string\">" + PROVA.toUtf8() +
                                                                 "</pHashAut>"
                                                                 "<endereco xsi:type=\"xsd:string\">RUA SETE</endereco>"
                                                                 "<bairro xsi:type=\"xsd:string\">VILA EMA</bairro>"
                                                                 "<nome_munic xsi:type=\"xsd:string\">" +
                                                                 QStringLiteral("SÃO JOSÉ DOS CAMPOS").toUtf8() +
                                                                 "</nome_munic>"
                                                                 "<uf xsi:type=\"xsd:string\">SP</uf>"
                                                                 "<limit xsi:type=\"xsd:int\">30</limit>"
                                                                 "<pInfo xsi:type=\"xsd:string\">" +
                                                                 infoSessao().toUtf8() + "</pInfo>");
    EXPECT_EQ(recebidas[0].corpo.toStdString(), esperado.toStdString());
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].Cep, QStringLiteral("12345-678"));
    EXPECT_EQ(linhas[0].Endereco, QStringLiteral("Praça <Central> & Cia"));  // as plain text
    EXPECT_EQ(linhas[1].Cep, QStringLiteral("12345-999"));
    EXPECT_EQ(linhas[1].Bairro, QStringLiteral("Vila Ema"));
    EXPECT_EQ(linhas[1].Municipio, QStringLiteral("São José dos Campos"));
    EXPECT_EQ(linhas[1].Uf, QStringLiteral("SP"));
    // The service's or the network's error reaches the caller.
    servico.respondeFalha(QStringLiteral("Serviço em manutenção"));
    // Unlike Consulta, this method does not turn the fault into 9; the service's own text must
    // arrive in ErroSoap.
    try {
        busca.localizaEnderecos(QStringLiteral("X"), {}, {}, {}, 30);
        ADD_FAILURE() << "sem erro";
    } catch (const rede::soap::ErroSoap& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Serviço em manutenção"));
    }
    // A fault of half a million characters reaches it as its quoted start.
    servico.respondeFalha(QStringLiteral("Falha ") + QString(500'000, u'x'));
    try {
        busca.localizaEnderecos(QStringLiteral("X"), {}, {}, {}, 30);
        ADD_FAILURE() << "sem erro";
    } catch (const rede::soap::ErroSoap& e) {
        // The quoted start is 60 characters long, "Falha " being 6 and the x's 54, followed by an
        // ellipsis.
        EXPECT_EQ(e.Message().toStdString(),
                  (QStringLiteral("Falha ") + QString(54, u'x') + QChar(0x2026)).toStdString());
    }
}

TEST_F(Cep, EnderecoPeloWsdl) {
    // The first service has a port of the right name but belongs to another service and leads to
    // "/x". Picking by port name alone would send the call there.
    auto wsdl = [](const QString& local) {
        return QStringLiteral(
                   "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                   "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                   "<service name=\"Outro\"><port name=\"IQVBCepPort\"><soap:address location=\"%1/x\"/>"
                   "</port></service><service name=\"IQVBCepservice\"><port name=\"IQVBCepPort\">"
                   "<soap:address location=\"%1%2\"/></port></service></definitions>")
            .arg(local, QString::fromLatin1(ServicoCepTeste::CAMINHO))
            .toUtf8();
    };
    configuracao.define(QStringLiteral("cep/wsdl"), servico.par.endereco() + QStringLiteral("/wsdl"));
    servico.par.responde("GET", "/wsdl", apoio::RespostaRoteiro::texto(200, wsdl(servico.par.endereco()), "text/xml"));
    servico.respondeCom({PRACA, RUA});
    // With true the address comes from the WSDL, so this makes two requests: a GET for the
    // document, then the call itself at the address found in it. The code has no dash because at
    // this level it goes to the service as it is.
    const cep::CepStructArray r = cep::GetIQVBCep(true)->ConsultaCep(PROVA, QStringLiteral("12345678"), QString());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1]->bairro(), QStringLiteral("Vila Ema"));
    const auto recebidas = servico.par.recebidas();
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_EQ(recebidas[0].caminho, QByteArray("/wsdl"));
    EXPECT_EQ(recebidas[1].caminho, ServicoCepTeste::CAMINHO);
    // An endpoint without TLS is refused before any call.
    QString simples = servico.par.endereco();
    simples.replace(QStringLiteral("https:"), QStringLiteral("http:"));
    servico.par.responde("GET", "/wsdl", apoio::RespostaRoteiro::texto(200, wsdl(simples), "text/xml"));
    // Clears the requests received but not the scripted replies, so the WSDL with the http address
    // is still served.
    servico.par.limpa();
    EXPECT_THROW(cep::GetIQVBCep(true)->ConsultaCep(PROVA, QStringLiteral("12345678"), QString()), rtl::Exception);
    // The single request is the one for the WSDL; the lookup itself never left.
    EXPECT_EQ(servico.par.recebidas().size(), 1u);
}

TEST_F(Cep, ConsultaEmTabela) {
    enum class Servico { registros, vazio, falha, recusa, silencio };
    // State of the database before the call; the two known states both start with the municipality
    // already stored.
    enum class Banco { normal, cidadeConhecida, cepConhecido, falhaNoSegundoInsert };
    struct Caso {
        const char* nome;
        const char* cep;
        Servico servico;
        Banco banco;
        // 0 for a code found, -1 for a malformed or unknown one, 9 for a failure of the service,
        // the network or the database.
        int resultado;
        // Requests that reached the service. A malformed code is refused before any call and a
        // refused connection never arrives, so both give 0; an unanswered request was still
        // received and gives 1.
        size_t chamadas;
        qint64 cidades, ceps;  // rows after the call
    };
    // In the last case the municipality is inserted first and the postal code then fails. No row
    // may remain in either table, so the first insert has to be undone with the second.
    const Caso casos[] = {
        {"municipio novo", "12345-678", Servico::registros, Banco::normal, 0, 1, 1, 1},
        {"municipio e cep conhecidos", "12345-678", Servico::registros, Banco::cepConhecido, 0, 1, 1, 1},
        {"municipio conhecido, cep novo", "12345-678", Servico::registros, Banco::cidadeConhecida, 0, 1, 1, 1},
        {"resposta vazia", "12345-678", Servico::vazio, Banco::normal, -1, 1, 0, 0},
        {"sem traco", "12345678", Servico::registros, Banco::normal, -1, 0, 0, 0},
        {"traco fora do lugar", "1234-5678", Servico::registros, Banco::normal, -1, 0, 0, 0},
        {"longo demais", "12345-6789", Servico::registros, Banco::normal, -1, 0, 0, 0},
        {"falha do servico", "12345-678", Servico::falha, Banco::normal, 9, 1, 0, 0},
        {"conexao recusada", "12345-678", Servico::recusa, Banco::normal, 9, 0, 0, 0},
        {"servico nao responde", "12345-678", Servico::silencio, Banco::normal, 9, 1, 0, 0},
        {"falha no segundo insert", "12345-678", Servico::registros, Banco::falhaNoSegundoInsert, 9, 1, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        host.executa(QStringLiteral("DELETE FROM KAVRO_FIN.CEP"));
        host.executa(QStringLiteral("DELETE FROM KAVRO_FIN.CIDADE"));
        // Most cases never create the trigger, hence IF EXISTS; one left over would make the
        // insert of a later case fail.
        host.executa(QStringLiteral("DROP TRIGGER IF EXISTS KAVRO_FIN.CEP_FALHA"));
        servico.par.limpa();
        // True for cidadeConhecida and cepConhecido. The id 77 is easy to recognise when the
        // checks below ask whether the existing row was kept.
        if (c.banco != Banco::normal && c.banco != Banco::falhaNoSegundoInsert)
            host.executa(
                QStringLiteral("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF, "
                               "CODIGO_MUNICIPIO_IBGE) VALUES (77, 77, 'São José dos Campos', 'SP', 3549904)"));
        // The street differs from the one the service returns, so an overwritten row would be
        // noticed.
        if (c.banco == Banco::cepConhecido)
            host.executa(
                QStringLiteral("INSERT INTO KAVRO_FIN.CEP (CEP, LOGRADOURO, CODIGO_CIDADE, BAIRRO) "
                               "VALUES ('12345-678', 'Antiga', 77, 'Centro')"));
        // Aborts any insert into CEP while leaving CIDADE alone, so the failure falls between the
        // two inserts.
        if (c.banco == Banco::falhaNoSegundoInsert)
            host.executa(
                QStringLiteral("CREATE TRIGGER KAVRO_FIN.CEP_FALHA BEFORE INSERT ON CEP "
                               "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        std::unique_ptr<apoio::ParLocal> recusa;
        switch (c.servico) {
            case Servico::registros: servico.respondeCom({PRACA, RUA}); break;
            case Servico::vazio: servico.respondeCom({}); break;
            case Servico::falha: servico.respondeFalha(QStringLiteral("Erro interno")); break;
            case Servico::silencio: servico.naoResponde(); break;
            case Servico::recusa: {
                // A port that was just given up: nothing listens there.
                quint16 porta;
                {
                    // The inner scope ends this listener before its port number is used, and that
                    // is what leaves the port closed.
                    apoio::ParLocal livre;
                    porta = livre.porta();
                }
                configuracao.define(QStringLiteral("cep/endereco"),
                                    QStringLiteral("https://127.0.0.1:%1/soap").arg(porta));
                break;
            }
        }
        BuscaCep busca;
        EXPECT_EQ(busca.Consulta(QString::fromLatin1(c.cep)), c.resultado);
        EXPECT_EQ(servico.par.recebidas().size(), c.chamadas);
        EXPECT_EQ(conta("KAVRO_FIN.CIDADE"), c.cidades);
        EXPECT_EQ(conta("KAVRO_FIN.CEP"), c.ceps);
        // The configuration is shared by all the cases, so the next one needs the real service's
        // address back.
        if (c.servico == Servico::recusa)
            configuracao.define(QStringLiteral("cep/endereco"),
                                servico.par.endereco() + QString::fromLatin1(ServicoCepTeste::CAMINHO));
        // The checks below read the single row of each table, which only a successful call leaves.
        if (c.resultado != 0) continue;
        // The new municipality takes its id also as its code; a known one keeps its own.
        const rtl::Variant id = host.Valor(QStringLiteral("SELECT ID_CIDADE FROM KAVRO_FIN.CIDADE"));
        EXPECT_EQ(host.Valor(QStringLiteral("SELECT CODIGO FROM KAVRO_FIN.CIDADE")).toInt64(), id.toInt64());
        EXPECT_EQ(host.Valor(QStringLiteral("SELECT CODIGO_MUNICIPIO_IBGE FROM KAVRO_FIN.CIDADE")).toInt64(), 3549904);
        // A known municipality is found by its IBGE code and reused under its own id, not inserted
        // a second time.
        if (c.banco != Banco::normal) {
            EXPECT_EQ(id.toInt64(), 77);
        }
        EXPECT_EQ(qint64(busca.Dados.IDCidade), id.toInt64());
        EXPECT_EQ(host.Valor(QStringLiteral("SELECT CODIGO_CIDADE FROM KAVRO_FIN.CEP")).toInt64(), id.toInt64());
        // A postal code already stored keeps its street: "Antiga" stays, although the service was
        // asked and answered otherwise.
        EXPECT_EQ(host.Valor(QStringLiteral("SELECT LOGRADOURO FROM KAVRO_FIN.CEP")).toString(),
                  c.banco == Banco::cepConhecido ? QStringLiteral("Antiga") : PRACA.endereco);
    }
}

}  // namespace
