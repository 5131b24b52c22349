/*
 * Answers SOAP calls on a local peer from postal-code records held in memory, and hands out
 * through a settings writer what a caller needs to reach it. The constructor takes the address
 * from the peer, then installs one handler for all calls. For each POST the handler reads the
 * operation from SOAPAction, compares the access proof with provaEsperada and only then looks at
 * modo_, which the setters choose. Two of the modes share registros_, so the last setter called
 * decides how that list is used.
 */
#include "ServicoCepTeste.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include "ConfiguracaoTeste.h"

namespace apoio {

const QByteArray ServicoCepTeste::CAMINHO = "/soap/IQVBCep";
// These values go into the settings and also into provaEsperada, so the caller and the check work
// from the same parts; a change here reaches both sides.
const QString ServicoCepTeste::PREFIXO = QStringLiteral("k7");
const QString ServicoCepTeste::SUFIXO = QStringLiteral("#cepQvb");
const QString ServicoCepTeste::CODIGO_SERVICO = QStringLiteral("R");

namespace {

// Ends at the '#', so the rest of the header is the operation: urn:U_QVB-IQVBCep#ConsultaCep gives
// ConsultaCep.
const QByteArray ACAO = "urn:U_QVB-IQVBCep#";

// The value is escaped to keep the envelope well formed, while the tag name is written as given.
QByteArray elemento(const char* nome, const QString& valor) {
    return QByteArray("<") + nome + " xsi:type=\"xsd:string\">" + valor.toHtmlEscaped().toUtf8() + "</" + nome + '>';
}

}  // namespace

// Wraps the settings object in a function and delegates. The reference is used only while the
// constructor runs, since the function is not kept.
ServicoCepTeste::ServicoCepTeste(const AutoridadeTeste& ca, ConfiguracaoTeste& configuracao,
                                 const QString& identificacao)
    : ServicoCepTeste(
          ca, [&configuracao](const QString& chave, const QVariant& valor) { configuracao.define(chave, valor); },
          identificacao) {}

ServicoCepTeste::ServicoCepTeste(const AutoridadeTeste& ca, const Definidor& define, const QString& identificacao)
    : par(ParLocal::Opcoes{&ca}), identificacao_(identificacao) {
    par.limitaCorpo(LIMITE_CORPO);
    define(QStringLiteral("cep/endereco"), par.endereco() + QString::fromLatin1(CAMINHO));
    define(QStringLiteral("cep/prefixo_hash"), PREFIXO);
    define(QStringLiteral("cep/sufixo_hash"), SUFIXO);
    define(QStringLiteral("cep/codigo_servico"), CODIGO_SERVICO);
    define(QStringLiteral("cep/tempo_limite_ms"), 1500);
    // The handler captures this, so the object must stay at the same address for as long as the
    // peer can call it.
    par.trata([this](const RequisicaoRecebida& r) -> std::optional<RespostaRoteiro> {
        QByteArray acao = r.cabecalho("SOAPAction");
        // The action may arrive in quotes; removing them lets the prefix test accept both forms.
        acao.replace('"', "");
        // Anything else (a WSDL document) is left to the peer's scripts.
        if (r.metodo != "POST" || r.caminho != CAMINHO || !acao.startsWith(ACAO)) return std::nullopt;
        const QString operacao = QString::fromLatin1(acao.mid(ACAO.size()));
        // The opening tag may carry attributes. Without the element the capture is empty, which
        // cannot equal the 32-digit proof, so the call gets the fault. This check comes before the
        // switch, so a wrong proof is refused even in silent mode.
        static const QRegularExpression hash(QStringLiteral("<pHashAut[^>]*>([^<]*)</pHashAut>"));
        if (hash.match(QString::fromUtf8(r.corpo)).captured(1) != provaEsperada())
            return RespostaRoteiro::falhaSoap(QStringLiteral("Acesso negado."));
        switch (modo_) {
            case Modo::falha: return RespostaRoteiro::falhaSoap(falha_);
            case Modo::silencio: {
                RespostaRoteiro nada;
                nada.modo = RespostaRoteiro::Modo::nuncaResponde;
                return nada;
            }
            case Modo::conhecidos: {
                const QString corpo = QString::fromUtf8(r.corpo);
                auto valor = [&](const char* nome) {
                    const QRegularExpression e(QStringLiteral("<%1[^>]*>([^<]*)</%1>").arg(QString::fromLatin1(nome)));
                    return e.match(corpo).captured(1).trimmed();
                };
                // Only digits are compared, so a record with 80010-000 matches a request for
                // 80010000.
                auto digitos = [](QString s) {
                    s.removeIf([](QChar c) { return !c.isDigit(); });
                    return s;
                };
                // When nothing matches, or the operation has another name, the list stays empty
                // and the answer is still status 200, not a fault.
                QList<RegistroCep> achados;
                for (const RegistroCep& c : registros_) {
                    const bool doCep =
                        operacao == QLatin1String("ConsultaCep") && digitos(c.cep) == digitos(valor("cep"));
                    const bool doMunicipio = operacao == QLatin1String("ConsultaEndereco") &&
                                             c.nome_munic.compare(valor("nome_munic"), Qt::CaseInsensitive) == 0 &&
                                             c.uf.compare(valor("uf"), Qt::CaseInsensitive) == 0;
                    if (doCep || doMunicipio) achados << c;
                }
                return RespostaRoteiro::texto(200, resposta(operacao, achados), "text/xml; charset=utf-8");
            }
            default: return RespostaRoteiro::texto(200, resposta(operacao, registros_), "text/xml; charset=utf-8");
        }
    });
}

// The whole list answers whichever operation is called; the request's fields are not compared.
void ServicoCepTeste::respondeCom(const QList<RegistroCep>& registros) {
    modo_ = Modo::registros;
    registros_ = registros;
}

void ServicoCepTeste::conhece(const QList<RegistroCep>& registros) {
    modo_ = Modo::conhecidos;
    registros_ = registros;
}

void ServicoCepTeste::respondeFalha(const QString& texto) {
    modo_ = Modo::falha;
    falha_ = texto;
}

void ServicoCepTeste::naoResponde() { modo_ = Modo::silencio; }

QString ServicoCepTeste::provaEsperada() const {
    // The digest runs over Latin-1 bytes, so an accented letter counts as one byte, and the
    // handler compares the upper-case hex exactly. For identification 123 the text is
    // k7123R#cepQvb.
    const QByteArray texto = (PREFIXO + identificacao_ + CODIGO_SERVICO + SUFIXO).toLatin1();
    return QString::fromLatin1(QCryptographicHash::hash(texto, QCryptographicHash::Md5).toHex().toUpper());
}

// The declared array size comes from the same list as the items, so the two agree: two records
// give CepStruct[2], none gives CepStruct[0] and an empty return element.
QByteArray ServicoCepTeste::resposta(const QString& operacao, const QList<RegistroCep>& registros) {
    QByteArray itens;
    for (const RegistroCep& r : registros)
        itens += "<item xsi:type=\"n2:CepStruct\">" + elemento("cod_munic", r.cod_munic) + elemento("cep", r.cep) +
                 elemento("endereco", r.endereco) + elemento("uf", r.uf) + elemento("nome_munic", r.nome_munic) +
                 elemento("bairro", r.bairro) + "</item>";
    const QByteArray op = operacao.toUtf8();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<env:Body><n1:" +
           op +
           "Response xmlns:n1=\"urn:U_QVB-IQVBCep\" "
           "env:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<return xmlns:n2=\"urn:ActionWebService\" xmlns:n3=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xsi:type=\"n3:Array\" n3:arrayType=\"n2:CepStruct[" +
           QByteArray::number(registros.size()) + "]\">" + itens + "</return></n1:" + op +
           "Response></env:Body></env:Envelope>";
}

}  // namespace apoio
