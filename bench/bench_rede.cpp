// Sequential small JSON calls through the HTTP client to a loopback peer:
// 1,000 calls may take no more than 12 times what 100 take (the cost of a
// call does not grow with the calls before it). The two runs alternate in
// every iteration (RazaoIntercalada.h). And the memory a 100 MB answer of
// unannounced length costs before the response limit refuses it.
#include <algorithm>
#include <chrono>

#include "MemoriaProcesso.h"
#include "RazaoIntercalada.h"

#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/ConfiguracaoRede.h"
#include "host/pares/ParLocal.h"

namespace {

constexpr double ALVO = 12.0;

apoio::ParLocal& par() {
    static apoio::ParLocal p;
    static const bool roteirizado = [] {
        p.responde("POST", "/pedidos", apoio::RespostaRoteiro::texto(200, R"({"success":true,"data":{"id":12345}})"));
        return true;
    }();
    (void)roteirizado;
    return p;
}

// Seconds for n calls, each one checked as a caller would.
double chamadas(rede::ClienteHttp& cliente, int n, benchmark::State& estado) {
    rede::RequisicaoHttp req;
    req.metodo = "POST";
    req.endereco = par().endereco() + QStringLiteral("/pedidos");
    rede::Json corpo = {{"pedido", 1}, {"cliente", "Cliente de teste"}, {"peso", 12.5}};
    const auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        corpo["pedido"] = i;
        req.defineCorpoJson(corpo);
        const rede::RespostaHttp r = cliente.executa(req);
        if (r.status != 200 || rede::campoJson(r.corpo, QStringLiteral("id")) != QLatin1String("12345"))
            estado.SkipWithError("resposta inesperada");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void ChamadasJson(benchmark::State& estado) {
    rede::ClienteHttp cliente{rede::ConfiguracaoRede{}};
    const int n = int(estado.range(0));
    for (auto _ : estado) estado.SetIterationTime(chamadas(cliente, n, estado));
    estado.counters["chamadas/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ChamadasJson)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

void RazaoChamadas(benchmark::State& estado) {
    rede::ClienteHttp cliente{rede::ConfiguracaoRede{}};
    apoio_bench::razaoIntercalada(
        estado, ALVO, [&] { return chamadas(cliente, 1000, estado); }, [&] { return chamadas(cliente, 100, estado); });
}
BENCHMARK(RazaoChamadas)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Peak resident memory above the start while a chunked 100 MB answer is
// refused at the 32 MB limit (pico_MB; limite_MB for comparison).
void MemoriaRespostaSemTamanho(benchmark::State& estado) {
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
        if (!apoio_bench::reiniciaPico()) estado.SkipWithError("sem /proc/self/clear_refs");
        const double inicio = apoio_bench::residente();
        try {
            cliente.executa(req);
            estado.SkipWithError("a resposta devia ser recusada");
        } catch (const rede::ErroHttp& e) {
            if (!e.Message().contains(QLatin1String("excede o limite")))
                estado.SkipWithError("recusada por outro motivo");
        }
        maior = std::max(maior, apoio_bench::pico() - inicio);
    }
    estado.counters["pico_MB"] = maior / (1024 * 1024);
    estado.counters["limite_MB"] = double(rede::ConfiguracaoRede::limitePadrao) / (1024 * 1024);
}
BENCHMARK(MemoriaRespostaSemTamanho)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return apoio_bench::executaBenchmarks(argc, argv); }
