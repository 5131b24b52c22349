// Sequential small JSON calls through the HTTP client to a loopback peer,
// against the same calls made by a bare QNetworkAccessManager to the same
// peer. Both build the same body and check the answer's id the same way, so
// the ratio is what the client adds to Qt's own request: its time limits, its
// answer reading and its error handling, held to 1.2. The peer answers
// uncompressed, so its own share stays small. And the memory a 100 MB answer of unannounced
// length costs before the response limit refuses it.
#include <algorithm>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "RazaoIntercalada.h"
#include "tests/apoio/MemoriaProcesso.h"

#include "host/pares/ParLocal.h"
#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/ConfiguracaoRede.h"

namespace {

constexpr int CHAMADAS = 1000;
constexpr double ALVO = 1.2;

apoio::ParLocal& par() {
    static apoio::ParLocal p{apoio::ParLocal::Opcoes{.comprime = false}};
    static const bool roteirizado = [] {
        p.responde("POST", "/pedidos", apoio::RespostaRoteiro::texto(200, R"({"success":true,"data":{"id":12345}})"));
        return true;
    }();
    (void)roteirizado;
    return p;
}

QString endereco() { return par().endereco() + QStringLiteral("/pedidos"); }

rede::Json corpo(int pedido) { return {{"pedido", pedido}, {"cliente", "Cliente de teste"}, {"peso", 12.5}}; }

void confere(int status, const QByteArray& resposta, benchmark::State& estado) {
    if (status != 200 || rede::campoJson(resposta, QStringLiteral("id")) != QLatin1String("12345"))
        estado.SkipWithError("resposta inesperada");
}

// Seconds for the calls through the module's client.
double peloCliente(rede::ClienteHttp& cliente, benchmark::State& estado) {
    return apoio_bench::segundos([&] {
        rede::RequisicaoHttp req;
        req.metodo = "POST";
        req.endereco = endereco();
        for (int i = 0; i < CHAMADAS; ++i) {
            req.defineCorpoJson(corpo(i));
            const rede::RespostaHttp r = cliente.executa(req);
            confere(r.status, r.corpo, estado);
        }
    });
}

// Seconds for the same calls, with the same headers, straight on Qt's
// manager: send, wait for the end in a local loop, read the body.
double peloGerente(QNetworkAccessManager& gerente, benchmark::State& estado) {
    const rede::RequisicaoHttp padrao;
    return apoio_bench::segundos([&] {
        QNetworkRequest nr{QUrl(endereco())};
        nr.setRawHeader("Accept", padrao.aceita);
        nr.setRawHeader("Accept-Charset", padrao.aceitaCharset);
        nr.setRawHeader("Content-Type", "application/json");
        for (int i = 0; i < CHAMADAS; ++i) {
            QNetworkReply* reply = gerente.sendCustomRequest(nr, "POST", rede::textoJson(corpo(i)));
            QEventLoop laco;
            QObject::connect(reply, &QNetworkReply::finished, &laco, &QEventLoop::quit);
            if (!reply->isFinished()) laco.exec(QEventLoop::ExcludeUserInputEvents);
            confere(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), estado);
            delete reply;
        }
    });
}

void chamadasSobreGerente(benchmark::State& estado) {
    rede::ClienteHttp cliente{rede::ConfiguracaoRede{}};
    QNetworkAccessManager gerente;
    apoio_bench::razaoSobrePiso(
        estado, ALVO, [&] { return peloCliente(cliente, estado); }, [&] { return peloGerente(gerente, estado); });
    estado.counters["chamadas/s"] = benchmark::Counter(double(CHAMADAS), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(chamadasSobreGerente)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// Peak resident memory above the start while a chunked 100 MB answer is
// refused at the 32 MB limit (pico_MB; limite_MB for comparison). No alvo:
// the peak is read against the limit it must stay near.
void memoriaRespostaSemTamanho(benchmark::State& estado) {
    static const bool roteirizado = [] {
        // A type the peer does not compress: every byte crosses the wire.
        apoio::RespostaRoteiro r = apoio::RespostaRoteiro::texto(200, {}, "application/octet-stream");
        r.modo = apoio::RespostaRoteiro::Modo::corpoEmPedacos;
        r.bytes = qint64(100) * 1024 * 1024;
        par().responde("GET", "/grande", r);
        return true;
    }();
    (void)roteirizado;
    rede::ClienteHttp cliente{rede::ConfiguracaoRede{}};
    rede::RequisicaoHttp req;
    req.endereco = par().endereco() + QStringLiteral("/grande");
    double maior = 0;
    for (auto _ : estado) {
        if (!apoio::reiniciaPico()) estado.SkipWithError("sem /proc/self/clear_refs");
        const double inicio = apoio::residente();
        try {
            cliente.executa(req);
            estado.SkipWithError("a resposta devia ser recusada");
        } catch (const rede::ErroHttp& e) {
            if (!e.Message().contains(QLatin1String("excede o limite")))
                estado.SkipWithError("recusada por outro motivo");
        }
        maior = std::max(maior, apoio::pico() - inicio);
    }
    estado.counters["pico_MB"] = maior / (1024 * 1024);
    estado.counters["limite_MB"] = double(rede::ConfiguracaoRede::limitePadrao) / (1024 * 1024);
}
BENCHMARK(memoriaRespostaSemTamanho)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return apoio_bench::executaBenchmarks(argc, argv); }
