// The risk manager's trip request written as its SOAP request and read back
// by the contract's reader: 1,000 points may take no more than 12 times what
// 100 take, measured side by side (RazaoIntercalada.h).
#include <chrono>

#include "RazaoIntercalada.h"

#include "monitoramento/ApisulLogProd.h"

namespace {

constexpr double ALVO = 12.0;

// A trip request with n points, each with its load, window and contact.
std::unique_ptr<smp::SMPModeloIntegracao> pedido(int n) {
    auto s = std::make_unique<smp::SMPModeloIntegracao>();
    s->setAnoSMP(2024);
    s->setCNPJEmbarcador(QStringLiteral("12345678000199"));
    s->setDataInicioViagem(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::OffsetFromUTC, -3 * 3600));
    std::vector<std::unique_ptr<smp::SMPPontoModeloIntegracao2>> pontos;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<smp::SMPPontoModeloIntegracao>();
        p->setIdentificador(QStringLiteral("Entrega %1").arg(i));
        p->setEndereco(QStringLiteral("Rua das Acácias, %1").arg(i));
        p->setCidade(QStringLiteral("São Paulo"));
        p->setCEP(QStringLiteral("01001-000"));
        p->setIdTipoPontoSMP(2);
        p->setJanelaInicial(QDateTime(QDate(2024, 5, 2), QTime(8, 0), Qt::OffsetFromUTC, -3 * 3600));
        p->setRaio_Nil();
        auto c = std::make_unique<smp::SMPPontoCargaModeloIntegracao>();
        c->setValorCarga(rede::soap::Decimal(QStringLiteral("%1.50").arg(1000 + i)));
        c->setTipoCarga(QStringLiteral("Diversos"));
        std::vector<std::unique_ptr<smp::SMPPontoCargaModeloIntegracao2>> cargas;
        cargas.push_back(std::move(c));
        p->setCargas(std::move(cargas));
        pontos.push_back(std::move(p));
    }
    s->setPontos(std::move(pontos));
    return s;
}

// Seconds to write the request and read it back.
double idaEVolta(const smp::SMPModeloIntegracao& s, benchmark::State& estado) {
    const smp::OperacaoSMP& op = smp::operacaoSMP(QStringLiteral("InsereSMP"));
    const auto inicio = std::chrono::steady_clock::now();
    rede::soap::ObjetoSoap envio(*op.pedido);
    envio.defineInteiro(0, 1);
    envio.defineObjeto(1, rede::soap::semPosse(s));
    const QByteArray xml = rede::soap::escreveEnvelope(smp::contratoSMP(), envio);
    const auto lido = rede::soap::leEnvelope(smp::contratoSMP(), *op.pedido, xml);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    if (!lido->igual(envio)) estado.SkipWithError("o pedido lido difere do escrito");
    return t;
}

void EscreveELeSMP(benchmark::State& estado) {
    smp::RegistraContratoSMP();
    const auto s = pedido(int(estado.range(0)));
    for (auto _ : estado) estado.SetIterationTime(idaEVolta(*s, estado));
    estado.counters["pontos/s"] =
        benchmark::Counter(double(estado.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(EscreveELeSMP)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime();

void RazaoSMP(benchmark::State& estado) {
    smp::RegistraContratoSMP();
    const auto grande = pedido(1000), pequeno = pedido(100);
    apoio_bench::razaoIntercalada(
        estado, ALVO, [&] { return idaEVolta(*grande, estado); }, [&] { return idaEVolta(*pequeno, estado); });
}
BENCHMARK(RazaoSMP)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return apoio_bench::executaBenchmarks(argc, argv); }
