#include "roteirizacao/U_RoterizacaoVisilogWS.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <vector>

#include "plataforma/bd/Configuracao.h"
#include "plataforma/rede/Json.h"
#include "plataforma/rede/Soap.h"

namespace visilog {

using rede::soap::DescritorCampo;
using rede::soap::DescritorContrato;
using rede::soap::ObjetoSoap;
using rede::soap::Tipo;

const QString CaminhoServicoVisilog = QStringLiteral("/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx");

namespace {

// The namespace the service's toolkit gives a service whose own was never set.
const QString nsServico = QStringLiteral("http://tempuri.org/");

struct Operacao {
    const DescritorContrato* pedido;
    const DescritorContrato* resposta;
};

// The call element with its string parameters in order, and the answer
// element holding the one string <operation>Result.
Operacao operacao(const QString& nome, std::initializer_list<const char*> parametros) {
    static std::vector<std::unique_ptr<DescritorContrato>> tabelas;  // for the life of the process
    std::vector<DescritorCampo> campos;
    for (const char* p : parametros) campos.emplace_back(QLatin1String(p), Tipo::texto, true);
    tabelas.push_back(std::make_unique<DescritorContrato>(nome, nsServico, nullptr, std::move(campos), nullptr));
    const DescritorContrato* pedido = tabelas.back().get();
    tabelas.push_back(std::make_unique<DescritorContrato>(
        nome + QStringLiteral("Response"), nsServico, nullptr,
        std::vector<DescritorCampo>{DescritorCampo(nome + QStringLiteral("Result"), Tipo::texto, true)}, nullptr));
    return {pedido, tabelas.back().get()};
}

const Operacao& getRotasOp() {
    static const Operacao op = operacao(QStringLiteral("getRotas"), {"SeacAut", "Lote", "status", "codRota", "date"});
    return op;
}

const Operacao& deletePedidosLoteOp() {
    static const Operacao op = operacao(QStringLiteral("deletePedidosLote"), {"SeacAut", "Lote", "Justificativa"});
    return op;
}

const Operacao& getRotasPerOp() {
    static const Operacao op =
        operacao(QStringLiteral("getRotasPer"), {"SeacAut", "Lote", "status", "codRota", "dateI", "dateF"});
    return op;
}

class ServicoRotasVisilog final : public VisiLog_Rotas_PRO_WSSoap {
public:
    ServicoRotasVisilog(std::shared_ptr<rede::soap::ClienteSoap> cliente, bool usarWsdl, const QString& endereco)
        : cliente_(std::move(cliente)), wsdl_(usarWsdl ? endereco : QString()) {
        cliente_->defineContrato(contratoRotasVisilog());
        if (!usarWsdl) cliente_->defineEndereco(endereco);
    }

    QString getRotas(const QString& SeacAut, const QString& Lote, const QString& status, const QString& codRota,
                     const QString& date) override {
        return chama(QStringLiteral("getRotas"), getRotasOp(), {SeacAut, Lote, status, codRota, date});
    }
    QString deletePedidosLote(const QString& SeacAut, const QString& Lote, const QString& Justificativa) override {
        return chama(QStringLiteral("deletePedidosLote"), deletePedidosLoteOp(), {SeacAut, Lote, Justificativa});
    }
    QString getRotasPer(const QString& SeacAut, const QString& Lote, const QString& status, const QString& codRota,
                        const QString& dateI, const QString& dateF) override {
        return chama(QStringLiteral("getRotasPer"), getRotasPerOp(), {SeacAut, Lote, status, codRota, dateI, dateF});
    }

private:
    QString chama(const QString& nome, const Operacao& op, std::initializer_list<QString> valores) {
        resolveEndpoint();
        ObjetoSoap pedido(*op.pedido);
        int i = 0;
        for (const QString& v : valores) pedido.defineTexto(i++, v);
        try {
            return cliente_->chama(acaoRotasVisilog(nome), pedido, *op.resposta)->texto(0);
        } catch (const rede::soap::ErroSoap& e) {
            throw rede::soap::comFalhaCortada(e);  // on to the error dialog
        }
    }

