/*
 * Sends an HTTP request and blocks until the answer, a failure or a time limit. Setters fill a
 * RequisicaoHttp; ClienteHttp keeps credentials, TLS material and the last answer in Impl between
 * calls. executa checks address and headers, then calls envia once per hop, deciding itself
 * whether to follow each redirect. envia runs one transfer in a local event loop, under two timers
 * and a size limit, and hands back either an answer or a failure text. Failures surface as
 * ErroHttp, with status 0 when no usable answer came. Authentication and certificates must be set
 * before the call they are meant for.
 */
#include "plataforma/rede/ClienteHttp.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedValueRollback>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <optional>

#include "plataforma/rede/Endereco.h"

namespace rede {

// Keeps repeated names in the list, but envia sets them one after another, so the last value of a
// name is the one sent.
void RequisicaoHttp::adicionaCabecalho(const QByteArray& nome, const QByteArray& valor) {
    cabecalhos.append({nome, valor});
}

// Once there is one field, executa builds the body from the fields and ignores corpo and
// tipoConteudo. Order and repeated names are kept.
void RequisicaoHttp::adicionaCampo(const QString& nome, const QString& valor) {
    camposFormulario.append({nome, valor});
}

void RequisicaoHttp::defineCorpoJson(const Json& valor) { defineCorpo(textoJson(valor), "application/json"); }

void RequisicaoHttp::defineCorpo(const QByteArray& c, const QByteArray& tipo) {
    corpo = c;
    tipoConteudo = tipo;
}

// One value serves both phases, so the whole call may last longer than it: 5000 ms gives 5000 +
// 5000 + 1000 = 11000 ms, unless the settings' deadline is shorter.
void RequisicaoHttp::defineTempoLimite(int ms) { tempoConexaoMs = tempoLeituraMs = ms; }

// Header names compare without regard to case and the first match wins. An absent header and an
// empty one both give an empty array.
QByteArray RespostaHttp::cabecalho(const QByteArray& nome) const {
    for (const auto& [n, v] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return v;
    return {};
}

// A status of 0 means the call ended without an answer to show; a 5xx answer brings its status and
// its body as text.
ErroHttp::ErroHttp(QString mensagem, int status, QString texto)
    : rtl::Exception(std::move(mensagem)), status_(status), texto_(std::move(texto)) {}
ErroHttp::~ErroHttp() = default;

namespace {

constexpr int maximoRedirecionamentos = 10;
constexpr qint64 bufferLeitura = 1024 * 1024;
// Added to the sum of the two limits, so that the connection or reading timer normally fires first
// and names the more exact cause.
constexpr qint64 folgaPrazoMs = 1000;

// The whole call may take its connection and reading limits, one after the
// other, and a second more, never past the settings' deadline: a peer that
// trickles its answer ends the call near the limit the call was given.
int prazoDaChamada(const RequisicaoHttp& req, const ConfiguracaoRede& configuracao) {
    // Summed in 64 bits, since two large int limits could overflow; a negative limit counts as 0.
    // With 5000 and 30000 the sum is 36000 ms, and a configured deadline of 20000 would win.
    const qint64 proprio = qint64(qMax(req.tempoConexaoMs, 0)) + qMax(req.tempoLeituraMs, 0) + folgaPrazoMs;
    return static_cast<int>(qMin<qint64>(configuracao.prazoChamadaMs, proprio));
}

// Drops trailing zeros: 30000 gives "30" and 1500 gives "1.5".
QString segundos(int ms) { return QString::number(ms / 1000.0, 'g', 6); }

// CR and LF would end a header or the request line early and start one of
// the sender's choosing; no other C0 control or DEL belongs there either.
bool ehControle(char16_t c) { return c < 0x20 || c == 0x7f; }
// Tab is refused too, being below 0x20; the bytes of accented UTF-8 text, from 0x80 up, pass.
bool temCaractereDeControle(const QByteArray& texto) {
    return std::any_of(texto.begin(), texto.end(), [](char c) { return ehControle(static_cast<unsigned char>(c)); });
}
bool temCaractereDeControle(const QString& texto) {
    return std::any_of(texto.begin(), texto.end(), [](QChar c) { return ehControle(c.unicode()); });
}

bool mesmaOrigem(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// The certificate problem in the user's words; Qt's own text otherwise.
QString descreveErroTls(const QSslError& e) {
    // Several Qt errors share one phrase on purpose; envia drops the repeated ones when it joins
    // them.
    switch (e.error()) {
        case QSslError::HostNameMismatch: return QStringLiteral("o certificado não vale para o nome do servidor");
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::CertificateUntrusted:
            return QStringLiteral("o certificado não foi emitido por uma autoridade confiável");
        case QSslError::CertificateExpired: return QStringLiteral("o certificado expirou");
        case QSslError::CertificateNotYetValid: return QStringLiteral("o certificado ainda não é válido");
        case QSslError::CertificateRevoked: return QStringLiteral("o certificado foi revogado");
        // What Qt does not name: among others a name the authority may not vouch for.
        case QSslError::UnspecifiedError:
            return QStringLiteral("o certificado não passou na verificação da cadeia de certificação");
        default: return e.errorString();
    }
}

// Under TLS 1.3 a server that refuses the client's certificate says so in an
// alert after the handshake, which reaches us as a read error.
QString recusaDoCertificadoCliente(const QString& erro) {
    // Recognised by the TLS library's own alert text, as Qt has no separate error code for it. An
    // empty result means no such alert, and envia goes on to its other cases.
    if (erro.contains(QLatin1String("alert certificate required")))
        return QStringLiteral("o servidor exige um certificado digital do cliente");
    if (erro.contains(QLatin1String("alert bad certificate")) || erro.contains(QLatin1String("alert unknown ca")) ||
        erro.contains(QLatin1String("alert certificate unknown")))
        return QStringLiteral("o servidor recusou o certificado digital do cliente");
    return QString();
}

// An answer came when the status line came and the transfer ended cleanly.
// Qt reports a 4xx status as an error of the content range (or 400 as an
// invalid operation) and a 5xx one as an error of the server range; an error
// of those ranges under any other status is the body's own (a compressed
// body refused as a possible bomb, or that does not decompress): a cut body.
bool veioResposta(QNetworkReply::NetworkError erro, int status) {
    // Without a status line there is no answer, whatever the error says. For the rest: 404 with
    // error 203 is an answer, 503 with error 403 is too, but 200 with error 299 is a cut body, and
    // 404 with a closed connection is none either.
    if (status <= 0) return false;
    if (erro == QNetworkReply::NoError) return true;
    if (status >= 400 && status < 500)
        return (erro >= 201 && erro <= 299) || erro == QNetworkReply::ProtocolInvalidOperationError;
    if (status >= 500) return erro >= 401 && erro <= 499;
    return false;
}

}  // namespace

// State that outlives a call. envia reads it and never changes it; executa alone writes ultima and
// ocupado.
struct ClienteHttp::Impl {
    ConfiguracaoRede configuracao;
    QNetworkAccessManager gerente;
    // Starts as a copy of the process default, so certificates set here affect this client alone.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> autoridades;  // besides the system's
    QString erroConfiguracao;            // a setting that could not be read, raised at the call
    // The whole Authorization value, scheme included; empty sends none. Basic and bearer share it,
    // so the last one set wins.
    QByteArray autorizacao;
    RespostaHttp ultima;
    // True while executa runs; its local event loop could otherwise let a handler start a second
    // call on the same client.
    bool ocupado = false;

    // A file that yields no certificate is not reported here: the text waits in erroConfiguracao
    // and each later executa throws it before sending anything.
    void adicionaAutoridades(const QString& arquivo) {
        const QList<QSslCertificate> lidas = QSslCertificate::fromPath(arquivo, QSsl::Pem);
        if (lidas.isEmpty()) {
            erroConfiguracao = QStringLiteral("Não foi possível ler a autoridade certificadora em %1.").arg(arquivo);
            return;
        }
        // Naming any authority ends the system's on-demand loading, so the
        // system's list goes in first; it is read once per process.
        static const QList<QSslCertificate> sistema = QSslConfiguration::systemCaCertificates();
        // The system's list enters once, ahead of the first file; later files are appended to what
        // is there. setCaCertificates replaces the whole list, hence the accumulated one is
        // passed.
        if (autoridades.isEmpty()) autoridades = sistema;
        autoridades += lidas;
        tls.setCaCertificates(autoridades);
    }

    // Outcome of one hop. Check falha first: when it is set, the other fields keep their defaults.
    struct Tentativa {
        int status = 0;
        QByteArray corpo;
        Cabecalhos cabecalhos;
        QString falha;  // set when no whole answer came
    };

    // Performs a single hop and does not throw for network failures; they come back in falha.
    // prazo is the deadline shared by all hops, while prazoMs is its full length, used only in the
    // message.
    Tentativa envia(const QUrl& url, const QByteArray& metodo, const QByteArray& corpo, const QByteArray& tipo,
                    const RequisicaoHttp& req, bool comCredenciais, const QDeadlineTimer& prazo, int prazoMs) {
        QNetworkRequest nr(url);
        // Redirects come back as plain 3xx answers, so that executa can apply its rules on origin
        // and credentials before anything goes to the new address.
        nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        nr.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        if (!req.aceita.isEmpty()) nr.setRawHeader("Accept", req.aceita);
        if (!req.aceitaCharset.isEmpty()) nr.setRawHeader("Accept-Charset", req.aceitaCharset);
        if (!tipo.isEmpty()) nr.setRawHeader("Content-Type", tipo);
        for (const auto& [nome, valor] : req.cabecalhos) {
            // A caller's own Authorization is a credential like the authenticator's.
            if (!comCredenciais && nome.compare("Authorization", Qt::CaseInsensitive) == 0) continue;
            nr.setRawHeader(nome, valor);
        }
        // Set after the caller's headers and therefore replaces an Authorization found among them.
        if (comCredenciais && !autorizacao.isEmpty()) nr.setRawHeader("Authorization", autorizacao);
        if (url.scheme() == QLatin1String("https")) nr.setSslConfiguration(tls);

        const QString origem = origemDe(url);
        QNetworkReply* reply = gerente.sendCustomRequest(nr, metodo, corpo);
        const qint64 limite = configuracao.limiteResposta;
        // Qt's transfer waits while this much is unread: what is held stays
        // near what the limit lets through, however fast the peer sends. The
        // size reaches the transfer only once it has started (the answer's
        // headers); set before, it bounds the reply's own buffer alone.
        reply->setReadBufferSize(qMin(limite + 1, bufferLeitura));
        QEventLoop laco;
        QTimer relogio;
        relogio.setSingleShot(true);
        // A coarse timer may fire up to 5 % early: a time limit is a promise to the user.
        relogio.setTimerType(Qt::PreciseTimer);
        // The whole call's deadline, which no bytes trickling in put off.
        QTimer relogioPrazo;
        relogioPrazo.setSingleShot(true);
        relogioPrazo.setTimerType(Qt::PreciseTimer);
        // After an abort Qt reports just a cancelled operation; the handler that aborts records
        // the cause here, and the message is chosen from it.
        enum class Motivo { nenhum, tempoConexao, tempoLeitura, prazo, limite } motivo = Motivo::nenhum;
        // Tells which limit a timeout of relogio refers to: connection until the first sign of
        // activity, reading from then on.
        bool conectado = false;
        QList<QSslError> errosTls;
        // Holds at most limite + 1 bytes. The extra byte is what tells a body of exactly the
        // limit, accepted, from a longer one: with a limit of 10, an 11th byte ends the call.
        QByteArray recebido;

        // Restarts the timer at each sign of life, so tempoLeituraMs bounds the silence between
        // events and not the length of the transfer.
        auto atividade = [&] {
            conectado = true;
            relogio.start(req.tempoLeituraMs);
        };
        auto excedeu = [&] {
            motivo = Motivo::limite;
            reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::requestSent, &laco, atividade);
        QObject::connect(reply, &QNetworkReply::encrypted, &laco, atividade);
        QObject::connect(reply, &QNetworkReply::uploadProgress, &laco, [&](qint64 enviados, qint64) {
            // A report of zero bytes sent does not prove a connection, and counting it would
            // switch to the reading limit too soon.
            if (enviados > 0) atividade();
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &laco, [&] {
            atividade();
            reply->setReadBufferSize(qMin(limite + 1, bufferLeitura));
            // A declared length over the limit ends the call before the body is read. Without that
            // header, the count in readyRead does the job.
            const QVariant tamanho = reply->header(QNetworkRequest::ContentLengthHeader);
            if (tamanho.isValid() && tamanho.toLongLong() > limite) excedeu();
        });
        // Reads what is there, never more than one byte past the limit.
        auto le = [&] {
            const qint64 n = qMin(reply->bytesAvailable(), limite + 1 - recebido.size());
            // Past the first buffer the room for the whole limit is taken at
            // once (pages are only used as they fill): growing by doubling
            // would hold two copies near the limit.
            if (recebido.size() + n > bufferLeitura && recebido.capacity() <= limite) recebido.reserve(limite + 1);
            recebido += reply->read(n);
        };
        QObject::connect(reply, &QNetworkReply::readyRead, &laco, [&] {
            atividade();
            le();
            if (recebido.size() > limite) excedeu();
        });
        // The errors are just noted for the message. As ignoreSslErrors is not called, Qt goes on
        // to fail the connection.
        QObject::connect(reply, &QNetworkReply::sslErrors, &laco, [&](const QList<QSslError>& e) { errosTls = e; });
        QObject::connect(&relogio, &QTimer::timeout, &laco, [&] {
            motivo = conectado ? Motivo::tempoLeitura : Motivo::tempoConexao;
            reply->abort();
        });
        QObject::connect(&relogioPrazo, &QTimer::timeout, &laco, [&] {
            motivo = Motivo::prazo;
            reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, &laco, &QEventLoop::quit);
        relogio.start(req.tempoConexaoMs);
        // What is left of the call's deadline, not a fresh period: after a first hop of 10 s in a
        // 36 s call, the second gets 26 s. An expired deadline gives 0 and fires at once.
        relogioPrazo.start(std::chrono::milliseconds(prazo.remainingTime()));
        // A reply that had already finished would not signal again, and the loop would have
        // nothing to end it. Timers and sockets run inside the loop, while user input is held back
        // until it returns.
        if (!reply->isFinished()) laco.exec(QEventLoop::ExcludeUserInputEvents);
        relogio.stop();
        relogioPrazo.stop();

        Tentativa t;
        const QNetworkReply::NetworkError erro = reply->error();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Takes what was still buffered when the transfer finished; the check after it catches a
        // limit passed by this last read.
        if (motivo == Motivo::nenhum && recebido.size() <= limite) le();
        if (motivo == Motivo::nenhum && recebido.size() > limite) motivo = Motivo::limite;

        switch (motivo) {
            case Motivo::tempoConexao:
            case Motivo::tempoLeitura:
            case Motivo::prazo:
                t.falha = QStringLiteral("O serviço %1 não respondeu dentro do tempo limite (%2 s).")
                              .arg(origem, segundos(motivo == Motivo::tempoConexao   ? req.tempoConexaoMs
                                                    : motivo == Motivo::tempoLeitura ? req.tempoLeituraMs
                                                                                     : prazoMs));
                break;
            case Motivo::limite:
                t.falha = QStringLiteral("A resposta de %1 excede o limite de %2 bytes e não foi lida.")
                              .arg(origem)
                              .arg(limite);
                break;
            case Motivo::nenhum:
                // The order matters: a whole answer first, then the TLS causes, then the specific
                // network errors. The test for status > 0 comes late, as it merely says that
                // headers arrived without a complete body.
                if (veioResposta(erro, status)) {
                    t.status = status;
                    t.corpo = recebido;
                    t.cabecalhos = reply->rawHeaderPairs();
                } else if (!errosTls.isEmpty() || erro == QNetworkReply::SslHandshakeFailedError) {
                    QStringList problemas;
                    for (const QSslError& e : std::as_const(errosTls)) {
                        const QString p = descreveErroTls(e);
                        // An untrusted chain may raise several errors with the same phrase; the
                        // user reads it once.
                        if (!problemas.contains(p)) problemas << p;
                    }
                    if (problemas.isEmpty()) problemas << reply->errorString();
                    t.falha = QStringLiteral("Falha na conexão segura com %1: %2.")
                                  .arg(origem, problemas.join(QStringLiteral("; ")));
                } else if (const QString recusa = recusaDoCertificadoCliente(reply->errorString()); !recusa.isEmpty()) {
                    t.falha = QStringLiteral("Falha na conexão segura com %1: %2.").arg(origem, recusa);
                } else if (erro == QNetworkReply::ConnectionRefusedError) {
                    t.falha = QStringLiteral("Conexão recusada por %1.").arg(origem);
                } else if (erro == QNetworkReply::HostNotFoundError) {
                    t.falha = QStringLiteral("Servidor %1 não encontrado.").arg(origem);
                } else if (erro == QNetworkReply::TimeoutError) {
                    // A timeout reported by the network layer and not by the timers here; the
                    // message quotes the reading limit.
                    t.falha = QStringLiteral("O serviço %1 não respondeu dentro do tempo limite (%2 s).")
                                  .arg(origem, segundos(req.tempoLeituraMs));
                } else if (erro == QNetworkReply::RemoteHostClosedError || erro == QNetworkReply::ProtocolFailure ||
                           status > 0) {
                    t.falha = QStringLiteral("A conexão com %1 foi encerrada antes de a resposta chegar inteira.")
                                  .arg(origem);
                } else {
                    t.falha = QStringLiteral("Falha de comunicação com %1: %2.").arg(origem, reply->errorString());
                }
                break;
        }
        delete reply;  // out of its signals by now; no outer event loop need run for it
        return t;
    }
};

ClienteHttp::ClienteHttp() : ClienteHttp(ConfiguracaoRede::le()) {}

// An extra authority that cannot be read does not stop the construction; the first executa raises
// it.
ClienteHttp::ClienteHttp(const ConfiguracaoRede& configuracao) : d(std::make_unique<Impl>()) {
    d->configuracao = configuracao;
    if (!configuracao.autoridadeExtra.isEmpty()) d->adicionaAutoridades(configuracao.autoridadeExtra);
}

ClienteHttp::~ClienteHttp() = default;

void ClienteHttp::autenticacaoBasica(const QString& usuario, const QString& senha) {
    // Joined with a colon, then UTF-8, then Base64: "ana" and "x1" become "Basic YW5hOngx".
    d->autorizacao = "Basic " + (usuario + QLatin1Char(':') + senha).toUtf8().toBase64();
}

void ClienteHttp::tokenPortador(const QString& token) { d->autorizacao = "Bearer " + token.toUtf8(); }

void ClienteHttp::semAutenticacao() { d->autorizacao.clear(); }

void ClienteHttp::confiaAutoridades(const QString& arquivoPem) { d->adicionaAutoridades(arquivoPem); }

void ClienteHttp::certificadoCliente(const QString& arquivoCertificado, const QString& arquivoChave,
                                     const QByteArray& senhaChave) {
    // The file may hold a chain, with the client's own certificate first, as TLS presents them in
    // this order.
    const QList<QSslCertificate> certificados = QSslCertificate::fromPath(arquivoCertificado, QSsl::Pem);
    QFile f(arquivoChave);
    QByteArray pem;
    if (f.open(QIODevice::ReadOnly)) pem = f.readAll();
    QSslKey chave;
    // The PEM constructor must be told the algorithm, so RSA is tried and then EC. A key file that
    // does not open leaves pem empty and ends in the same exception as an unreadable key.
    for (QSsl::KeyAlgorithm algoritmo : {QSsl::Rsa, QSsl::Ec}) {
        chave = QSslKey(pem, algoritmo, QSsl::Pem, QSsl::PrivateKey, senhaChave);
        if (!chave.isNull()) break;
    }
    if (certificados.isEmpty() || chave.isNull())
        throw rtl::Exception(QStringLiteral("Não foi possível ler o certificado digital %1.").arg(arquivoCertificado));
    // Reached only when both parts were read: a failed call leaves the previous certificate and
    // key in place.
    d->tls.setLocalCertificateChain(certificados);
    d->tls.setPrivateKey(chave);
}

void ClienteHttp::certificadoPkcs12(const QString& arquivo, const QString& senha) {
    QFile f(arquivo);
    QSslKey chave;
    QSslCertificate certificado;
    QList<QSslCertificate> cadeia;
    if (!f.open(QIODevice::ReadOnly) ||
        !QSslCertificate::importPkcs12(&f, &chave, &certificado, &cadeia, senha.toUtf8()))
        throw rtl::Exception(
            QStringLiteral("Não foi possível ler o certificado digital %1 (arquivo ou senha incorretos).")
                .arg(arquivo));
    // The client's certificate goes ahead of the intermediates, the order a TLS chain requires.
    d->tls.setLocalCertificateChain(QList<QSslCertificate>{certificado} + cadeia);
    d->tls.setPrivateKey(chave);
}

const RespostaHttp& ClienteHttp::ultimaResposta() const { return d->ultima; }

RespostaHttp ClienteHttp::executa(const RequisicaoHttp& req) {
    // Comes before ultima is cleared, so a refused nested call does not disturb the one in
    // progress.
    if (d->ocupado) throw rtl::Exception(QStringLiteral("Já há uma requisição em andamento neste cliente."));
    // Restores the flag on every way out, including the exceptions below; otherwise one failure
    // would lock the client.
    QScopedValueRollback<bool> ocupado(d->ocupado, true);
    d->ultima = RespostaHttp();
    if (!d->erroConfiguracao.isEmpty()) throw ErroHttp(d->erroConfiguracao, 0, {});

    // The message names the header, never its value (a token, a password),
    // and of the address only its origin.
    auto recusaControle = [&](const QString& mensagem) {
        d->ultima.mensagem = mensagem;
        throw ErroHttp(mensagem, 0, {});
    };
    // Tested on the raw text, before QUrl parses it and could encode or reject the character under
    // another message.
    if (temCaractereDeControle(req.endereco))
        recusaControle(
            QStringLiteral("O endereço do serviço contém um caractere de controle; a requisição não foi "
                           "enviada."));
    QUrl url(req.endereco, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw ErroHttp(QStringLiteral("Endereço de serviço inválido: \"%1\".").arg(origemDe(url)), 0, {});

    // Upper case here lets the redirect rule below compare with "GET" and "HEAD" directly.
    QByteArray metodo = req.metodo.toUpper();
    QByteArray corpo = req.corpo, tipo = req.tipoConteudo;
    if (!req.camposFormulario.isEmpty()) {
        QStringList pares;
        for (const auto& [nome, valor] : req.camposFormulario)
            pares << codificaComponente(nome) + QLatin1Char('=') + codificaComponente(valor);
        corpo = pares.join(QLatin1Char('&')).toLatin1();
        tipo = "application/x-www-form-urlencoded";
    }

    // This list exists just for the check; envia sets the headers again from their sources. A
    // header newly sent by envia must be added here too, or it goes out unchecked. Empty values
    // pass.
    Cabecalhos cabecalhos = {{"Accept", req.aceita}, {"Accept-Charset", req.aceitaCharset}, {"Content-Type", tipo}};
    cabecalhos += req.cabecalhos;
    cabecalhos.append({"Authorization", d->autorizacao});
    for (const auto& [nome, valor] : std::as_const(cabecalhos)) {
        if (temCaractereDeControle(nome))
            recusaControle(QStringLiteral("Um nome de cabeçalho da requisição a %1 contém um caractere de controle; "
                                          "a requisição não foi enviada.")
                               .arg(origemDe(url)));
        if (temCaractereDeControle(valor))
            recusaControle(QStringLiteral("O cabeçalho %1 da requisição a %2 contém um caractere de controle; a "
                                          "requisição não foi enviada.")
                               .arg(QString::fromLatin1(nome), origemDe(url)));
    }

    bool comCredenciais = true;
    const int prazoMs = prazoDaChamada(req, d->configuracao);
    // Started once, outside the loop, so a chain of redirects shares one deadline instead of
    // renewing it at each hop.
    const QDeadlineTimer prazo(prazoMs, Qt::PreciseTimer);
    for (int salto = 0;; ++salto) {
        Impl::Tentativa t = d->envia(url, metodo, corpo, tipo, req, comCredenciais, prazo, prazoMs);
        if (!t.falha.isEmpty()) {
            d->ultima.mensagem = t.falha;
            throw ErroHttp(t.falha, 0, {});
        }
        const bool redireciona =
            t.status == 301 || t.status == 302 || t.status == 303 || t.status == 307 || t.status == 308;
        QByteArray local;
        // If Location is repeated, the last one counts. With none, the 3xx answer is returned to
        // the caller like any other.
        for (const auto& [n, v] : t.cabecalhos)
            if (n.compare("Location", Qt::CaseInsensitive) == 0) local = v;
        if (req.segueRedirecionamentos && redireciona && !local.isEmpty()) {
            const QUrl destino = url.resolved(QUrl::fromEncoded(local));
            QString recusa;
            if (temCaractereDeControle(local))
                recusa = QStringLiteral("O redirecionamento de %1 contém um caractere de controle e não foi seguido.")
                             .arg(origemDe(url));
            else if (salto + 1 >= maximoRedirecionamentos)
                recusa = QStringLiteral("Redirecionamentos demais a partir de %1.").arg(origemDe(url));
            else if (mesmaOrigem(destino, url)) {
            } else if (url.scheme() == QLatin1String("http") && destino.scheme() == QLatin1String("https") &&
                       destino.host().compare(url.host(), Qt::CaseInsensitive) == 0) {
                // Never set back to true, so later hops of this call go without Authorization as
                // well.
                comCredenciais = false;  // another origin: it gets no credentials
            } else {
                recusa = QStringLiteral(
                             "Redirecionamento de %1 para %2 recusado: o serviço só pode redirecionar "
                             "para o mesmo servidor.")
                             .arg(origemDe(url), origemDe(destino));
            }
            // Nine redirects can be followed: the answer to the tenth request has salto = 9, and 9
            // + 1 reaches the maximum of 10.
            if (!recusa.isEmpty()) {
                d->ultima.mensagem = recusa;
                throw ErroHttp(recusa, 0, {});
            }
            // A 303 turns into a GET, and so does a 301 or 302 answering a POST; the body and its
            // type go with the old method. 307 and 308 repeat method and body unchanged.
            if (t.status == 303 || ((t.status == 301 || t.status == 302) && metodo != "GET" && metodo != "HEAD")) {
                metodo = "GET";
                corpo.clear();
                tipo.clear();
            }
            url = destino;
            continue;
        }
        RespostaHttp r;
        r.status = t.status;
        r.corpo = t.corpo;
        r.texto = QString::fromUtf8(t.corpo);
        r.cabecalhos = t.cabecalhos;
        // Stored before the 5xx test, so ultimaResposta still gives the headers and body after the
        // exception.
        d->ultima = r;
        // A 4xx is returned and not thrown, so callers must look at status; a 5xx is returned too
        // when erroStatusServidor is off.
        if (r.status >= 500 && req.erroStatusServidor)
            throw ErroHttp(QStringLiteral("O serviço %1 respondeu com o status %2.").arg(origemDe(url)).arg(r.status),
                           r.status, r.texto);
        return r;
    }
}

}  // namespace rede
