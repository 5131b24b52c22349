/*
 * Creates, reads and revises PIX charges through a PSP's HTTP API. A public method checks the
 * txid, has a JSON body built from cobrancaSolicitada where one is needed, and passes it to envia,
 * which gets a bearer token from PspItau and sends the request. leCobranca then copies the answer
 * into gerada_. Transport errors, refused access and unreadable answers throw, while other
 * refusals return false and leave their description in ultimoProblema_. Texts taken from the PSP's
 * answers or from HTTP errors are masked before they go into an exception or that description.
 */
#include "boleto/ClientePix.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QUrl>

#include "boleto/BrCode.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/Endereco.h"
#include "plataforma/rede/Json.h"
#include "plataforma/rtl/Excecoes.h"

namespace boleto {

using rede::Json;

// Gives the API's spelling of a status. stcNenhum gives an empty text, which is why
// RevisarCobranca refuses it before building its body.
QString textoStatusCobrancaPix(TStatusCobrancaPix status) {
    switch (status) {
        case stcAtiva: return QStringLiteral("ATIVA");
        case stcConcluida: return QStringLiteral("CONCLUIDA");
        case stcRemovidaPeloUsuarioRecebedor: return QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR");
        case stcRemovidaPeloPsp: return QStringLiteral("REMOVIDA_PELO_PSP");
        case stcNenhum: break;
    }
    return {};
}

namespace {

// The name is written unconditionally because both callers ask for a debtor only when it is
// filled; a CPF or CNPJ without a name is therefore not sent.
Json devedorJson(const DevedorPix& d) {
    Json j = Json::object();
    if (!d.cpf.isEmpty()) j["cpf"] = d.cpf;
    if (!d.cnpj.isEmpty()) j["cnpj"] = d.cnpj;
    j["nome"] = d.nome;
    return j;
}

// The percentage takes the same two-decimal text as an amount, so 2 is sent as "2.00", and it
// meets the same size limit and exception.
Json modalidadeJson(int modalidade, double valorPerc) {
    return Json{{"modalidade", modalidade}, {"valorPerc", textoValorPix(valorPerc)}};
}

QByteArray corpoCob(const CobrancaSolicitadaPix& c) {
    Json j = Json::object();
    // Zero or a negative expiry leaves the whole calendar out instead of sending a charge that has
    // already expired.
    if (c.expiracao > 0) j["calendario"] = Json{{"expiracao", c.expiracao}};
    if (!c.devedor.nome.isEmpty()) j["devedor"] = devedorJson(c.devedor);
    Json valor = Json{{"original", textoValorPix(c.valorOriginal)}};
    if (c.modalidadeAlteracao) valor["modalidadeAlteracao"] = 1;
    j["valor"] = valor;
    j["chave"] = c.chave;
    if (!c.solicitacaoPagador.isEmpty()) j["solicitacaoPagador"] = c.solicitacaoPagador;
    return rede::textoJson(j);
}

// Builds the body of a charge with a due date, which unlike corpoCob can carry a fine, interest
// and a discount. A modality of 0 means that the item does not apply and is left out.
QByteArray corpoCobV(const CobrancaSolicitadaPix& c) {
    Json j = Json::object();
    Json calendario = Json::object();
    if (c.dataDeVencimento.isValid()) calendario["dataDeVencimento"] = c.dataDeVencimento.toString(Qt::ISODate);
    calendario["validadeAposVencimento"] = c.validadeAposVencimento;
    j["calendario"] = calendario;
    if (!c.devedor.nome.isEmpty()) j["devedor"] = devedorJson(c.devedor);
    Json valor = Json{{"original", textoValorPix(c.valorOriginal)}};
    if (c.multaModalidade != 0) valor["multa"] = modalidadeJson(c.multaModalidade, c.multaValorPerc);
    if (c.jurosModalidade != 0) valor["juros"] = modalidadeJson(c.jurosModalidade, c.jurosValorPerc);
    if (c.descontoModalidade != 0) {
        // The discount has two shapes. Without fixed dates it is one modality and value; with them
        // each date brings its own value, and descontoValorPerc is not sent.
        if (c.descontoDataFixa.isEmpty()) {
            valor["desconto"] = modalidadeJson(c.descontoModalidade, c.descontoValorPerc);
        } else {
            Json datas = Json::array();
            for (const DescontoDataFixaPix& d : c.descontoDataFixa)
                datas.push_back(
                    Json{{"data", d.data.toString(Qt::ISODate)}, {"valorPerc", textoValorPix(d.valorPerc)}});
            valor["desconto"] = Json{{"modalidade", c.descontoModalidade}, {"descontoDataFixa", datas}};
        }
    }
    j["valor"] = valor;
    j["chave"] = c.chave;
    if (!c.solicitacaoPagador.isEmpty()) j["solicitacaoPagador"] = c.solicitacaoPagador;
    return rede::textoJson(j);
}

// A text of the PIX client's own that may carry what the PSP echoed of the
// requests: the client secret and the bearer token masked, as sent and as
// the form body encodes them.
QString semSegredos(QString texto, const QStringList& segredos) {
    for (const QString& segredo : segredos) {
        // Replacing an empty text would put asterisks between all the characters.
        if (segredo.isEmpty()) continue;
        texto.replace(segredo, QStringLiteral("***"));
        texto.replace(rede::codificaComponente(segredo), QStringLiteral("***"));
    }
    return texto;
}

// The PSP's description of a refusal (the API's problem object), never more
// than its own short texts, masked before they are cut.
QString descricaoProblema(int status, const QByteArray& corpo, const QStringList& segredos) {
    // The status is the part that is always there: a body that is not JSON ends in the empty catch
    // and the text stays, for example, "status 502".
    QString d = QStringLiteral("status %1").arg(status);
    try {
        const Json j = rede::leJson(corpo);
        const QString titulo = semSegredos(rede::textoDoMembro(j, "title"), segredos),
                      detalhe = semSegredos(rede::textoDoMembro(j, "detail"), segredos);
        // Masking has to come before the cut, since a secret split at character 200 would no
        // longer match and its first part would stay readable.
        if (!titulo.isEmpty()) d += QStringLiteral(": ") + titulo.left(200);
        if (!detalhe.isEmpty()) d += QStringLiteral(" - ") + detalhe.left(500);
    } catch (const rtl::Exception&) {
    }
    return d;
}

// The token's validity in seconds, held between none and a day: whatever
// number the PSP writes (negative, huge, not whole, as digits) neither
// overflows on the way to milliseconds nor keeps a token for ever.
constexpr qint64 validadeMaximaTokenS = 24 * 60 * 60;
// 3600 and "3600" both give 3600. Text that is not a number converts to 0 and counts as no
// validity.
qint64 validadeToken(const Json& expira) {
    double segundos = 0;
    if (expira.is_number())
        segundos = expira.get<double>();
    else if (expira.is_string())
        segundos = QString::fromStdString(expira.get<std::string>()).trimmed().toDouble();
    if (!(segundos > 0)) return 0;  // NaN included
    // The limit is applied while the value is still a double, because converting one beyond the
    // integer's range is undefined. 1e300 thus gives 86400, and 0.5 gives 0.
    return static_cast<qint64>(std::min<double>(segundos, validadeMaximaTokenS));
}

// The throwing form of txIdValido, for calls that create or change a charge. It runs before any
// request, and the message quotes at most 40 characters of the txid.
void verificaTxId(const QString& txid) {
    if (!ClientePix::txIdValido(txid))
        throw rtl::Exception(
            QStringLiteral("Identificador de transação (txid) inválido para a API PIX: \"%1\". Ele deve ter de 26 a "
                           "35 letras e dígitos.")
                .arg(txid.left(40)));
}

}  // namespace

// ---------------------------------------------------------------- PspItau

PspItau::PspItau() = default;
PspItau::~PspItau() = default;

// Reads the PSP's API and token addresses for one environment; environment 1 uses the keys
// "pix341/api_1" and "pix341/token_1". They are looked up on each call, not kept. Slashes at the
// end of the API address are removed because the callers' paths begin with one.
PspItau::Enderecos PspItau::enderecos(int ambiente) {
    Enderecos e;
    const QString chaveApi = QStringLiteral("pix341/api_%1").arg(ambiente);
    const QString chaveToken = QStringLiteral("pix341/token_%1").arg(ambiente);
    const QString caminho = bd::Configuracao::caminhoArquivo();
    if (QFileInfo::exists(caminho)) {
        QSettings ini(caminho, QSettings::IniFormat);
        e.api = ini.value(chaveApi).toString().trimmed();
        e.token = ini.value(chaveToken).toString().trimmed();
    }
    while (e.api.endsWith(QLatin1Char('/'))) e.api.chop(1);
    // A settings file that does not exist leaves both addresses empty and ends here too.
    if (e.api.isEmpty() || e.token.isEmpty())
        throw rtl::Exception(QStringLiteral("Os endereços do PSP PIX do banco 341 para o ambiente %1 não estão "
                                            "configurados (%2 e %3 nas configurações).")
                                 .arg(ambiente)
                                 .arg(chaveApi, chaveToken));
    // The credentials and the token travel only over TLS.
    for (const QString& endereco : {e.api, e.token})
        if (QUrl(endereco).scheme() != QLatin1String("https"))
            throw rtl::Exception(
                QStringLiteral("O endereço do PSP PIX %1 deve usar https.").arg(rede::origemDe(QUrl(endereco))));
    return e;
}

// Returns the kept token while it is valid and otherwise asks for a new one with the client's
// credentials. The HTTP client is the one envia uses for the API, and this call clears its
// authentication, so the bearer token must be set after it.
QString PspItau::token(rede::ClienteHttp& http, const QString& enderecoToken, int tempoLimiteMs) {
    // The token belongs to one address and one client: changing the environment or ClientID makes
    // the kept one unusable. The line break keeps the two parts distinct.
    const QString de = enderecoToken + QLatin1Char('\n') + ClientID;
    // The deadline comes from a monotonic clock, so setting the system's time neither extends nor
    // ends a token.
    if (!token_.isEmpty() && de == tokenDe_ && validoAteMs_ > QDeadlineTimer::current().deadline()) return token_;
    // Dropped before the request, so a failure leaves no old token behind.
    token_.clear();

    rede::RequisicaoHttp req;
    req.metodo = "POST";
    req.endereco = enderecoToken;
    req.adicionaCampo(QStringLiteral("grant_type"), QStringLiteral("client_credentials"));
    req.adicionaCampo(QStringLiteral("client_id"), ClientID);
    req.adicionaCampo(QStringLiteral("client_secret"), ClientSecret);
    if (tempoLimiteMs > 0) req.defineTempoLimite(tempoLimiteMs);
    http.semAutenticacao();
    rede::RespostaHttp r;
    try {
        r = http.executa(req);
    } catch (const rede::ErroHttp& e) {
        // The error is rebuilt with its status kept. Only the client secret needs masking, as
        // there is no token yet.
        throw rede::ErroHttp(semSegredos(e.Message(), {ClientSecret}), e.status(),
                             semSegredos(e.texto(), {ClientSecret}));
    }

    QString token, erro;
    qint64 validadeS = 0;
    // An answer that cannot be read leaves the token empty, and the check below reports it as a
    // refusal with its status.
    try {
        const Json j = rede::leJson(r.corpo);
        token = rede::textoDoMembro(j, "access_token");
        erro = rede::textoDoMembro(j, "error");
        validadeS = validadeToken(rede::membroJson(j, "expires_in"));
    } catch (const rtl::Exception&) {
    }
    if (r.status != 200 || token.isEmpty()) {
        // Only an OAuth error code of the answer goes into the text: nothing
        // the PSP echoes of the request.
        static const QRegularExpression codigo(QStringLiteral("^[a-z_]{1,40}$"));
        QString motivo = QStringLiteral("status %1").arg(r.status);
        if (codigo.match(erro).hasMatch()) motivo += QStringLiteral(": ") + erro;
        throw rtl::Exception(
            QStringLiteral("O PSP PIX recusou a autenticação do cliente %1 (%2).").arg(ClientID, motivo));
    }
    // Asked again a little before it expires, so it does not expire on the way.
    const qint64 margemMs = std::min<qint64>(30000, validadeS * 100);
    // The margin is a tenth of the validity, at most 30 seconds: 3600 s are used for 3570 s, and
    // 60 s for 54 s. With a validity of 0 the token serves this request and the next call asks
    // again.
    validoAteMs_ = QDeadlineTimer::current().deadline() + validadeS * 1000 - margemMs;
    token_ = token;
    tokenDe_ = de;
    return token_;
}

// ---------------------------------------------------------------- ClientePix

struct ClientePix::Resposta {
    int status = 0;
    QByteArray corpo;
    QStringList segredos;  // what no text made of the answer may show
};

ClientePix::ClientePix() = default;
ClientePix::~ClientePix() = default;

bool ClientePix::txIdValido(const QString& txid) {
    // Both ends are anchored, so 25 or 36 characters fail, as do accented letters and hyphens.
    static const QRegularExpression padrao(QStringLiteral("^[a-zA-Z0-9]{26,35}$"));
    return padrao.match(txid).hasMatch();
}

// Sends one authenticated request and returns the status and body. Refusals other than 401 and 403
// come back as ordinary answers, for leCobranca to judge against the status it expects.
ClientePix::Resposta ClientePix::envia(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo) {
    if (!psp_) throw rtl::Exception(QStringLiteral("O cliente PIX não tem PSP configurado."));
    const PspItau::Enderecos enderecos = PspItau::enderecos(Ambiente);
    // The client is made at the first request and reused, so the certificate paths are taken at
    // that moment. It is stored only once the certificate is set: if that throws, http_ stays
    // empty and the next call tries again.
    if (!http_) {
        auto http = std::make_unique<rede::ClienteHttp>();
        if (!psp_->ArqCertificado.isEmpty() || !psp_->ArqChavePrivada.isEmpty())
            http->certificadoCliente(psp_->ArqCertificado, psp_->ArqChavePrivada);
        http_ = std::move(http);
    }
    // Cleared before the token is asked for, so a call that fails on the way does not show the
    // previous call's result.
    ultimoStatus_ = 0;
    ultimoProblema_.clear();
    const QString token = psp_->token(*http_, enderecos.token, TimeOut);
    http_->tokenPortador(token);

    rede::RequisicaoHttp req;
    req.metodo = metodo;
    req.endereco = enderecos.api + caminho;
    // A GET comes with an empty body and so sends no content type.
    if (!corpo.isEmpty()) req.defineCorpo(corpo, "application/json");
    if (TimeOut > 0) req.defineTempoLimite(TimeOut);
    // The PSP's own words go into texts, but never the credentials should it
    // echo them.
    const QStringList segredos{token, psp_->ClientSecret};
    rede::RespostaHttp r;
    try {
        r = http_->executa(req);
    } catch (const rede::ErroHttp& e) {
        // The bearer token is taken off the shared client on every way out, here, in the general
        // catch and after success, so it does not stay set for a later request.
        http_->semAutenticacao();
        throw rede::ErroHttp(semSegredos(e.Message(), segredos), e.status(), semSegredos(e.texto(), segredos));
    } catch (...) {
        http_->semAutenticacao();
        throw;
    }
    http_->semAutenticacao();
    ultimoStatus_ = r.status;
    // The status is already recorded at this point, but the description goes only into the
    // exception and ultimoProblema_ stays empty.
    if (r.status == 401 || r.status == 403)
        throw rtl::Exception(QStringLiteral("O PSP PIX recusou o acesso à API (%1).")
                                 .arg(descricaoProblema(r.status, r.corpo, segredos)));
    // A 404, for example, does not throw: its description is kept here and the public method
    // returns false.
    if (r.status < 200 || r.status > 299) ultimoProblema_ = descricaoProblema(r.status, r.corpo, segredos);
    return {r.status, r.corpo, segredos};
}

// Fills gerada_ from an answer with the expected status and returns whether it did.
bool ClientePix::leCobranca(const Resposta& r, int statusEsperado) {
    // Emptied before the status is checked, so a refused request does not leave the previous
    // charge's data to be taken for its own.
    gerada_ = CobrancaGeradaPix();
    // A creation also accepts 200 in place of 201. The reverse does not hold: a query or revision
    // answered with 201 returns false.
    if (r.status != statusEsperado && !(statusEsperado == 201 && r.status == 200)) return false;
    Json j;
    try {
        j = rede::leJson(r.corpo);
    } catch (const rtl::Exception& e) {
        throw rtl::Exception(semSegredos(e.Message(), r.segredos));  // the parser quotes what it read last
    }
    gerada_.txid = rede::textoDoMembro(j, "txid");
    // Text that is not a whole number gives revision 0.
    gerada_.revisao = rede::textoDoMembro(j, "revisao").toInt();
    gerada_.status = rede::textoDoMembro(j, "status");
    gerada_.location = rede::textoDoMembro(j, "location");
    // The location may stand at the top level or inside "loc"; the top level wins when it is
    // filled.
    if (gerada_.location.isEmpty()) gerada_.location = rede::textoDoMembro(rede::membroJson(j, "loc"), "location");
    gerada_.pixCopiaECola = rede::textoDoMembro(j, "pixCopiaECola");
    // The amount stays the PSP's text, with no conversion to a number and no rounding.
    gerada_.valorOriginal = rede::textoDoMembro(rede::membroJson(j, "valor"), "original");
    gerada_.chave = rede::textoDoMembro(j, "chave");
    return true;
}

// Creates or replaces the immediate charge under the caller's txid. The body is built before envia
// runs, so an amount that does not fit throws before anything is sent.
bool ClientePix::CriarCobrancaImediata(const QString& TxId) {
    verificaTxId(TxId);
    return leCobranca(
        envia("PUT", QStringLiteral("/cob/") + rede::codificaComponente(TxId), corpoCob(cobrancaSolicitada)), 201);
}

// Unlike the creating methods, an invalid txid gives false here, without an exception or a
// request.
bool ClientePix::ConsultarCobrancaImediata(const QString& TxId, int Revisao) {
    // leCobranca is not reached when the txid is invalid, so the old data has to be cleared here.
    gerada_ = CobrancaGeradaPix();
    if (!txIdValido(TxId)) return false;
    QString caminho = QStringLiteral("/cob/") + rede::codificaComponente(TxId);
    // Zero or a negative revision asks for the charge without naming one.
    if (Revisao > 0) caminho += QStringLiteral("?revisao=%1").arg(Revisao);
    return leCobranca(envia("GET", caminho, {}), 200);
}

// The counterpart of CriarCobrancaImediata for charges with a due date: same checks and results,
// but the "/cobv/" path and the fuller body.
bool ClientePix::CriarCobranca(const QString& TxId) {
    verificaTxId(TxId);
    return leCobranca(
        envia("PUT", QStringLiteral("/cobv/") + rede::codificaComponente(TxId), corpoCobV(cobrancaSolicitada)), 201);
}

// Changes only the status of a charge with a due date. Values in cobrancaSolicitada are not sent,
// so editing them before this call has no effect on it.
bool ClientePix::RevisarCobranca(const QString& TxId) {
    verificaTxId(TxId);
    if (statusRevisado == stcNenhum)
        throw rtl::Exception(QStringLiteral("Nada a revisar na cobrança PIX %1.").arg(TxId));
    const Json corpo = Json{{"status", textoStatusCobrancaPix(statusRevisado)}};
    return leCobranca(envia("PATCH", QStringLiteral("/cobv/") + rede::codificaComponente(TxId), rede::textoJson(corpo)),
                      200);
}

// Works without the network and from its arguments, not from gerada_, so the caller passes the
// location it received. The receiver's name and city must be filled or the payload's checks throw.
// TxID does not enter the text, whose reference label is "***".
QString ClientePix::GerarQRCodeDinamico(const QString& Location, const QString& TxID, double Valor) const {
    Q_UNUSED(TxID);
    return payloadCobrancaDinamica(Location, RecebedorNome, RecebedorCidade, Valor);
}

}  // namespace boleto
