// Printed slips: 500 and 50 titles of mixed layouts filled and laid out into
// pages, and one page of each drawn at 96 dpi, side by side in the same run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <memory>
#include <vector>

#include "boleto/cbLayoutBoleto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/relatorio/Saida.h"

using namespace boleto;

namespace {

const char* const Bancos[] = {"341", "033", "237", "001", "104", "021", "399", "748", "756", "707"};

std::vector<std::unique_ptr<TcbTitulo>> Titulos(int quantidade) {
    std::vector<std::unique_ptr<TcbTitulo>> titulos;
    for (int i = 0; i < quantidade; ++i) {
        auto t = std::make_unique<TcbTitulo>();
        const QString banco = QString::fromLatin1(Bancos[i % std::size(Bancos)]);
        auto& conta = t->Cedente.ContaBancaria;
        conta.Banco.SetCodigo(banco);
        conta.CodigoAgencia = QString::number(1000 + i % 9000);
        conta.DigitoAgencia = "5";
        conta.NumeroConta = QString::number(10000 + i % 90000);
        conta.DigitoConta = banco == "399" ? "12" : "1";
        conta.PostoAgencia = "02";
        conta.ImprimirDigitoBoleto = 1;
        t->Cedente.Nome = "Transportes São João Ltda";
        t->Cedente.CodigoCedente = QString::number(123456 + i);
        t->Cedente.DigitoCodigoCedente = "7";
        t->Cedente.CodigoConvenio = "1234567";
        t->Sacado.Nome = QStringLiteral("Cliente %1").arg(i);
        t->Sacado.TipoInscricao = tiPessoaJuridica;
        t->Sacado.NumeroCPFCGC = "98765432000110";
        t->Sacado.Endereco.Rua = "Avenida Brasil";
        t->Sacado.Endereco.CEP = "30140071";
        t->Carteira = "09";
        t->NossoNumero = QString::number(10000000 + i * 37);
        t->NumeroDocumento = QStringLiteral("NF %1").arg(i);
        t->CobrancaRegistrada = i % 20 == 6 ? 0 : 1;
        t->GeraObsevacaoPadraoVariaveis = 1;
        t->ValorMoraJuros = rtl::Currency::deCentavos(33);
        t->Instrucoes = QStringList{"Não receber após 30 dias do vencimento"};
        t->DataDocumento = rtl::TDateTime::EncodeDate(2025, 1, 2);
        t->DataVencimento = rtl::TDateTime::EncodeDate(2025, 3, 1) + i % 365;
        t->ValorDocumento = rtl::Currency::deCentavos(100 + i);
        if (banco == "341") {
            t->EmissaoQrCode.Gerar = 1;
            t->QRCodePix.QrCode = QStringLiteral("00020126360014br.gov.bcb.pix0114+55119999900005204000053039865802BR6304%1").arg(i);
        }
        titulos.push_back(std::move(t));
    }
    return titulos;
}

// Seconds to fill, lay out and draw every title's slip once.
double Imprime(const std::vector<std::unique_ptr<TcbTitulo>>& titulos) {
    const auto inicio = std::chrono::steady_clock::now();
    for (const auto& t : titulos) {
        const relatorio::Documento doc = t->boletoPreenchido()->prepara();
        QImage pagina = relatorio::imagemDaPagina(doc, 0);
        benchmark::DoNotOptimize(pagina);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void BoletosImpressos500Contra50(benchmark::State& state) {
    const auto muitos = Titulos(500);
    const auto poucos = Titulos(50);
    Imprime(poucos);  // fonts, logos and the registry loaded before anything is timed
    double tempoMuitos = 0, tempoPoucos = 0;
    for (auto _ : state) {
        // Interleaved, so both runs see the same machine.
        tempoPoucos += Imprime(poucos);
        tempoMuitos += Imprime(muitos);
    }
    state.counters["razao"] = tempoMuitos / tempoPoucos;
    state.counters["alvo"] = 12;
    state.counters["boletos_por_segundo"] = double(muitos.size()) * double(state.iterations()) / tempoMuitos;
}
BENCHMARK(BoletosImpressos500Contra50)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Pages are drawn with fonts, which need a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
