/*
 * Looks up address records through a SOAP service and returns them as CepStruct objects.
 * GetIQVBCep prepares the contracts, settles the address and wraps a SOAP client in ServicoCep.
 * Each operation there fills its request by field position, and chama sends it and turns the
 * answer's list into typed records. Without a service description the endpoint is set at
 * construction; with one it is read at the first call that finds the client without an address.
 * The contract tables are built once and shared by all instances.
 */
#include "base/WS_CEP.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include "plataforma/bd/Configuracao.h"
#include "plataforma/rede/Endereco.h"

namespace cep {

using rede::soap::DescritorCampo;
using rede::soap::DescritorContrato;
using rede::soap::ObjetoSoap;
using rede::soap::Tipo;

namespace {

const QString nsServico = QStringLiteral("urn:U_QVB-IQVBCep");
const QString nsRegistros = QStringLiteral("urn:ActionWebService");

DescritorCampo campoTexto(const char* nome) { return DescritorCampo(QLatin1String(nome), Tipo::texto, true); }

// The pointers lead into the tables that operacao keeps, so a copy of this struct owns nothing and
// stays valid as long as they do.
struct Operacao {
    const DescritorContrato* pedido;
    const DescritorContrato* resposta;
};

// The call element (the parameters in order) and its answer element, whose
// "return" is the array of records.
Operacao operacao(const QString& nome, std::vector<DescritorCampo> parametros) {
    static std::vector<std::unique_ptr<DescritorContrato>> tabelas;  // for the life of the process
    // Each descriptor has its own heap allocation, so the pointers handed out stay valid when the
    // vector grows and moves its elements.
    tabelas.push_back(std::make_unique<DescritorContrato>(nome, nsServico, nullptr, std::move(parametros), nullptr));
    const DescritorContrato* pedido = tabelas.back().get();
    tabelas.push_back(std::make_unique<DescritorContrato>(
        nome + QStringLiteral("Response"), nsServico, nullptr,
        std::vector<DescritorCampo>{
            DescritorCampo(QStringLiteral("return"), Tipo::lista, true, &CepStruct::descritorClasse)},
        nullptr));
    return {pedido, tabelas.back().get()};
}

const Operacao& consultaCep() {
    static const Operacao op =
        operacao(QStringLiteral("ConsultaCep"), {campoTexto("pHashAut"), campoTexto("cep"), campoTexto("pInfo")});
    return op;
}

const Operacao& consultaEndereco() {
    // The order here is the contract with ServicoCep::ConsultaEndereco, which fills the fields by
    // index: pHashAut is 0, limit is 5 and the only integer, pInfo is 6. A field inserted in
    // between shifts all the indexes after it.
    static const Operacao op =
        operacao(QStringLiteral("ConsultaEndereco"),
                 {campoTexto("pHashAut"), campoTexto("endereco"), campoTexto("bairro"), campoTexto("nome_munic"),
                  campoTexto("uf"), DescritorCampo(QStringLiteral("limit"), Tipo::inteiro), campoTexto("pInfo")});
    return op;
}

// wsdl_ tells the two modes apart: it holds the description's address, or stays empty when the
// endpoint is already known.
class ServicoCep final : public IQVBCep {
public:
    ServicoCep(std::shared_ptr<rede::soap::ClienteSoap> cliente, bool usarWsdl, const QString& endereco)
        : cliente_(std::move(cliente)), wsdl_(usarWsdl ? endereco : QString()) {
        // This also applies to a client the caller passed in: it takes on this contract and,
        // without a description, this endpoint. A client shared with another service would be
        // redirected.
        cliente_->defineContrato(contratoCep());
        if (!usarWsdl) cliente_->defineEndereco(endereco);
    }

    CepStructArray ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo) override {
        ObjetoSoap pedido(*consultaCep().pedido);
        pedido.defineTexto(0, pHashAut);
        pedido.defineTexto(1, cep);
        pedido.defineTexto(2, pInfo);
        return chama(QStringLiteral("ConsultaCep"), pedido, *consultaCep().resposta);
    }

    CepStructArray ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                    const QString& nome_munic, const QString& uf, qint32 limit,
                                    const QString& pInfo) override {
        ObjetoSoap pedido(*consultaEndereco().pedido);
        pedido.defineTexto(0, pHashAut);
        pedido.defineTexto(1, endereco);
        pedido.defineTexto(2, bairro);
        pedido.defineTexto(3, nome_munic);
        pedido.defineTexto(4, uf);
        pedido.defineInteiro(5, limit);
        pedido.defineTexto(6, pInfo);
        return chama(QStringLiteral("ConsultaEndereco"), pedido, *consultaEndereco().resposta);
    }

private:
    CepStructArray chama(const QString& nome, const ObjetoSoap& pedido, const DescritorContrato& resposta) {
        resolveEndpoint();
        const std::unique_ptr<ObjetoSoap> r = cliente_->chama(acaoCep(nome), pedido, resposta);
        CepStructArray itens;
        // The cast needs no check, because the answer's list is declared with CepStruct's
        // descriptor, whose factory creates CepStruct objects. The shared pointers keep the
        // records alive after the answer object is gone.
        for (const auto& item : r->lista(0)) itens.push_back(std::static_pointer_cast<CepStruct>(item));
        return itens;
    }

