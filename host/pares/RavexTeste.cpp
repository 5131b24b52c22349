/*
 * Plays the routing service for tests by matching each request to a row of a resource table and
 * answering it. verificaToken sees a request before its body and refuses one without a known
 * token; atende then records it and looks for an answer in a fixed order: the test's script, the
 * billed trips, the route planner when planeja has turned it on, and last the built-in replies.
 * Orders accepted while planning is on feed the routes that later fetches return. The handlers and
 * the tests' own calls share the state behind trava_, which private helpers expect to be held
 * already.
 */
#include "RavexTeste.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <nlohmann/json.hpp>
#include <set>

namespace apoio {

namespace {

// A path of the console as a pattern of the paths it gives.
QRegularExpression padrao(const char* caminho) {
    // The query the console row starts is no part of the path.
    const QString semConsulta = QString::fromLatin1(caminho).section(u'?', 0, 0);
    // A ":x" part becomes "[^/]+", one non-empty value, and the rest is escaped to match
    // literally. So "rotas/:id_rota/itens" accepts /ravex/rotas/rota-0001/itens but nothing with a
    // further slash.
    QStringList partes;
    for (const QString& parte : (QStringLiteral("/ravex/") + semConsulta).split(u'/'))
        partes << (parte.startsWith(u':') ? QStringLiteral("[^/]+") : QRegularExpression::escape(parte));
    QString p = partes.join(u'/');
    // A final "/" leaves an empty last part, so the appended value is added here. It may be empty:
    // "veiculos/" matches /ravex/veiculos/ as well as /ravex/veiculos/7.
    if (p.endsWith(u'/')) p += QStringLiteral("[^/]*");
    return QRegularExpression(u'^' + p + u'$');
}

QByteArray json(const nlohmann::ordered_json& j) { return QByteArray::fromStdString(j.dump()); }

}  // namespace

const std::vector<RavexTeste::Recurso>& RavexTeste::recursos() {
    // The table is static, so the pointers recursoDe returns into it stay valid after the call. A
    // new row also needs a branch or an id prefix in atende, otherwise its requests fall through
    // to the peer's scripts.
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
        {"localizarViagemFaturadaIdentificador", "GET", "viagemfaturada/identificador/"},
        {"enviarViagemFaturada", "POST", "viagemfaturada"},
        {"localizarEntrega", "GET",
         "viagemfaturada/:id_viagem_monitoramento/entrega/pontoreferencia/:id_integracao_ravex_pedido"},
        {"enviarEntregas", "POST", "viagemfaturada/:id_viagem_monitoramento/entrega"},
        {"enviarNotasFiscais", "POST",
         "viagemfaturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/notafiscal"},
        {"enviarItensNotasFiscais", "POST",
         "viagemfaturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/notafiscal/"
         ":id_integracao_monitoramento_nota/item"},
        {"cancelarViagemFaturada", "PUT", "viagemfaturada/:id_viagem_monitoramento/cancelar"},
    };
    return r;
}

namespace {
// The resources' path patterns, in the order of recursos().
const std::vector<QRegularExpression>& padroes() {
    // Compiled once on first use. The index has to stay the same as in recursos(), because
    // recursoDe reads both lists with one counter.
    static const std::vector<QRegularExpression> p = [] {
        std::vector<QRegularExpression> r;
        for (const RavexTeste::Recurso& rec : RavexTeste::recursos()) r.push_back(padrao(rec.caminho));
        return r;
    }();
    return p;
}
}  // namespace

RavexTeste::RavexTeste(ParLocal& par, QString usuario, QString senha)
    : par_(par), usuario_(std::move(usuario)), senha_(std::move(senha)) {
    // Both handlers capture this, so the object must stay where it is while they are registered,
    // and par must outlive it because the destructor still calls it.
    par_.limitaCorpo(LIMITE_CORPO);
    par_.trata([this](const RequisicaoRecebida& r) { return verificaToken(r); }, ParLocal::Vez::antesDoCorpo);
    par_.trata([this](const RequisicaoRecebida& r) { return atende(r); });
}