    void resolveEndpoint() {
        if (wsdl_.isEmpty() || !cliente_->endereco().isEmpty()) return;
        cliente_->defineEndereco(rede::soap::enderecoDoWsdlRemoto(
            *cliente_, wsdl_, QStringLiteral("VisiLog_Rotas_PRO_WS"), QStringLiteral("VisiLog_Rotas_PRO_WSSoap"),
            QStringLiteral("de rotas Visilog")));
    }

    std::shared_ptr<rede::soap::ClienteSoap> cliente_;
    QString wsdl_;
};

}  // namespace

VisiLog_Rotas_PRO_WSSoap::~VisiLog_Rotas_PRO_WSSoap() = default;

ConfiguracaoVisilog ConfiguracaoVisilog::le() {
    ConfiguracaoVisilog c;
    const QString arquivo = bd::Configuracao::caminhoArquivo();
    if (!QFileInfo::exists(arquivo)) return c;
    const QSettings ini(arquivo, QSettings::IniFormat);
    c.servidor = ini.value(QStringLiteral("visilog/servidor")).toString().trimmed();
    c.conta = ini.value(QStringLiteral("visilog/conta")).toString().trimmed();
    c.local = ini.value(QStringLiteral("visilog/local")).toString().trimmed();
    bool ok = false;
    const int tempo = ini.value(QStringLiteral("visilog/tempo_limite_ms")).toInt(&ok);
    if (ok && tempo > 0) c.tempoLimiteMs = tempo;
    return c;
}

const rede::soap::Contrato& contratoRotasVisilog() {
    static const rede::soap::Contrato c{rede::soap::Versao::soap11, rede::soap::Estilo::documentoLiteral, {}};
    return c;
}

QString acaoRotasVisilog(const QString& operacao) { return nsServico + operacao; }

void registraContratoRotasVisilog() {
    getRotasOp();
    deletePedidosLoteOp();
    getRotasPerOp();
    contratoRotasVisilog();
}

std::shared_ptr<VisiLog_Rotas_PRO_WSSoap> ObtemServicoRotasVisilog(bool UseWSDL, const QString& Addr,
                                                                   std::shared_ptr<rede::soap::ClienteSoap> HTTPRIO) {
    registraContratoRotasVisilog();
    const ConfiguracaoVisilog configuracao = ConfiguracaoVisilog::le();
    QString endereco = Addr;
    if (endereco.isEmpty()) {
        if (configuracao.servidor.isEmpty())
            throw rtl::Exception(QStringLiteral("Endereço do serviço de rotas Visilog não configurado."));
        QString servidor = configuracao.servidor;
        while (servidor.endsWith(u'/')) servidor.chop(1);
        endereco = servidor + CaminhoServicoVisilog + (UseWSDL ? QStringLiteral("?wsdl") : QString());
    }
    rede::soap::exigeHttps(endereco, QStringLiteral("de rotas Visilog"));
    if (!HTTPRIO) {
        HTTPRIO = std::make_shared<rede::soap::ClienteSoap>(contratoRotasVisilog());
        HTTPRIO->defineTempoLimite(configuracao.tempoLimiteMs);
    }
    return std::make_shared<ServicoRotasVisilog>(std::move(HTTPRIO), UseWSDL, endereco);
}

QString loginVisilog(const QString& conta, const QString& local, const QString& senha, const QString& usuario) {
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,18}$")), tresDigitos(QStringLiteral("^[0-9]{3}$"));
    if (!numero.match(conta).hasMatch() || !tresDigitos.match(local).hasMatch())
        throw rtl::Exception(
            QStringLiteral("A conta e o local do serviço de rotas Visilog não estão configurados: a "
                           "conta deve ser um número e o local ter três dígitos."));
    rede::Json autenticacao = rede::Json::object();
    autenticacao["AUT_CONTA"] = conta.toLongLong();
    autenticacao["AUT_LOCAL"] = local.toStdString();
    autenticacao["AUT_SENHA"] = senha.toStdString();
    autenticacao["AUT_USUARIO"] = usuario.toStdString();
    return QString::fromUtf8(rede::textoJson(rede::Json::array({autenticacao})));
}

QString rotasDaResposta(const QString& resposta) { return resposta.startsWith(u'T') ? resposta.mid(2) : resposta; }

}  // namespace visilog
