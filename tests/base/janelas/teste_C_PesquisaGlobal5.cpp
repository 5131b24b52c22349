/*
 * Plays a user at the search dialogs over a small CLIENTE table and checks the rows found, the SQL
 * built and the value handed back. The fixture fills the table and lends its connection to `db`.
 * For a modal dialog, the test first gives JanelasModais a callback that works the controls while
 * Open is running; what it stores in locals is checked after Open returns. Row counts and SQL are
 * read inside that callback, while the query is open. The classic dialog's test opens its query
 * directly.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include "base/janelas/C_PesquisaGlobal.h"
#include "base/janelas/C_PesquisaGlobal5.h"
#include "base/janelas/C_PesquisaGlobal5Report.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/GradeDados.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/Controles.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/base/janelas/ApoioJanelas.h"

namespace {

// Column order matters: the first number given to Open counts these columns from 1 and picks the
// value returned, so 3 gives CIDADE. ATIVO is left out, so inactive client 3 is found too.
const QString SQL_CLIENTES = QStringLiteral("SELECT CODIGO, NOME, CIDADE FROM CLIENTE");

class Pesquisa : public ::testing::Test {
protected:
    explicit Pesquisa(bd::Motor motor = bd::Motor::SQLite) : banco(motor) {
        // The rows tell the rules apart: "Ana" and "ana paula" differ in case, the doubled quote
        // stores D'Avila with one apostrophe, two clients share Blumenau, and only client 3 has
        // ATIVO 0.
        banco.executa(QStringLiteral(
            "CREATE TABLE CLIENTE (CODIGO INTEGER, NOME VARCHAR2(40), CIDADE VARCHAR2(40), ATIVO INTEGER);"
            "INSERT INTO CLIENTE VALUES (1, 'Ana', 'Blumenau', 1);"
            "INSERT INTO CLIENTE VALUES (2, 'Bruno', 'Joinville', 1);"
            "INSERT INTO CLIENTE VALUES (3, 'D''Avila', 'Blumenau', 0);"
            "INSERT INTO CLIENTE VALUES (4, 'ana paula', 'Itajaí', 1);"));
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.adotaHandle(banco.abreConexao());
    }
    // The connection was opened by `banco`, so `db` gives the handle up here, before either member
    // is destroyed.
    ~Pesquisa() override { db.liberaHandle(); }

    // Types a search into the open dialog and runs it; the rows it found.
    static int pesquisa(TF_PesquisaGlobal5& f, const char* coluna, const char* operador, const char* texto,
                        QRadioButton* regra = nullptr) {
        apoio::controle<QComboBox>(f, "ComboBox1")->setCurrentText(QString::fromUtf8(coluna));
        apoio::controle<QComboBox>(f, "ComboBox2")->setCurrentText(QString::fromUtf8(operador));
        if (regra) regra->setChecked(true);
        apoio::controle<QLineEdit>(f, "Word_Search")->setText(QString::fromUtf8(texto));
        apoio::controle<QToolButton>(f, "B_Localiza")->click();
        // -1 tells a query that is not open from one that found 0 rows.
        return f.Query.Active() ? f.Query.RecordCount() : -1;
    }

    apoio::BancoTeste banco;
    bd::TDatabase db;
    apoio::DialogosRoteiro dialogos;
};

// The same dialog over a server's database.
class PesquisaNosMotores : public Pesquisa, public ::testing::WithParamInterface<bd::Motor> {
protected:
    // GetParam is static, so it can be called here although the WithParamInterface base is built
    // after Pesquisa.
    PesquisaNosMotores() : Pesquisa(GetParam()) {}
};
INSTANTIATE_TEST_SUITE_P(Motores, PesquisaNosMotores, ::testing::ValuesIn(apoio::MOTORES),
                         apoio::NomeDoParametroMotor());

TEST_P(PesquisaNosMotores, OperadoresERegrasDeCaixaComOValorSempreLigado) {
    struct Caso {
        const char* coluna;
        const char* operador;
        const char* texto;
        const char* regra;
        int linhas;
    };
    // "ana" finds Ana and ana paula with RadioMaiusculas, but just ana paula with RadioIdentico.
    // "LA" ends both D'Avila and ana paula once case is ignored, "<>" leaves Joinville and Itajaí,
    // and " 3 " finds client 3 despite its spaces.
    const Caso casos[] = {
        {"NOME", "Contendo", "ana", "RadioMaiusculas", 2},
        {"NOME", "Contendo", "ana", "RadioIdentico", 1},
        {"NOME", "Iniciado", "b", "RadioMaiusculas", 1},
        {"NOME", "Finalizado", "LA", "RadioMaiusculas", 2},
        {"NOME", "Contendo", "'", "RadioIdentico", 1},            // an apostrophe is just a character
        {"NOME", "Contendo", "' OR 1=1 --", "RadioIdentico", 0},  // and so is anything else typed
        {"NOME", "Contendo", "%", "RadioMaiusculas", 4},          // typed wildcards keep their meaning
        {"CIDADE", "<>", "blumenau", "RadioMinusculas", 2},
        {"CODIGO", "=", " 3 ", "RadioIdentico", 1},
        {"CODIGO", ">=", "2", "RadioIdentico", 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.coluna) + " " + c.operador + " " + c.texto + " " + c.regra);
        TF_PesquisaGlobal5 f;
        // pesquisa returns -1 or more, so -2 left here would mean the callback never ran.
        int linhas = -2;
        JanelasModais modais([&](QWidget*) {
            linhas =
                pesquisa(f, c.coluna, c.operador, c.texto, f.findChild<QRadioButton*>(QString::fromLatin1(c.regra)));
        });
        // Blocks while the callback searches. One row found gives the value of column 1; none or
        // several give null, as nothing was chosen.
        const rtl::Variant v = f.Open(SQL_CLIENTES, 1, 2, 3, pgWordSearch);
        EXPECT_EQ(linhas, c.linhas);
        // One row found is picked at once.
        EXPECT_EQ(v.isNull(), c.linhas != 1);
    }

    // A typed "\\" is a character like any other on both engines.
    banco.executa(QStringLiteral("INSERT INTO CLIENTE VALUES (5, 'Eva', 'C:\\temp\\novo\\', 1)"));
    for (const char* texto : {":\\temp\\novo", "\\novo\\"}) {
        SCOPED_TRACE(texto);
        TF_PesquisaGlobal5 f;
        int linhas = -2;
        JanelasModais modais([&](QWidget*) {
            linhas =
                pesquisa(f, "CIDADE", "Contendo", texto, f.findChild<QRadioButton*>(QStringLiteral("RadioIdentico")));
        });
        EXPECT_EQ(f.Open(SQL_CLIENTES, 1, 2, 3, pgWordSearch).toInt(), 5);
        EXPECT_EQ(linhas, 1);
    }
}

TEST_F(Pesquisa, UmaLinhaEncontradaFechaComOValorDela) {
    TF_PesquisaGlobal5 f;
    // No rule is given, and lower-case "bru" still finds Bruno: the dialog starts out ignoring
    // case.
    JanelasModais modais([&](QWidget*) { pesquisa(f, "NOME", "Iniciado", "bru"); });
    EXPECT_EQ(f.Open(SQL_CLIENTES, 3, 2, 1, pgWordSearch).toString(), QStringLiteral("Joinville"));
    EXPECT_FALSE(f.Query.Active());
}

TEST_F(Pesquisa, OrdemDoTituloFicaEntrePesquisasEASegundaCondicaoTrocaAPrimeira) {
    TF_PesquisaGlobal5 f;
    QStringList nomes;
    QString texto;
    JanelasModais modais([&](QWidget*) {
        f.DBGrid1TitleClick(1);  // NOME
        pesquisa(f, "CIDADE", "Contendo", "xyz");
        // Blumenau, twice, and Itajaí contain an "a" and Joinville does not, which leaves three
        // rows and so no automatic pick.
        pesquisa(f, "CIDADE", "Contendo", "a");
        for (int l = 0; l < f.Query.RecordCount(); ++l) nomes << f.Query.valorEm(l, 1).toString();
        texto = f.Query.SQL().Text();
    });
    // CODIGO is the starting order; the title click made before both searches must win over it.
    EXPECT_TRUE(f.Open(SQL_CLIENTES, 1, 2, 3, pgWordSearch, QStringLiteral("CODIGO")).isNull());
    EXPECT_EQ(nomes, (QStringList{"Ana", "D'Avila", "ana paula"}));
    // The second search replaces the first condition instead of adding to it.
    EXPECT_EQ(texto.count(QLatin1String("WHERE Upper(")), 1);
    EXPECT_FALSE(texto.contains(QLatin1String("xyz")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("/* Clausula ORDER BY */\nORDER BY \"NOME\"\n"))) << texto.toStdString();
}

