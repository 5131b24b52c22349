/*
 * Asks a state's registry whether a taxpayer is registered, by sending a ConsCad message over SOAP
 * 1.2 and returning the retConsCad element as text. carregarConfiguracao and defineCertificado
 * must run before ConsultarCadastro: the first supplies the endpoint for each state, the second
 * the certificate for the HTTP client. That one client is shared with the SOAP client built for
 * each query, so the certificate and the extra authority set on it apply to every later call.
 */
#include "base/ComponenteNFe.h"

#include <QFileInfo>
#include <QSettings>
#include <QXmlStreamWriter>

#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/ContratoSoap.h"
#include "plataforma/rede/Soap.h"
#include "plataforma/rtl/Excecoes.h"

namespace {

using rede::soap::DescritorCampo;
using rede::soap::DescritorContrato;
using rede::soap::Tipo;

const QString nsNfe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString nsServico = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4");
// Built from nsServico, which must stay above it: constants of one source file are initialised in
// the order they are written.
const QString acaoConsulta = nsServico + QStringLiteral("/consultaCadastro");
const QString versaoLeiaute = QStringLiteral("2.00");

// The web service's two messages: the request carries ConsCad, the answer
// retConsCad, each whole, inside the service's own element.
const DescritorContrato& dadosMsg() {
    // Built on the first call and then reused. ConsCad is field 0, the index ConsultarCadastro
    // passes to defineXml.
    static const DescritorContrato d(QStringLiteral("nfeDadosMsg"), nsServico, nullptr,
                                     {DescritorCampo(QStringLiteral("ConsCad"), Tipo::xml)}, nullptr);
    return d;
}

const DescritorContrato& resultMsg() {
    // retConsCad is field 0, the index used to test for and read the answer.
    static const DescritorContrato d(QStringLiteral("nfeResultMsg"), nsServico, nullptr,
                                     {DescritorCampo(QStringLiteral("retConsCad"), Tipo::xml)}, nullptr);
    return d;
}

}  // namespace

ComponenteNFe::ComponenteNFe() : http_(std::make_shared<rede::ClienteHttp>()) {}
ComponenteNFe::~ComponenteNFe() = default;

void ComponenteNFe::carregarConfiguracao(const QString& arquivoIni) {
    // QSettings reports no error for a missing file and would merely look empty, hence the check
    // beforehand.
    if (!QFileInfo(arquivoIni).isReadable())
        throw rtl::Exception(QStringLiteral("Não foi possível ler a configuração %1.").arg(arquivoIni));
    QSettings ini(arquivoIni, QSettings::IniFormat);
    // A second load replaces the endpoints instead of mixing them with those of the earlier file.
    enderecos_.clear();
    ini.beginGroup(QStringLiteral("cadastro"));
    // Keys are stored in upper case because ConsultarCadastro searches in upper case: "sp" in the
    // file serves "SP".
    for (const QString& uf : ini.childKeys()) enderecos_.insert(uf.toUpper(), ini.value(uf).toString().trimmed());
    ini.endGroup();
    // Read after endGroup, since inside the group the key would be searched for under "cadastro/".
    const QString autoridade = ini.value(QStringLiteral("rede/autoridade_extra")).toString().trimmed();
    if (!autoridade.isEmpty()) http_->confiaAutoridades(autoridade);
}

void ComponenteNFe::defineCertificado(const QString& arquivo, const QString& senha) {
    http_->certificadoPkcs12(arquivo, senha);
}

QString ComponenteNFe::mensagemConsCad(const QString& documento, const QString& tipoDocumento, const QString& uf) {
    QString xml;
    QXmlStreamWriter w(&xml);
    // Declared before the first element, so ConsCad carries the namespace without a prefix. No
    // document start is written, as the message is embedded in the SOAP body.
    w.writeDefaultNamespace(nsNfe);
    w.writeStartElement(nsNfe, QStringLiteral("ConsCad"));
    w.writeAttribute(QStringLiteral("versao"), versaoLeiaute);
    w.writeStartElement(nsNfe, QStringLiteral("infCons"));
    w.writeTextElement(nsNfe, QStringLiteral("xServ"), QStringLiteral("CONS-CAD"));
    w.writeTextElement(nsNfe, QStringLiteral("UF"), uf);
    // The element's name tells the registry which kind of document follows. The comparison is
    // case-sensitive, and whatever is neither "CPF" nor "IE" goes out as CNPJ.
    w.writeTextElement(nsNfe,
                       tipoDocumento == QLatin1String("CPF") || tipoDocumento == QLatin1String("IE")
                           ? tipoDocumento
                           : QStringLiteral("CNPJ"),
                       documento);
    w.writeEndElement();
    w.writeEndElement();
    return xml;
}

QString ComponenteNFe::ConsultarCadastro(const QString& documento, const QString& tipoDocumento, const QString& uf) {
    // A state without a key and a key with a blank value both give an empty text and stop here,
    // before any connection.
    const QString endereco = enderecos_.value(uf.toUpper());
    if (endereco.isEmpty())
        throw rtl::Exception(
            QStringLiteral("Nenhum endereço do serviço de consulta cadastro configurado para a UF %1.").arg(uf));
    rede::soap::ClienteSoap soap({rede::soap::Versao::soap12, rede::soap::Estilo::documentoLiteral, {}}, http_);
    soap.defineEndereco(endereco);
    soap.defineTempoLimite(tempoLimiteMs_);
    rede::soap::ObjetoSoap pedido(dadosMsg());
    pedido.defineXml(0, mensagemConsCad(documento, tipoDocumento, uf));
    const std::unique_ptr<rede::soap::ObjetoSoap> resposta = soap.chama(acaoConsulta, pedido, resultMsg());
    // An answer can arrive without a fault and still lack the element; that is reported as an
    // error rather than returned as an empty text.
    if (!resposta->definido(0))
        throw rtl::Exception(
            QStringLiteral("O serviço de consulta cadastro da UF %1 respondeu sem retConsCad.").arg(uf));
    return resposta->texto(0);
}
