#include "RavexFaturadaTeste.h"

#include <nlohmann/json.hpp>

namespace apoio {

namespace {
using Json = nlohmann::ordered_json;
RespostaRoteiro json(int status, const Json& corpo) {
    return RespostaRoteiro::texto(status, QByteArray::fromStdString(corpo.dump()));
}
RespostaRoteiro recusa(int status, const char* mensagem) {
    return json(status, {{"success", false}, {"message", mensagem}});
}
}  // namespace

RavexFaturadaTeste::RavexFaturadaTeste(QByteArray prefixo) : prefixo_(std::move(prefixo)) {}

RespostaRoteiro RavexFaturadaTeste::atende(const RequisicaoRecebida& r) {
    {
        std::lock_guard trava(trava_);
        // The key holds the path as it came, still percent-encoded, so falha must be given that
        // same spelling. A spent entry stays at 0 and no longer matches.
        const auto it = falhas_.find(r.metodo + ' ' + r.caminho);
        if (it != falhas_.end() && it->second.first > 0) {
            --it->second.first;
            return it->second.second;
        }
    }
    // The lock is released by here because responde takes the same non-recursive mutex and would
    // deadlock.
    return responde(r);
}

void RavexFaturadaTeste::falha(const QByteArray& metodo, const QByteArray& caminho, int vezes,
                               const RespostaRoteiro& resposta) {
    std::lock_guard trava(trava_);
    falhas_[metodo + ' ' + caminho] = {vezes, resposta};
}

int RavexFaturadaTeste::viagem(const QByteArray& identificador) const {
    std::lock_guard trava(trava_);
    const auto it = viagens_.find(identificador);
    return it == viagens_.end() ? 0 : it->second;
}

int RavexFaturadaTeste::quantos(const QByteArray& tipo) const {
    std::lock_guard trava(trava_);
    const auto it = registros_.find(tipo);
    return it == registros_.end() ? 0 : int(it->second.size());
}

// viagemfaturada/identificador/<id>                               GET
// viagemfaturada                                                  POST
// viagemfaturada/<v>/entrega/pontoreferencia/<p>                  GET
// viagemfaturada/<v>/entrega                                      POST
// viagemfaturada/<v>/entrega/<e>/notafiscal                       POST
// viagemfaturada/<v>/entrega/<e>/notafiscal/<n>/item              POST
// viagemfaturada/<v>/cancelar                                     PUT
RespostaRoteiro RavexFaturadaTeste::responde(const RequisicaoRecebida& r) {
    QList<QByteArray> p = r.caminho.mid(prefixo_.size()).split('/');
    // Decoding after the split keeps an encoded slash (%2F) inside its part, so an identifier
    // containing one stays whole.
    for (QByteArray& parte : p) parte = QByteArray::fromPercentEncoding(parte);
    std::lock_guard trava(trava_);
    // With exceptions off, a missing or malformed body gives a discarded value, which fails the
    // is_object checks below.
    const Json corpo = Json::parse(r.corpo.toStdString(), nullptr, false);
    if (p.value(0) != "viagemfaturada") return recusa(404, "Recurso não encontrado");
    if (r.metodo == "GET" && p.size() == 3 && p[1] == "identificador") {
        const auto it = viagens_.find(p[2]);
        if (it == viagens_.end()) return recusa(404, "Viagem não encontrada");
        return json(200, {{"success", true}, {"data", {{"id", it->second}}}});
    }
    if (r.metodo == "POST" && p.size() == 1) {
        if (!corpo.is_object() || corpo.value("identificador", std::string()).empty())
            return recusa(400, "Viagem sem identificador");
        // One counter numbers every kind: starting from 9000, a trip gets 9001, its delivery 9002
        // and that delivery's invoice 9003. An identifier sent again gets a new id, and its old
        // one is then an unknown trip.
        const int id = ++proximo_;
        viagens_[QByteArray::fromStdString(corpo["identificador"].get<std::string>())] = id;
        registros_["viagem"].insert(id);
        return json(200, {{"success", true}, {"data", id}});
    }
    // A part that is no number becomes 0, which no trip has, so it ends in the 404 below.
    const int viagem = p.value(1).toInt();
    bool conhecida = false;
    for (const auto& [identificador, id] : viagens_) conhecida = conhecida || id == viagem;
    if (!conhecida) return recusa(404, "Viagem não encontrada");
    if (r.metodo == "PUT" && p.size() == 3 && p[2] == "cancelar") {
        if (!corpo.is_object() || corpo.value("motivoId", 0) != 20020) return recusa(400, "Motivo inválido");
        // registros_ keeps the id, so quantos still counts cancelled trips.
        std::erase_if(viagens_, [viagem](const auto& v) { return v.second == viagem; });
        return json(200, {{"success", true}, {"data", viagem}});
    }
    if (p.value(2) != "entrega") return recusa(404, "Recurso não encontrado");
    if (r.metodo == "GET" && p.size() == 5 && p[3] == "pontoreferencia") {
        const auto it = entregas_.find({viagem, p[4]});
        if (it == entregas_.end()) return recusa(404, "Entrega não encontrada");
        return json(200, {{"success", true}, {"data", {{"id", it->second}}}});
    }
    if (r.metodo != "POST" || !corpo.is_object()) return recusa(400, "Requisição inválida");
    const int id = ++proximo_;
    // With the ids above, viagemfaturada/9001/entrega/9002/notafiscal has 5 parts and the delivery
    // in p[3]; adding /9003/item makes 7, with the invoice in p[5].
    if (p.size() == 3) {
        entregas_[{viagem, QByteArray::fromStdString(corpo.value("pontoReferenciaId", std::string()))}] = id;
        registros_["entrega"].insert(id);
    } else if (p.size() == 5 && p[4] == "notafiscal" && registros_["entrega"].count(p[3].toInt())) {
        registros_["notafiscal"].insert(id);
    } else if (p.size() == 7 && p[6] == "item" && registros_["notafiscal"].count(p[5].toInt())) {
        registros_["item"].insert(id);
    } else {
        return recusa(404, "Entrega ou nota fiscal desconhecida");
    }
    return json(200, {{"success", true}, {"data", id}});
}

}  // namespace apoio
