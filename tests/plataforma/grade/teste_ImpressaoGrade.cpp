// The printed grid's columns, checked on the PDF's own text positions
// (pdftotext -bbox): every word inside its column's box, so no text is cut
// and none runs into its neighbour.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/relatorio/Saida.h"
#include "plataforma/ui/ModeloGrade.h"
#include "plataforma/ui/SaidaGrade.h"
#include "tests/apoio/BancoTeste.h"

namespace {

// One word as printed, with its box in the unit the document's own boxes use, so the two can be
// compared directly.
struct Palavra {
    QString texto;
    QRectF caixaMm;
};

// The words of the PDF's first page with their boxes, in millimetres.
std::vector<Palavra> palavrasDoPdf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. If the tool fails,
    // the list comes back without words and the callers' searches fail too.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // The groups are left, top, right, bottom and text. The text runs up to the next "<", which is
    // safe to stop at because a "<" within a word is written as an entity.
    static const QRegularExpression palavra(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Palavra> r;
    // PDF positions are in points, 72 to the inch: 72 points give 25.4 mm, one point about 0.35
    // mm.
    constexpr double mmPorPonto = 25.4 / 72;
    for (auto m = palavra.globalMatch(html); m.hasNext();) {
        const auto g = m.next();
        const QPointF de(g.captured(1).toDouble() * mmPorPonto, g.captured(2).toDouble() * mmPorPonto);
        const QPointF ate(g.captured(3).toDouble() * mmPorPonto, g.captured(4).toDouble() * mmPorPonto);
        // Reading the text as HTML turns entities back into characters, so "&amp;" becomes "&".
        r.push_back({QTextDocumentFragment::fromHtml(g.captured(5)).toPlainText(), QRectF(de, ate)});
    }
    return r;
}

// The inconsistent orders' list as the routing window prints it, with its
// long reasons and names.
class ImpressaoGrade : public ::testing::Test {
protected:
    ImpressaoGrade() {
        // The second order has no SEQUENCIAL_ROMANEIO, so one cell is printed empty. The accented
        // names check that the text survives the way through the PDF.
        banco.executa(QStringLiteral(
            "CREATE TABLE PEDIDO (SEQUENCIAL_PEDIDO INTEGER, SEQUENCIAL_ROMANEIO INTEGER, SITUACAO_SINTEGRA "
            "VARCHAR2(60),"
            " RAZAO_SOCIAL VARCHAR2(300), NOME_FANTAZIA VARCHAR2(60), BAIRRO VARCHAR2(60), CIDADE VARCHAR2(60),"
            " REPRESENTANTE VARCHAR2(60), DESCRICAO_SETOR_ENTREGA VARCHAR2(60), TOTAL_PESO NUMBER, TOTAL_QTDE NUMBER);"
            "INSERT INTO PEDIDO VALUES (100007, 4521, 'Bloqueado na SEFAZ', 'Cantina e Pizzaria Bella Napoli Ltda',"
            " 'Cantina Bella Napoli', 'Jardim Chapadão', 'Campinas', 'Representante Norte', 'Setor 12', 1234.5, 12);"
            "INSERT INTO PEDIDO VALUES (100012, NULL, 'Cliente sem coordenadas', 'Açougue São José',"
            " 'São José', 'Centro', 'Hortolândia', 'Representante Sul', 'Setor 3', 98765.25, 3);"));
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.adotaHandle(banco.abreConexao());
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("SELECT * FROM PEDIDO ORDER BY SEQUENCIAL_PEDIDO"));
        q.Open();
        const auto coluna = [](const char* campo, const char* titulo) {
            ui::ColunaGrade c;
            c.campo = QString::fromLatin1(campo);
            // Titles carry accents and are read as UTF-8; field names are plain ASCII.
            c.titulo = QString::fromUtf8(titulo);
            return c;
        };
        modelo.defineColunas({coluna("SEQUENCIAL_PEDIDO", "Pedido"), coluna("SEQUENCIAL_ROMANEIO", "Romaneio"),
                              coluna("SITUACAO_SINTEGRA", "Motivo"), coluna("RAZAO_SOCIAL", "Razão Social"),
                              coluna("NOME_FANTAZIA", "Nome Fantasia"), coluna("BAIRRO", "Bairro"),
                              coluna("CIDADE", "Cidade"), coluna("REPRESENTANTE", "Vendedor"),
                              coluna("DESCRICAO_SETOR_ENTREGA", "Setor Entrega"), coluna("TOTAL_PESO", "Peso"),
                              coluna("TOTAL_QTDE", "Volumes")});
    }
    ~ImpressaoGrade() override {
        q.Close();
        db.liberaHandle();
    }

