/*
 * Checks the report engine from layout to output. Each test builds a Relatorio from bands and
 * elements, calls prepara() to get a Documento of pages with drawings, and then inspects those
 * drawings, the text of a saved PDF or the pixels of a page image. The list tests cover paging,
 * groups, totals and rows taken from a query. The fixed-layout tests cover band positions, exact
 * pixel placement, lookup by name and drawing order. Data sources are attached by address, so they
 * must outlive the call to prepara().
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"

#include "plataforma/relatorio/FonteDados.h"
#include "plataforma/relatorio/Relatorio.h"
#include "plataforma/relatorio/Saida.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/RelatorioExemplo.h"

using namespace relatorio;
using namespace relatorio::exemplo;
using ::testing::HasSubstr;

namespace {

// Every text drawn, with its page, in drawing order.
struct TextoDesenhado {
    // Counted from zero, unlike the page number printed on the report.
    int pagina;
    QString texto;
    // In millimetres from the page corner, margins included, whatever unit the layout uses.
    QRectF caixa;
};
// Other kinds of drawing are skipped. The lines of a wrapped text are joined with a space, so
// tests can compare the text without knowing where it broke.
std::vector<TextoDesenhado> textos(const Documento& d) {
    std::vector<TextoDesenhado> r;
    for (size_t p = 0; p < d.paginas.size(); ++p)
        for (const Desenho& x : d.paginas[p].desenhos)
            if (auto* t = std::get_if<DesenhoTexto>(&x)) r.push_back({int(p), t->linhas.join(u' '), t->caixa});
    return r;
}
// Returns the first exact match, or null when the text was not drawn. The pointer goes into the
// given vector, so the vector must outlive it and must not be a temporary.
const TextoDesenhado* acha(const std::vector<TextoDesenhado>& ts, const QString& texto) {
    for (const auto& t : ts)
        if (t.texto == texto) return &t;
    return nullptr;
}

TEST(RelatorioLista, PdfTemCabecalhoTodasAsLinhasPaginasETotalEmOrdem) {
    Lista lista(60);
    const Documento doc = lista.r.prepara();
    ASSERT_EQ(doc.paginas.size(), 2u);

    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("lista.pdf"));
    gravaPdf(doc, caminho);
    // Qt reports the rights of the current user beside those of the owner, so the user bits are
    // masked out first. What remains must be read and write for the owner, with nothing for group
    // or others.
    EXPECT_EQ(QFile::permissions(caminho) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The extracted text separates pages with a form feed. Empty parts are dropped, so a trailing
    // separator adds no page.
    const QStringList paginas = textoDoPdf(caminho).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(paginas.size(), 2);

    for (int p = 0; p < 2; ++p) {
        const std::string texto = paginas[p].simplified().toStdString();
        SCOPED_TRACE("página " + std::to_string(p + 1));
        EXPECT_THAT(texto, HasSubstr("Relação Inconsistências Contabilização"));
        EXPECT_THAT(texto, HasSubstr("Empresa: 1 - EMPRESA MODELO"));
        EXPECT_THAT(texto, HasSubstr("Chave"));
        EXPECT_THAT(texto, HasSubstr("Descrição"));
        EXPECT_THAT(texto, HasSubstr("Emissão: 14/12/2026"));
        EXPECT_THAT(texto, HasSubstr(QStringLiteral("Página %1 de 2").arg(p + 1).toStdString()));
        EXPECT_EQ(paginas[p].indexOf(QStringLiteral("Relação")) < paginas[p].indexOf(QStringLiteral("Linha")), true);
    }
    EXPECT_THAT(paginas[0].toStdString(), ::testing::Not(HasSubstr("Total:")));

    // Every row once, in order, then the total; the grown description keeps
    // all its words and pushes the next row down.
    const QString tudo = paginas[0] + paginas[1];
    // Starting at -1 makes the first comparison also reject a row that was not found, since
    // indexOf returns -1 then.
    qsizetype anterior = -1;
    for (int i = 1; i <= 60; ++i) {
        // The number is padded to two digits, so no key is the beginning of another: "Linha 1"
        // would also match "Linha 10".
        const QString chave = QStringLiteral("Linha %1").arg(i, 2, 10, QLatin1Char('0'));
        const qsizetype pos = tudo.indexOf(chave);
        ASSERT_GT(pos, anterior) << chave.toStdString();
        EXPECT_EQ(tudo.indexOf(chave, pos + 1), -1) << chave.toStdString();
        // The space after the number has the same purpose for the unpadded document code: "DOC-1 "
        // does not match "DOC-10". Looking at only 80 characters from the key ties the code to its
        // own row.
        EXPECT_THAT(tudo.mid(pos, 80).toStdString(), HasSubstr(QStringLiteral("DOC-%1 ").arg(i).toStdString()));
        anterior = pos;
    }
    // This word closes the long description of row 30, so it must fall between the keys of rows 30
    // and 31.
    const qsizetype fim = tudo.indexOf(QStringLiteral("fimdamensagem"));
    EXPECT_GT(fim, tudo.indexOf(QStringLiteral("Linha 30")));
    EXPECT_LT(fim, tudo.indexOf(QStringLiteral("Linha 31")));
    // The sum of 1 to 60 is 60 * 61 / 2 = 1830.
    EXPECT_GT(tudo.indexOf(QStringLiteral("Total: 1830")), tudo.indexOf(QStringLiteral("Linha 60")));
}

TEST(RelatorioLista, PdfEmPastaInexistenteFalhaSemDeixarArquivo) {
    Lista lista(3);
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("nao/existe/lista.pdf"));
    EXPECT_THROW(gravaPdf(lista.r.prepara(), caminho), rtl::Exception);
    EXPECT_FALSE(QFile::exists(caminho));
}

TEST(RelatorioLista, GruposSomamSuasLinhasEOSumarioTodas) {
    FonteDadosLista dados({QStringLiteral("UF"), QStringLiteral("VALOR")});
    // Rows of the same UF are adjacent, giving three groups of two, one and two rows.
    for (auto [uf, valor] : {std::pair{"ES", 10}, {"ES", 5}, {"MG", 7}, {"SP", 1}, {"SP", 2}})
        dados.adiciona({QString::fromLatin1(uf), valor});
    Relatorio r;
    r.fonteDados = &dados;
    r.campoGrupo = QStringLiteral("UF");
    r.adicionaFaixa(TipoFaixa::CabecalhoGrupo, 5).adicionaCampo({}, {0, 0, 20, 5}, QStringLiteral("UF"));
    r.adicionaFaixa(TipoFaixa::Detalhe, 5).adicionaCampo({}, {0, 0, 20, 5}, QStringLiteral("VALOR"));
    auto& rodape = r.adicionaFaixa(TipoFaixa::RodapeGrupo, 5);
    // The same element type gives different results by band. In the group footer it starts again
    // for each group (10 + 5 = 15, then 7, then 1 + 2 = 3), while in the summary it covers every
    // row (25).
    auto& soma = rodape.adiciona<Total>({}, {0, 0, 40, 5});
    soma.campo = QStringLiteral("VALOR");
    soma.prefixo = QStringLiteral("soma ");
    rodape.adicionaCampo({}, {50, 0, 20, 5}, QStringLiteral("UF"));  // the group's last row, not the next one's
    auto& sumario = r.adicionaFaixa(TipoFaixa::Sumario, 5);
    auto& geral = sumario.adiciona<Total>({}, {0, 0, 40, 5});
    geral.campo = QStringLiteral("VALOR");
    geral.prefixo = QStringLiteral("geral ");
    // A count needs no field: it prints 5, the number of rows.
    auto& linhas = sumario.adiciona<Total>({}, {50, 0, 40, 5});
    linhas.operacao = Total::Operacao::Contagem;
    linhas.prefixo = QStringLiteral("linhas ");

    QStringList impresso;
    for (const auto& t : textos(r.prepara())) impresso << t.texto;
    EXPECT_EQ(impresso, (QStringList{"ES", "10", "5", "soma 15", "ES", "MG", "7", "soma 7", "MG", "SP", "1", "2",
                                     "soma 3", "SP", "geral 25", "linhas 5"}));
}

TEST(RelatorioLista, ImprimeAsLinhasDeUmaConsulta) {
    apoio::BancoTeste banco;
    bd::TDatabase db;
    // The query finds the connection through this name, so both objects must use the same one.
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    db.adotaHandle(banco.abreConexao());
    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT 'A' AS CHAVE, 1 AS VALOR UNION ALL SELECT 'B', 2 UNION ALL SELECT 'C', 3"));
    q.Open();
    // The cursor is moved off the first row to show two things: the copy still includes row A, and
    // the query is left on row 2 afterwards.
    q.SetRecNo(2);
    const FonteDadosLista dados = FonteDadosLista::daConsulta(q);
    EXPECT_EQ(q.RecNo(), 2);

    Relatorio r;
    r.fonteDados = &dados;
    // The name is in lower case while the column is CHAVE, so field lookup must ignore case.
    r.adicionaFaixa(TipoFaixa::Detalhe, 5).adicionaCampo({}, {0, 0, 20, 5}, QStringLiteral("chave"));
    auto& soma = r.adicionaFaixa(TipoFaixa::Sumario, 5).adiciona<Total>({}, {0, 0, 20, 5});
    soma.campo = QStringLiteral("VALOR");
    QStringList impresso;
    for (const auto& t : textos(r.prepara())) impresso << t.texto;
    EXPECT_EQ(impresso, (QStringList{"A", "B", "C", "6"}));
}

// ------------------------------------------------------- fixed-position layouts

// Four bands of a slip, in 96-dpi pixels, as a slip layout stacks them.
struct QuatroFaixas {
    Relatorio r;
    QuatroFaixas() {
        r.unidade = Unidade::Pixel96;
        r.margensMm = QMarginsF(10, 5, 10, 0);
        const std::pair<TipoFaixa, double> faixas[] = {
            {TipoFaixa::Titulo, 187}, {TipoFaixa::Detalhe, 367}, {TipoFaixa::Detalhe, 339}, {TipoFaixa::Sumario, 378}};
        int n = 0;
        for (auto [tipo, altura] : faixas) {
            // Each band gets a text equal to its own name at its top left corner, so finding the
            // text reveals the page and position of the band.
            const QString nome = QStringLiteral("faixa%1").arg(++n);
            r.adicionaFaixa(tipo, altura, nome).adicionaTexto(nome, {0, 0, 100, 14}, nome);
        }
    }
};

TEST(RelatorioFixo, FaixasInteirasPassamParaAProximaPagina) {
    struct Caso {
        std::vector<int> desligadas;
        std::vector<int> paginaDeCada;  // -1: not printed
    };
    // Switching off band 1 is the tight case: 367 + 339 + 378 = 1084 px, against about 1104 px
    // left on a page of 1123 px after the 5 mm top margin, so everything fits on one page. With
    // all four bands, the first three take 893 px and the last moves whole to the next page.
    const Caso casos[] = {
        {{}, {0, 0, 0, 1}},  // 187 + 367 + 339 + 378 px do not fit under the 5 mm margin
        {{1, 3}, {-1, 0, -1, 0}}, {{1}, {-1, 0, 0, 0}}, {{2}, {0, -1, 0, 0}},
        {{3}, {0, 0, -1, 0}},     {{4}, {0, 0, 0, -1}},
    };
    for (const Caso& c : casos) {
        QuatroFaixas q;
        for (int d : c.desligadas) q.r.faixa(QStringLiteral("faixa%1").arg(d)).ativa = false;
        const auto ts = textos(q.r.prepara());
        double topoEsperado = 5;  // mm: each band starts where the one above it ended
        int paginaAnterior = 0;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(QStringLiteral("faixa%1, desligadas %2").arg(i + 1).arg(c.desligadas.size()).toStdString());
            const auto* t = acha(ts, QStringLiteral("faixa%1").arg(i + 1));
            // A band that is off takes no space, so the expected top is not advanced for it.
            if (c.paginaDeCada[size_t(i)] < 0) {
                EXPECT_EQ(t, nullptr);
                continue;
            }
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->pagina, c.paginaDeCada[size_t(i)]);
            if (t->pagina != paginaAnterior) topoEsperado = 5;
            EXPECT_NEAR(t->caixa.top(), topoEsperado, 1e-9);
            EXPECT_NEAR(t->caixa.left(), 10, 1e-9);
            // Pixels at 96 dpi become millimetres here. Band 1 is 187 px, or about 49.48 mm, so
            // band 2 is expected at about 54.48 mm.
            topoEsperado += q.r.faixa(QStringLiteral("faixa%1").arg(i + 1)).altura * 25.4 / 96;
            paginaAnterior = t->pagina;
        }
    }
}

// Splits at mid-grey, so pixels softened by antialiasing still count as one side or the other.
bool escuro(QRgb c) { return qGray(c) < 128; }

TEST(RelatorioFixo, ImagemDaPaginaDesenhaRegrasFigurasETextoNoLugar) {
    Relatorio r;
    r.unidade = Unidade::Pixel96;
    r.margensMm = QMarginsF(10, 5, 10, 0);
    auto& f = r.adicionaFaixa(TipoFaixa::Titulo, 200);
    f.adicionaLinha({}, {0, 36, 718, 2});
    f.adicionaLinha({}, {512, 37, 1, 60});
    // A bar-code-like picture with bars 1, 2 and 3 pixels wide must land
    // pixel for pixel.
    QImage barras(60, 20, QImage::Format_RGB32);
    barras.fill(Qt::white);
    // Each bar is followed by a gap of its own width, and the width then goes 1, 2, 3 and back to
    // 1. The bars start at 0, 2, 6 and 12, so the pattern repeats every 12 pixels and fills the 60
    // exactly.
    for (int x = 0, largura = 1; x + largura <= barras.width(); x += 2 * largura, largura = largura % 3 + 1)
        for (int c = x; c < x + largura; ++c)
            for (int y = 0; y < barras.height(); ++y) barras.setPixel(c, y, qRgb(0, 0, 0));
    auto& img = f.adicionaImagem(QStringLiteral("imgCodigoBarras"), {100, 120, 415, 49}, barras);
    // The box is 415 by 49 but the picture only 60 by 20. Without stretching it must keep its own
    // size at the top left corner of the box; scaling would blur or widen the bars.
    img.esticar = false;
    auto& caixa = f.adiciona<Retangulo>({}, {300, 40, 50, 30});
    caixa.preenchimento = Qt::black;
    Fonte grande;
    grande.tamanho = 18;
    grande.negrito = true;
    f.adicionaTexto(QStringLiteral("txtCortado"), {600, 60, 40, 30}, QStringLiteral("WWWWWWWWWW"), grande);
    auto& oculto = f.adicionaTexto(QStringLiteral("txtOculto"), {0, 150, 700, 40}, QStringLiteral("WWWWWW"), grande);
    oculto.visivel = false;

    const Documento doc = r.prepara();
    const QImage pagina = imagemDaPagina(doc, 0);
    // An A4 page of 210 by 297 mm at 96 dpi, rounded to whole pixels.
    ASSERT_EQ(pagina.size(), QSize(794, 1123));

    // The band starts at 10 mm and 5 mm: 37.8 and 18.9 pixels.
    const int x0 = 38, y0 = 19;
    // The margin is added before rounding: 18.9 + 36 = 54.9 gives row 55. The rule is 2 px thick,
    // so rows 55 and 56 are dark while 54 and 57 are not.
    const int yRegra = int(std::lround(5 / 25.4 * 96 + 36));
    for (int x : {x0, x0 + 400, x0 + 717}) {
        EXPECT_FALSE(escuro(pagina.pixel(x, yRegra - 1)));
        EXPECT_TRUE(escuro(pagina.pixel(x, yRegra)));
        EXPECT_TRUE(escuro(pagina.pixel(x, yRegra + 1)));
        EXPECT_FALSE(escuro(pagina.pixel(x, yRegra + 2)));
    }
    EXPECT_TRUE(escuro(pagina.pixel(x0 + 512, y0 + 60)));
    EXPECT_FALSE(escuro(pagina.pixel(x0 + 511, y0 + 60)));
    EXPECT_FALSE(escuro(pagina.pixel(x0 + 513, y0 + 60)));
    EXPECT_EQ(pagina.copy(x0 + 100, y0 + 120, barras.width(), barras.height()), barras);
    EXPECT_TRUE(escuro(pagina.pixel(x0 + 325, y0 + 55)));

    // The text is drawn inside its box and cut at its edges; the hidden one
    // is not drawn at all.
    int dentro = 0, fora = 0, oculta = 0;
    // The scanned area is wider than the text box on every side but holds no other element, so a
    // dark pixel outside the box can only be text that was not cut.
    for (int y = y0 + 40; y < y0 + 110; ++y)
        for (int x = x0 + 580; x < x0 + 718; ++x) {
            const bool naCaixa = x >= x0 + 600 && x < x0 + 640 && y >= y0 + 60 && y < y0 + 90;
            if (escuro(pagina.pixel(x, y))) ++(naCaixa ? dentro : fora);
        }
    // The picture ends at row 140 of the band because it is not stretched, so the area of the
    // hidden text should be blank.
    for (int y = y0 + 150; y < y0 + 190; ++y)
        for (int x = x0; x < x0 + 700; ++x) oculta += escuro(pagina.pixel(x, y));
    // Requires a real amount of ink in the box; otherwise a text that was never drawn would pass
    // the check for pixels outside it.
    EXPECT_GT(dentro, 100);
    EXPECT_EQ(fora, 0);
    EXPECT_EQ(oculta, 0);
}

TEST(RelatorioFixo, ElementosSaoAchadosPorNomeUnico) {
    Relatorio r;
    auto& f = r.adicionaFaixa(TipoFaixa::Detalhe, 10, QStringLiteral("bandDetalhe"));
    f.adicionaTexto(QStringLiteral("txtNossoNumero3"), {0, 0, 10, 5}, {});
    f.adicionaImagem(QStringLiteral("imgCodigoBarras3"), {0, 0, 10, 5});
    f.adicionaLinha({}, {0, 5, 10, 1});
    f.adicionaLinha({}, {0, 6, 10, 1});  // anonymous elements never clash

    EXPECT_EQ(&r.texto(QStringLiteral("txtNossoNumero3")).faixa(), &f);
    EXPECT_EQ(&r.faixa(QStringLiteral("bandDetalhe")), &f);
    // Each action must throw with exactly this message. The cases are an unknown name, a known
    // name of another element type, a repeated name and an unknown band.
    const std::pair<std::function<void()>, QString> erros[] = {
        {[&] { r.texto(QStringLiteral("txtNossoNumero9")); },
         "Elemento \"txtNossoNumero9\" não encontrado no relatório."},
        {[&] { r.texto(QStringLiteral("imgCodigoBarras3")); },
         "O elemento \"imgCodigoBarras3\" do relatório não é do tipo pedido."},
        {[&] { f.adicionaTexto(QStringLiteral("txtNossoNumero3"), {}, {}); },
         "Já existe um elemento chamado \"txtNossoNumero3\" no relatório."},
        {[&] { r.faixa(QStringLiteral("QRSubDetail1")); }, "Faixa \"QRSubDetail1\" não encontrada no relatório."},
    };
    for (const auto& [acao, mensagem] : erros) {
        try {
            acao();
            ADD_FAILURE() << "sem erro: " << mensagem.toStdString();
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), mensagem);
        }
    }
}

TEST(RelatorioFixo, OrdemDeDesenhoMudaAoTrazerParaFrente) {
    Relatorio r;
    auto& f = r.adicionaFaixa(TipoFaixa::Detalhe, 10);
    f.adicionaTexto(QStringLiteral("a"), {0, 0, 10, 5}, QStringLiteral("a"));
    f.adicionaTexto(QStringLiteral("b"), {0, 0, 10, 5}, QStringLiteral("b"));
    f.adicionaTexto(QStringLiteral("c"), {0, 0, 10, 5}, QStringLiteral("c"));
    // Drawing starts in the order of addition, and later elements cover earlier ones. Moving a to
    // the front gives b, c, a; sending c to the back then gives c, b, a.
    r.texto(QStringLiteral("a")).trazerParaFrente();
    r.texto(QStringLiteral("c")).enviarParaTras();
    QStringList ordem;
    for (const auto& t : textos(r.prepara())) ordem << t.texto;
    EXPECT_EQ(ordem, (QStringList{"c", "b", "a"}));
}

}  // namespace