    // With the description: the endpoint of service IQVBCepservice, port
    // IQVBCepPort, read once.
    void resolveEndpoint() {
        // An address already on the client wins, whether from an earlier call or set by the
        // caller, and the description is then not fetched.
        if (wsdl_.isEmpty() || !cliente_->endereco().isEmpty()) return;
        cliente_->defineEndereco(rede::soap::enderecoDoWsdlRemoto(*cliente_, wsdl_, QStringLiteral("IQVBCepservice"),
                                                                  QStringLiteral("IQVBCepPort"),
                                                                  QStringLiteral("de CEP")));
    }

    std::shared_ptr<rede::soap::ClienteSoap> cliente_;
    QString wsdl_;
};

}  // namespace

// The field order fixes each field's index in the record. The factory at the end lets the SOAP
// reader create a CepStruct for each item without knowing the class.
const DescritorContrato& CepStruct::descritorClasse() {
    static const DescritorContrato d(
        QStringLiteral("CepStruct"), nsRegistros, nullptr,
        std::vector<DescritorCampo>{campoTexto("cod_munic"), campoTexto("cep"), campoTexto("endereco"),
                                    campoTexto("uf"), campoTexto("nome_munic"), campoTexto("bairro")},
        []() -> std::unique_ptr<ObjetoSoap> { return std::make_unique<CepStruct>(); });
    return d;
}

IQVBCep::~IQVBCep() = default;

ConfiguracaoCep ConfiguracaoCep::le() {
    ConfiguracaoCep c;
    const QString arquivo = bd::Configuracao::caminhoArquivo();
    // Without the file the structure's own defaults are returned; reading settings does not fail
    // for lack of one.
    if (!QFileInfo::exists(arquivo)) return c;
    const QSettings ini(arquivo, QSettings::IniFormat);
    c.endereco = ini.value(QStringLiteral("cep/endereco")).toString().trimmed();
    c.wsdl = ini.value(QStringLiteral("cep/wsdl")).toString().trimmed();
    bool ok = false;
    const int tempo = ini.value(QStringLiteral("cep/tempo_limite_ms")).toInt(&ok);
    // Text that is not a number, zero and negative values all keep the default limit: "5000" is
    // taken, "-1" is not.
    if (ok && tempo > 0) c.tempoLimiteMs = tempo;
    // Unlike the addresses, the prefix and suffix are not trimmed, so blanks in them count.
    c.prefixoHash = ini.value(QStringLiteral("cep/prefixo_hash")).toString();
    c.sufixoHash = ini.value(QStringLiteral("cep/sufixo_hash")).toString();
    c.codigoServico = ini.value(QStringLiteral("cep/codigo_servico")).toString();
    return c;
}

const rede::soap::Contrato& contratoCep() {
    static const rede::soap::Contrato c{rede::soap::Versao::soap11,
                                        rede::soap::Estilo::rpcCodificado,
                                        {{QStringLiteral("urn"), nsServico}, {QStringLiteral("aws"), nsRegistros}}};
    return c;
}

// For "ConsultaCep" this gives "urn:U_QVB-IQVBCep#ConsultaCep".
QString acaoCep(const QString& operacao) { return nsServico + QLatin1Char('#') + operacao; }

// Called for the side effect: each function builds its static table on the first call, and later
// calls change nothing.
void registraContratoCep() {
    CepStruct::descritorClasse();
    consultaCep();
    consultaEndereco();
    contratoCep();
}

std::shared_ptr<IQVBCep> GetIQVBCep(bool UseWSDL, const QString& Addr,
                                    std::shared_ptr<rede::soap::ClienteSoap> HTTPRIO) {
    registraContratoCep();
    const ConfiguracaoCep configuracao = ConfiguracaoCep::le();
    QString endereco = Addr;
    // An address given by the caller goes before the configured one. UseWSDL decides which setting
    // fills the gap, and also how ServicoCep will read the address.
    if (endereco.isEmpty()) endereco = UseWSDL ? configuracao.wsdl : configuracao.endereco;
    if (endereco.isEmpty()) throw rtl::Exception(QStringLiteral("Endereço do serviço de CEP não configurado."));
    rede::soap::exigeHttps(endereco, QStringLiteral("de CEP"));
    // The configured time limit applies only to a client created here; one passed in keeps its
    // own.
    if (!HTTPRIO) {
        HTTPRIO = std::make_shared<rede::soap::ClienteSoap>(contratoCep());
        HTTPRIO->defineTempoLimite(configuracao.tempoLimiteMs);
    }
    return std::make_shared<ServicoCep>(std::move(HTTPRIO), UseWSDL, endereco);
}

}  // namespace cep