RavexTeste::~RavexTeste() {
    // Takes the handlers off the peer before the members they use are destroyed.
    par_.trata(nullptr, ParLocal::Vez::antesDoCorpo);
    par_.trata(nullptr);
}

// The id is written as a JSON string under the given field, which recebe relies on when it reads
// "data" back.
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
    // Replaces any earlier script of the resource and starts again at its first answer. The list
    // must hold at least one answer, since the last one is what repeats; with vezes 0 the script
    // never applies.
    roteiros_[recurso] = Roteiro{respostas, vezes};
}

void RavexTeste::responde(const QString& recurso, const RespostaRoteiro& resposta, int vezes) {
    responde(recurso, QList<RespostaRoteiro>{resposta}, vezes);
}

void RavexTeste::respondeItensRota(const QString& idRota, const RespostaRoteiro& resposta) {
    std::lock_guard<std::mutex> g(trava_);
    // Kept apart from roteiros_, so restaura does not remove it. A script for obterItensRota as a
    // whole still goes first.
    itensRota_[idRota] = resposta;
}

void RavexTeste::restaura(const QString& recurso) {
    std::lock_guard<std::mutex> g(trava_);
    roteiros_.erase(recurso);
}

RespostaRoteiro RavexTeste::login() {
    nlohmann::ordered_json j;
    j["access_token"] = TOKEN;
    j["token_type"] = "bearer";
    j["expires_in"] = 7199;
    return RespostaRoteiro::texto(200, json(j));
}

// Gives the resource's next scripted answer, or nothing when there is no script left. With answers
// A and B and vezes 3 the calls get A, B, B and then the service's own answer. A negative count is
// never lowered, so that script lasts until it is replaced or restored.
std::optional<RespostaRoteiro> RavexTeste::proximaRoteirizada(const QString& recurso) {
    auto roteiro = roteiros_.find(recurso);
    if (roteiro == roteiros_.end() || roteiro->second.restantes == 0) return std::nullopt;
    Roteiro& ro = roteiro->second;
    // This must be a copy, because the erase below destroys the script that ro refers to.
    const RespostaRoteiro resposta = ro.respostas.at(std::min<int>(ro.dadas, ro.respostas.size() - 1));
    ++ro.dadas;
    if (ro.restantes > 0 && --ro.restantes == 0) roteiros_.erase(roteiro);
    return resposta;
}

const RavexTeste::Recurso* RavexTeste::recursoDe(const RequisicaoRecebida& r) const {
    const QString caminho = QString::fromLatin1(r.caminho);
    // The first row whose method and pattern both fit wins. Only the constant tables are read, so
    // no lock is needed here.
    for (size_t i = 0; i < recursos().size(); ++i)
        if (r.metodo == recursos()[i].metodo && padroes()[i].match(caminho).hasMatch()) return &recursos()[i];
    return nullptr;
}

// Every resource but the login wants a token the login gave, seen before the body is read.
std::optional<RespostaRoteiro> RavexTeste::verificaToken(const RequisicaoRecebida& r) {
    const Recurso* achado = recursoDe(r);
    // An unknown path passes without a token so that atende can record it and answer 404.
    if (!achado || QLatin1String(achado->nome) == QLatin1String("Authenticate")) return std::nullopt;
    std::lock_guard<std::mutex> g(trava_);
    // tokens_ starts out holding TOKEN, so a test can use that constant without logging in first.
    // The scheme is compared with its exact case, and mid(7) skips "Bearer " with its blank.
    const QByteArray autorizacao = r.cabecalho("Authorization");
    if (autorizacao.startsWith("Bearer ") && tokens_.contains(QString::fromUtf8(autorizacao.mid(7))))
        return std::nullopt;
    // A refused call is recorded here, since atende is where the accepted ones are recorded.
    chamadas_.push_back({QString::fromLatin1(achado->nome), r});
    return recusa(401, QStringLiteral("Token de acesso inválido ou ausente"));
}

