#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "boleto/cbTitulo.h"
#include "plataforma/rtl/ArquivoTexto.h"

using namespace boleto;

namespace {

constexpr int TITULOS = 100'000;

void PreencheCobranca(TcbCobranca& c, const QString& banco, TLayoutArquivo layout) {
    c.LayoutArquivo = layout;
    c.DataArquivo = rtl::TDateTime::EncodeDateTime(2025, 2, 10, 14, 35, 7);
    c.NumeroArquivo = 42;
    TcbTitulo t;
    auto& conta = t.Cedente.ContaBancaria;
    conta.Banco.SetCodigo(banco);
    conta.CodigoAgencia = "1234";
    conta.NumeroConta = "67890";
    conta.DigitoConta = "3";
    t.Cedente.TipoInscricao = tiPessoaJuridica;
    t.Cedente.NumeroCPFCGC = "12345678000195";
    t.Cedente.Nome = "Distribuidora Ação Ltda";
    t.Cedente.CodigoCedente = "123456";
    t.Carteira = "09";
    t.DataDocumento = rtl::TDateTime::EncodeDate(2025, 1, 2);
    t.Sacado.NumeroCPFCGC = "12345678909";
    t.Sacado.Nome = "José da Conceição";
    t.Sacado.Endereco.Rua = "Rua das Acácias";
    t.Sacado.Endereco.Numero = "120";
    t.Sacado.Endereco.Cidade = "São Paulo";
    t.Sacado.Endereco.Estado = "SP";
    t.Sacado.Endereco.CEP = "04101300";
    for (int i = 0; i < TITULOS; ++i) {
        t.NossoNumero = QString::number(10000000 + i);
        t.SeuNumero = QString::number(i);
        t.DataVencimento = rtl::TDateTime::EncodeDate(2025, 3, 1) + i % 365;
        t.ValorDocumento = rtl::Currency::deCentavos(100 + i);
        c.Titulos.Add(t);
    }
}

// A record of the given width with each text placed at its 1-based position.
QString Registro(int largura, std::initializer_list<std::pair<int, QString>> campos) {
    QString r(largura, u' ');
    for (const auto& [posicao, texto] : campos) r.replace(posicao - 1, texto.size(), texto);
    return r;
}

QString Zeros(qint64 valor, int largura) { return QString::number(valor).rightJustified(largura, u'0'); }

// The bank's return of the remittance's titles, each one settled.
void EscreveRetorno(const TcbCobranca& c, const QString& caminho) {
    QStringList linhas;
    if (c.LayoutArquivo == laCNAB400) {
        const QString banco = c.Titulos[0]->Cedente.ContaBancaria.Banco.Codigo();
        linhas << Registro(400, {{1, "02RETORNO01COBRANCA"},
                                 {47, "DISTRIBUIDORA"},
                                 {77, banco},
                                 {95, "100225"},
                                 {109, "00042"},
                                 {390, "00042"}});
        for (int i = 0; i < c.Titulos.Count(); ++i) {
            const TcbTitulo& t = *c.Titulos[i];
            QString l = Registro(400, {{1, "102"},
                                       {4, "12345678000195"},
                                       {18, "1234"},
                                       {38, t.SeuNumero},
                                       {63, Zeros(t.NossoNumero.toLongLong(), 10)},
                                       {80, "021"},
                                       {83, "109"},
                                       {109, "06"},
                                       {325, "SACADO"}});
            for (int p : {153, 176, 215, 228, 241, 267, 280})
                l.replace(p - 1, 13, Zeros(t.ValorDocumento.centavos(), 13));
            l.replace(banco == "341" ? 295 : 293, 6, "050325");
            linhas << l;
        }
        linhas << Registro(400, {{1, "9"}});
    } else {
        linhas << Registro(240, {{1, "104"}, {8, "0"}, {73, "DISTRIBUIDORA"}, {143, "2"}})
               << Registro(240, {{1, "104"}, {9, "T01"}, {184, "00000042"}, {192, "10022025"}});
        for (int i = 0; i < c.Titulos.Count(); ++i) {
            const TcbTitulo& t = *c.Titulos[i];
            const QString valor = Zeros(t.ValorDocumento.centavos(), 15);
            linhas << Registro(240, {{1, "104"},
                                     {14, "T"},
                                     {16, "06"},
                                     {47, Zeros(t.NossoNumero.toLongLong(), 10)},
                                     {59, t.SeuNumero},
                                     {74, "01032025"},
                                     {82, valor},
                                     {199, valor}})
                   << Registro(240, {{1, "104"},
                                     {14, "U"},
                                     {18, valor},
                                     {33, valor},
                                     {48, valor},
                                     {63, valor},
                                     {108, valor},
                                     {123, valor},
                                     {146, "05032025"}});
        }
        linhas << Registro(240, {{1, "104"}, {8, "5"}}) << Registro(240, {{1, "104"}, {8, "9"}});
    }
    rtl::GravaArquivoTexto(caminho, linhas);
}

void Remessa(benchmark::State& state, const char* banco, TLayoutArquivo layout) {
    QTemporaryDir pasta;
    TcbCobranca c;
    PreencheCobranca(c, banco, layout);
    c.NomeArquivo = pasta.filePath("remessa.rem");
    for (auto _ : state) benchmark::DoNotOptimize(c.GerarRemessa());
    state.counters["titulos/s"] = benchmark::Counter(TITULOS, benchmark::Counter::kIsIterationInvariantRate);
}

void Retorno(benchmark::State& state, const char* banco, TLayoutArquivo layout) {
    QTemporaryDir pasta;
    {
        TcbCobranca c;
        PreencheCobranca(c, banco, layout);
        EscreveRetorno(c, pasta.filePath("retorno.ret"));
    }
    TcbCobranca c;
    c.NomeArquivo = pasta.filePath("retorno.ret");
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.LerRetorno());
        if (c.Titulos.Count() != TITULOS) state.SkipWithError("o retorno não trouxe todos os títulos");
    }
    state.counters["titulos/s"] = benchmark::Counter(TITULOS, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK_CAPTURE(Remessa, 341_CNAB400, "341", laCNAB400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Retorno, 341_CNAB400, "341", laCNAB400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Remessa, 104_CNAB240, "104", laCNAB240)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Retorno, 104_CNAB240, "104", laCNAB240)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Remessa, 104_CNAB400, "104", laCNAB400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Retorno, 104_CNAB400, "104", laCNAB400)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
