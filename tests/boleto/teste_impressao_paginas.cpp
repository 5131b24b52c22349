// Slips drawn on pages at 96 dpi: what a reader decodes and how the bands
// fall on the pages.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "BoletoExemplo.h"
#include "boleto/cbCodigoBarra.h"

using namespace boleto;

namespace {

struct Layout {
    const char* nome;
    const char* banco;
    int cobrancaRegistrada;
};
constexpr Layout Layouts[] = {
    {"TBoleto", "341", 1}, {"TBoleto021", "021", 1}, {"TBoleto104", "104", 1}, {"TBoletoSemRegistro", "399", 0}};

void preencheDoLayout(TcbTitulo& t, const Layout& l) {
    preencheBoletoExemplo(t, l.banco);
    t.CobrancaRegistrada = l.cobrancaRegistrada;
    t.Cedente->LinhaDigitavelRecibPagador = "1";
}

// A PIX payload with a non-ASCII city, as a payer's app reads it.
const QString PayloadPix = QString::fromUtf8(
    "00020101021226850014br.gov.bcb.pix2563pix.exemplo.com.br/qr/v2/cobv/9d36b84fc70b478fb95c12729b90ca25"
    "520400005303986540512345802BR5913TRANSPORTES SJ6009SÃO PAULO62070503***6304B13F");

}  // namespace

TEST(BoletoPaginas, CodigoDeBarrasLidoEmCadaLayout) {
    for (const Layout& l : Layouts) {
        TcbTitulo t;
        preencheDoLayout(t, l);
        const QByteArray codigo = t.CodigoBarra()->Codigo.toLatin1();
        ASSERT_EQ(codigo.size(), 44);
        const relatorio::Documento doc = t.boletoPreenchido()->prepara();
        ASSERT_EQ(doc.paginas.size(), 1u) << l.nome;
        EXPECT_EQ(lidoPeloZbar(relatorio::imagemDaPagina(doc, 0), {"-Sdisable", "-Si25.enable"}), codigo + '\n')
            << l.nome;
    }
}

TEST(BoletoPaginas, QRCodeLidoComOsBytesDoPayload) {
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    t.ImprimeFichaRegistro = tSim;
    t.EmissaoQrCode->Gerar = 1;
    t.QRCodePix->QrCode = PayloadPix;
    const relatorio::Documento doc = t.boletoPreenchido()->prepara();
    ASSERT_EQ(doc.paginas.size(), 1u);
    // One QR code per lower band, each exactly the payload's UTF-8 bytes (no byte-order mark).
    const QByteArray bytes = PayloadPix.toUtf8();
    EXPECT_EQ(lidoPeloZbar(relatorio::imagemDaPagina(doc, 0), {"-Sdisable", "-Sqrcode.enable", "-Sbinary"}),
              bytes + bytes + bytes);
}

