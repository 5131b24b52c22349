#include "ParLocal.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>

#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "AutoridadeTeste.h"

namespace apoio {

namespace {

// A fatal alert from the handshake (say, no client certificate under TLS 1.3)
// goes out while the client's first request may already sit unread here; the
// close that follows would then answer with a TCP reset, which can reach the
// client before it reads the alert. Ending our side and reading until the
// client hangs up lets the alert arrive as a real server's would.
void escoaAposAlerta(const SSL* ssl, int onde, int alerta) {
    if (!(onde & SSL_CB_WRITE_ALERT) || (alerta >> 8) != SSL3_AL_FATAL) return;
    const int fd = SSL_get_fd(ssl);
    if (fd < 0) return;
    ::shutdown(fd, SHUT_WR);
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    char lixo[4096];
    for (;;) {
        const auto falta =
            std::chrono::duration_cast<std::chrono::milliseconds>(prazo - std::chrono::steady_clock::now());
        if (falta.count() <= 0) return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(falta.count())) <= 0) return;
        if (::recv(fd, lixo, sizeof lixo, 0) <= 0) return;
    }
}

// The deadline of the request a connection is reading, kept with its TLS
// session and checked before every read of its socket on the worker's own
// thread, so a client that trickles its request never puts it off. It runs
// from the handshake, or from the end of the last answer, to the handler.
struct PrazoRequisicao {
    std::chrono::milliseconds duracao;
    std::chrono::steady_clock::time_point limite{};
    bool ativo = true;
    void recomeca() {
        ativo = true;
        limite = std::chrono::steady_clock::now() + duracao;
    }
};
thread_local PrazoRequisicao* prazoAtual = nullptr;  // of the connection this worker serves

void liberaPrazo(void*, void* ponteiro, CRYPTO_EX_DATA*, int, long, void*) {
    auto* p = static_cast<PrazoRequisicao*>(ponteiro);
    if (prazoAtual == p) prazoAtual = nullptr;
    delete p;
}
int indicePrazo() {
    static const int i = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, liberaPrazo);
    return i;
}
int indiceDuracao() {
    static const int i = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return i;
}

long vigiaLeitura(BIO* bio, int operacao, const char*, size_t, int, long, int retorno, size_t*) {
    if (operacao == BIO_CB_READ) {  // before the read
        const auto* p = reinterpret_cast<const PrazoRequisicao*>(BIO_get_callback_arg(bio));
        if (p && p->ativo && std::chrono::steady_clock::now() > p->limite) return -1;
    }
    return retorno;
}

void vigiaPrazo(const SSL* ssl, int onde) {
    if (!(onde & SSL_CB_HANDSHAKE_START)) return;
    SSL* s = const_cast<SSL*>(ssl);
    if (SSL_get_ex_data(s, indicePrazo())) return;  // the same connection's later handshake messages
    const auto* duracao = static_cast<const int*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), indiceDuracao()));
    BIO* leitura = SSL_get_rbio(ssl);
    if (!duracao || !leitura) return;
    auto* p = new PrazoRequisicao{std::chrono::milliseconds(*duracao)};
    p->recomeca();
    SSL_set_ex_data(s, indicePrazo(), p);
    BIO_set_callback_arg(leitura, reinterpret_cast<char*>(p));
    BIO_set_callback_ex(leitura, vigiaLeitura);
    prazoAtual = p;
}

void aoEventoTls(const SSL* ssl, int onde, int valor) {
    vigiaPrazo(ssl, onde);
    escoaAposAlerta(ssl, onde, valor);
}

// Workers started as connections come and none is idle, up to a maximum; an
// idle one waits for the next connection until the peer stops. A few slow
// clients hold a few of them, never all.
class FilaTrabalho : public httplib::TaskQueue {
public:
    explicit FilaTrabalho(size_t maximo) : maximo_(std::max<size_t>(1, maximo)) {}

    void enqueue(std::function<void()> tarefa) override {
        std::lock_guard<std::mutex> l(trava_);
        tarefas_.push_back(std::move(tarefa));
        if (ociosos_ < tarefas_.size() && linhas_.size() < maximo_) linhas_.emplace_back([this] { trabalha(); });
        tem_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> l(trava_);
            encerra_ = true;
        }
        tem_.notify_all();
        for (std::thread& t : linhas_) t.join();
    }

