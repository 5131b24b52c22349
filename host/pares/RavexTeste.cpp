#include "RavexTeste.h"

#include <QRegularExpression>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace apoio {

namespace {

// A path of the console as a pattern of the paths it gives.
QRegularExpression padrao(const char* caminho) {
    // The query the console row starts is no part of the path.
    const QString semConsulta = QString::fromLatin1(caminho).section(u'?', 0, 0);
    QStringList partes;
    for (const QString& parte : (QStringLiteral("/ravex/") + semConsulta).split(u'/'))
        partes << (parte.startsWith(u':') ? QStringLiteral("[^/]+") : QRegularExpression::escape(parte));
    QString p = partes.join(u'/');
    if (p.endsWith(u'/')) p += QStringLiteral("[^/]*");
    return QRegularExpression(u'^' + p + u'$');
}

QByteArray json(const nlohmann::ordered_json& j) { return QByteArray::fromStdString(j.dump()); }

}  // namespace

const std::vector<RavexTeste::Recurso>& RavexTeste::recursos() {
    static const std::vector<Recurso> r = {
        {"Authenticate", "POST", "token"},
        {"enviarGrupoReferencia", "POST", "grupos-referencia"},
        {"obterEstado", "GET", "paises/:pais/estados/:sigla"},
        {"obterCidade", "GET", "estados/:estadoId/cidades/:nome"},
        {"enviarPontoReferencia", "POST", "pontos-referencia"},
        {"alterarPontoReferencia", "PUT", "pontos-referencia/"},
        {"enviarProdutos", "POST", "produtos"},
        {"enviarPedido", "POST", "pedidos"},
        {"enviarItensPedido", "POST", "pedidos/:id_pedido/itens"},
        {"enviarTipoVeiculo", "POST", "tipos-veiculo"},
        {"localizarTransportadora", "GET", "transportadoras/"},
        {"enviarVeiculo", "POST", "veiculos"},
        {"alterarVeiculo", "PUT", "veiculos/"},
        {"obterRotas", "GET", "rotas?"},
        {"obterItensRota", "GET", "rotas/:id_rota/itens"},
        {"cancelarRota", "PUT", "rotas/:roteiro_integracao_ravex/cancelar"},
        {"cancelarPedido", "PUT", "pedidos/:roteiro_integracao_ravex/cancelar"},
    };
    return r;
}

RavexTeste::RavexTeste(ParLocal& par) : par_(par) {
    par_.trata([this](const RequisicaoRecebida& r) { return atende(r); });
}

RavexTeste::~RavexTeste() { par_.trata(nullptr); }

RespostaRoteiro RavexTeste::sucesso(const QByteArray& campo, const QString& id) {
    nlohmann::ordered_json j;
    j["success"] = true;
    j[campo.toStdString()] = id.toStdString();
    return RespostaRoteiro::texto(200, json(j));
}

RespostaRoteiro RavexTeste::recusa(int status, const QString& mensagem) {
    nlohmann::ordered_json j;
    j["success"] = false;
    j["message"] = mensagem.toStdString();
    return RespostaRoteiro::texto(status, json(j));
}

void RavexTeste::responde(const QString& recurso, const QList<RespostaRoteiro>& respostas, int vezes) {
    std::lock_guard<std::mutex> g(trava_);
    roteiros_[recurso] = Roteiro{respostas, vezes};
}

void RavexTeste::responde(const QString& recurso, const RespostaRoteiro& resposta, int vezes) {
    responde(recurso, QList<RespostaRoteiro>{resposta}, vezes);
}

void RavexTeste::respondeItensRota(const QString& idRota, const RespostaRoteiro& resposta) {
    std::lock_guard<std::mutex> g(trava_);
    itensRota_[idRota] = resposta;
}

void RavexTeste::restaura(const QString& recurso) {
    std::lock_guard<std::mutex> g(trava_);
    roteiros_.erase(recurso);
}

