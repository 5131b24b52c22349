// Pictures of a title's slip: the whole first page of the general layout and
// the compensation slip cut out of its page, black and white.
#include <gtest/gtest.h>

#include <QDir>
#include <vector>

#include "BoletoExemplo.h"
#include "boleto/cbCodigoBarra.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

using namespace boleto;
using rtl::TDateTime;

namespace {

// The processing date printed on the slips is the clock's: one day for every
// picture a test compares.
struct RelogioFixo {
    TDateTime::Relogio anterior =
        TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30)); });
    ~RelogioFixo() { TDateTime::trocaRelogio(anterior); }
};

// zbarimg reading the slip's interleaved 2 of 5 alone.
QStringList intercalado() { return {QStringLiteral("-Sdisable"), QStringLiteral("-Si25.enable")}; }

// The widths of a bar code's bars and spaces, from its first bar to its
// last, along the first row that repeats for 40 rows and crosses more than 80
// bars; empty when the picture has none.
std::vector<int> largurasDasBarras(const QImage& imagem) {
    const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    const auto linha = [&cinza](int y) {
        return QByteArray(reinterpret_cast<const char*>(cinza.constScanLine(y)), cinza.width());
    };
    for (int y = 0; y + 40 <= cinza.height(); ++y) {
        const QByteArray l = linha(y);
        bool repete = true;
        for (int k = 1; k < 40 && repete; ++k) repete = linha(y + k) == l;
        if (!repete) continue;
        const auto escuro = [&l](qsizetype x) { return uchar(l[x]) < 128; };
        qsizetype primeira = 0, ultima = l.size() - 1;
        while (primeira < l.size() && !escuro(primeira)) ++primeira;
        while (ultima > primeira && !escuro(ultima)) --ultima;
        if (primeira >= l.size()) continue;
        std::vector<int> larguras;
        int barras = 0;
        for (qsizetype x = primeira; x <= ultima;) {
            qsizetype fim = x;
            while (fim <= ultima && escuro(fim) == escuro(x)) ++fim;
            larguras.push_back(int(fim - x));
            barras += escuro(x);
            x = fim;
        }
        if (barras > 80) return larguras;
    }
    return {};
}

void guardaImagem(const QImage& imagem, const QString& nome) {
    const QString pasta = QStringLiteral(KAVRO_BINARIOS "/capturas");
    QDir().mkpath(pasta);
    imagem.save(pasta + u'/' + nome);
}

}  // namespace

TEST(BoletoImagem, PaginaInteiraEmPretoEBrancoComOCodigoDeBarrasLegivel) {
    RelogioFixo relogio;
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    const QImage imagem = t.ImagemBoleto();
    guardaImagem(imagem, QStringLiteral("boleto_imagem.png"));
    EXPECT_EQ(imagem.size(), QSize(794, 1123));
    EXPECT_EQ(imagem.depth(), 1);
    EXPECT_EQ(imagem.format(), QImage::Format_Mono);
    EXPECT_EQ(lidoPeloZbar(imagem, intercalado()), t.CodigoBarra()->Codigo.toLatin1() + '\n');
    // The page the slip prints, in black and white: the general layout serves this bank.
    const QImage pagina = relatorio::imagemDaPagina(t.boletoPreenchido()->prepara(), 0);
    EXPECT_EQ(imagem, pagina.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither));
}

TEST(BoletoImagem, BancosComLayoutProprioSaemNoLayoutGeral) {
    RelogioFixo relogio;
    for (const char* banco : {"104", "021"}) {
        SCOPED_TRACE(banco);
        TcbTitulo t;
        preencheBoletoExemplo(t, banco);
        const QImage imagem = t.ImagemBoleto();
        EXPECT_EQ(imagem.size(), QSize(794, 1123));
        EXPECT_EQ(lidoPeloZbar(imagem, intercalado()), t.CodigoBarra()->Codigo.toLatin1() + '\n');
        // Not the bank's own layout, which is what the slip prints.
        const QImage doBanco = relatorio::imagemDaPagina(t.boletoPreenchido()->prepara(), 0);
        EXPECT_NE(imagem, doBanco.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither));
    }
}

TEST(BoletoImagem, FichaDeCompensacaoRecortadaDaSuaPagina) {
    RelogioFixo relogio;
    struct Caso {
        const char* nome;
        TImprimeComprovanteEntrega entrega;
        TImprimeFichaRegistro registro;
        int altura;  // 5 pixels above the band to the page's bottom, one row more
    };
    const Caso casos[] = {
        {"ficha_registro", aNao, tSim, 404},  // band at 725: the page's picture below 720
        {"padrao", aNao, tNao, 743},          // band at 386, right under the payer's receipt
        {"quatro_partes", aSim, tSim, 1110},  // band at the top of the second page, 19
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TcbTitulo t;
        preencheBoletoExemplo(t, "341");
        t.ImprimeComprovanteEntrega = c.entrega;
        t.ImprimeFichaRegistro = c.registro;
        const QImage ficha = t.ImagemFichaCompensacao();
        guardaImagem(ficha, QStringLiteral("boleto_ficha_%1.png").arg(QLatin1String(c.nome)));
        EXPECT_EQ(ficha.size(), QSize(794, c.altura));
        EXPECT_EQ(ficha.depth(), 1);
        // The whole slip, bar code included, also when it went to the second page.
        // The stretch to the page's width leaves every bar and space of the
        // code at its own whole pixels, so that any reader takes it.
        const std::vector<int> barras = largurasDasBarras(t.CodigoBarra()->Imagem());
        ASSERT_EQ(barras.size(), 4u + 22 * 10 + 3);  // start, 22 pairs of digits, stop
        EXPECT_EQ(largurasDasBarras(ficha), barras);
        const QByteArray codigo = t.CodigoBarra()->Codigo.toLatin1() + '\n';
        EXPECT_EQ(lidoPeloZbar(ficha, intercalado()), codigo);
        EXPECT_EQ(lidoPeloZbar(ficha), codigo);
    }
}

TEST(BoletoImagem, FalhaNoPreenchimentoNaoDaImagem) {
    TcbTitulo t;
    preencheBoletoExemplo(t, "341");
    t.NossoNumero = "000";
    try {
        (void)t.ImagemBoleto();
        FAIL() << "deu imagem";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Nosso Número em branco ou Inválido (000)!");
    }
    EXPECT_THROW((void)t.ImagemFichaCompensacao(), rtl::Exception);
}