// The password grant of the console's user, its fields form-encoded.
bool RavexTeste::loginValido(const RequisicaoRecebida& r) const {
    QByteArray corpo = r.corpo;
    // Form encoding writes a blank as "+", which QUrlQuery leaves alone. Replacing it before the
    // values are decoded keeps a real plus, sent as %2B, intact in a password.
    corpo.replace('+', ' ');
    const QUrlQuery campos(QString::fromUtf8(corpo));
    auto campo = [&](const char* nome) { return campos.queryItemValue(QLatin1String(nome), QUrl::FullyDecoded); };
    // Only the start of the type is compared, so a charset parameter after it is accepted.
    return r.cabecalho("Content-Type").startsWith("application/x-www-form-urlencoded") &&
           campo("grant_type") == QLatin1String("password") && campo("username") == usuario_ &&
           campo("password") == senha_;
}

std::optional<RespostaRoteiro> RavexTeste::atende(const RequisicaoRecebida& r) {
    const Recurso* achado = recursoDe(r);
    // Held to the end of the method, so what is called from here must not lock trava_ again.
    // faturadas_ has a mutex of its own and never calls back into this class.
    std::lock_guard<std::mutex> g(trava_);
    chamadas_.push_back({achado ? QString::fromLatin1(achado->nome) : QString(), r});
    if (!achado) return RespostaRoteiro::texto(404, R"({"success":false,"message":"Not Found"})");
    const QString nome = QString::fromLatin1(achado->nome);

    if (nome == QLatin1String("Authenticate")) {
        // Whatever the login answers, scripted or not, its token opens the other resources.
        std::optional<RespostaRoteiro> roteirizada = proximaRoteirizada(nome);
        // A scripted answer goes out without looking at the credentials, which lets a test play a
        // login that fails or gives another token.
        if (!roteirizada && !loginValido(r))
            return RespostaRoteiro::texto(
                400, R"({"error":"invalid_grant","error_description":"Usuário ou senha inválidos."})");
        RespostaRoteiro resposta = roteirizada.value_or(login());
        // A scripted body need not be JSON: the parse does not throw, and a body without a string
        // access_token just adds no token. The status is not looked at.
        const nlohmann::json dado = nlohmann::json::parse(resposta.corpo.toStdString(), nullptr, false);
        if (dado.is_object() && dado.contains("access_token") && dado["access_token"].is_string()) {
            const QString token = QString::fromStdString(dado["access_token"].get<std::string>());
            if (!tokens_.contains(token)) tokens_ << token;
        }
        return resposta;
    }

    // Ahead of the billed trips and the planner, so a script overrides these too and leaves their
    // state untouched.
    if (auto resposta = proximaRoteirizada(nome)) return resposta;
    if (r.caminho.startsWith("/ravex/viagemfaturada")) return faturadas_.atende(r);

    // The leading slash makes the first part empty: /ravex/rotas/rota-0001/itens gives "",
    // "ravex", "rotas", "rota-0001", "itens", so a route's or an order's id is part 3.
    const QStringList partes = QUrl::fromPercentEncoding(r.caminho).split(u'/');
    if (planeja_) {
        // An empty result lets the request go on to the built-in replies; the planner's
        // cancellations use this after changing their state.
        if (auto resposta = planejado(nome, r, partes)) return resposta;
    }
    if (nome == QLatin1String("obterItensRota")) {
        const QString rota = QUrl::fromPercentEncoding(r.caminho).split(u'/').value(3);
        const auto itens = itensRota_.find(rota);
        return itens != itensRota_.end() ? itens->second : RespostaRoteiro::texto(200, R"({"success":true,"data":[]})");
    }
    if (nome == QLatin1String("obterRotas")) return RespostaRoteiro::texto(200, R"({"success":true,"data":[]})");
    if (nome.startsWith(QLatin1String("cancelar"))) return sucesso("data", QStringLiteral("cancelado"));
    // Each resource counts on its own. Scripted answers, route fetches and cancellations have
    // returned by now and do not use up a number.
    const int n = ++contadores_[nome];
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
            // The second accepted enviarPedido answers {"success":true,"data":"ped-2"}; only
            // alterarPontoReferencia puts its id under "id".
            const QByteArray campo = nome == QLatin1String("alterarPontoReferencia") ? "id" : "data";
            const RespostaRoteiro resposta = sucesso(campo, QStringLiteral("%1-%2").arg(p->second).arg(n));
            // Orders and vehicles sent before planeja was called are not kept, so they never reach
            // a route.
            if (planeja_) recebe(nome, r, resposta);
            return resposta;
        }
    }
    return std::nullopt;  // the scripts of the peer
}