TEST_F(Pesquisa, SemPainelEnterEscolheALinhaAtual) {
    TF_PesquisaGlobal5 f;
    bool painelVisivel = true, f3 = true;
    JanelasModais modais([&](QWidget*) {
        painelVisivel = apoio::controle<QWidget>(f, "Panel1")->isVisible();
        f3 = apoio::controle<QAction>(f, "Localizar1")->isEnabled();
        // Row 2 counts from 0: the third client, D'Avila, whose NOME is result column 2.
        apoio::controle<ui::GradeDados>(f, "DBGrid1")
            ->tabela()
            ->setCurrentIndex(apoio::controle<ui::GradeDados>(f, "DBGrid1")->visao().index(2, 0));
        apoio::controle<QAction>(f, "OK1")->trigger();
    });
    EXPECT_EQ(f.Open(SQL_CLIENTES, 2, 1, 1, pgSingle).toString(), QStringLiteral("D'Avila"));
    EXPECT_FALSE(painelVisivel);
    EXPECT_FALSE(f3);
}

TEST_F(Pesquisa, RowidNaoApareceNemEOferecidoENomesDeColunaSaoConferidos) {
    TF_PesquisaGlobal5 f;
    QStringList oferecidas;
    bool oculta = false;
    JanelasModais modais([&](QWidget*) {
        for (int i = 0; i < apoio::controle<QComboBox>(f, "ComboBox1")->count(); ++i)
            oferecidas << apoio::controle<QComboBox>(f, "ComboBox1")->itemText(i);
        oculta = apoio::controle<ui::GradeDados>(f, "DBGrid1")->tabela()->isColumnHidden(0);
    });
    EXPECT_TRUE(f.Open(QStringLiteral("SELECT rowid AS ROWID, NOME FROM CLIENTE"), 2, 2, 1, pgWordSearch).isNull());
    EXPECT_EQ(oferecidas, QStringList{"NOME"});
    EXPECT_TRUE(oculta);

    // An ordering column the result lacks is refused, quotes and all.
    EXPECT_THROW(f.Open(SQL_CLIENTES, 1, 1, 1, pgSingle, QStringLiteral("NOME\" DESC, (SELECT 1)--")), rtl::Exception);
    EXPECT_FALSE(f.Query.Active());
}