private:
    void trabalha() {
        for (;;) {
            std::function<void()> tarefa;
            {
                std::unique_lock<std::mutex> l(trava_);
                ++ociosos_;
                tem_.wait(l, [this] { return encerra_ || !tarefas_.empty(); });
                --ociosos_;
                if (tarefas_.empty()) return;
                tarefa = std::move(tarefas_.front());
                tarefas_.pop_front();
            }
            tarefa();
        }
    }

    const size_t maximo_;
    std::mutex trava_;
    std::condition_variable tem_;
    std::deque<std::function<void()>> tarefas_;
    std::vector<std::thread> linhas_;
    size_t ociosos_ = 0;
    bool encerra_ = false;
};

// An answer given before the body was read: when a body was announced the
// connection ends after it, so the unread body is never read as the next
// request. A content provider that reports failure once it wrote everything
// is how the server is told to close.
void respondeSemLerCorpo(httplib::Response& res, const RespostaRoteiro& resposta, bool temCorpo) {
    res.status = resposta.status;
    for (const auto& [n, v] : resposta.cabecalhos) res.set_header(n.toStdString(), v.toStdString());
    std::string corpo = resposta.corpo.toStdString();
    const std::string tipo = resposta.tipo.toStdString();
    if (!temCorpo) {
        res.set_content(corpo, tipo);
        return;
    }
    if (corpo.empty()) corpo.push_back('\n');  // an empty provider would never be asked, and never fail
    res.set_header("Connection", "close");
    res.set_content_provider(corpo.size(), tipo, [corpo](size_t de, size_t, httplib::DataSink& sink) {
        sink.write(corpo.data() + de, corpo.size() - de);
        return false;
    });
}

const char* const metodoOriginal = "X-Kavro-Metodo-Original";
}  // namespace

RespostaRoteiro RespostaRoteiro::texto(int status, const QByteArray& corpo, const QByteArray& tipo) {
    RespostaRoteiro r;
    r.status = status;
    r.corpo = corpo;
    r.tipo = tipo;
    return r;
}

RespostaRoteiro RespostaRoteiro::soap(int status, const QByteArray& corpo) {
    return texto(
        status,
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + corpo + "</s:Body></s:Envelope>",
        "text/xml; charset=utf-8");
}

RespostaRoteiro RespostaRoteiro::falhaSoap(const QString& texto, int status) {
    QString escapado = texto.toHtmlEscaped();
    return soap(status,
                "<s:Fault><faultcode "
                "xmlns:a=\"http://schemas.microsoft.com/net/2005/12/windowscommunicationfoundation/dispatcher\">"
                "a:InternalServiceFault</faultcode><faultstring xml:lang=\"pt-BR\">" +
                    escapado.toUtf8() + "</faultstring></s:Fault>");
}

