/*
 * Describes the SOAP contract of a WCF service as descriptor tables and offers it as a typed
 * client. Macros expand the contract lists into one lazily built descriptor per class, and a
 * second table pairs each operation with its request and answer elements. ObterServicoSMP builds
 * those tables, settles the address, demands HTTPS and returns a ServicoSMP. Each call on that
 * object looks up its operation by name, fills a request by field position, sends it through the
 * shared ClienteSoap and unwraps the single result field. With a WSDL, the endpoint is settled
 * only at the first call.
 */
#include "monitoramento/apisul/ApisulLogProd.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include "plataforma/bd/Configuracao.h"
#include "plataforma/rede/Endereco.h"

namespace smp {

using rede::soap::DescritorCampo;
using rede::soap::DescritorContrato;
using rede::soap::ObjetoSoap;
using rede::soap::RefContrato;
using rede::soap::Tipo;

namespace {

// WCF's conventions: a service contract declared without a namespace lives in
// its default one; data contracts under the data-contract root.
const QString nsServico = QStringLiteral("http://tempuri.org/");
// Runs while this file's constants are being initialised, so descriptors must not be requested
// from a static initialiser in another file: the namespaces could still be empty there.
QString nsDados(const char* nome) {
    return QStringLiteral("http://schemas.datacontract.org/2004/07/") + QLatin1String(nome);
}
// The letter after "ns" is part of the mechanism: SMP_DEFINE pastes its Ns argument onto "ns", so
// an entry with Ns = M picks nsM. Renaming a constant means changing the contract list too.
const QString nsM = nsDados("ApisulLog.Integracao.Modelo");
const QString nsC = nsDados("ApisulLog.Integracao.Modelo.Chamada");
const QString nsR = nsDados("ApisulLog.Integracao.Modelo.Retorno");
const QString nsB = nsDados("ApisulLog.Modelo.Retorno");
const QString nsF = nsDados("ApisulLog.Modelo.Filtro.SMPPlanoViagem");
const QString nsP = nsDados("ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP");
const QString nsQ = nsDados("ApisulLog.Negocio.Integracao.Modelo.Retorno");

// Appended only to a server taken from the configuration; an address given by the caller is used
// as it stands.
const QString caminhoServico = QStringLiteral("/ApisulLog.Integracao.SMP.svc");

// Hands out the address of the accessor instead of calling it, so building a derived descriptor
// does not require its base to be built first.
template <class T>
RefContrato refBase() {
    return &T::descritorClasse;
}
// Ends the chain of bases: a contract whose Base is Raiz gets a null reference. The specialisation
// has to stand before the SMP_CONTRATOS expansion below, which would otherwise instantiate the
// general template.
template <>
RefContrato refBase<Raiz2>() {
    return nullptr;
}

}  // namespace

// One macro per field type, each taking the element name N and a contract C that only Contrato and
// Lista use. The trailing comma belongs to the expansion, because the fields are laid side by side
// inside a braced list. The third argument is true for texts, contracts, lists and the types
// ending in N.
#define SMP_CAMPO_Texto(N, C) DescritorCampo(QStringLiteral(#N), Tipo::texto, true),
#define SMP_CAMPO_Curto(N, C) DescritorCampo(QStringLiteral(#N), Tipo::curto),
#define SMP_CAMPO_CurtoN(N, C) DescritorCampo(QStringLiteral(#N), Tipo::curto, true),
#define SMP_CAMPO_Inteiro(N, C) DescritorCampo(QStringLiteral(#N), Tipo::inteiro),
#define SMP_CAMPO_InteiroN(N, C) DescritorCampo(QStringLiteral(#N), Tipo::inteiro, true),
#define SMP_CAMPO_Longo(N, C) DescritorCampo(QStringLiteral(#N), Tipo::longo),
#define SMP_CAMPO_Octeto(N, C) DescritorCampo(QStringLiteral(#N), Tipo::octeto),
#define SMP_CAMPO_OctetoN(N, C) DescritorCampo(QStringLiteral(#N), Tipo::octeto, true),
#define SMP_CAMPO_Booleano(N, C) DescritorCampo(QStringLiteral(#N), Tipo::booleano),
#define SMP_CAMPO_BooleanoN(N, C) DescritorCampo(QStringLiteral(#N), Tipo::booleano, true),
#define SMP_CAMPO_Duplo(N, C) DescritorCampo(QStringLiteral(#N), Tipo::duplo),
#define SMP_CAMPO_DataHora(N, C) DescritorCampo(QStringLiteral(#N), Tipo::dataHora),
#define SMP_CAMPO_DataHoraN(N, C) DescritorCampo(QStringLiteral(#N), Tipo::dataHora, true),
#define SMP_CAMPO_Decimal(N, C) DescritorCampo(QStringLiteral(#N), Tipo::decimal),
// The C++ classes carry a 2 that the XML names lack, hence C##2 here. Storing the accessor's
// address lets contracts refer to each other, or to themselves, without endless recursion during
// construction.
#define SMP_CAMPO_Contrato(N, C) DescritorCampo(QStringLiteral(#N), Tipo::contrato, true, &C##2 ::descritorClasse),
#define SMP_CAMPO_Lista(N, C) DescritorCampo(QStringLiteral(#N), Tipo::lista, true, &C##2 ::descritorClasse),
// Chooses the macro by pasting the type: SMP_CAMPO(Longo, idSMP, ) becomes SMP_CAMPO_Longo(idSMP,
// ), which yields a descriptor named "idSMP" of Tipo::longo.
#define SMP_CAMPO(T, N, C) SMP_CAMPO_##T(N, C)

// Defines the accessor of one contract class. The function-local static is built on the first
// call, once even with several threads, and its address then stays fixed. The lambda creates the
// concrete class, which is what the unchecked cast in ServicoSMP::resultado depends on.
#define SMP_DEFINE(Nome, Ns, Base)                                                                                     \
    const DescritorContrato& Nome##2 ::descritorClasse() {                                                             \
        static const DescritorContrato d(QStringLiteral(#Nome), ns##Ns, refBase<Base##2>(),                            \
                                         std::vector<DescritorCampo>{SMP_CAMPOS_##Nome(SMP_CAMPO)},                    \
                                         []() -> std::unique_ptr<ObjetoSoap> { return std::make_unique<Nome##2>(); }); \
        return d;                                                                                                      \
    }
// A class added to SMP_CONTRATOS also needs an SMP_CAMPOS_ list under its name and an existing ns
// constant, or this expansion does not compile.
SMP_CONTRATOS(SMP_DEFINE)
#undef SMP_DEFINE

namespace {

// The request element of an operation (token first, then its parameter) and
// its answer element holding the result.
OperacaoSMP operacao(const char* nome, std::vector<DescritorCampo> parametros, RefContrato resultado) {
    const QString n = QLatin1String(nome);
    // The token is always field 0, so the operation's own parameters start at 1. The methods of
    // ServicoSMP write to these positions by number.
    std::vector<DescritorCampo> campos{DescritorCampo(QStringLiteral("token"), Tipo::inteiro)};
    for (auto& p : parametros) campos.push_back(std::move(p));
    // Kept for the life of the process, as the registration is.
    static std::vector<std::unique_ptr<DescritorContrato>> tabelas;
    // The vector holds pointers, so its growth moves only those and the raw addresses handed out
    // below stay valid. It has no lock of its own: operacao runs only inside the one-time
    // initialisation of operacoesSMP.
    tabelas.push_back(std::make_unique<DescritorContrato>(n, nsServico, nullptr, std::move(campos), nullptr));
    // Taken before the next push_back, while back() is still the request.
    const DescritorContrato* pedido = tabelas.back().get();
    // For "InsereSMP" this gives the element InsereSMPResponse with one field, InsereSMPResult,
    // which resultado reads as position 0.
    tabelas.push_back(std::make_unique<DescritorContrato>(
        n + QStringLiteral("Response"), nsServico, nullptr,
        std::vector<DescritorCampo>{DescritorCampo(n + QStringLiteral("Result"), Tipo::contrato, true, resultado)},
        nullptr));
    // The action is the service namespace followed by the interface and the operation, for example
    // ISMP/InsereSMP.
    return {n, nsServico + QStringLiteral("ISMP/") + n, pedido, tabelas.back().get()};
}

DescritorCampo parametro(const char* nome, RefContrato contrato) {
    return DescritorCampo(QLatin1String(nome), Tipo::contrato, true, contrato);
}

}  // namespace

// Built on first use and never changed afterwards, so references to its entries can be kept. The
// name of each entry must equal the string its ServicoSMP method passes, and its result contract
// must be the class that method returns.
const std::vector<OperacaoSMP>& operacoesSMP() {
    // Most operations take one contract after the token. BuscaListaSMP takes none, and
    // InserePontoSMP takes a list at position 1 and a 64-bit number at position 2.
    static const std::vector<OperacaoSMP> ops{
        operacao("InsereSMP", {parametro("smp", &SMPModeloIntegracao2::descritorClasse)},
                 &RetornoInsereSMP2::descritorClasse),
        operacao("BuscaSMP", {parametro("buscaSMPModeloIntegracao", &BuscaSMPModeloIntegracao2::descritorClasse)},
                 &RetornoBuscaSMP2::descritorClasse),
        operacao("BuscaListaSMP", {}, &RetornoBuscaListaSMP2::descritorClasse),
        operacao("CancelaSMP", {parametro("cancelaSMPModeloIntegracao", &CancelaSMPModeloIntegracao2::descritorClasse)},
                 &RetornoCancelaSMP2::descritorClasse),
        operacao(
            "InserePontoSMP",
            {DescritorCampo(QStringLiteral("listPontoSMP"), Tipo::lista, true,
                            &SMPPontoModeloIntegracao2::descritorClasse, QStringLiteral("SMPPontoModeloIntegracao")),
             DescritorCampo(QStringLiteral("idSMP"), Tipo::longo)},
            &RetornoInserePontoSMP2::descritorClasse),
        operacao("FinalizaSMP",
                 {parametro("finalizaSMPModeloIntegracao", &FinalizaSMPModeloIntegracao2::descritorClasse)},
                 &RetornoFinalizaSMP2::descritorClasse),
        operacao("BuscaTiposCarga",
                 {parametro("buscaTiposCargaModeloIntegracao", &BuscaTiposCargaModeloIntegracao2::descritorClasse)},
                 &RetornoBuscaTiposCarga2::descritorClasse),
        operacao("BuscaTipoCarga",
                 {parametro("buscaTipoCargaModeloIntegracao", &BuscaTipoCargaModeloIntegracao2::descritorClasse)},
                 &RetornoBuscaTipoCarga2::descritorClasse),
        operacao("BuscaSMPPlanoViagem",
                 {parametro("buscaSMPPlanoViagem", &BuscaSMPPlanoViagemModeloIntegracao2::descritorClasse)},
                 &RetornoBuscaSMPPlanoViagem2::descritorClasse),
        operacao("AtualizaPreSMPCarregamento",
                 {parametro("preSMPModeloIntegracao", &PreSMPCarregamentoModeloIntegracao2::descritorClasse)},
                 &RetornoAtualizaPreSMPCarregamento2::descritorClasse),
        operacao("ReprogramaSMP",
                 {parametro("reprogramacaoModeloIntegracao", &ReprogramaSMPModeloIntegracao2::descritorClasse)},
                 &RetornoReprogramaSMP2::descritorClasse),
        operacao("InserePreSMP", {parametro("preSMP", &PreSMPModeloIntegracao2::descritorClasse)},
                 &RetornoInserePreSMP2::descritorClasse),
    };
    return ops;
}

// Linear, case-sensitive search over twelve entries. An unknown name throws, so callers can use
// the reference without a check.
const OperacaoSMP& operacaoSMP(const QString& nome) {
    for (const OperacaoSMP& op : operacoesSMP())
        if (op.nome == nome) return op;
    throw rtl::Exception(QStringLiteral("Operação %1 não existe no contrato ISMP.").arg(nome));
}

const rede::soap::Contrato& contratoSMP() {
    // Every namespace constant that descriptors use has its prefix here; a new one needs an entry
    // in this list as well.
    static const rede::soap::Contrato c{rede::soap::Versao::soap11,
                                        rede::soap::Estilo::documentoLiteral,
                                        {{QStringLiteral("tem"), nsServico},
                                         {QStringLiteral("m"), nsM},
                                         {QStringLiteral("c"), nsC},
                                         {QStringLiteral("r"), nsR},
                                         {QStringLiteral("b"), nsB},
                                         {QStringLiteral("f"), nsF},
                                         {QStringLiteral("p"), nsP},
                                         {QStringLiteral("q"), nsQ}}};
    return c;
}

// Forces every lazy table into existence before the first message. Calling it again is cheap,
// since each accessor then just returns what it has built.
void registraContratoSMP() {
#define SMP_REGISTRA(Nome, Ns, Base) Nome##2 ::descritorClasse();
    // The returned references are dropped on purpose; the construction they trigger is what
    // counts.
    SMP_CONTRATOS(SMP_REGISTRA)
#undef SMP_REGISTRA
    operacoesSMP();
    contratoSMP();
}

ISMP::~ISMP() = default;

namespace {

class ServicoSMP final : public ISMP {
public:
    // Exactly one of two modes results. Without a WSDL the address goes to the client at once and
    // wsdl_ stays empty; with one, wsdl_ keeps the document's address and no network access
    // happens here.
    ServicoSMP(std::shared_ptr<rede::soap::ClienteSoap> cliente, bool usarWsdl, QString endereco)
        : cliente_(std::move(cliente)), wsdl_(usarWsdl ? endereco : QString()) {
        // The client may come from the caller with another contract, so it is set in any case. The
        // change is visible to whoever else shares that client.
        cliente_->defineContrato(contratoSMP());
        if (!usarWsdl) cliente_->defineEndereco(endereco);
    }

    std::shared_ptr<RetornoInsereSMP2> InsereSMP(qint32 token, const SMPModeloIntegracao2* smp) override {
        return chama<RetornoInsereSMP2>("InsereSMP", token, smp);
    }
    std::shared_ptr<RetornoBuscaSMP2> BuscaSMP(qint32 token, const BuscaSMPModeloIntegracao2* p) override {
        return chama<RetornoBuscaSMP2>("BuscaSMP", token, p);
    }
    std::shared_ptr<RetornoBuscaListaSMP2> BuscaListaSMP(qint32 token) override {
        // The null is never looked at: this operation's request has only the token, and chama
        // tests for that.
        return chama<RetornoBuscaListaSMP2>("BuscaListaSMP", token, nullptr);
    }
    std::shared_ptr<RetornoCancelaSMP2> CancelaSMP(qint32 token, const CancelaSMPModeloIntegracao2* p) override {
        return chama<RetornoCancelaSMP2>("CancelaSMP", token, p);
    }
    std::shared_ptr<RetornoInserePontoSMP2> InserePontoSMP(
        qint32 token, const std::vector<const SMPPontoModeloIntegracao2*>& listPontoSMP, qint64 idSMP) override {
        // Fills the request itself, since chama handles at most one parameter besides the token.
        const OperacaoSMP& op = operacaoSMP(QStringLiteral("InserePontoSMP"));
        ObjetoSoap pedido(*op.pedido);
        pedido.defineInteiro(0, token);
        rede::soap::Lista pontos;
        // Each pointer is dereferenced, so the list must hold no nulls. The points remain the
        // caller's and have to live until the call returns. An empty vector is sent as an empty
        // list, not as an absent one.
        for (const SMPPontoModeloIntegracao2* p : listPontoSMP) pontos.push_back(rede::soap::semPosse(*p));
        pedido.defineLista(1, std::move(pontos));
        pedido.defineInteiro(2, idSMP);
        return resultado<RetornoInserePontoSMP2>(op, pedido);
    }
    std::shared_ptr<RetornoFinalizaSMP2> FinalizaSMP(qint32 token, const FinalizaSMPModeloIntegracao2* p) override {
        return chama<RetornoFinalizaSMP2>("FinalizaSMP", token, p);
    }
    std::shared_ptr<RetornoBuscaTiposCarga2> BuscaTiposCarga(qint32 token,
                                                             const BuscaTiposCargaModeloIntegracao2* p) override {
        return chama<RetornoBuscaTiposCarga2>("BuscaTiposCarga", token, p);
    }
    std::shared_ptr<RetornoBuscaTipoCarga2> BuscaTipoCarga(qint32 token,
                                                           const BuscaTipoCargaModeloIntegracao2* p) override {
        return chama<RetornoBuscaTipoCarga2>("BuscaTipoCarga", token, p);
    }
    std::shared_ptr<RetornoBuscaSMPPlanoViagem2> BuscaSMPPlanoViagem(
        qint32 token, const BuscaSMPPlanoViagemModeloIntegracao2* p) override {
        return chama<RetornoBuscaSMPPlanoViagem2>("BuscaSMPPlanoViagem", token, p);
    }
    std::shared_ptr<RetornoAtualizaPreSMPCarregamento2> AtualizaPreSMPCarregamento(
        qint32 token, const PreSMPCarregamentoModeloIntegracao2* p) override {
        return chama<RetornoAtualizaPreSMPCarregamento2>("AtualizaPreSMPCarregamento", token, p);
    }
    std::shared_ptr<RetornoReprogramaSMP2> ReprogramaSMP(qint32 token,
                                                         const ReprogramaSMPModeloIntegracao2* p) override {
        return chama<RetornoReprogramaSMP2>("ReprogramaSMP", token, p);
    }
    std::shared_ptr<RetornoInserePreSMP2> InserePreSMP(qint32 token, const PreSMPModeloIntegracao2* p) override {
        return chama<RetornoInserePreSMP2>("InserePreSMP", token, p);
    }

private:
    // Common path of the operations with one contract parameter or none. R must be the class of
    // the result contract listed for nome in operacoesSMP; the compiler does not check this.
    template <class R>
    std::shared_ptr<R> chama(const char* nome, qint32 token, const ObjetoSoap* parametro) {
        const OperacaoSMP& op = operacaoSMP(QLatin1String(nome));
        ObjetoSoap pedido(*op.pedido);
        pedido.defineInteiro(0, token);
        // The count includes the token: 1 for BuscaListaSMP, which has no position 1 to fill, and
        // 2 for the others that come this way. There a null parameter is passed on as an explicit
        // null instead of being dereferenced.
        if (op.pedido->todos().size() > 1) {
            if (parametro)
                pedido.defineObjeto(1, rede::soap::semPosse(*parametro));
            else
                pedido.anula(1);
        }
        return resultado<R>(op, pedido);
    }

    template <class R>
    std::shared_ptr<R> resultado(const OperacaoSMP& op, const ObjetoSoap& pedido) {
        // Has to precede the send, because in WSDL mode the client may not have an address yet.
        resolveEndpoint();
        const std::unique_ptr<ObjetoSoap> resposta = cliente_->chama(op.acao, pedido, *op.resposta);
        const auto& valor = resposta->valor(0).valor;
        // Anything but an object in the result field gives a null return, so callers must test for
        // it. The cast has no run-time check and shares ownership, which keeps the result alive
        // after resposta is destroyed.
        if (const auto* objeto = std::get_if<std::shared_ptr<ObjetoSoap>>(&valor))
            return std::static_pointer_cast<R>(*objeto);
        return nullptr;
    }

    // With the WSDL: the endpoint of service SMP, port BasicHttpBinding_ISMP,
    // read once from the document.
    void resolveEndpoint() {
        // Leaves at once in direct mode or when the client already has an address. If reading the
        // document throws, the address stays empty and the next call tries again.
        if (wsdl_.isEmpty() || !cliente_->endereco().isEmpty()) return;
        cliente_->defineEndereco(rede::soap::enderecoDoWsdlRemoto(*cliente_, wsdl_, QStringLiteral("SMP"),
                                                                  QStringLiteral("BasicHttpBinding_ISMP"),
                                                                  QStringLiteral("ApisulLog")));
    }

    std::shared_ptr<rede::soap::ClienteSoap> cliente_;
    // Empty means direct mode; otherwise the address of the WSDL document, not of the endpoint.
    QString wsdl_;
};

// A missing file, a missing key and a value of blanks all come back as an empty string, which
// ObterServicoSMP turns into one error.
QString servidorConfigurado() {
    const QString arquivo = bd::Configuracao::caminhoArquivo();
    if (!QFileInfo::exists(arquivo)) return QString();
    return QSettings(arquivo, QSettings::IniFormat).value(QStringLiteral("apisullog/servidor")).toString().trimmed();
}

}  // namespace

// A non-empty Endereco bypasses the configuration and receives no path or query, so with UsarWSDL
// it must already point to the WSDL document. A null ClienteSOAP means a new client is made.
std::shared_ptr<ISMP> ObterServicoSMP(bool UsarWSDL, const QString& Endereco,
                                      std::shared_ptr<rede::soap::ClienteSoap> ClienteSOAP) {
    registraContratoSMP();
    QString endereco = Endereco;
    if (endereco.isEmpty()) {
        QString servidor = servidorConfigurado();
        if (servidor.isEmpty()) throw rtl::Exception(QStringLiteral("Endereço do serviço ApisulLog não configurado."));
        while (servidor.endsWith(QLatin1Char('/'))) servidor.chop(1);
        // The trailing slashes are gone by now, so the path's own leading slash is the only one
        // between them. The query asks WCF for the whole description in a single document.
        endereco = servidor + caminhoServico + (UsarWSDL ? QStringLiteral("?singleWsdl") : QString());
    }
    // Placed after both branches so that given and configured addresses pass the same check, and
    // before the client is touched, so a refusal leaves the caller's client as it was.
    rede::soap::exigeHttps(endereco, QStringLiteral("ApisulLog"));
    if (!ClienteSOAP) ClienteSOAP = std::make_shared<rede::soap::ClienteSoap>(contratoSMP());
    return std::make_shared<ServicoSMP>(std::move(ClienteSOAP), UsarWSDL, endereco);
}

}  // namespace smp