    // The printed first page: every word of it, each inside one column's box
    // (the boxes the titles are printed in, across the page's height).
    std::vector<Palavra> imprimeEConfere() {
        const relatorio::Documento doc = ui::documentoDaGrade(visao, {.titulo = QStringLiteral("Inconsistentes")});
        const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
        relatorio::gravaPdf(doc, pdf);
        // With this variable set, the page is also saved as a picture to look at; the checks are
        // the same either way.
        if (const QString destino = qEnvironmentVariable("KAVRO_CAPTURA_IMPRESSAO"); !destino.isEmpty())
            relatorio::imagemDaPagina(doc, 0, 110).save(destino);

        std::vector<QRectF> colunas;
        // Column titles are recognised by their bold font alone. Any other bold text on the page
        // would be taken for a column, which the count of 11 below would reveal.
        for (const auto& d : doc.paginas.at(0).desenhos)
            if (const auto* t = std::get_if<relatorio::DesenhoTexto>(&d); t && t->fonte.negrito)
                colunas.push_back(t->caixa);
        EXPECT_EQ(colunas.size(), 11u);
        const std::vector<Palavra> palavras = palavrasDoPdf(pdf);
        for (const Palavra& p : palavras) {
            // A word belongs to the column that holds its middle, so one that sticks out is still
            // matched and then caught by its edges. With a column from 20 to 40 mm, a word from 35
            // to 43 has its middle at 39 and fails on the right, as 43 is more than 40.2.
            const double meio = p.caixaMm.center().x();
            const auto dona = std::find_if(colunas.begin(), colunas.end(),
                                           [&](const QRectF& c) { return c.left() <= meio && meio <= c.right(); });
            if (dona == colunas.end()) continue;  // the page header and footer
            EXPECT_GE(p.caixaMm.left(), dona->left() - 0.2) << p.texto.toStdString();
            EXPECT_LE(p.caixaMm.right(), dona->right() + 0.2) << p.texto.toStdString();
        }
        return palavras;
    }
    static QStringList textos(const std::vector<Palavra>& palavras) {
        QStringList r;
        for (const Palavra& p : palavras) r << p.texto;
        return r;
    }

    apoio::BancoTeste banco;
    bd::TDatabase db;
    bd::TQuery q;
    // The model reads q and the view reads the model, so these members must stay in this order:
    // each is built after the one it uses and destroyed before it.
    ui::ModeloGrade modelo{q};
    ui::VisaoGrade visao{modelo};
    QTemporaryDir dir;
};

TEST_F(ImpressaoGrade, ColunasDaLarguraDosTextosSemCorteNemSobreposicao) {
    // pdftotext splits at spaces, so a cell such as "Bloqueado na SEFAZ" is looked for word by
    // word.
    const QStringList lidos = textos(imprimeEConfere());
    for (const char* esperado : {"Pedido", "Romaneio", "Motivo", "100007", "4521", "Bloqueado", "SEFAZ", "Cantina",
                                 "Chapadão", "Hortolândia", "Volumes"})
        EXPECT_TRUE(lidos.contains(QString::fromUtf8(esperado))) << esperado;
}

// A text wider than the page leaves breaks into lines within its column.
TEST_F(ImpressaoGrade, TextoLongoQuebraEmLinhasNaPropriaColuna) {
    QString longa;
    // Numbered words make each piece recognisable, so a lost line shows exactly which ones are
    // missing.
    for (int i = 1; i <= 40; ++i) longa += QStringLiteral("parte%1 ").arg(i);
    banco.executa(QStringLiteral("UPDATE PEDIDO SET RAZAO_SOCIAL = '%1' WHERE SEQUENCIAL_PEDIDO = 100012").arg(longa));
    // The open query still holds the old row; reopening it brings in the long text before
    // printing.
    q.Close();
    q.Open();
    const QStringList lidos = textos(imprimeEConfere());
    // All forty must be on the first page; that each lies within its column was already checked in
    // imprimeEConfere.
    for (int i = 1; i <= 40; ++i) EXPECT_TRUE(lidos.contains(QStringLiteral("parte%1").arg(i))) << i;
    EXPECT_TRUE(lidos.contains(QStringLiteral("100012")));
}

TEST(LargurasDasColunas, EsticaOuCortaAsMaisLargas) {
    struct Caso {
        std::vector<double> naturais;
        double pagina;
        std::vector<double> esperadas;
    };
    // In the first case the widths add up to 40 on a page of 80, so each doubles. In the third, 10
    // is kept and the remaining 60 is split between the two widest, 30 each, though they began at
    // 50 and 60.
    const Caso casos[] = {
        {{10, 30}, 80, {20, 60}},          // room left: the same factor for all
        {{10, 30, 60}, 70, {10, 30, 30}},  // the widest down to what is left
        {{10, 50, 60}, 70, {10, 30, 30}},  // the two widest share it
        {{40, 40}, 40, {20, 20}},
    };
    for (const Caso& c : casos) {
        const std::vector<double> r = ui::largurasDasColunas(c.naturais, c.pagina);
        // Ends the test on a wrong length, before the loop could index past the expected widths.
        ASSERT_EQ(r.size(), c.esperadas.size());
        for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i], c.esperadas[i], 1e-9) << i;
    }
}

}  // namespace
