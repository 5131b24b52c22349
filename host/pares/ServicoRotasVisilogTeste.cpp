/*
 * Plays a SOAP route service on a local peer, with the answer chosen beforehand by the test. The
 * constructor publishes the peer's address and the login parts, then installs a handler that
 * checks path, action and login in that order before it looks at modo_. The setters change modo_
 * and the value that goes with it, and envelope wraps the text of a normal answer. The login
 * arrives as JSON inside an XML element, so a request is decoded twice.
 */
#include "ServicoRotasVisilogTeste.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <nlohmann/json.hpp>

#include "ConfiguracaoTeste.h"

namespace apoio {

const QByteArray ServicoRotasVisilogTeste::CAMINHO = "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx";
const QString ServicoRotasVisilogTeste::CONTA = QStringLiteral("40217");
const QString ServicoRotasVisilogTeste::LOCAL = QStringLiteral("007");

namespace {

// The quotes are part of the value, so the header must carry them to match.
const QByteArray ACAO = "\"http://tempuri.org/getRotasPer\"";

// The text of the first element of that local name in the body.
QString elemento(const QByteArray& xml, const QString& nome) {
    // Matching on the local name accepts any namespace prefix. Malformed XML ends the loop and
    // gives an empty string, which then fails as a login.
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == nome) return r.readElementText();
    return {};
}

}  // namespace

ServicoRotasVisilogTeste::ServicoRotasVisilogTeste(const AutoridadeTeste& ca, ConfiguracaoTeste& configuracao,
                                                   const QString& usuario, const QString& senha)
    : ServicoRotasVisilogTeste(
          ca, [&configuracao](const QString& chave, const QVariant& valor) { configuracao.define(chave, valor); },
          usuario, senha) {}

ServicoRotasVisilogTeste::ServicoRotasVisilogTeste(const AutoridadeTeste& ca, const Definidor& define,
                                                   const QString& usuario, const QString& senha)
    : par(ParLocal::Opcoes{&ca}), usuario_(usuario), senha_(senha) {
    par.limitaCorpo(LIMITE_CORPO);
    // Only the peer's address is written, without CAMINHO; the caller must add that path itself or
    // the handler passes the request on.
    define(QStringLiteral("visilog/servidor"), par.endereco());
    define(QStringLiteral("visilog/conta"), CONTA);
    define(QStringLiteral("visilog/local"), LOCAL);
    define(QStringLiteral("visilog/tempo_limite_ms"), 1500);
    par.trata([this](const RequisicaoRecebida& r) -> std::optional<RespostaRoteiro> {
        if (r.metodo != "POST" || r.caminho != CAMINHO) return std::nullopt;
        if (r.cabecalho("SOAPAction") != ACAO) return RespostaRoteiro::falhaSoap(QStringLiteral("Ação desconhecida."));
        // The login as the service reads it: one object, the account a number.
        const nlohmann::json login =
            nlohmann::json::parse(elemento(r.corpo, QStringLiteral("SeacAut")).toStdString(), nullptr, false);
        // Parsing without exceptions turns bad JSON into a value that is not an array, and the
        // type checks come first because value() needs an object. The account must be the number
        // 40217, not a string, while the location stays the string 007 with its zeros.
        const bool aceito = login.is_array() && login.size() == 1 && login[0].is_object() &&
                            login[0].value("AUT_CONTA", nlohmann::json()) == nlohmann::json(CONTA.toLongLong()) &&
                            login[0].value("AUT_LOCAL", std::string()) == LOCAL.toStdString() &&
                            login[0].value("AUT_SENHA", std::string()) == senha_.toStdString() &&
                            login[0].value("AUT_USUARIO", std::string()) == usuario_.toStdString();
        if (!aceito) return RespostaRoteiro::falhaSoap(QStringLiteral("Usuário ou senha inválidos."));
        switch (modo_) {
            case Modo::falha: return RespostaRoteiro::falhaSoap(texto_);
            case Modo::erroHttp: return RespostaRoteiro::texto(status_, "Erro interno", "text/plain");
            case Modo::silencio: {
                RespostaRoteiro nada;
                nada.modo = RespostaRoteiro::Modo::nuncaResponde;
                return nada;
            }
            // The function runs inside the handler, once per accepted call, so whatever it
            // captures must still be alive then and fit for use on the peer's thread.
            case Modo::calculada: return RespostaRoteiro::texto(200, envelope(rotas_()), "text/xml; charset=utf-8");
            // Until a setter is called this sends the initial text [], an empty list.
            default: return RespostaRoteiro::texto(200, envelope(texto_), "text/xml; charset=utf-8");
        }
    });
}

void ServicoRotasVisilogTeste::respondeCom(const QString& resposta) {
    modo_ = Modo::resposta;
    texto_ = resposta;
}

void ServicoRotasVisilogTeste::respondeCom(std::function<QString()> rotas) {
    rotas_ = std::move(rotas);
    modo_ = Modo::calculada;
}

// Shares texto_ with the fixed answer, so the earlier route text is lost and respondeCom must be
// called again to restore it.
void ServicoRotasVisilogTeste::respondeFalha(const QString& texto) {
    modo_ = Modo::falha;
    texto_ = texto;
}

void ServicoRotasVisilogTeste::respondeErroHttp(int status) {
    modo_ = Modo::erroHttp;
    status_ = status;
}

void ServicoRotasVisilogTeste::naoResponde() { modo_ = Modo::silencio; }

// The answer travels as text inside an element, so its quotes and angle brackets are escaped; the
// reader's XML parser restores them before the JSON is read.
QByteArray ServicoRotasVisilogTeste::envelope(const QString& resposta) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body><getRotasPerResponse xmlns=\"http://tempuri.org/\"><getRotasPerResult>" +
           resposta.toHtmlEscaped().toUtf8() + "</getRotasPerResult></getRotasPerResponse></soap:Body></soap:Envelope>";
}

}  // namespace apoio
