#pragma once
// Titles of mixed banks and layouts, as the slip benchmarks print them, and
// the side-by-side measure of many against few.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "boleto/cbTitulo.h"

namespace apoio_bench {

inline const char* const Bancos[] = {"341", "033", "237", "001", "104", "021", "399", "748", "756", "707"};

inline std::vector<std::unique_ptr<boleto::TcbTitulo>> Titulos(int quantidade) {
    using namespace boleto;
    std::vector<std::unique_ptr<TcbTitulo>> titulos;
    for (int i = 0; i < quantidade; ++i) {
        auto t = std::make_unique<TcbTitulo>();
        const QString banco = QString::fromLatin1(Bancos[i % std::size(Bancos)]);
        auto& conta = *t->Cedente->ContaBancaria;
        conta.Banco.setCodigo(banco);
        conta.CodigoAgencia = QString::number(1000 + i % 9000);
        conta.DigitoAgencia = "5";
        conta.NumeroConta = QString::number(10000 + i % 90000);
        conta.DigitoConta = banco == "399" ? "12" : "1";
        conta.PostoAgencia = "02";
        conta.ImprimirDigitoBoleto = 1;
        t->Cedente->Nome = "Transportes São João Ltda";
        t->Cedente->CodigoCedente = QString::number(123456 + i);
        t->Cedente->DigitoCodigoCedente = "7";
        t->Cedente->CodigoConvenio = "1234567";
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
            t->EmissaoQrCode->Gerar = 1;
            t->QRCodePix->QrCode =
                QStringLiteral("00020126360014br.gov.bcb.pix0114+55119999900005204000053039865802BR6304%1").arg(i);
        }
        titulos.push_back(std::move(t));
    }
    return titulos;
}

using ListaTitulos = std::vector<std::unique_ptr<boleto::TcbTitulo>>;

// Seconds `cada` takes over every title once.
template <class Cada>
double tempoDosTitulos(const ListaTitulos& titulos, Cada cada) {
    const auto inicio = std::chrono::steady_clock::now();
    for (const auto& t : titulos) cada(*t);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// `cada` over many and few titles, interleaved in every iteration so both
// runs see the same machine: the ratio of their times (razao) against the
// target (alvo) of 12, and how many of the many it does per second.
template <class Cada>
void muitosContraPoucos(benchmark::State& state, int quantosMuitos, int quantosPoucos, const char* porSegundo,
                        Cada cada) {
    const auto muitos = Titulos(quantosMuitos);
    const auto poucos = Titulos(quantosPoucos);
    tempoDosTitulos(poucos, cada);  // fonts, logos and the registry loaded before anything is timed
    double tempoMuitos = 0, tempoPoucos = 0;
    for (auto _ : state) {
        tempoPoucos += tempoDosTitulos(poucos, cada);
        tempoMuitos += tempoDosTitulos(muitos, cada);
    }
    state.counters["razao"] = tempoMuitos / tempoPoucos;
    state.counters["alvo"] = 12;
    state.counters[porSegundo] = double(muitos.size()) * double(state.iterations()) / tempoMuitos;
}

}  // namespace apoio_bench