void RavexTeste::planeja(const QStringList& placas, int porRota) {
    std::lock_guard<std::mutex> g(trava_);
    planeja_ = true;
    placas_ = placas;
    // At least 1, because a route taking no orders would keep the planning loop in planejado from
    // ever ending.
    porRota_ = std::max(1, porRota);
}

void RavexTeste::conhecePedido(const QString& id, qint64 numero) {
    std::lock_guard<std::mutex> g(trava_);
    pedidos_.emplace_back(id, numero);
}

std::vector<RavexTeste::RotaPlanejada> RavexTeste::rotas() const {
    std::lock_guard<std::mutex> g(trava_);
    return rotas_;
}

int RavexTeste::pedidosRecebidos() const {
    std::lock_guard<std::mutex> g(trava_);
    // Counts the orders held now: those from conhecePedido are included, a number sent twice
    // counts twice, and cancelled ones are gone.
    return static_cast<int>(pedidos_.size());
}

// What the service keeps of a registration it accepted: the orders and the
// vehicles' plates.
void RavexTeste::recebe(const QString& recurso, const RequisicaoRecebida& r, const RespostaRoteiro& resposta) {
    const nlohmann::json corpo = nlohmann::json::parse(r.corpo.toStdString(), nullptr, false);
    if (!corpo.is_object()) return;
    // Reads a field sent either as a string or as a number, so 1234 and "1234" give the same order
    // number. Anything else gives an empty text.
    auto texto = [&](const char* campo) -> QString {
        const auto v = corpo.find(campo);
        if (v == corpo.end()) return {};
        if (v->is_string()) return QString::fromStdString(v->get<std::string>());
        if (v->is_number()) return QString::fromStdString(v->dump());
        return {};
    };
    if (recurso == QLatin1String("enviarPedido")) {
        const qint64 numero = texto("numero").toLongLong();
        const nlohmann::json dado = nlohmann::json::parse(resposta.corpo.toStdString(), nullptr, false);
        // A missing or unreadable number has become 0, and such an order is answered but not kept
        // for planning.
        if (numero > 0 && dado.is_object() && dado.contains("data"))
            pedidos_.emplace_back(QString::fromStdString(dado["data"].get<std::string>()), numero);
    } else if (recurso == QLatin1String("enviarVeiculo")) {
        const QString placa = texto("placa").trimmed();
        if (!placa.isEmpty() && !placas_.contains(placa)) placas_ << placa;
    }
}