QByteArray RequisicaoRecebida::cabecalho(const QByteArray& nome) const {
    for (const auto& [n, v] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return v;
    return {};
}

bool RequisicaoRecebida::temCabecalho(const QByteArray& nome) const {
    for (const auto& [n, v] : cabecalhos)
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString mascaraSegredos(const QString& texto) {
    static const QString nomes = QStringLiteral("(?:password|senha|[a-z_]*token|[a-z_]*secret|uuid)");
    static const QRegularExpression regras[] = {
        QRegularExpression(QStringLiteral("((?:proxy-)?authorization\\s*:\\s*)[^\\r\\n]*"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("(\"%1\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\s]+)").arg(nomes),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("((?:^|&)%1=)[^&\\r\\n]*").arg(nomes),
                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("(<(?:[\\w.-]+:)?%1>)[^<]*").arg(nomes),
                           QRegularExpression::CaseInsensitiveOption),
    };
    QString s = texto;
    for (const auto& r : regras) s.replace(r, QStringLiteral("\\1***"));
    return s;
}

QString RequisicaoRecebida::descricaoMascarada() const {
    QString s = QString::fromUtf8(metodo + ' ' + caminho + (consulta.isEmpty() ? QByteArray() : '?' + consulta));
    for (const auto& [n, v] : cabecalhos) s += QLatin1Char('\n') + QString::fromUtf8(n + ": " + v);
    if (!corpo.isEmpty()) s += QStringLiteral("\n\n") + QString::fromUtf8(corpo);
    return mascaraSegredos(s);
}

void PrintTo(const RequisicaoRecebida& r, std::ostream* os) { *os << r.descricaoMascarada().toStdString(); }

struct ParLocal::Impl {
    std::unique_ptr<httplib::Server> servidor;
    std::thread linha;
    int porta = 0;
    bool https = false;
    int prazoRequisicaoMs = 10000;  // read by the TLS sessions' deadlines
    std::atomic<qint64> limiteCorpo{limiteCorpoPadrao};

    mutable std::mutex trava;
    std::condition_variable parou;
    bool parando = false;
    std::map<std::pair<QByteArray, QByteArray>, std::pair<QList<RespostaRoteiro>, int>> roteiros;
    std::vector<RequisicaoRecebida> recebidas;
    Tratador antesDoCorpo, antes, depois;  // before the body, before and after the scripts

    // Waits up to ms, or until the peer stops; false when it stopped.
    bool espera(int ms) {
        std::unique_lock<std::mutex> l(trava);
        if (ms < 0) {
            parou.wait(l, [&] { return parando; });
            return false;
        }
        return !parou.wait_for(l, std::chrono::milliseconds(ms), [&] { return parando; });
    }

    static RequisicaoRecebida recebida(const httplib::Request& req) {
        RequisicaoRecebida r;
        r.metodo = QByteArray::fromStdString(req.has_header(metodoOriginal) ? req.get_header_value(metodoOriginal)
                                                                            : req.method);
        const QByteArray alvo = QByteArray::fromStdString(req.target);
        const qsizetype q = alvo.indexOf('?');
        r.caminho = q < 0 ? alvo : alvo.left(q);
        r.consulta = q < 0 ? QByteArray() : alvo.mid(q + 1);
        for (const auto& [n, v] : req.headers)
            if (n != metodoOriginal) r.cabecalhos.append({QByteArray::fromStdString(n), QByteArray::fromStdString(v)});
        r.corpo = QByteArray::fromStdString(req.body);
        return r;
    }

    // The stand-in's checks of the request line and the headers, then the
    // body's framing and size; true when the request was answered here.
    bool recusaAntesDoCorpo(const httplib::Request& req, httplib::Response& res) {
        const RequisicaoRecebida r = recebida(req);  // the body is not read yet
        const bool emPedacos = req.has_header("Transfer-Encoding");
        const auto tamanho = req.get_header_value<uint64_t>("Content-Length");
        Tratador verifica;
        {
            std::lock_guard<std::mutex> l(trava);
            verifica = antesDoCorpo;
        }
        std::optional<RespostaRoteiro> recusa = verifica ? verifica(r) : std::nullopt;
        const qint64 limite = limiteCorpo;
        if (!recusa && emPedacos)
            recusa = RespostaRoteiro::texto(411, "O corpo da requisição deve ter o tamanho informado.", "text/plain");
        else if (!recusa && tamanho > uint64_t(limite))
            recusa = RespostaRoteiro::texto(
                413, "O corpo da requisição excede o limite de " + QByteArray::number(limite) + " bytes.",
                "text/plain");
        if (!recusa) return false;
        {
            std::lock_guard<std::mutex> l(trava);
            recebidas.push_back(r);
        }
        respondeSemLerCorpo(res, *recusa, emPedacos || tamanho > 0);
        return true;
    }

    void atende(const httplib::Request& req, httplib::Response& res) {
        if (prazoAtual) prazoAtual->ativo = false;  // the request came whole: the answer takes its own time
        const RequisicaoRecebida r = recebida(req);

        std::optional<RespostaRoteiro> escolhida;
        Tratador primeiro, ultimo;
        {
            std::lock_guard<std::mutex> l(trava);
            recebidas.push_back(r);
            primeiro = antes;
            ultimo = depois;
        }
        // Outside the lock: a computed answer may take locks of its own.
        if (primeiro) escolhida = primeiro(r);
        if (!escolhida) {
            std::lock_guard<std::mutex> l(trava);
            QByteArray acao = r.cabecalho("SOAPAction");
            if (acao.startsWith('"') && acao.endsWith('"') && acao.size() >= 2) acao = acao.mid(1, acao.size() - 2);
            auto it = roteiros.find({r.metodo, r.caminho + ' ' + acao});
            if (it == roteiros.end()) it = roteiros.find({r.metodo, r.caminho});
            if (it != roteiros.end() && !it->second.first.isEmpty()) {
                auto& [lista, proxima] = it->second;
                escolhida = lista.at(std::min<int>(proxima, int(lista.size()) - 1));
                ++proxima;
            }
        }
        if (!escolhida && ultimo) escolhida = ultimo(r);
        const RespostaRoteiro resposta =
            escolhida ? *escolhida
                      : RespostaRoteiro::texto(404, "sem roteiro para " + r.metodo + ' ' + r.caminho, "text/plain");

        if (resposta.atrasoMs > 0 && !espera(resposta.atrasoMs)) return;
        if (resposta.modo == RespostaRoteiro::Modo::nuncaResponde) {
            espera(-1);
            return;
        }
        res.status = resposta.status;
        for (const auto& [n, v] : resposta.cabecalhos) res.set_header(n.toStdString(), v.toStdString());
        const std::string tipo = resposta.tipo.toStdString();
        switch (resposta.modo) {
            case RespostaRoteiro::Modo::derrubaConexao: {
                const std::string parte = resposta.corpo.toStdString();
                res.set_content_provider(parte.size() * 2 + 16, tipo, [parte](size_t, size_t, httplib::DataSink& sink) {
                    sink.write(parte.data(), parte.size());
                    return false;  // closes the connection mid-answer
                });
                break;
            }
            case RespostaRoteiro::Modo::corpoDeBytes:
            case RespostaRoteiro::Modo::corpoEmPedacos: {
                const size_t total = size_t(resposta.bytes);
                auto produz = [total](size_t deslocamento, httplib::DataSink& sink) {
                    static const std::string bloco(64 * 1024, 'a');
                    if (deslocamento >= total) {
                        sink.done();
                        return true;
                    }
                    return sink.write(bloco.data(), std::min(bloco.size(), total - deslocamento));
                };
                if (resposta.modo == RespostaRoteiro::Modo::corpoDeBytes)
                    res.set_content_provider(total, tipo,
                                             [produz](size_t o, size_t, httplib::DataSink& s) { return produz(o, s); });
                else
                    res.set_chunked_content_provider(tipo, produz);
                break;
            }
            case RespostaRoteiro::Modo::gotejamento: {
                const std::string corpo = resposta.corpo.toStdString();
                const int intervalo = resposta.intervaloMs;
                res.set_chunked_content_provider(
                    tipo, [this, corpo, intervalo](size_t deslocamento, httplib::DataSink& sink) {
                        if (deslocamento >= corpo.size()) {
                            sink.done();
                            return true;
                        }
                        return espera(intervalo) && sink.write(corpo.data() + deslocamento, 1);
                    });
                break;
            }
            default: res.set_content(resposta.corpo.toStdString(), tipo);
        }
    }
};

ParLocal::ParLocal() : ParLocal(Opcoes{}) {}

ParLocal::ParLocal(const Opcoes& opcoes) : d(std::make_unique<Impl>()) {
    if (opcoes.autoridade) {
        const ParChaves& par = opcoes.certificado ? *opcoes.certificado : opcoes.autoridade->servidor();
        X509_STORE* confiadas = nullptr;
        if (opcoes.exigeCertificadoCliente) {
            confiadas = X509_STORE_new();  // the server's context takes it over
            X509_STORE_add_cert(confiadas, opcoes.autoridade->certificadoCa());
        }
        auto tls = std::make_unique<httplib::SSLServer>(par.certificado, par.chave, confiadas);
        d->prazoRequisicaoMs = opcoes.prazoRequisicaoMs;
        SSL_CTX_set_ex_data(tls->ssl_context(), indiceDuracao(), &d->prazoRequisicaoMs);
        SSL_CTX_set_info_callback(tls->ssl_context(), aoEventoTls);
        d->servidor = std::move(tls);
        d->https = true;
    } else {
        d->servidor = std::make_unique<httplib::Server>();
    }
    if (!d->servidor->is_valid()) throw std::runtime_error("ParLocal: servidor inválido");
    // Idle connections kept alive hold a worker; a short wait keeps stopping quick.
    d->servidor->set_keep_alive_timeout(1);
    d->servidor->set_tcp_nodelay(true);  // the answer goes in two writes: no waiting on a delayed ACK
    d->servidor->new_task_queue = [n = opcoes.trabalhadores] { return new FilaTrabalho(size_t(std::max(1, n))); };
    // A backstop: the checks before the body refuse first, chunked bodies too.
    d->servidor->set_payload_max_length(size_t(limiteCorpoPadrao));
    d->servidor->set_logger([](const httplib::Request&, const httplib::Response&) {
        if (prazoAtual) prazoAtual->recomeca();  // the connection's next request
    });
    // The server reads no body of a GET, which the REST reads send ("{}"):
    // such a request is taken in as a POST and recorded as the GET it was.
    d->servidor->set_pre_routing_handler(
        [this, comprime = opcoes.comprime](const httplib::Request& req, httplib::Response& res) {
            auto& mutavel = const_cast<httplib::Request&>(req);
            if (req.method == "GET" && req.get_header_value<uint64_t>("Content-Length") > 0) {
                mutavel.method = "POST";
                mutavel.set_header(metodoOriginal, "GET");
            }
            // The server compresses by what the request accepts.
            if (!comprime) mutavel.headers.erase("Accept-Encoding");
            return d->recusaAntesDoCorpo(req, res) ? httplib::Server::HandlerResponse::Handled
                                                   : httplib::Server::HandlerResponse::Unhandled;
        });
    auto atende = [this](const httplib::Request& req, httplib::Response& res) { d->atende(req, res); };
    d->servidor->Get(".*", atende);
    d->servidor->Post(".*", atende);
    d->servidor->Put(".*", atende);
    d->servidor->Patch(".*", atende);
    d->servidor->Delete(".*", atende);
    d->servidor->Options(".*", atende);
    d->porta = d->servidor->bind_to_any_port("127.0.0.1");
    if (d->porta <= 0) throw std::runtime_error("ParLocal: sem porta em 127.0.0.1");
    d->linha = std::thread([this] { d->servidor->listen_after_bind(); });
    while (!d->servidor->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ParLocal::~ParLocal() {
    {
        std::lock_guard<std::mutex> l(d->trava);
        d->parando = true;
    }
    d->parou.notify_all();
    d->servidor->stop();
    d->linha.join();
}

quint16 ParLocal::porta() const { return quint16(d->porta); }

QString ParLocal::endereco() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(d->https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(d->porta);
}

void ParLocal::responde(const QByteArray& metodo, const QByteArray& caminho, const QList<RespostaRoteiro>& respostas) {
    std::lock_guard<std::mutex> l(d->trava);
    d->roteiros[{metodo, caminho}] = {respostas, 0};
}

void ParLocal::responde(const QByteArray& metodo, const QByteArray& caminho, const RespostaRoteiro& resposta) {
    responde(metodo, caminho, QList<RespostaRoteiro>{resposta});
}

void ParLocal::respondeSoap(const QByteArray& caminho, const QString& acao, const QList<RespostaRoteiro>& respostas) {
    responde("POST", caminho + ' ' + acao.toUtf8(), respostas);
}

void ParLocal::trata(Tratador tratador, Vez vez) {
    std::lock_guard<std::mutex> l(d->trava);
    (vez == Vez::antesDoCorpo       ? d->antesDoCorpo
     : vez == Vez::antesDosRoteiros ? d->antes
                                    : d->depois) = std::move(tratador);
}

void ParLocal::limitaCorpo(qint64 bytes) { d->limiteCorpo = qBound<qint64>(0, bytes, limiteCorpoPadrao); }

std::vector<RequisicaoRecebida> ParLocal::recebidas() const {
    std::lock_guard<std::mutex> l(d->trava);
    return d->recebidas;
}

void ParLocal::limpa() {
    std::lock_guard<std::mutex> l(d->trava);
    d->recebidas.clear();
}

}  // namespace apoio