TEST(BoletoPaginas, PaginasPorLayout) {
    struct Partes {
        bool entrega, registro;
    };
    struct Caso {
        const char* layout;
        Partes partes;
        size_t paginas;
    };
    // The lower three bands of 104 and of the unregistered layout are taller
    // than the page below its top margin: the compensation slip goes on.
    const Caso casos[] = {
        {"TBoleto", {false, false}, 1},
        {"TBoleto", {true, false}, 1},
        {"TBoleto", {false, true}, 1},
        {"TBoleto", {true, true}, 2},
        {"TBoleto021", {false, false}, 1},
        {"TBoleto021", {true, false}, 1},
        {"TBoleto021", {false, true}, 1},
        {"TBoleto021", {true, true}, 2},
        {"TBoleto104", {false, false}, 1},
        {"TBoleto104", {true, false}, 1},
        {"TBoleto104", {false, true}, 2},
        {"TBoleto104", {true, true}, 2},
        {"TBoletoSemRegistro", {false, false}, 1},
        {"TBoletoSemRegistro", {true, false}, 1},
        {"TBoletoSemRegistro", {false, true}, 2},
        {"TBoletoSemRegistro", {true, true}, 2},
    };
    for (const Caso& c : casos) {
        const Layout& l = *std::find_if(std::begin(Layouts), std::end(Layouts), [&](const Layout& x) {
            return QLatin1String(x.nome) == QLatin1String(c.layout);
        });
        TcbTitulo t;
        preencheDoLayout(t, l);
        t.ImprimeComprovanteEntrega = c.partes.entrega ? aSim : aNao;
        t.ImprimeFichaRegistro = c.partes.registro ? tSim : tNao;
        const relatorio::Documento doc = t.boletoPreenchido()->prepara();
        EXPECT_EQ(doc.paginas.size(), c.paginas) << c.layout << " " << c.partes.entrega << c.partes.registro;
        // The bar code is always read on the last page.
        EXPECT_EQ(
            lidoPeloZbar(relatorio::imagemDaPagina(doc, int(doc.paginas.size()) - 1), {"-Sdisable", "-Si25.enable"}),
            t.CodigoBarra()->Codigo.toLatin1() + '\n')
            << c.layout;
    }
    // Any three bands of the general layout fit one page: here the delivery
    // receipt, the registration copy and the compensation slip.
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    t.ImprimeComprovanteEntrega = aSim;
    t.ImprimeFichaRegistro = tSim;
    auto b = t.boletoPreenchido();
    b->QRSubDetail1.ativa = false;
    EXPECT_EQ(b->prepara().paginas.size(), 1u);
}

TEST(BoletoPaginas, CompensacaoLogoAbaixoDoRecibo) {
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    const relatorio::Documento doc = t.boletoPreenchido()->prepara();
    ASSERT_EQ(doc.paginas.size(), 1u);
    const double mmPorPixel = 25.4 / 96;
    int barras = 0;
    for (const relatorio::Desenho& d : doc.paginas[0].desenhos)
        if (auto* img = std::get_if<relatorio::DesenhoImagem>(&d);
            img && std::abs(img->caixa.width() - 415 * mmPorPixel) < 0.01) {
            ++barras;
            EXPECT_NEAR(img->caixa.top(), 5 + (367 + 316) * mmPorPixel, 0.01);
            EXPECT_NEAR(img->caixa.left(), 10, 0.01);
        }
    EXPECT_EQ(barras, 1);
}

// Pictures of one slip per layout (delivery receipt, payer's receipt and
// compensation slip) for a person to look at: build/.../capturas.
TEST(BoletoPaginas, CapturasDeUmBoletoPorLayout) {
    const QString pasta = QStringLiteral(KAVRO_BINARIOS "/capturas");
    ASSERT_TRUE(QDir().mkpath(pasta));
    for (const Layout& l : Layouts) {
        TcbTitulo t;
        preencheDoLayout(t, l);
        t.ImprimeComprovanteEntrega = aSim;
        t.Cedente->EnderecoCedente = "Rua das Flores, 100 - Centro - São Paulo/SP - 01310-100";
        t.SacadoAvalista->Nome = "Fomento Paulista S.A.";
        t.SacadoAvalista->NumeroCPFCGC = "11222333000181";
        t.GeraObsevacaoPadraoVariaveis = 1;
        t.ValorMoraJuros = rtl::Currency::deCentavos(41);
        t.DataMoraJuros = rtl::TDateTime::EncodeDate(2025, 3, 2);
        t.DataProtesto = rtl::TDateTime::EncodeDate(2025, 3, 15);
        t.Parcela = "1/3";
        t.Cedente->Endereco.Rua = "Rua das Flores, 100 - Centro";
        t.Cedente->Endereco.Complemento = "01310-100 - São Paulo/SP";
        if (QLatin1String(l.banco) == "341") {
            t.EmissaoQrCode->Gerar = 1;
            t.QRCodePix->QrCode = PayloadPix;
        }
        const relatorio::Documento doc = t.boletoPreenchido()->prepara();
        ASSERT_EQ(doc.paginas.size(), 1u);
        const QImage pagina = relatorio::imagemDaPagina(doc, 0);
        EXPECT_EQ(pagina.size(), QSize(794, 1123));
        EXPECT_TRUE(pagina.save(pasta + QStringLiteral("/boleto_%1.png").arg(QLatin1String(l.nome))));
    }
}
