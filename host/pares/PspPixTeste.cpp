/*
 * Plays a Pix provider over HTTPS that demands a client certificate. One hook takes every request
 * to atende, which sends the token path to token and treats the rest as charges, kept by type and
 * txid. A client must first get a token, because the charge paths accept only those listed in
 * tokens_. The test steers creation, revision, token refusal and echoing through setters, which
 * share their state with the peer's threads under trava_.
 */
#include "PspPixTeste.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>
#include <nlohmann/json.hpp>

#include "AutoridadeTeste.h"
#include "boleto/BrCode.h"
#include "plataforma/rede/Json.h"

namespace apoio {

using Json = nlohmann::ordered_json;

namespace {

ParLocal::Opcoes opcoes(const AutoridadeTeste& autoridade) {
    ParLocal::Opcoes o;
    o.autoridade = &autoridade;
    o.exigeCertificadoCliente = true;
    return o;
}

RespostaRoteiro json(int status, const Json& corpo) {
    return RespostaRoteiro::texto(status, QByteArray::fromStdString(corpo.dump()));
}

// The status goes out twice, as the HTTP status and inside the body. The texts are copied into the
// JSON, so a caller may pass a pointer to a temporary string.
RespostaRoteiro problema(int status, const char* titulo, const char* detalhe) {
    return json(status,
                Json{{"type", "erro/CobOperacaoInvalida"}, {"title", titulo}, {"status", status}, {"detail", detalhe}});
}

}  // namespace

PspPixTeste::PspPixTeste(const AutoridadeTeste& autoridade, QString clientId, QString clientSecret)
    : clientId_(std::move(clientId)), clientSecret_(std::move(clientSecret)), par_(opcoes(autoridade)) {
    par_.limitaCorpo(LIMITE_CORPO);
    // The hook runs before the scripts and returns an answer for every request, so a script on
    // this peer is not reached.
    par_.trata([this](const RequisicaoRecebida& r) {
        RespostaRoteiro resposta = atende(r);
        // Locked only after atende returns: atende takes the same non-recursive mutex, and holding
        // it across the call would deadlock.
        std::lock_guard<std::mutex> l(trava_);
        Json problema = Json::parse(resposta.corpo.constData(), nullptr, false);
        // Only JSON objects with a detail are extended. The token errors have none, and the plain
        // text 404 does not parse, so both go out unchanged.
        if (ecoa_ && problema.is_object() && problema.contains("detail")) {
            problema["detail"] = problema["detail"].get<std::string>() + " Recebido: " + pedidoToken_.toStdString() +
                                 " Authorization: " + r.cabecalho("Authorization").toStdString() + " " +
                                 r.corpo.toStdString();
            resposta.corpo = QByteArray::fromStdString(problema.dump());
        }
        return std::optional<RespostaRoteiro>(resposta);
    });
}

PspPixTeste::~PspPixTeste() = default;

QString PspPixTeste::enderecoApi() const { return par_.endereco() + QLatin1String(caminhoApi); }
QString PspPixTeste::enderecoToken() const { return par_.endereco() + QLatin1String(caminhoToken); }

void PspPixTeste::defineRecebedor(const QString& nome, const QString& cidade) {
    std::lock_guard<std::mutex> l(trava_);
    nomeRecebedor_ = nome;
    cidadeRecebedor_ = cidade;
}

void PspPixTeste::defineCriacao(Criacao c) {
    std::lock_guard<std::mutex> l(trava_);
    criacao_ = c;
}

void PspPixTeste::defineRevisao(Revisao r) {
    std::lock_guard<std::mutex> l(trava_);
    revisao_ = r;
}

// Takes no lock here, since the function it calls locks the mutex itself.
void PspPixTeste::defineValidadeToken(int segundos) { defineValidadeTokenJson(QByteArray::number(segundos)); }

// The value is JSON text, placed as it is in expires_in: 300 gives a number and "300" with its
// quotes gives a string. It must be valid JSON, because token parses it with exceptions on.
void PspPixTeste::defineValidadeTokenJson(const QByteArray& valor) {
    std::lock_guard<std::mutex> l(trava_);
    validadeToken_ = valor;
}

void PspPixTeste::ecoaPedidos(bool ecoa) {
    std::lock_guard<std::mutex> l(trava_);
    ecoa_ = ecoa;
}

// Tokens are still issued and remembered while refusal is on, so turning it off makes them valid
// again.
void PspPixTeste::recusaTokens(bool recusa) {
    std::lock_guard<std::mutex> l(trava_);
    recusaTokens_ = recusa;
}

// Stores the charge directly, whatever the creation mode, and replaces one with the same type and
// txid.
void PspPixTeste::registraCobranca(const QString& tipo, const QString& txid, const Cobranca& cobranca) {
    std::lock_guard<std::mutex> l(trava_);
    cobrancas_[{tipo, txid}] = cobranca;
}

std::optional<PspPixTeste::Cobranca> PspPixTeste::cobranca(const QString& tipo, const QString& txid) const {
    std::lock_guard<std::mutex> l(trava_);
    const auto it = cobrancas_.find({tipo, txid});
    if (it == cobrancas_.end()) return std::nullopt;
    return it->second;
}

std::vector<RequisicaoRecebida> PspPixTeste::recebidas(const QByteArray& metodo, const QByteArray& prefixo) const {
    std::vector<RequisicaoRecebida> r;
    for (const RequisicaoRecebida& q : par_.recebidas())
        if (q.metodo == metodo && q.caminho.startsWith(prefixo)) r.push_back(q);
    return r;
}

// Restores the modes and forgets tokens and charges, so a token issued earlier then gets 401. The
// receiver's name and city and the location counter are kept. The inner block releases the mutex
// before the peer is called.
void PspPixTeste::reinicia() {
    {
        std::lock_guard<std::mutex> l(trava_);
        criacao_ = Criacao::cria;
        revisao_ = Revisao::aceita;
        validadeToken_ = "300";
        recusaTokens_ = false;
        ecoa_ = false;
        pedidoToken_.clear();
        tokens_.clear();
        cobrancas_.clear();
    }
    par_.limpa();
}

QStringList PspPixTeste::tokensEmitidos() const {
    std::lock_guard<std::mutex> l(trava_);
    return tokens_;
}

// Must be called without trava_ held, since it locks the mutex itself once the credentials are
// accepted.
RespostaRoteiro PspPixTeste::token(const RequisicaoRecebida& r) {
    if (r.metodo != "POST" || !r.cabecalho("Content-Type").startsWith("application/x-www-form-urlencoded"))
        return json(400, Json{{"error", "invalid_request"}});
    QByteArray corpo = r.corpo;
    // A form writes a space as +, which QUrlQuery leaves alone. Replacing it before decoding keeps
    // an encoded plus: a+b%2Bc becomes "a b+c".
    corpo.replace('+', ' ');
    const QUrlQuery campos(QString::fromUtf8(corpo));
    auto campo = [&](const char* nome) { return campos.queryItemValue(QLatin1String(nome), QUrl::FullyDecoded); };
    if (campo("grant_type") != QLatin1String("client_credentials"))
        return json(400, Json{{"error", "unsupported_grant_type"}});
    if (campo("client_id") != clientId_ || campo("client_secret") != clientSecret_)
        return json(401, Json{{"error", "invalid_client"}});
    std::lock_guard<std::mutex> l(trava_);
    // Kept raw for the echo in the hook; a refused request does not replace it.
    pedidoToken_ = r.corpo;
    // Each call gives a new token and the earlier ones stay accepted. The announced validity is
    // only told to the client: atende checks the list, not the age.
    const QString token = QStringLiteral("tok-") + QUuid::createUuid().toString(QUuid::Id128);
    tokens_ << token;
    return json(200, Json{{"access_token", token},
                          {"token_type", "Bearer"},
                          {"expires_in", Json::parse(validadeToken_.constData())}});
}

RespostaRoteiro PspPixTeste::atende(const RequisicaoRecebida& r) {
    if (r.caminho == caminhoToken) return token(r);

    // Exactly one segment may follow the type: /pix/v2/cobv/abc gives cobv and abc, while
    // /pix/v2/cobv/abc/x gets the 404, even without a token.
    static const QRegularExpression cobrancaPath(QStringLiteral("^/pix/v2/(cob|cobv)/([^/]+)$"));
    const QRegularExpressionMatch m = cobrancaPath.match(QString::fromUtf8(r.caminho));
    if (!m.hasMatch()) return RespostaRoteiro::texto(404, "caminho desconhecido", "text/plain");
    const QString tipo = m.captured(1), txid = m.captured(2);

    // Held to the end, so looking up a txid and storing its charge are one step and two
    // simultaneous PUTs cannot both create it.
    std::lock_guard<std::mutex> l(trava_);
    const QByteArray autorizacao = r.cabecalho("Authorization");
    // The 7 skips "Bearer ", leaving the bare token to look up.
    if (recusaTokens_ || !autorizacao.startsWith("Bearer ") || !tokens_.contains(QString::fromUtf8(autorizacao.mid(7))))
        // Echoing what it got, as some servers do: the client must not pass it on.
        return problema(401, "Não autorizado",
                        ("Token de acesso ausente ou inválido: " + autorizacao.mid(7).toStdString()).c_str());

    // Starts from the request so that its own fields come back, then overwrites those the provider
    // decides. A GET or PATCH passes an empty object and so returns only what the charge stores.
    auto corpoCobranca = [&](const Cobranca& c, const Json& pedido) {
        Json j = pedido.is_object() ? pedido : Json::object();
        j["txid"] = txid;
        j["revisao"] = 0;
        j["loc"] = Json{{"id", proximaLoc_}, {"location", c.location}, {"tipoCob", tipo}};
        j["location"] = c.location;
        j["status"] = c.status;
        // Only original is replaced, so other members the request put in valor survive.
        if (!j.contains("valor")) j["valor"] = Json::object();
        j["valor"]["original"] = c.valor;
        j["chave"] = c.chave;
        if (!c.pixCopiaECola.isEmpty()) j["pixCopiaECola"] = c.pixCopiaECola;
        return j;
    };

    const auto chave = std::make_pair(tipo, txid);
    const auto existente = cobrancas_.find(chave);
    if (r.metodo == "GET") {
        if (existente == cobrancas_.end())
            return problema(404, "Cobrança não encontrada", "Não há cobrança com o txid.");
        return json(200, corpoCobranca(existente->second, Json::object()));
    }
    if (r.metodo == "PUT") {
        // The configured failures come before the duplicate check and store nothing, so the same
        // txid can be created once the mode changes.
        if (criacao_ == Criacao::erroServidor) return problema(500, "Erro interno", "Tente mais tarde.");
        if (criacao_ == Criacao::recusa)
            return problema(400, "Cobrança inválida", "A requisição não respeita o schema.");
        // The key includes the type, so one txid may exist both as cob and as cobv.
        if (existente != cobrancas_.end()) return problema(409, "Cobrança existente", "O txid já foi usado.");
        Json pedido;
        try {
            pedido = Json::parse(r.corpo.toStdString());
        } catch (const Json::exception&) {
            return problema(400, "JSON inválido", "O corpo não é JSON.");
        }
        Cobranca c;
        c.valor = QString::fromStdString(pedido.value("valor", Json::object()).value("original", std::string()));
        c.chave = QString::fromStdString(pedido.value("chave", std::string()));
        // The counter is padded to six digits: for cobv and 7 the location ends in cobv/000007.
        c.location =
            QStringLiteral("pix.psp-teste.local/qr/v2/%1/%2").arg(tipo).arg(proximaLoc_, 6, 10, QLatin1Char('0'));
        // The blanks around it are the answer's, not the payload's.
        if (criacao_ == Criacao::cria)
            c.pixCopiaECola = QStringLiteral("  ") +
                              boleto::payloadCobrancaDinamica(c.location, nomeRecebedor_, cidadeRecebedor_) +
                              QStringLiteral("  ");
        // Built before the counter moves on, so that loc.id carries the same number as the
        // location.
        const Json resposta = corpoCobranca(c, pedido);
        ++proximaLoc_;
        cobrancas_[chave] = c;
        return json(201, resposta);
    }
    if (r.metodo == "PATCH" && tipo == QLatin1String("cobv")) {
        // A server error is given even for an unknown txid, while a refusal needs an existing
        // charge.
        if (revisao_ == Revisao::erroServidor) return problema(500, "Erro interno", "Tente mais tarde.");
        if (existente == cobrancas_.end())
            return problema(404, "Cobrança não encontrada", "Não há cobrança com o txid.");
        if (revisao_ == Revisao::recusa)
            return problema(400, "Cobrança não encontra-se mais com o status ATIVA",
                            "Somente cobranças ativas podem ser revisadas.");
        Json pedido = Json::parse(r.corpo.toStdString(), nullptr, false);
        // The status is the only field a revision changes; without one the charge stays as it was
        // and the answer is still 200.
        if (pedido.is_object() && pedido.contains("status"))
            existente->second.status = QString::fromStdString(pedido["status"].get<std::string>());
        return json(200, corpoCobranca(existente->second, Json::object()));
    }
    // Also reached by a PATCH of a cob, since only cobv is revised here.
    return problema(405, "Método não permitido", "Método não permitido nesta rota.");
}

}  // namespace apoio
