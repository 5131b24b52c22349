// JSON reading: an object of 64,000 members read by leJson may take no more
// than 3 times what the parser's event interface takes over the same bytes,
// with a handler that keeps nothing (reading stays linear in the members).
#include <benchmark/benchmark.h>

#include <QByteArray>

#include "RazaoIntercalada.h"

#include "plataforma/rede/Json.h"

namespace {

constexpr double ALVO = 3.0;

QByteArray objeto(int membros) {
    QByteArray t = "{";
    for (int i = 0; i < membros; ++i) {
        if (i) t += ',';
        t += "\"campo" + QByteArray::number(i) + "\":" + QByteArray::number(i * 7);
    }
    return t + '}';
}

// Every event taken and dropped: what reading the text costs by itself.
struct SemNada : nlohmann::json_sax<rede::Json> {
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

void leituraObjetoGrande(benchmark::State& estado) {
    const int membros = int(estado.range(0));
    const QByteArray texto = objeto(membros);
    apoio_bench::razaoSobrePiso(
        estado, ALVO,
        [&] {
            return apoio_bench::segundosProcessador([&] {
                const rede::Json j = rede::leJson(texto);
                if (j.size() != size_t(membros) || j.at("campo" + std::to_string(membros - 1)) != (membros - 1) * 7)
                    estado.SkipWithError("objeto lido errado");
            });
        },
        [&] {
            return apoio_bench::segundosProcessador([&] {
                SemNada nada;
                if (!rede::Json::sax_parse(texto.constBegin(), texto.constEnd(), &nada))
                    estado.SkipWithError("texto recusado");
            });
        });
}
BENCHMARK(leituraObjetoGrande)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(11)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return apoio_bench::executaBenchmarks(argc, argv); }
