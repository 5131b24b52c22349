/*
 * Simulates a REST service that remembers what is registered, inserted and changed during a test.
 * Two handlers are placed on a peer owned elsewhere: the first checks the credentials before the
 * body is read, the second passes what no script answered to atende. There the path below the
 * prefix is split into kind and key, and the method and number of parts select the branch.
 * Vehicles, people and carriers live in registros_, while trips are spread over three maps keyed
 * by trip code. One mutex guards all of this, because the peer's handlers and the test's queries
 * use the same maps.
 */
#include "TrafegusTeste.h"

#include <nlohmann/json.hpp>

namespace apoio {

namespace {
using Json = nlohmann::ordered_json;

RespostaRoteiro json(int status, const Json& corpo) {
    return RespostaRoteiro::texto(status, QByteArray::fromStdString(corpo.dump()));
}
}  // namespace

const std::vector<TrafegusTeste::Recurso>& TrafegusTeste::recursos() {
    // A path ending in a slash takes a key after it, and :id_viagem marks where the trip code
    // goes, as in viagem/501/status. atende does not consult this table, so a changed path must be
    // changed there too.
    static const std::vector<Recurso> r = {
        {"Authenticate", "login"},
        {"BuscarVeiculo", "veiculo/"},
        {"EnviarVeiculo", "veiculo"},
        {"AtualizarVeiculo", "veiculo/"},
        {"BuscarMotorista", "motorista/"},
        {"EnviarMotorista", "motorista"},
        {"AtualizarMotorista", "motorista/"},
        {"BuscarAjudante", "ajudante/"},
        {"EnviarAjudante", "ajudante"},
        {"AtualizarAjudante", "ajudante/"},
        {"BuscarTransportador", "transportador/"},
        {"EnviarTransportador", "transportador"},
        {"InserirViagem", "viagem"},
        {"ConsultarViagem", "viagem/externo/"},
        {"AtualizarViagem", "viagem/:id_viagem/status"},
        {"cancelarViagem", "viagem/:id_viagem/status"},
    };
    return r;
}

// The prefix must end in a slash, since atende takes the kind from the first part after it: with
// /api/ the path /api/veiculo/ABC1234 gives veiculo and ABC1234. The authorization is built once
// and compared whole; user a with password b gives Basic YTpi. The handlers capture this, so the
// object must outlive the peer's use of them.
TrafegusTeste::TrafegusTeste(ParLocal& par, QByteArray prefixo, const QString& usuario, const QString& senha,
                             QByteArray codigoAplicacao)
    : prefixo_(std::move(prefixo)),
      autorizacao_("Basic " + (usuario + u':' + senha).toUtf8().toBase64()),
      aplicacao_(std::move(codigoAplicacao)) {
    par.limitaCorpo(LIMITE_CORPO);
    par.trata(
        [this](const RequisicaoRecebida& r) -> std::optional<RespostaRoteiro> {
            // Paths outside the prefix are not checked here, which leaves them to whatever else
            // the peer serves.
            if (!r.caminho.startsWith(prefixo_)) return std::nullopt;
            if (r.cabecalho("Authorization") != autorizacao_)
                return json(401, {{"error", Json::array({"Usuário ou senha inválidos"})}});
            if (r.cabecalho("X-App-Trafegus") != aplicacao_)
                return json(403, {{"error", Json::array({"Aplicação não autorizada"})}});
            return std::nullopt;  // the test's scripts, then the service itself
        },
        ParLocal::Vez::antesDoCorpo);
    par.trata([this](const RequisicaoRecebida& r) { return std::optional<RespostaRoteiro>(atende(r)); },
              ParLocal::Vez::depoisDosRoteiros);
}

// Replaces the code of a key already known. It does not add to quantos, which counts only
// registrations that were posted.
void TrafegusTeste::conhece(const QByteArray& tipo, const QByteArray& chave, int codigo) {
    std::lock_guard trava(trava_);
    registros_[{tipo, chave}] = codigo;
}

int TrafegusTeste::codigo(const QByteArray& tipo, const QByteArray& chave) const {
    std::lock_guard trava(trava_);
    const auto it = registros_.find({tipo, chave});
    return it == registros_.end() ? 0 : it->second;
}

QByteArray TrafegusTeste::documentoViagem(int codigoViagem) const {
    std::lock_guard trava(trava_);
    const auto it = documentos_.find(codigoViagem);
    return it == documentos_.end() ? QByteArray() : it->second;
}

// Trips are counted from their map, where cancelled ones remain. For other kinds each accepted
// POST counts, so the same plate posted twice gives 2 although only one record is kept.
int TrafegusTeste::quantos(const QByteArray& tipo) const {
    std::lock_guard trava(trava_);
    if (tipo == "viagem") return int(viagens_.size());
    const auto it = registrados_.find(tipo);
    return it == registrados_.end() ? 0 : it->second;
}

int TrafegusTeste::statusViagem(int codigoViagem) const {
    std::lock_guard trava(trava_);
    const auto it = viagens_.find(codigoViagem);
    return it == viagens_.end() ? -1 : it->second;
}

RespostaRoteiro TrafegusTeste::atende(const RequisicaoRecebida& r) {
    if (!r.caminho.startsWith(prefixo_)) return RespostaRoteiro::texto(404, "{}");
    // The path is split before the percent-decoding, so an encoded slash stays inside its key:
    // 12%2F3 becomes 12/3. A missing part reads as empty.
    const QList<QByteArray> partes = r.caminho.mid(prefixo_.size()).split('/');
    const QByteArray tipo = partes.value(0);
    const QByteArray chave = QByteArray::fromPercentEncoding(partes.value(1));
    // Held to the end of the request, so a new code and its map entries appear together. The mutex
    // is not recursive: calling codigo or another locking query from here would deadlock.
    std::lock_guard trava(trava_);
    // An empty or bad body gives a discarded value instead of an exception; the branches that use
    // it test is_object first.
    const Json corpo = Json::parse(r.corpo.toStdString(), nullptr, false);

    if (r.metodo == "GET" && tipo == "viagem" && partes.value(1) == "externo" && partes.size() == 3) {
        const QByteArray externo = QByteArray::fromPercentEncoding(partes[2]);
        // Status 2 hides a trip from this lookup but leaves it in the map. Finding none is
        // answered with 200 and a message, so the caller must look at the body and not at the
        // status.
        Json lista = Json::array();
        for (const auto& [codigo, status] : viagens_)
            if (status != 2 && externos_[codigo] == externo)
                lista.push_back({{"cod_viagem", codigo}, {"viag_codigo_externo", externo.toStdString()}});
        if (lista.empty()) return json(200, {{"mensagem", Json::array({"Nenhuma viagem encontrada"})}});
        return json(200, {{"viagem", lista}});
    }
    if (r.metodo == "GET" && partes.size() == 2) {
        const auto it = registros_.find({tipo, chave});
        if (it == registros_.end()) return json(200, {{"mensagem", Json::array({"Nenhum registro encontrado"})}});
        const int c = it->second;
        if (tipo == "veiculo") return json(200, {{"veiculo", {{"placa", chave.toStdString()}, {"codigo", c}}}});
        if (tipo == "motorista") return json(200, {{"motorista", Json::array({{{"codigo", c}}})}});
        if (tipo == "ajudante") return json(200, {{"codigo", c}, {"cpf_ajudante", chave.toStdString()}});
        return json(200, {{"transportador", {{"codigo", c}}}});
    }
    if (r.metodo == "POST" && partes.size() == 1 && tipo != "viagem") {
        // For each kind, the request field that holds its key and the answer field that carries
        // the new code.
        static const std::map<QByteArray, std::pair<const char*, const char*>> campos = {
            {"veiculo", {"placa", "codigo_veiculo"}},
            {"motorista", {"cpf_motorista", "codigo_motorista"}},
            {"ajudante", {"cpf_ajudante", "codigo_embarcador"}},
            {"transportador", {"documento_transportador", "codigo_transportador"}}};
        // The body must be an object with a non-empty list under the kind's own name. The contains
        // test has to come before the [] access, because a const Json does not allow a missing key
        // there.
        const auto c = campos.find(tipo);
        if (c == campos.end() || !corpo.is_object() || !corpo.contains(tipo.toStdString()) ||
            !corpo[tipo.toStdString()].is_array() || corpo[tipo.toStdString()].empty())
            return json(400, {{"error", Json::array({"Requisição inválida"})}});
        const Json& registro = corpo[tipo.toStdString()][0];
        const QByteArray doc = QByteArray::fromStdString(registro.value(c->second.first, std::string()));
        // A new code is given even when the document is known, and it replaces the old one. The
        // counter starts at 500 and is shared with the trips: a first vehicle gets 501 and a trip
        // after it 502.
        const int codigo = registros_[{tipo, doc}] = ++proximo_;
        ++registrados_[tipo];
        return json(200, {{c->second.second, codigo}});
    }
    if (r.metodo == "POST" && tipo == "viagem" && partes.size() == 1) {
        if (!corpo.is_object() || !corpo.contains("viagem"))
            return json(400, {{"error", Json::array({"Viagem inválida"})}});
        const int codigo = ++proximo_;
        viagens_[codigo] = 0;
        documentos_[codigo] = r.corpo;
        // The external code is optional: without a list holding an object the trip is still
        // accepted, but no external code is recorded for it.
        const Json& viagem = corpo["viagem"];
        if (viagem.is_array() && !viagem.empty() && viagem[0].is_object())
            externos_[codigo] = QByteArray::fromStdString(viagem[0].value("viag_codigo_externo", std::string()));
        return json(200, {{"cod_viagem", codigo}});
    }
    if (r.metodo == "PUT" && tipo == "viagem" && partes.value(2) == "status") {
        // A key that is not a number becomes 0, which is no trip's code because codes start at
        // 501, so it ends in the 404.
        const auto it = viagens_.find(chave.toInt());
        if (it == viagens_.end()) return json(404, {{"error", Json::array({"Viagem não encontrada"})}});
        if (!corpo.is_object() || !corpo.contains("status_viagem"))
            return json(400, {{"error", Json::array({"Status inválido"})}});
        // Updating and cancelling share this path and differ only in the number sent. Without
        // id_novo_status the trip stores -1, the same value statusViagem returns for an unknown
        // trip.
        it->second = corpo["status_viagem"].value("id_novo_status", -1);
        return json(201, {{"mensagem", Json::array({"Status da viagem alterado"})}});
    }
    // Scripts are consulted before atende, so a test that needs another answer for such a request
    // can supply it there.
    return json(404, {{"error", Json::array({"Recurso não encontrado"})}});
}

}  // namespace apoio
