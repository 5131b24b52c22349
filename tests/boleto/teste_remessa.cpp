/*
 * Checks the remittance files that a TcbCobranca writes through GerarRemessa, for banks 341, 653
 * and 104 in their CNAB400 and CNAB240 layouts. The tests fill a collection, write to a path in a
 * temporary folder and compare the bytes, or cut single columns out of the lines read back. Others
 * change one value so that the bank refuses, and check both the message and that the file on disk
 * stays as it was. The layout has to be set before preencheParaLayout fills the titles, because
 * that function reads it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "CobrancaExemplo.h"
#include "boleto/cbRegistro.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"

using namespace boleto;

namespace {

// The sample titles; bank 104's CNAB400 layout only registers, so there
// every title asks for a registration.
void preencheParaLayout(TcbCobranca& c, const char* banco) {
    preencheTitulosExemplo(c, banco);
    // LayoutArquivo is read here, so the caller sets it first; set later, the titles would keep
    // occurrences that this layout refuses, such as toRemessaBaixar. QLatin1String makes this a
    // comparison of text instead of two pointers.
    if (c.LayoutArquivo == laCNAB400 && QLatin1String(banco) == "104")
        for (int i = 0; i < c.Titulos.Count(); ++i) c.Titulos[i]->TipoOcorrencia = toRemessaRegistrar;
}

struct Remessa : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so each one has its own folder, removed with
    // the fixture, and a new collection. Some tests declare a local cobranca inside their loop,
    // which hides this one and keeps a case from seeing what the case before it left.
    QTemporaryDir pasta;
    TcbCobranca cobranca;
    QString arquivo() const { return pasta.filePath("remessa.rem"); }
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(pasta.isValid());
        cobranca.NomeArquivo = arquivo();
    }
};

}  // namespace

// Each layout against a file checked field by field with the bank's layout.
TEST_F(Remessa, ArquivosDeReferencia) {
    struct Caso {
        const char* banco;
        TLayoutArquivo layout;
        TTipoMovimento movimento;
        const char* referencia;
        int largura;
    };
    const Caso casos[] = {
        {"341", laCNAB400, tmRetorno, "remessa_341.rem", 400},
        {"653", laCNAB400, tmRemessa, "remessa_653.rem", 400},
        {"104", laCNAB240, tmRemessaTeste, "remessa_104_cnab240.rem", 240},
        {"104", laCNAB400, tmRemessa, "remessa_104_cnab400.rem", 400},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.referencia);
        TcbCobranca cobranca;
        cobranca.NomeArquivo = arquivo();
        cobranca.LayoutArquivo = c.layout;
        cobranca.TipoMovimento = c.movimento;
        preencheParaLayout(cobranca, c.banco);
        ASSERT_TRUE(cobranca.GerarRemessa());
        // tmRemessaTeste is kept, while the tmRetorno of the first row becomes tmRemessa. A new
        // collection starts as a return, so it can be written without setting the movement.
        EXPECT_EQ(cobranca.TipoMovimento, c.movimento == tmRemessaTeste ? tmRemessaTeste : tmRemessa);
        const QByteArray gravado = leBytes(arquivo());
        // Compared as bytes, so the encoding and the line ends count as much as the text.
        EXPECT_EQ(gravado, leBytes(Dados(c.referencia)));
        // Windows-1252 uses one byte for each character, so the length of a decoded line is its
        // width in the file, accented letters included.
        const QStringList linhas = rtl::divideLinhas(rtl::deWindows1252(gravado));
        // For three titles CNAB240 has two lines each plus the headers and trailers of file and
        // lot, 2 * 3 + 4 = 10. CNAB400 has one line each plus a header and a trailer, 3 + 2 = 5.
        EXPECT_EQ(linhas.size(), c.largura == 240 ? 2 * 3 + 4 : 3 + 2);
        for (const QString& l : linhas) EXPECT_EQ(l.size(), c.largura) << l.toStdString();
        // As many CR LF as lines means that the last line ends with one too.
        EXPECT_EQ(gravado.count("\r\n"), linhas.size());
    }
}

// The titles of a file share their beneficiary and the parts they leave
// empty; writing the file and its report reads them without copying any.
TEST_F(Remessa, GravarNaoCopiaAsPartesPartilhadas) {
    const std::pair<const char*, TLayoutArquivo> casos[] = {
        {"341", laCNAB400}, {"653", laCNAB400}, {"104", laCNAB240}, {"104", laCNAB400}};
    for (const auto& [banco, layout] : casos) {
        SCOPED_TRACE(banco);
        TcbCobranca cobranca;
        cobranca.NomeArquivo = arquivo();
        cobranca.LayoutArquivo = layout;
        preencheParaLayout(cobranca, banco);
        ASSERT_TRUE(cobranca.GerarRemessa());
        // The text is dropped; the call is here because the report, too, must leave the shared
        // parts shared.
        cobranca.GerarRelatorio();
        // Held as const, like t below, so the checks themselves reach the parts through const
        // access.
        const TcbTitulo& primeiro = *cobranca.Titulos[0];
        for (int i = 1; i < cobranca.Titulos.Count(); ++i) {
            const TcbTitulo& t = *cobranca.Titulos[i];
            EXPECT_TRUE(t.Cedente.compartilhaCom(primeiro.Cedente));
            EXPECT_TRUE(t.Cedente->ContaBancaria.compartilhaCom(primeiro.Cedente->ContaBancaria));
            // Sacado is a plain member of each title, so only the account inside it can be shared.
            EXPECT_TRUE(t.Sacado.ContaBancaria.compartilhaCom(primeiro.Sacado.ContaBancaria));
            EXPECT_TRUE(t.SacadoAvalista.compartilhaCom(primeiro.SacadoAvalista));
            EXPECT_TRUE(t.EmissaoQrCode.compartilhaCom(primeiro.EmissaoQrCode));
            EXPECT_TRUE(t.QRCodePix.compartilhaCom(primeiro.QRCodePix));
        }
    }
}

// The counters and record numbers follow the number of titles.
TEST_F(Remessa, ContadoresCNAB240) {
    cobranca.LayoutArquivo = laCNAB240;
    // The same object is added four times with a new NossoNumero, so the collection grows by one
    // title and the whole file is written again for each count.
    TcbTitulo t;
    preencheCedente(t, "104");
    for (int n = 1; n <= 4; ++n) {
        t.NossoNumero = QString::number(n);
        cobranca.Titulos.Add(t);
        ASSERT_TRUE(cobranca.GerarRemessa());
        const QStringList linhas = rtl::leArquivoTexto(arquivo());
        ASSERT_EQ(linhas.size(), 2 * n + 4);
        for (int i = 0; i < n; ++i) {
            // Columns 9 to 14 hold a five-digit record number and the segment letter. The number
            // runs on through the lot instead of starting again with each title: 00001P and
            // 00002Q, then 00003P and 00004Q.
            EXPECT_EQ(linhas[2 + 2 * i].mid(8, 6), QString("%1P").arg(2 * i + 1, 5, 10, QChar('0')));
            EXPECT_EQ(linhas[3 + 2 * i].mid(8, 6), QString("%1Q").arg(2 * i + 2, 5, 10, QChar('0')));
        }
        // The lot's trailer counts the detail lines plus the lot's own header and trailer, so one
        // title gives 000004.
        EXPECT_EQ(linhas[2 * n + 2].mid(17, 6), QString("%1").arg(2 * n + 2, 6, 10, QChar('0')));
        // The file's trailer gives one lot and then all lines of the file, so one title gives
        // 000001 and 000006.
        EXPECT_EQ(linhas[2 * n + 3].mid(17, 12), QString("000001%1").arg(2 * n + 4, 6, 10, QChar('0')));
    }
}

// Interest, discount, protest and write-off fields of segment P.
TEST_F(Remessa, EncargosEPrazosDoSegmentoP) {
    struct Caso {
        std::function<void(TcbTitulo&)> ajusta;
        // posicao counts from 1, so the check takes one off before calling mid.
        int posicao, largura;
        const char* esperado;
    };
    // The title falls due on 1 March 2025. A protest on 8 June is 99 days later and gives 1 and
    // 99, while a date before the due date gives the same 300 as no date. A write-off on 25
    // November 2027 is 999 days later and gives 1999; on the due date itself it gives 2000. Seven
    // cents of interest give a 1, eight zeros and the amount in 15 digits; no interest gives a 4
    // and zeros.
    const Caso casos[] = {
        {[](TcbTitulo& t) { t.ValorMoraJuros = rtl::Currency::deCentavos(7); }, 118, 24, "100000000000000000000007"},
        {[](TcbTitulo& t) {}, 118, 24, "400000000000000000000000"},
        {[](TcbTitulo& t) {
             // Expected as a 1, the date as 01022025 and 300 cents in 15 digits.
             t.ValorDesconto = rtl::Currency::deCentavos(300);
             t.DataDesconto = dataDe(2025, 2, 1);
         },
         142, 24, "101022025000000000000300"},
        {[](TcbTitulo& t) {}, 142, 24, "000000000000000000000000"},
        {[](TcbTitulo& t) { t.DataProtesto = dataDe(2025, 6, 8); }, 221, 3, "199"},
        {[](TcbTitulo& t) { t.DataProtesto = dataDe(2025, 2, 1); }, 221, 3, "300"},
        {[](TcbTitulo& t) {}, 221, 3, "300"},
        {[](TcbTitulo& t) { t.DataBaixa = dataDe(2027, 11, 25); }, 224, 4, "1999"},
        {[](TcbTitulo& t) { t.DataBaixa = t.DataVencimento; }, 224, 4, "2000"},
        {[](TcbTitulo& t) { t.TipoOcorrencia = toRemessaDispensarJuros; }, 16, 2, "31"},
        {[](TcbTitulo& t) { t.TipoOcorrencia = toRemessaAlterarNomeEnderecoSacado; }, 16, 2, "31"},
        {[](TcbTitulo& t) { t.EmissaoBoleto = ebBancoNaoReemite; }, 61, 2, "52"},
    };
    cobranca.LayoutArquivo = laCNAB240;
    for (const Caso& c : casos) {
        // The fixture's collection serves every row. Clearing it leaves a single title, whose
        // segment P is then at index 2, after the headers of file and lot.
        cobranca.Titulos.Clear();
        TcbTitulo t;
        preencheCedente(t, "104");
        c.ajusta(t);
        cobranca.Titulos.Add(t);
        ASSERT_TRUE(cobranca.GerarRemessa());
        EXPECT_EQ(rtl::leArquivoTexto(arquivo())[2].mid(c.posicao - 1, c.largura), c.esperado) << c.posicao;
    }
}

// Every refusal leaves the file that was there before as it was.
TEST_F(Remessa, RecusasNaoTocamOArquivo) {
    struct Caso {
        const char* banco;
        TLayoutArquivo layout;
        std::function<void(TcbCobranca&)> ajusta;
        QString mensagem;
    };
    // Returns a reference into the collection, so a row can change one title of the filled sample.
    auto titulo = [](TcbCobranca& c, int i) -> TcbTitulo& { return *c.Titulos[i]; };
    // Several rows break title 1 or 2, so the titles before it are in order when the refusal
    // comes; a writer that had already replaced the file would fail here. Title 0 falls due on 1
    // March 2025, so 9 June is 100 days later and 26 November 2027 is 1000, each one day over the
    // limit. Bank 275 is known but writes no remittance, while 999 has no support at all, and the
    // messages differ.
    const Caso casos[] = {
        {"341", laCNAB400, [](TcbCobranca& c) { c.Titulos.Clear(); },
         "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"},
        {"341", laCNAB400, [&](TcbCobranca& c) { titulo(c, 2).Cedente->ContaBancaria->Banco.setCodigo("237"); },
         "Titulo não pertence ao banco 341 - Banco Itaú S.A."},
        {"653", laCNAB400, [&](TcbCobranca& c) { titulo(c, 1).Cedente->ContaBancaria->Banco.setCodigo("341"); },
         "Titulo não pertence ao banco 653 - Banco Indusval S. A. - Voiter"},
        {"341", laCNAB400, [&](TcbCobranca& c) { titulo(c, 2).TipoOcorrencia = toRemessaConcederDesconto; },
         "Ocorrência inválida em remessa - Nosso número: 12347 / Seu número: NF-1003/2"},
        {"341", laCNAB400, [&](TcbCobranca& c) { titulo(c, 0).DataVencimento = {}; },
         "Data de vencimento não informada em remessa - Nosso número: 12345 / Seu número: NF-1001/1"},
        {"104", laCNAB240, [&](TcbCobranca& c) { titulo(c, 1).Cedente->ContaBancaria->Banco.setCodigo("341"); },
         "O título (Nosso Número: 12346) não pertence ao banco 104 (Caixa Econ. Federal)"},
        {"104", laCNAB240, [&](TcbCobranca& c) { titulo(c, 1).TipoOcorrencia = toRemessaDebitarEmConta; },
         "Ocorrência inválida em remessa - Nosso número: 12346 / Seu número: NF-1002/1"},
        {"104", laCNAB240, [&](TcbCobranca& c) { titulo(c, 2).TipoOcorrencia = toRemessaAlterarNumeroControle; },
         "Ocorrência inválida em remessa - Nosso número: 12347 / Seu número: NF-1003/2"},
        {"104", laCNAB240, [&](TcbCobranca& c) { titulo(c, 0).TipoOcorrencia = toRemessaOutrasOcorrencias; },
         "Ocorrência inválida em remessa - Nosso número: 12345 / Seu número: NF-1001/1"},
        {"104", laCNAB240, [&](TcbCobranca& c) { titulo(c, 0).DataVencimento = {}; },
         "Data de vencimento não informada em remessa - Nosso número: 12345 / Seu número: NF-1001/1"},
        {"104", laCNAB240, [&](TcbCobranca& c) { titulo(c, 0).DataProtesto = dataDe(2025, 6, 9); },
         "Prazo de protesto de 100 dias acima do limite de 99 dias em remessa - Nosso número: 12345 / Seu número: "
         "NF-1001/1"},
        {"104", laCNAB240, [&](TcbCobranca& c) { titulo(c, 0).DataBaixa = dataDe(2027, 11, 26); },
         "Prazo de baixa de 1000 dias acima do limite de 999 dias em remessa - Nosso número: 12345 / Seu número: "
         "NF-1001/1"},
        {"104", laCNAB400, [&](TcbCobranca& c) { titulo(c, 2).Cedente->ContaBancaria->Banco.setCodigo("341"); },
         "Titulo não pertence ao banco 104 - Caixa Econ. Federal"},
        {"104", laCNAB400, [&](TcbCobranca& c) { titulo(c, 1).TipoOcorrencia = toRemessaBaixar; },
         "Ocorrência inválida em remessa - Nosso número: 12346 / Seu número: NF-1002/1"},
        {"104", laCNAB400, [&](TcbCobranca& c) { titulo(c, 0).DataVencimento = {}; },
         "Data de vencimento não informada em remessa - Nosso número: 12345 / Seu número: NF-1001/1"},
        {"275", laCNAB400, [](TcbCobranca&) {},
         "Geração de arquivo remessa não está disponível para o banco 275 - Banco Real S.A."},
        {"999", laCNAB400, [](TcbCobranca&) {},
         "Processamento de arquivos remessa / retorno para o banco 999 não está disponível"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        rtl::gravaArquivoTexto(arquivo(), {"anterior"});
        TcbCobranca cobranca;
        cobranca.NomeArquivo = arquivo();
        cobranca.LayoutArquivo = c.layout;
        preencheParaLayout(cobranca, c.banco);
        // Runs after the filling, since preencheParaLayout sets the occurrences for bank 104's
        // CNAB400 and would otherwise undo a row's change to toRemessaBaixar.
        c.ajusta(cobranca);
        EXPECT_EQ(mensagemDe([&] { cobranca.GerarRemessa(); }), c.mensagem);
        // The CR LF comes from gravaArquivoTexto, which ends the line it writes.
        EXPECT_EQ(leBytes(arquivo()), "anterior\r\n");
    }
}

// A bank that answers false, and bank 104 without a layout, write nothing.
TEST_F(Remessa, BancoQueRespondeNao) {
    // std::pair deduces const char* from the literals whatever their length, so both elements have
    // the same type, as the list needs.
    for (const auto& [banco, layout] : {std::pair{"237", laCNAB400}, std::pair{"104", laOutro}}) {
        rtl::gravaArquivoTexto(arquivo(), {"anterior"});
        TcbCobranca cobranca;
        cobranca.NomeArquivo = arquivo();
        cobranca.LayoutArquivo = layout;
        preencheTitulosExemplo(cobranca, banco);
        // False is an answer here and not an error: in contrast to the refusals above, nothing may
        // be thrown.
        EXPECT_FALSE(cobranca.GerarRemessa()) << banco;
        EXPECT_EQ(leBytes(arquivo()), "anterior\r\n");
    }
    // With no file there beforehand, a false answer must not create an empty one either.
    QFile::remove(arquivo());
    cobranca.LayoutArquivo = laOutro;
    preencheTitulosExemplo(cobranca, "104");
    EXPECT_FALSE(cobranca.GerarRemessa());
    EXPECT_FALSE(QFile::exists(arquivo()));
}
