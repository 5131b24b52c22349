#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include "RazaoIntercalada.h"
#include "boleto/cbTitulo.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "tests/apoio/MemoriaProcesso.h"

using namespace boleto;

namespace {

constexpr int TITULOS = 100'000;

void preencheCobranca(TcbCobranca& c, const QString& banco, TLayoutArquivo layout, int titulos = TITULOS) {
    c.LayoutArquivo = layout;
    c.DataArquivo = rtl::TDateTime::EncodeDateTime(2025, 2, 10, 14, 35, 7);
    c.NumeroArquivo = 42;
    TcbTitulo t;
    auto& conta = *t.Cedente->ContaBancaria;
    conta.Banco.setCodigo(banco);
    conta.CodigoAgencia = "1234";
    conta.NumeroConta = "67890";
    conta.DigitoConta = "3";
    t.Cedente->TipoInscricao = tiPessoaJuridica;
    t.Cedente->NumeroCPFCGC = "12345678000195";
    t.Cedente->Nome = "Distribuidora Ação Ltda";
    t.Cedente->CodigoCedente = "123456";
    t.Carteira = "09";
    t.DataDocumento = rtl::TDateTime::EncodeDate(2025, 1, 2);
    t.Sacado.NumeroCPFCGC = "12345678909";
    t.Sacado.Nome = "José da Conceição";
    t.Sacado.Endereco.Rua = "Rua das Acácias";
    t.Sacado.Endereco.Numero = "120";
    t.Sacado.Endereco.Cidade = "São Paulo";
    t.Sacado.Endereco.Estado = "SP";
    t.Sacado.Endereco.CEP = "04101300";
    for (int i = 0; i < titulos; ++i) {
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

QString zeros(qint64 valor, int largura) { return QString::number(valor).rightJustified(largura, u'0'); }

// The bank's return of the remittance's titles, each one settled.
void escreveRetorno(const TcbCobranca& c, const QString& caminho) {
    QStringList linhas;
    if (c.LayoutArquivo == laCNAB400) {
        const QString banco = c.Titulos[0]->Cedente->ContaBancaria->Banco.Codigo();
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
                                       {63, zeros(t.NossoNumero.toLongLong(), 10)},
                                       {80, "021"},
                                       {83, "109"},
                                       {109, "06"},
                                       {325, "SACADO"}});
            for (int p : {153, 176, 215, 228, 241, 267, 280})
                l.replace(p - 1, 13, zeros(t.ValorDocumento.centavos(), 13));
            l.replace(banco == "341" ? 295 : 293, 6, "050325");
            linhas << l;
        }
        linhas << Registro(400, {{1, "9"}});
    } else {
        linhas << Registro(240, {{1, "104"}, {8, "0"}, {73, "DISTRIBUIDORA"}, {143, "2"}})
               << Registro(240, {{1, "104"}, {9, "T01"}, {184, "00000042"}, {192, "10022025"}});
        for (int i = 0; i < c.Titulos.Count(); ++i) {
            const TcbTitulo& t = *c.Titulos[i];
            const QString valor = zeros(t.ValorDocumento.centavos(), 15);
            linhas << Registro(240, {{1, "104"},
                                     {14, "T"},
                                     {16, "06"},
                                     {47, zeros(t.NossoNumero.toLongLong(), 10)},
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
    rtl::gravaArquivoTexto(caminho, linhas);
}

// The remittance against its floor: the same bytes written as records of
// the layout's width with CR LF, through the same kind of save file (the
// system's buffer, fsync and rename), in the same iteration. The floor holds
// what no writer can avoid: the disk's share. What the remittance adds is
// building and encoding the records; razao is held to 4.
void Remessa(benchmark::State& state, const char* banco, TLayoutArquivo layout) {
    QTemporaryDir pasta;
    TcbCobranca c;
    preencheCobranca(c, banco, layout);
    c.NomeArquivo = pasta.filePath("remessa.rem");
    c.GerarRemessa();
    QFile gerado(c.NomeArquivo);
    gerado.open(QIODevice::ReadOnly);
    const QByteArray bytes = gerado.readAll();
    const qsizetype linha = (layout == laCNAB240 ? 240 : 400) + 2;
    const QString caminhoPiso = pasta.filePath("piso.rem");
    apoio_bench::razaoSobrePiso(
        state, 4.0, [&] { return apoio_bench::segundos([&] { benchmark::DoNotOptimize(c.GerarRemessa()); }); },
        [&] {
            return apoio_bench::segundos([&] {
                QSaveFile piso(caminhoPiso);
                piso.open(QIODevice::WriteOnly);
                for (qsizetype i = 0; i < bytes.size(); i += linha) piso.write(bytes.constData() + i, linha);
                if (!piso.commit()) state.SkipWithError("o piso não gravou");
            });
        });
    state.counters["titulos/s"] = benchmark::Counter(TITULOS, benchmark::Counter::kIsIterationInvariantRate);
}

// Peak memory of a remittance above where it started, per title: the title
// list as the caller fills it, then the records built and written. The
// titles of one file share their beneficiary and the parts they leave empty
// (rtl::Compartilhado), so a title costs its own fields, its payer, its
// object and the texts it was given. The whole is held to 1,200 bytes per
// title (alvo).
void memoriaRemessa(benchmark::State& state, const char* banco, TLayoutArquivo layout) {
    const int titulos = int(state.range(0));
    QTemporaryDir pasta;
    for (auto _ : state) {
        if (!apoio::reiniciaPico()) {
            state.SkipWithError("o pico de memória não pode ser reiniciado");
            break;
        }
        const double inicio = apoio::residente();
        TcbCobranca c;
        preencheCobranca(c, banco, layout, titulos);
        const double lista = apoio::pico() - inicio;
        c.NomeArquivo = pasta.filePath("remessa.rem");
        c.GerarRemessa();
        const double total = apoio::pico() - inicio;
        state.counters["lista_por_titulo"] = lista / titulos;
        state.counters["escrita_por_titulo"] = (total - lista) / titulos;
        state.counters["bytes_por_titulo"] = total / titulos;
        state.counters["alvo"] = 1200;
    }
}

// Reading a return of 100,000 titles: a rate alone, held to no target until
// it runs beside a floor of its own (the same lines read and split by field).
void Retorno(benchmark::State& state, const char* banco, TLayoutArquivo layout) {
    QTemporaryDir pasta;
    {
        TcbCobranca c;
        preencheCobranca(c, banco, layout);
        escreveRetorno(c, pasta.filePath("retorno.ret"));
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

BENCHMARK_CAPTURE(Remessa, 341_CNAB400, "341", laCNAB400)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(Retorno, 341_CNAB400, "341", laCNAB400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Remessa, 104_CNAB240, "104", laCNAB240)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
BENCHMARK_CAPTURE(Retorno, 104_CNAB240, "104", laCNAB240)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Remessa, 104_CNAB400, "104", laCNAB400)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);
// One iteration each: the peak is the process's, and a million titles is minutes.
BENCHMARK_CAPTURE(memoriaRemessa, 341_CNAB400, "341", laCNAB400)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memoriaRemessa, 104_CNAB240, "104", laCNAB240)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Retorno, 104_CNAB400, "104", laCNAB400)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