std::optional<RespostaRoteiro> RavexTeste::atende(const RequisicaoRecebida& r) {
    std::lock_guard<std::mutex> g(trava_);
    const QString caminho = QString::fromLatin1(r.caminho);
    const Recurso* achado = nullptr;
    for (const Recurso& rec : recursos())
        if (r.metodo == rec.metodo && padrao(rec.caminho).match(caminho).hasMatch()) {
            achado = &rec;
            break;
        }
    chamadas_.push_back({achado ? QString::fromLatin1(achado->nome) : QString(), r});
    if (!achado) return RespostaRoteiro::texto(404, R"({"success":false,"message":"Not Found"})");
    const QString nome = QString::fromLatin1(achado->nome);

    auto roteiro = roteiros_.find(nome);
    if (roteiro != roteiros_.end() && roteiro->second.restantes != 0) {
        Roteiro& ro = roteiro->second;
        const RespostaRoteiro resposta = ro.respostas.at(std::min<int>(ro.dadas, ro.respostas.size() - 1));
        ++ro.dadas;
        if (ro.restantes > 0 && --ro.restantes == 0) roteiros_.erase(roteiro);
        return resposta;
    }

    if (nome == QLatin1String("obterItensRota")) {
        const QString rota = QUrl::fromPercentEncoding(r.caminho).split(u'/').value(3);
        const auto itens = itensRota_.find(rota);
        return itens != itensRota_.end() ? itens->second
                                         : RespostaRoteiro::texto(200, R"({"success":true,"data":[]})");
    }
    if (nome == QLatin1String("obterRotas")) return RespostaRoteiro::texto(200, R"({"success":true,"data":[]})");
    if (nome.startsWith(QLatin1String("cancelar"))) return sucesso("data", QStringLiteral("cancelado"));
    const int n = ++contadores_[nome];
    const QStringList partes = QUrl::fromPercentEncoding(r.caminho).split(u'/');
    if (nome == QLatin1String("Authenticate")) {
        nlohmann::ordered_json j;
        j["access_token"] = TOKEN;
        j["token_type"] = "bearer";
        j["expires_in"] = 7199;
        return RespostaRoteiro::texto(200, json(j));
    }
    if (nome == QLatin1String("obterEstado")) return sucesso("id", QStringLiteral("uf-") + partes.last());
    if (nome == QLatin1String("obterCidade")) return sucesso("id", QStringLiteral("cid-%1").arg(n));
    if (nome == QLatin1String("localizarTransportadora"))
        return recusa(404, QStringLiteral("Transportadora não encontrada"));
    if (r.metodo == "POST" || r.metodo == "PUT") {
        // Ids the service hands out: the resource's short name and a counter.
        static const std::map<QString, QString> prefixos = {
            {QStringLiteral("enviarGrupoReferencia"), QStringLiteral("grp")},
            {QStringLiteral("enviarPontoReferencia"), QStringLiteral("pto")},
            {QStringLiteral("alterarPontoReferencia"), QStringLiteral("pto-alt")},
            {QStringLiteral("enviarProdutos"), QStringLiteral("prd")},
            {QStringLiteral("enviarPedido"), QStringLiteral("ped")},
            {QStringLiteral("enviarItensPedido"), QStringLiteral("itm")},
            {QStringLiteral("enviarTipoVeiculo"), QStringLiteral("tpv")},
            {QStringLiteral("enviarVeiculo"), QStringLiteral("vei")},
            {QStringLiteral("alterarVeiculo"), QStringLiteral("vei-alt")},
        };
        const auto p = prefixos.find(nome);
        if (p != prefixos.end()) {
            const QByteArray campo = nome == QLatin1String("alterarPontoReferencia") ? "id" : "data";
            return sucesso(campo, QStringLiteral("%1-%2").arg(p->second).arg(n));
        }
    }
    return std::nullopt;  // the scripts of the peer
}

std::vector<RavexTeste::Chamada> RavexTeste::chamadas() const {
    std::lock_guard<std::mutex> g(trava_);
    return chamadas_;
}

QStringList RavexTeste::recursosChamados() const {
    QStringList r;
    for (const Chamada& c : chamadas()) r << c.recurso;
    return r;
}

std::vector<RequisicaoRecebida> RavexTeste::doRecurso(const QString& recurso) const {
    std::vector<RequisicaoRecebida> r;
    for (const Chamada& c : chamadas())
        if (c.recurso == recurso) r.push_back(c.requisicao);
    return r;
}

QString RavexTeste::corpo(const QString& recurso, size_t i) const {
    const auto r = doRecurso(recurso);
    return i < r.size() ? QString::fromUtf8(r[i].corpo) : QStringLiteral("<nenhum>");
}

QString RavexTeste::caminho(const QString& recurso, size_t i) const {
    const auto r = doRecurso(recurso);
    return i < r.size() ? QString::fromLatin1(r[i].caminho) : QStringLiteral("<nenhum>");
}

void RavexTeste::limpa() {
    std::lock_guard<std::mutex> g(trava_);
    chamadas_.clear();
}

}  // namespace apoio
