/*
 * Runs the grid's model, its filtering view, the spreadsheet export and the print layout against a
 * small table in a test database. The fixture opens one query, hands it to the model and the model
 * to the view, so a tick, a filter or a grouping set in a test shows in whatever reads the grid
 * afterwards. Model rows follow the query's order, 0 to 3 for orders 10 to 13, and filters hide
 * rows without renumbering them. Number and date settings are process-wide, so the fixture sets
 * them before building the columns and puts the system's back at the end.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/planilha/EscritorPlanilha.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/ModeloGrade.h"
#include "plataforma/ui/SaidaGrade.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/LeitorPlanilha.h"

using ui::ColunaGrade;

namespace {

// Four orders of two cities, with a column the grid does not show and the
// tick kept in memory only.
class Grade : public ::testing::Test {
protected:
    Grade() {
        // A reference to the shared settings, not a copy: the expected texts below, such as
        // "1.234,50", depend on these three values and not on the machine's locale.
        auto& fs = rtl::FormatSettings();
        fs.DecimalSeparator = u',';
        fs.ThousandSeparator = u'.';
        fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        banco.executa(
            QStringLiteral("CREATE TABLE PEDIDO (SEQUENCIAL_PEDIDO INTEGER, CIDADE VARCHAR2(40), TOTAL_PESO NUMBER,"
                           " DATA_ENTREGA DATE, SITUACAO VARCHAR2(1));"
                           "INSERT INTO PEDIDO VALUES (10, 'Blumenau', 1234.5, '2024-03-15 00:00:00', 'A');"
                           "INSERT INTO PEDIDO VALUES (11, 'Joinville', 0.25, '2024-03-16 00:00:00', 'C');"
                           "INSERT INTO PEDIDO VALUES (12, 'Blumenau', 10, NULL, 'A');"
                           "INSERT INTO PEDIDO VALUES (13, 'Joinville', 2000000, '2024-03-17 13:45:30', 'A');"));
        // The database and the query carry the same name, which is how the query finds the
        // connection adopted here.
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.adotaHandle(banco.abreConexao());
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        // The constant 0 gives each row a SELECIONADO value although the table has no such column.
        // The ordering fixes the row numbers the tests rely on.
        q.SQL().Add(QStringLiteral("SELECT 0 AS SELECIONADO, P.* FROM PEDIDO P ORDER BY SEQUENCIAL_PEDIDO"));
        // Declared before the query opens, so the tick is an integer field held in memory that a
        // test can write without touching PEDIDO.
        q.declaraCampoMemoria(QStringLiteral("SELECIONADO"), bd::TFieldType::ftInteger);
        q.Open();
        // The order here gives the column numbers used throughout: 0 tick, 1 order, 2 city, 3
        // delivery, 4 weight. SITUACAO is left out on purpose, to stay readable by name without
        // being shown.
        modelo.defineColunas({
            {.campo = QStringLiteral("SELECIONADO"), .marcacao = true},
            {.campo = QStringLiteral("SEQUENCIAL_PEDIDO"), .titulo = QStringLiteral("Pedido")},
            {.campo = QStringLiteral("CIDADE"),
             .titulo = QStringLiteral("Cidade"),
             .resumo = ui::ResumoRodape::Contagem,
             .formatoResumo = QStringLiteral("Total:,0")},
            {.campo = QStringLiteral("DATA_ENTREGA"), .titulo = QStringLiteral("Entrega")},
            {.campo = QStringLiteral("TOTAL_PESO"),
             .titulo = QStringLiteral("Peso"),
             .formato = QStringLiteral("##,##0.00"),
             .resumo = ui::ResumoRodape::Soma,
             .formatoResumo = QStringLiteral("##,##0.00")},
        });
    }
    // The query closes while its connection is still there, and only then is the handle given
    // back. The settings are restored because they would otherwise carry over into other tests of
    // the same process.
    ~Grade() override {
        q.Close();
        db.liberaHandle();
        rtl::FormatSettings() = rtl::TFormatSettings::doSistema();
    }

    // The tick of each model row, in query order. It reads the model and not the view, so rows
    // hidden by a filter are reported too.
    std::vector<int> marcas() {
        std::vector<int> r;
        for (int l = 0; l < modelo.linhas(); ++l) r.push_back(modelo.valor(l, QStringLiteral("SELECIONADO")).toInt());
        return r;
    }

    // Declaration order matters: the model holds on to the query and the view to the model, so
    // each must be built after, and destroyed before, the one it uses.
    apoio::BancoTeste banco;
    bd::TDatabase db;
    bd::TQuery q;
    ui::ModeloGrade modelo{q};
    ui::VisaoGrade visao{modelo};
};

TEST_F(Grade, MostraColunasNaOrdemComFormatosECoresEOcultasSeguemLegiveis) {
    ASSERT_EQ(modelo.columnCount(), 5);
    EXPECT_EQ(modelo.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Peso"));
    struct Caso {
        int linha, coluna;
        const char* texto;
    };
    // Row 1 shows that the mask keeps a zero before the decimals, row 2 that a NULL date gives an
    // empty text, and row 3 that a time is shown only when it is not midnight.
    const Caso casos[] = {
        {0, 1, "10"},   {0, 2, "Blumenau"}, {0, 3, "15/03/2024"},          {0, 4, "1.234,50"},
        {1, 4, "0,25"}, {2, 3, ""},         {3, 3, "17/03/2024 13:45:30"}, {3, 4, "2.000.000,00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(modelo.data(modelo.index(c.linha, c.coluna), Qt::DisplayRole).toString(), QString::fromUtf8(c.texto))
            << c.linha << "," << c.coluna;
    // The field's own display mask serves when the column has none.
    q.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).DisplayFormat = QStringLiteral("000000");
    // Column 1 has no mask of its own, so 10 goes through the field's "000000" and comes out as
    // "000010".
    EXPECT_EQ(modelo.texto(0, 1), QStringLiteral("000010"));
    // A field the grid does not show is still read by row.
    EXPECT_EQ(modelo.valor(1, QStringLiteral("SITUACAO")).toString(), QStringLiteral("C"));
    // Asked directly, an unknown field name is an error, which the colour rule of the next test
    // makes use of.
    EXPECT_THROW(modelo.valor(1, QStringLiteral("NAO_EXISTE")), rtl::Exception);

    // The rule gets the model and a row and may read fields that are not shown. A default QColor
    // means the row has no colour, and the model then answers with an empty variant.
    modelo.defineCorTexto([](const ui::ModeloGrade& m, int linha) {
        return m.valor(linha, QStringLiteral("SITUACAO")).toString() == QLatin1String("C") ? QColor(Qt::red) : QColor();
    });
    EXPECT_EQ(modelo.data(modelo.index(1, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(modelo.data(modelo.index(0, 2), Qt::ForegroundRole).isValid());
}

// A colour rule that fails (here it names a field the query lacks) costs the
// row its colour, never an exception out of what the view asks while painting.
TEST_F(Grade, ErroDeUmaRegraNaoSaiDoQueAVisaoPergunta) {
    modelo.defineCorFundo([](const ui::ModeloGrade& m, int linha) {
        return m.valor(linha, QStringLiteral("NAO_EXISTE")).toInt() == 1 ? QColor(Qt::red) : QColor();
    });
    // The rule raises inside the model's valor, and data answers as if no colour had been chosen.
    // The text of the same cell must still come through.
    EXPECT_FALSE(modelo.data(modelo.index(0, 2), Qt::BackgroundRole).isValid());
    EXPECT_EQ(modelo.data(modelo.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("Blumenau"));
    QTableView vista;
    vista.setModel(&visao);
    vista.resize(400, 200);
    // Rendering to a pixmap makes the view ask for its cells at once, without a window on screen,
    // so an exception escaping from data would surface here.
    vista.grab();
}

TEST_F(Grade, MarcaSoNasLinhasQueAVisaoMostraEFicaSoNaMemoria) {
    // The user ticks one row by its check box.
    ASSERT_TRUE(modelo.setData(modelo.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(marcas(), (std::vector<int>{0, 1, 0, 0}));
    // Only a column defined with marcacao offers a check box; the order number in column 1 does
    // not.
    EXPECT_FALSE(modelo.flags(modelo.index(1, 1)) & Qt::ItemIsUserCheckable);

    visao.defineFiltro(2, QStringLiteral("Joinville"));
    // The numbers are model rows: Joinville has orders 11 and 13, at rows 1 and 3. The footers
    // count and add just those, 0.25 + 2000000 giving "2.000.000,25".
    EXPECT_EQ(visao.linhasVisiveis(), (std::vector<int>{1, 3}));
    EXPECT_EQ(visao.textoRodape(2), QStringLiteral("Total:2"));
    EXPECT_EQ(visao.textoRodape(4), QStringLiteral("2.000.000,25"));

    // Inverting touches the visible rows alone: row 1 goes from 1 to 0 and row 3 from 0 to 1,
    // while the hidden rows 0 and 2 keep their 0.
    ui::marcaLinhasVisiveis(visao, QStringLiteral("SELECIONADO"), ui::Marcacao::Inverter);
    EXPECT_EQ(marcas(), (std::vector<int>{0, 0, 0, 1}));
    visao.limpaFiltros();
    // With no filter all four rows are visible. Marcar sets the tick rather than flipping it, so
    // row 3, already ticked, stays at 1.
    ui::marcaLinhasVisiveis(visao, QStringLiteral("SELECIONADO"), ui::Marcacao::Marcar);
    EXPECT_EQ(marcas(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(visao.textoRodape(2), QStringLiteral("Total:4"));

    // Reopening drops every tick.
    q.Close();
    q.Open();
    // The model is told to refresh after the query is reopened; the SELECT has produced 0 for
    // every row again.
    modelo.atualiza();
    EXPECT_EQ(marcas(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Grade, ColunaDeCampoInexistenteEErro) {
    // The bad name is refused when the columns are defined, not later when a cell is read.
    EXPECT_THROW(modelo.defineColunas({{.campo = QStringLiteral("NAO_EXISTE"), .titulo = QStringLiteral("X")}}),
                 rtl::Exception);
}

TEST_F(Grade, ExportaTodasAsLinhasComGruposEmTiposProprios) {
    // Grouping brings equal cities together under a title row, so order 12 moves ahead of order 11
    // although the query returns them the other way round.
    modelo.agrupaPor(QStringLiteral("CIDADE"));
    QTemporaryDir dir;
    // One extension is in capitals, so the test also covers choosing the format without regard to
    // case.
    for (const char* extensao : {"xlsx", "XLS"}) {
        SCOPED_TRACE(extensao);
        const QString arquivo = dir.filePath(QStringLiteral("grade.") + QString::fromLatin1(extensao));
        ui::exportaPlanilha(visao, arquivo);
        const auto lida = lePlanilha(arquivo);
        ASSERT_EQ(lida.size(), 1u);
        // The tick column stays out.
        const std::map<Posicao, QString> esperado{
            {{0, 0}, "T:Pedido"},
            {{0, 1}, "T:Cidade"},
            {{0, 2}, "T:Entrega"},
            {{0, 3}, "T:Peso"},
            {{1, 0}, "T:Cidade: Blumenau"},
            {{2, 0}, "N:10"},
            {{2, 1}, "T:Blumenau"},
            {{2, 2}, "D:2024-03-15"},
            {{2, 3}, "N:1234.5"},
            {{3, 0}, "N:12"},
            {{3, 1}, "T:Blumenau"},
            {{3, 3}, "N:10"},
            {{4, 0}, "T:Cidade: Joinville"},
            {{5, 0}, "N:11"},
            {{5, 1}, "T:Joinville"},
            {{5, 2}, "D:2024-03-16"},
            {{5, 3}, "N:0.25"},
            {{6, 0}, "N:13"},
            {{6, 1}, "T:Joinville"},
            {{6, 2}, "DH:2024-03-17 13:45:30"},
            {{6, 3}, numeroLido(2000000)},
        };
        // The whole map is compared, so a stray cell fails as well as a missing one. Order 12 has
        // no delivery date and thus no entry at {3, 2}, and file columns are one less than model
        // columns because the tick is left out.
        EXPECT_EQ(lida[0].valores, esperado);
    }
}

// Dates take the column's display mask, its minutes ("nn") as Excel writes them.
TEST_F(Grade, ExportaDatasComOFormatoDaColuna) {
    // A copy of the column definitions: changing it has no effect on the model until defineColunas
    // is called with it.
    auto colunas = modelo.colunas();
    QTemporaryDir dir;
    for (const auto& [mascara, formato, celula] :
         {std::tuple{"dd/mm/yyyy", "dd/mm/yyyy", "D:2024-03-17"},
          std::tuple{"dd/mm/yyyy hh:nn", "dd/mm/yyyy hh:mm", "DH:2024-03-17 13:45:30"}}) {
        SCOPED_TRACE(mascara);
        colunas[3].formato = QString::fromLatin1(mascara);
        modelo.defineColunas(colunas);
        const QString arquivo = dir.filePath(QStringLiteral("datas.xlsx"));
        ui::exportaPlanilha(visao, arquivo);
        const auto lida = lePlanilha(arquivo);
        ASSERT_EQ(lida.size(), 1u);
        // Row 4 is order 13, below the title row and three other orders; column 2 is the delivery,
        // model column 3 less the tick. Under the minutes mask the value still carries its 30
        // seconds, as a mask changes only what is displayed.
        EXPECT_EQ(lida[0].formatos.at({4, 2}), QString::fromLatin1(formato));
        EXPECT_EQ(lida[0].valores.at({4, 2}), QString::fromLatin1(celula));
    }
}

TEST_F(Grade, ExtensaoNaoSuportadaNaoGravaNada) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("grade.csv"));
    try {
        ui::exportaPlanilha(visao, arquivo);
        // Reached only if the export raised nothing, which would otherwise let the test pass
        // without checking the message.
        ADD_FAILURE() << "exportou para .csv";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Extensão de arquivo não suportada!"));
    }
    EXPECT_FALSE(QFile::exists(arquivo));
}

TEST_F(Grade, ImpressaoEmPaisagemComAsLinhasQueAVisaoMostra) {
    visao.defineFiltro(2, QStringLiteral("Blumenau"));
    const relatorio::Documento doc = ui::documentoDaGrade(visao, {.titulo = QStringLiteral("Pedidos")});
    EXPECT_EQ(doc.orientacao, QPageLayout::Landscape);
    ASSERT_EQ(doc.paginas.size(), 1u);
    QStringList textos;
    // A page holds drawings of several kinds; only the texts count here. A text broken over lines
    // is joined with spaces so it can be compared whole.
    for (const auto& d : doc.paginas[0].desenhos)
        if (const auto* t = std::get_if<relatorio::DesenhoTexto>(&d)) textos << t->linhas.join(u' ');
    EXPECT_TRUE(textos.contains(QStringLiteral("Peso")));
    EXPECT_TRUE(textos.contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(textos.contains(QStringLiteral("12")));
    EXPECT_FALSE(textos.contains(QStringLiteral("Joinville")));
}

// The active filter shows under the grid, its columns' titles are marked, and
// its button clears it. With KAVRO_CAPTURA_GRADE set to a file, the grid is saved there.
TEST_F(Grade, FiltroAtivoVisivelSobAGradeELimpoPeloBotao) {
    ui::GradeDados grade;
    // The widget runs its own view over the fixture's query, so filters set on it do not pass
    // through the fixture's visao.
    grade.defineConsulta(q, modelo.colunas());
    grade.resize(560, 220);
    // The inner widgets are reached by object name, so renaming one in the grid makes the pointer
    // null and stops the test at the check below.
    auto* barra = grade.findChild<QWidget*>(QStringLiteral("barraFiltro"));
    auto* texto = grade.findChild<QLabel*>(QStringLiteral("textoFiltro"));
    auto* limpa = grade.findChild<QToolButton*>(QStringLiteral("limpaFiltro"));
    ASSERT_TRUE(barra && texto && limpa);
    auto& v = grade.visao();
    // A filtered column's title must have both signs, bold type and an icon; either one alone
    // counts as not marked.
    auto marcada = [&](int coluna) {
        return v.headerData(coluna, Qt::Horizontal, Qt::FontRole).value<QFont>().bold() &&
               !v.headerData(coluna, Qt::Horizontal, Qt::DecorationRole).isNull();
    };
    // isVisibleTo tells whether the bar would show if the grid did. Plain isVisible would be false
    // throughout, since the grid is normally never shown here.
    EXPECT_FALSE(barra->isVisibleTo(&grade));

    v.defineFiltro(2, QStringLiteral("Joinville"));
    v.defineFiltro(1, QStringLiteral("13"));
    EXPECT_TRUE(barra->isVisibleTo(&grade));
    // The text follows column order, not the order in which the filters were set: column 1 comes
    // first although column 2 was filtered before it. Both conditions hold together, leaving order
    // 13 alone.
    EXPECT_EQ(texto->text(), QStringLiteral("Pedido = '13' E Cidade = 'Joinville'"));
    EXPECT_EQ(v.rowCount(), 1);
    EXPECT_TRUE(marcada(1));
    EXPECT_TRUE(marcada(2));
    EXPECT_FALSE(marcada(3));
    if (const QString destino = qEnvironmentVariable("KAVRO_CAPTURA_GRADE"); !destino.isEmpty()) {
        grade.show();
        // Pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        grade.grab().save(destino);
    }

    limpa->click();
    EXPECT_TRUE(v.filtros().empty());
    EXPECT_EQ(v.rowCount(), 4);
    EXPECT_FALSE(barra->isVisibleTo(&grade));
    EXPECT_FALSE(marcada(1));
}

}  // namespace
