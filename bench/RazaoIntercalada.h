#pragma once
// A size ratio measured side by side: every iteration runs the large case
// and then the small one, so a slower stretch of the machine weighs on both.
// The iteration's time is the large case's; the counters give the ratio of
// the sums (razao) and the ratio it is held to (alvo).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <vector>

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

inline double mediana(std::vector<double> valores) {
    std::sort(valores.begin(), valores.end());
    const size_t n = valores.size();
    return n == 0 ? 0 : n % 2 ? valores[n / 2] : (valores[n / 2 - 1] + valores[n / 2]) / 2;
}

// A case against its floor (the least the same work can cost, done in the
// same process), both run in every iteration, the order alternating, so a
// slower stretch of the machine weighs on both. razao is the median of the
// iterations' case ÷ floor (lower is better), alvo the ratio it is held to;
// the iteration's time is the case's. caso and piso return their seconds.
// A second floor (`outro`), run after them, only reports its median ratio
// under `contador`, with no target.
template <class Caso, class Piso, class Outro>
void razaoSobrePiso(benchmark::State& estado, double alvo, Caso caso, Piso piso, const char* contador, Outro outro) {
    std::vector<double> razoes, outras;
    bool casoPrimeiro = true;
    for (auto _ : estado) {
        double tCaso, tPiso;
        if (casoPrimeiro) {
            tCaso = caso();
            tPiso = piso();
        } else {
            tPiso = piso();
            tCaso = caso();
        }
        casoPrimeiro = !casoPrimeiro;
        razoes.push_back(tCaso / tPiso);
        if (contador) outras.push_back(tCaso / outro());
        estado.SetIterationTime(tCaso);
    }
    estado.counters["razao"] = mediana(razoes);
    estado.counters["alvo"] = alvo;
    if (contador) estado.counters[contador] = mediana(outras);
}

template <class Caso, class Piso>
void razaoSobrePiso(benchmark::State& estado, double alvo, Caso caso, Piso piso) {
    razaoSobrePiso(estado, alvo, caso, piso, nullptr, [] { return 1.0; });
}

// Seconds `f` takes.
template <class F>
double segundos(F&& f) {
    const auto inicio = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// Seconds of this thread's processor time `f` takes, the kernel's work for
// it (page faults) included: for work that waits on nothing, a measure that
// the other programs of a loaded machine disturb far less than the clock.
template <class F>
double segundosProcessador(F&& f) {
    auto agora = [] {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double inicio = agora();
    f();
    return agora() - inicio;
}

// The main of a benchmark that needs a Qt application but no window.
// `fecha` closes what the benchmarks left open at namespace scope: left to
// the process's end, it would go after the session it closes its
// connection in, which was made later and so is destroyed first.
inline int executaBenchmarks(int argc, char** argv, const std::function<void()>& fecha = {}) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (fecha) fecha();
    return 0;
}

}  // namespace apoio_bench
