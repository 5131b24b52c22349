#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "boleto/cbBancos.h"
#include "boleto/cbCodigoBarra.h"
#include "boleto/cbTitulo.h"

using namespace boleto;

namespace {

// 100,000 titles spread over the module's 31 banks, each with its own number.
std::vector<std::unique_ptr<TcbTitulo>> titulosDeBancosMisturados(int quantidade) {
    std::vector<QString> codigos;
    for (const TcbClasseBanco& c : classesBancosDoModulo()) codigos.push_back(c.NomeClasse.right(3));
    std::vector<std::unique_ptr<TcbTitulo>> titulos;
    titulos.reserve(quantidade);
    for (int i = 0; i < quantidade; ++i) {
        auto t = std::make_unique<TcbTitulo>();
        const QString& banco = codigos[i % codigos.size()];
        auto& conta = *t->Cedente->ContaBancaria;
        conta.Banco.setCodigo(banco);
        conta.CodigoAgencia = QString::number(1000 + i % 9000);
        conta.DigitoAgencia = "5";
        conta.NumeroConta = QString::number(10000 + i % 90000);
        conta.DigitoConta = banco == "399" ? "12" : "1";
        conta.PostoAgencia = "02";
        t->Cedente->CodigoCedente = QString::number(123456 + i);
        t->Cedente->DigitoCodigoCedente = "7";
        t->Cedente->CodigoConvenio = "1234567";
        t->Carteira = "09";
        t->NossoNumero = QString::number(10000000 + i * 37);
        t->DataDocumento = rtl::TDateTime::EncodeDate(2025, 1, 2);
        t->DataVencimento = rtl::TDateTime::EncodeDate(2025, 3, 1) + i % 365;
        t->ValorDocumento = rtl::Currency::deCentavos(100 + i);
        titulos.push_back(std::move(t));
    }
    return titulos;
}

// Bar code and typeable line of every title: a rate alone, held to no target
// until a floor for the banks' arithmetic is written beside it.
void codigoBarraELinhaDigitavel(benchmark::State& state) {
    const auto titulos = titulosDeBancosMisturados(100'000);
    for (auto _ : state) {
        for (const auto& t : titulos) {
            const auto cb = t->CodigoBarra();
            QString linha = cb->LinhaDigitavel();
            benchmark::DoNotOptimize(linha);
        }
    }
    // Reported as items_per_second: titles per second.
    state.SetItemsProcessed(state.iterations() * int64_t(titulos.size()));
}
BENCHMARK(codigoBarraELinhaDigitavel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