TEST_F(Pesquisa, TituloDoClassicoAlternaAscendenteEDescendenteEFiltroInvalidoVolta) {
    // The dialog is never shown: its query is opened here, and OrdenaDBGrid rewrites the SQL and
    // reopens it.
    TF_PesquisaGlobal f;
    f.Query.SQL().Add(QStringLiteral("SELECT CODIGO, NOME FROM CLIENTE WHERE NOME LIKE :WordSearch"));
    f.Query.ParamByName(QStringLiteral("WordSearch")).SetAsString(QStringLiteral("%"));
    f.Query.Open();
    OrdenaDBGrid(f.Query, QStringLiteral("NOME"));
    EXPECT_TRUE(f.Query.SQL().Text().contains(QLatin1String("order by \"NOME\" ASC")));
    EXPECT_EQ(f.Query.valorEm(0, 1).toString(), QStringLiteral("Ana"));
    // A second call on the same column flips the direction. Upper case sorts before lower case
    // here, so descending order begins with ana paula.
    OrdenaDBGrid(f.Query, QStringLiteral("NOME"));
    EXPECT_TRUE(f.Query.SQL().Text().contains(QLatin1String("order by \"NOME\" DESC")));
    EXPECT_EQ(f.Query.valorEm(0, 1).toString(), QStringLiteral("ana paula"));
    EXPECT_EQ(f.Query.RecordCount(), 4);  // the parameter went along

    // Taken after the descending order was applied, so the failed call must bring back that text,
    // not the unsorted one.
    const QString antes = f.Query.SQL().Text();
    EXPECT_THROW(OrdenaDBGrid(f.Query, QStringLiteral("NAO EXISTE\"")), rtl::EAbort);
    EXPECT_EQ(dialogos.textos(), QStringList{"Erro no filtro!"});
    EXPECT_EQ(f.Query.SQL().Text(), antes);
    EXPECT_TRUE(f.Query.Active());
}