// Answers route and item fetches from the plan and applies cancellations to it. The caller holds
// trava_.
std::optional<RespostaRoteiro> RavexTeste::planejado(const QString& recurso, const RequisicaoRecebida&,
                                                     const QStringList& partes) {
    if (recurso == QLatin1String("obterRotas")) {
        // The orders no route holds yet, a few to a route on the plates in turn.
        std::set<qint64> roteados;
        // Routes whose items were fetched stay in rotas_, so their orders count as taken and are
        // not planned a second time.
        for (const RotaPlanejada& rota : rotas_)
            for (qint64 p : rota.pedidos) roteados.insert(p);
        QList<qint64> livres;
        // An order sent twice is in pedidos_ twice, but its number is planned once, in the order
        // of first arrival.
        for (const auto& [id, numero] : pedidos_)
            if (!roteados.count(numero) && !livres.contains(numero)) livres << numero;
        // With no plates nothing is planned and the orders stay free for a later fetch; this also
        // keeps the modulo below from dividing by zero. With porRota_ 3, seven orders and plates A
        // and B, the first fetch makes rota-0001 on A with three, rota-0002 on B with three and
        // rota-0003 on A with one.
        while (!livres.isEmpty() && !placas_.isEmpty()) {
            RotaPlanejada rota;
            rota.id = QStringLiteral("rota-%1").arg(++proximaRota_, 4, 10, QLatin1Char('0'));
            // proximaRota_ was raised on the line above, so the first route takes plate 0. The
            // number is not reset, so the turn goes on across fetches.
            rota.placa = placas_.at((proximaRota_ - 1) % placas_.size());
            for (int i = 0; i < porRota_ && !livres.isEmpty(); ++i) rota.pedidos << livres.takeFirst();
            rotas_.push_back(rota);
        }
        nlohmann::ordered_json dados = nlohmann::ordered_json::array();
        for (const RotaPlanejada& rota : rotas_) {
            if (rota.itensBuscados) continue;
            nlohmann::ordered_json j;
            j["id"] = rota.id.toStdString();
            // The distance grows with the orders and is sent as text: three orders give "21500".
            j["distanciaAjustadaemMetros"] = std::to_string(8000 + 4500 * rota.pedidos.size());
            j["veiculo"]["Placa"] = rota.placa.toStdString();
            dados.push_back(j);
        }
        nlohmann::ordered_json j;
        j["success"] = true;
        j["data"] = dados;
        return RespostaRoteiro::texto(200, json(j));
    }
    if (recurso == QLatin1String("obterItensRota")) {
        const QString id = partes.value(3);
        for (RotaPlanejada& rota : rotas_) {
            // Items scripted for this route are left to atende, which sends them. The route is
            // then not marked as fetched and goes on being listed.
            if (rota.id != id || itensRota_.count(id)) continue;
            // Takes the route out of later obterRotas answers, while its items can still be
            // fetched again.
            rota.itensBuscados = true;
            nlohmann::ordered_json dados = nlohmann::ordered_json::array();
            int sequencia = 0;
            for (qint64 pedido : rota.pedidos) {
                nlohmann::ordered_json item;
                item["pedido"]["numero"] = pedido;
                item["sequencia"] = ++sequencia;
                dados.push_back(item);
            }
            nlohmann::ordered_json j;
            j["success"] = true;
            j["data"] = dados;
            return RespostaRoteiro::texto(200, json(j));
        }
        return std::nullopt;
    }
    if (recurso == QLatin1String("cancelarRota")) {
        const QString id = partes.value(3);
        std::set<qint64> daRota;
        for (const RotaPlanejada& rota : rotas_)
            if (rota.id == id) daRota.insert(rota.pedidos.begin(), rota.pedidos.end());
        std::erase_if(rotas_, [&](const RotaPlanejada& rota) { return rota.id == id; });
        std::erase_if(pedidos_, [&](const auto& p) { return daRota.count(p.second) > 0; });
        // An unknown id changes nothing, and either way atende answers the cancellation as a
        // success.
        return std::nullopt;
    }
    if (recurso == QLatin1String("cancelarPedido")) {
        const QString id = partes.value(3);
        std::erase_if(pedidos_, [&](const auto& p) { return p.first == id || QString::number(p.second) == id; });
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<RavexTeste::Chamada> RavexTeste::chamadas() const {
    std::lock_guard<std::mutex> g(trava_);
    // Returns a copy, so the methods below can walk it without the lock while requests still
    // arrive. They must not hold trava_ when they call this.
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
    // i counts from 0 among this resource's requests alone. An empty body gives an empty text,
    // which tells it apart from a request that never came.
    return i < r.size() ? QString::fromUtf8(r[i].corpo) : QStringLiteral("<nenhum>");
}

QString RavexTeste::caminho(const QString& recurso, size_t i) const {
    const auto r = doRecurso(recurso);
    return i < r.size() ? QString::fromLatin1(r[i].caminho) : QStringLiteral("<nenhum>");
}

void RavexTeste::limpa() {
    std::lock_guard<std::mutex> g(trava_);
    // Only the record is emptied: scripts, tokens, id counters, orders and routes carry on, so the
    // next ids do not start again at 1.
    chamadas_.clear();
}

}  // namespace apoio
