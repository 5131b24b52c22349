#pragma once
// A size ratio measured side by side: every iteration runs the large case
// and then the small one, so a slower stretch of the machine weighs on both.
// The iteration's time is the large case's; the counters give the ratio of
// the sums (razao) and the ratio it is held to (alvo).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace apoio_bench {

// grande and pequeno return the seconds their case took.
template <class Grande, class Pequeno>
void razaoIntercalada(benchmark::State& estado, double alvo, Grande grande, Pequeno pequeno) {
    double somaGrande = 0, somaPequeno = 0;
    for (auto _ : estado) {
        const double t = grande();
        somaGrande += t;
        somaPequeno += pequeno();
        estado.SetIterationTime(t);
    }
    estado.counters["razao"] = somaGrande / somaPequeno;
    estado.counters["alvo"] = alvo;
}

// The main of a benchmark that needs a Qt application but no window.
inline int executaBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace apoio_bench