TEST_F(Pesquisa, RelatorioSemSituacaoRecusaECanceladoVoltaAosPadroes) {
    TF_PesquisaGlobal5Report f;
    f.parametrosPesquisa.Sql = QStringLiteral("SELECT CODIGO, NOME, ATIVO FROM CLIENTE");
    f.parametrosPesquisa.utilizaMultiplasSelecao = true;
    int linhasAtivas = -1, linhasTodas = -1;
    QStringList oferecidas;
    JanelasModais modais([&](QWidget*) {
        linhasAtivas = f.Query.RecordCount();  // the search run on showing: "Ativos" only
        for (int i = 0; i < apoio::controle<QComboBox>(f, "ComboBox1")->count(); ++i)
            oferecidas << apoio::controle<QComboBox>(f, "ComboBox1")->itemText(i);
        // This click searches again at once: adding the inactive client raises 3 rows to 4.
        apoio::controle<QCheckBox>(f, "chkInativos")->click();
        linhasTodas = f.Query.RecordCount();
        apoio::controle<QCheckBox>(f, "chkAtivos")->click();
        apoio::controle<QCheckBox>(f, "chkInativos")->click();  // neither: refused, nothing searched
        apoio::controle<QToolButton>(f, "B_Cancela")->click();
    });
    EXPECT_FALSE(f.Open().has_value());
    EXPECT_EQ(linhasAtivas, 3);
    EXPECT_EQ(linhasTodas, 4);
    EXPECT_EQ(oferecidas, (QStringList{"CODIGO", "NOME"}));
    EXPECT_EQ(dialogos.textos(), QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
    // Cancelling resets the parameters, so a caller fills them in again before another Open.
    // DefaultField was not set here: 2 is its default.
    EXPECT_TRUE(f.parametrosPesquisa.Sql.isEmpty());
    EXPECT_FALSE(f.parametrosPesquisa.utilizaMultiplasSelecao);
    EXPECT_EQ(f.parametrosPesquisa.DefaultField.toInt(), 2);
}

TEST_F(Pesquisa, RelatorioMultiplaDevolveAsMarcadasDasLinhasVisiveis) {
    TF_PesquisaGlobal5Report f;
    // SEL is the tick column at index 0; the indexes below count it, so NOME is 2 for both the
    // filter and ResultField.
    f.parametrosPesquisa.Sql = QStringLiteral("SELECT 0 AS SEL, CODIGO, NOME FROM CLIENTE");
    f.parametrosPesquisa.utilizaMultiplasSelecao = true;
    f.parametrosPesquisa.ResultField = 2;  // from 0: NOME
    JanelasModais modais([&](QWidget*) {
        apoio::controle<ui::GradeDados>(f, "cxGrid1")
            ->visao()
            .defineFiltro(2, QStringLiteral("Bruno"));  // the user's filter in the grid
        // Inverting reaches only the rows the filter lets through, so just Bruno is ticked out of
        // four.
        apoio::controle<QPushButton>(f, "btnInverterSelecao")->click();
        // The filter goes before OK is clicked: only ticked rows that are visible are returned,
        // and ana paula would be left out with it on.
        apoio::controle<ui::GradeDados>(f, "cxGrid1")->visao().limpaFiltros();
        apoio::controle<ui::GradeDados>(f, "cxGrid1")
            ->modelo()
            .setData(apoio::controle<ui::GradeDados>(f, "cxGrid1")->modelo().index(3, 0), Qt::Checked,
                     Qt::CheckStateRole);
        apoio::controle<QToolButton>(f, "B_OK")->click();
    });
    const auto r = f.Open();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (QStringList{"Bruno", "ana paula"}));
}

}  // namespace
