/*
 * Plays a route release service on a ParLocal through three hooks, each tied to a moment of the
 * request. The first checks the bearer token from the headers alone, the second answers the login,
 * and the third, atende, runs the releases when no script has answered. Each route id has a state
 * that moves from CARREGADO to PENDING, DONE and REVERTED. The test's calls and the peer's threads
 * share these maps and the completion delay, so both sides take trava_.
 */
#include "PathFindApiTeste.h"

#include <nlohmann/json.hpp>

namespace apoio {

namespace {
using Json = nlohmann::ordered_json;
RespostaRoteiro json(int status, const Json& corpo) {
    return RespostaRoteiro::texto(status, QByteArray::fromStdString(corpo.dump()));
}
}  // namespace

// Several names share a path and differ by method. atende matches path segments itself and does
// not read this table.
const std::vector<PathFindApiTeste::Recurso>& PathFindApiTeste::recursos() {
    static const std::vector<Recurso> r = {
        {"Authenticate", "login"},
        {"confirmarCarregamento", "carregamento"},
        {"consultarliberacaoViagem", "rota/:idRoute/liberacao"},
        {"liberarViagem", "rota/:idRoute/liberacao"},
        {"consultaliberacaoViagem", "rota/:idRoute/liberacao"},
        {"reverterliberacaoViagem", "rota/:idRoute/reverter"},
    };
    return r;
}

// The prefix must end in a slash, since "login" is appended to it directly. The hooks capture
// this, so the object must stay alive while the peer can still call them.
PathFindApiTeste::PathFindApiTeste(ParLocal& par, QByteArray prefixo, QByteArray token, Login login)
    : prefixo_(std::move(prefixo)), token_(std::move(token)), login_(std::move(login)) {
    par.limitaCorpo(LIMITE_CORPO);
    par.trata(
        [this](const RequisicaoRecebida& r) -> std::optional<RespostaRoteiro> {
            // The login passes without a token because it is the call that gives one.
            if (!r.caminho.startsWith(prefixo_) || r.caminho == prefixo_ + "login") return std::nullopt;
            if (r.cabecalho("Authorization") != "Bearer " + token_) return json(401, {{"message", "token inválido"}});
            return std::nullopt;
        },
        ParLocal::Vez::antesDoCorpo);
    par.trata([this](const RequisicaoRecebida& r) -> std::optional<RespostaRoteiro> {
        if (r.caminho != prefixo_ + "login") return std::nullopt;
        // With exceptions off, malformed JSON parses to a discarded value, which is no object and
        // so ends in the 400.
        const Json pedido = Json::parse(r.corpo.toStdString(), nullptr, false);
        if (!pedido.is_object() || !pedido.contains("uuid")) return json(400, {{"message", "login inválido"}});
        // An absent or non-string field reads as empty text: {"uuid": 5} passes the check above,
        // then compares as "".
        auto texto = [&](const char* campo) {
            const auto it = pedido.find(campo);
            return it != pedido.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
        };
        if (texto("operationCode") != login_.operacao || texto("userCode") != login_.usuario ||
            texto("uuid") != login_.uuid)
            return json(401, {{"message", "usuário ou uuid inválido"}});
        return json(200, {{"token", token_.toStdString()}});
    });
    par.trata([this](const RequisicaoRecebida& r) { return std::optional<RespostaRoteiro>(atende(r)); },
              ParLocal::Vez::depoisDosRoteiros);
}

// Sets DONE whatever the state was, and creates the route if it was never loaded.
void PathFindApiTeste::concluiLiberacao(const QByteArray& rota) {
    std::lock_guard trava(trava_);
    estados_[rota] = "DONE";
}

// A negative value turns timed completion off. The delay is read when the state is queried, so a
// change also affects releases already pending.
void PathFindApiTeste::concluiApos(int ms) {
    std::lock_guard trava(trava_);
    concluiApos_ = ms;
}

QByteArray PathFindApiTeste::estado(const QByteArray& rota) const {
    std::lock_guard trava(trava_);
    const auto it = estados_.find(rota);
    return it == estados_.end() ? QByteArray() : it->second;
}

std::vector<QByteArray> PathFindApiTeste::pontos(const QByteArray& rota) const {
    std::lock_guard trava(trava_);
    const auto it = pontos_.find(rota);
    return it == pontos_.end() ? std::vector<QByteArray>() : it->second;
}

int PathFindApiTeste::liberacoes(const QByteArray& rota) const {
    std::lock_guard trava(trava_);
    const auto it = liberacoes_.find(rota);
    return it == liberacoes_.end() ? 0 : it->second;
}

RespostaRoteiro PathFindApiTeste::atende(const RequisicaoRecebida& r) {
    // Splitting comes before percent-decoding, so an id sent as 12%2F7 stays one segment and
    // becomes 12/7 only afterwards.
    const QList<QByteArray> partes = r.caminho.mid(prefixo_.size()).split('/');
    std::lock_guard trava(trava_);
    if (r.metodo == "POST" && partes.value(0) == "carregamento") {
        const Json corpo = Json::parse(r.corpo.toStdString(), nullptr, false);
        if (!corpo.is_array() || corpo.size() != 1 || !corpo[0].contains("idRoute") || !corpo[0].contains("pois"))
            return json(400, {{"message", "carregamento inválido"}});
        const QByteArray rota = QByteArray::fromStdString(corpo[0]["idRoute"].get<std::string>());
        // A repeated confirmation replaces the points and takes the route back to CARREGADO, but
        // keeps its count of releases.
        auto& pontos = pontos_[rota];
        pontos.clear();
        for (const auto& p : corpo[0]["pois"]) pontos.push_back(QByteArray::fromStdString(p.get<std::string>()));
        estados_[rota] = "CARREGADO";
        return json(200, {{"message", "carregamento confirmado"}});
    }
    if (partes.value(0) == "rota" && partes.size() == 3) {
        const QByteArray rota = QByteArray::fromPercentEncoding(partes[1]);
        const auto it = estados_.find(rota);
        if (it == estados_.end()) return json(404, {{"message", "rota desconhecida"}});
        if (r.metodo == "POST" && partes[2] == "liberacao") {
            // Any known state can go back to PENDING; each request restarts the clock and is
            // counted.
            it->second = "PENDING";
            pedidas_[rota].start();
            ++liberacoes_[rota];
            return json(202, {{"status", "PENDING"}});
        }
        if (r.metodo == "GET" && partes[2] == "liberacao") {
            // No timer runs: the state turns to DONE during a GET. With a delay of 200, a GET at
            // 150 ms still gives PENDING and one at 250 ms gives DONE; estado() and a reversal see
            // PENDING until such a GET.
            if (it->second == "PENDING" && concluiApos_ >= 0 && pedidas_[rota].hasExpired(concluiApos_))
                it->second = "DONE";
            return json(200, {{"status", it->second.toStdString()}});
        }
        if (r.metodo == "POST" && partes[2] == "reverter") {
            if (it->second != "DONE") return json(409, {{"status", "NOT_RELEASED"}});
            it->second = "REVERTED";
            return json(200, {{"status", "REVERTED"}});
        }
    }
    return json(404, {{"message", "recurso não encontrado"}});
}

}  // namespace apoio
