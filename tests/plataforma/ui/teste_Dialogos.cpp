/*
 * Covers the dialog layer from the parsing of file filters to the real Qt message boxes. Code asks
 * ui::dialogos() for the service in force; DialogosRoteiro takes that place while it lives,
 * answers from a prepared script and records what would have been shown, then gives the place
 * back. The Qt boxes are driven by a timer that clicks a button from inside the box's own event
 * loop. A separate process checks the same exchange of services with only a core application.
 */
#include <gmock/gmock.h>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include "tests/apoio/ImpressaoQt.h"

#include "plataforma/ui/Dialogos.h"
#include "tests/apoio/DialogosRoteiro.h"

using apoio::DialogosRoteiro;
using apoio::TipoDialogo;
using ::testing::ElementsAre;

namespace {
// Descriptions and patterns alternate, separated by bars, so these four fields make two filters.
// The pattern is in upper case while the description shows it in lower case.
const QString filtroGrade = QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
}

TEST(FiltroArquivo, InterpretaOFiltroDoModuloENomeiaParaOQt) {
    // Appending one more pair gives three filters, the last with two patterns split at the
    // semicolon.
    const auto filtros = ui::interpretaFiltro(filtroGrade + QStringLiteral("|Textos|*.TXT;*.CSV"));
    ASSERT_EQ(filtros.size(), 3);
    EXPECT_EQ(filtros[0].descricao, QStringLiteral("Excel XLSX (*.xlsx)"));
    EXPECT_THAT(filtros[2].padroes, ElementsAre(QStringLiteral("*.TXT"), QStringLiteral("*.CSV")));
    // The pattern already written in the description is replaced, not repeated: "Excel XLSX
    // (*.xlsx)" with *.XLSX becomes "Excel XLSX (*.XLSX)". "Textos" has none, so its patterns are
    // appended, separated by a space as Qt expects.
    EXPECT_EQ(ui::filtroQt(filtros[0]), QStringLiteral("Excel XLSX (*.XLSX)"));
    EXPECT_EQ(ui::filtroQt(filtros[2]), QStringLiteral("Textos (*.TXT *.CSV)"));
}

TEST(FiltroArquivo, NomeSemExtensaoGanhaADoFiltroEscolhido) {
    const auto filtros = ui::interpretaFiltro(filtroGrade + QStringLiteral("|Todos|*.*"));
    struct Caso {
        QString nome;
        int filtro;
        QString extensaoPadrao;
        QString esperado;
    };
    // The filter number counts from zero: 0 is xlsx, 1 is xls and 2 is *.*, which offers no
    // extension and falls back to the default one. An empty default switches completion off even
    // for filter 0. Only a dot in the file name counts as an extension, so the one in "pasta.d"
    // does not stop ".xls" from being added.
    const Caso casos[] = {
        {"/tmp/dados", 0, "Null", "/tmp/dados.xlsx"},  // the filter's, in lower case
        {"/tmp/dados", 1, "Null", "/tmp/dados.xls"},
        {"/tmp/dados.xlsx", 1, "Null", "/tmp/dados.xlsx"},  // typed extension stays, whatever its case
        {"/tmp/dados.XLSX", 0, "Null", "/tmp/dados.XLSX"},
        {"/tmp/dados.csv", 0, "Null", "/tmp/dados.csv"},
        {"/tmp/dados", 2, "Null", "/tmp/dados.Null"},  // a filter without a concrete extension
        {"/tmp/dados", 0, "", "/tmp/dados"},           // no default extension: as typed
        {"/tmp/pasta.d/dados", 1, "Null", "/tmp/pasta.d/dados.xls"},
        {"", 0, "Null", ""},  // cancelled
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ui::completaExtensao(c.nome, filtros, c.filtro, c.extensaoPadrao), c.esperado)
            << c.nome.toStdString();
}

TEST(DialogosRoteiro, RespondeNaOrdemDoRoteiroERegistraCadaTexto) {
    DialogosRoteiro dialogos;
    // The answers are used in the order given: yes, no, a file with filter 1, and an empty name
    // that stands for cancelling. The information message needs no answer and takes none from the
    // script.
    dialogos.responde(true).responde(false).respondeArquivo(QStringLiteral("/tmp/grade"), 1).respondeArquivo({});

    ui::Dialogos& d = ui::dialogos();
    d.informacao(QStringLiteral("Exportação do grid concluída."));
    EXPECT_TRUE(d.confirma(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")));
    EXPECT_FALSE(d.simNao(ui::Icone::Aviso, QStringLiteral("Deseja sobrescrever?"), QStringLiteral("Roteirização")));
    // The script gives "/tmp/grade" and filter 1, so the name comes back completed with ".xls", as
    // it would from a real choice.
    EXPECT_EQ(d.arquivoParaSalvar(QStringLiteral("Exportar dados do grid"), filtroGrade, QStringLiteral("Null")),
              QStringLiteral("/tmp/grade.xls"));
    EXPECT_EQ(d.arquivoParaAbrir(QStringLiteral("Abrir"), QStringLiteral("Arquivos de Texto (*.txt)|*.TXT")),
              QString());

    const auto& m = dialogos.mostrados();
    // All five calls are recorded, the message included, although only four answers were scripted.
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0].tipo, TipoDialogo::Mensagem);
    EXPECT_EQ(m[0].titulo, QStringLiteral("Informação"));
    EXPECT_EQ(m[1].tipo, TipoDialogo::SimNao);
    // confirma passes neither icon nor title, so these are its defaults; simNao, in the next
    // entry, shows the ones it was given.
    EXPECT_EQ(m[1].icone, ui::Icone::Pergunta);
    EXPECT_EQ(m[1].titulo, QStringLiteral("Confirmação"));
    EXPECT_EQ(m[2].icone, ui::Icone::Aviso);
    EXPECT_EQ(m[2].titulo, QStringLiteral("Roteirização"));
    EXPECT_EQ(m[3].tipo, TipoDialogo::SalvarArquivo);
    EXPECT_EQ(m[3].titulo, QStringLiteral("Exportar dados do grid"));
    EXPECT_EQ(m[3].texto, filtroGrade);
    EXPECT_EQ(m[4].tipo, TipoDialogo::AbrirArquivo);
}

TEST(DialogosRoteiro, DialogoSemRespostaEhFalhaDoTesteERespostaSobrandoTambem) {
    // The macro passes only when the block produces exactly one non-fatal failure containing the
    // text. The inner braces end the script's life inside the block, so a failure raised on its
    // destruction is counted too.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogosRoteiro dialogos;
            EXPECT_FALSE(ui::dialogos().confirma(QStringLiteral("Confirma?")));
        },
        "pergunta Sim/Não sem resposta no roteiro");
    EXPECT_NONFATAL_FAILURE(
        {
            // An answer of another kind does not serve; it stays for the question.
            DialogosRoteiro dialogos;
            dialogos.responde(true);
            ui::dialogos().arquivoParaSalvar(QStringLiteral("Salvar"), filtroGrade, {});
            ui::dialogos().confirma(QStringLiteral("Substituir?"));
        },
        "diálogo de salvar arquivo sem resposta no roteiro");
    // No dialog is opened at all: the failure comes when the script is destroyed with its answer
    // unused.
    EXPECT_NONFATAL_FAILURE(
        {
            DialogosRoteiro dialogos;
            dialogos.responde(false);
        },
        "sem diálogo que as usasse");
}

TEST(DialogosRoteiro, SaiDeCenaDevolvendoOServicoAnterior) {
    ui::Dialogos* real = &ui::dialogos();
    {
        // The scripts nest like a stack: each remembers the service it displaced, so the inner one
        // gives way to the outer one and the outer one to the real service.
        DialogosRoteiro externo;
        {
            DialogosRoteiro interno;
            EXPECT_EQ(&ui::dialogos(), &interno);
        }
        EXPECT_EQ(&ui::dialogos(), &externo);
    }
    EXPECT_EQ(&ui::dialogos(), real);
}

// A console tool or a benchmark has a core application, no QApplication:
// putting a service in place and taking it back goes through that object.
TEST(Dialogos, ProcessoSemJanelasPoeEDevolveOServico) {
    QProcess processo;
    // The program reports its failed steps on stderr; merging the channels brings those lines into
    // saida, which is printed when a check fails.
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(QStringLiteral(KAVRO_DIALOGOS_SEM_JANELAS), QStringList{});
    ASSERT_TRUE(processo.waitForFinished(60000));
    const QString saida = QString::fromLocal8Bit(processo.readAll());
    // A crash is checked apart from the exit code, because the code means something only after a
    // normal exit.
    EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit) << saida.toStdString();
    EXPECT_EQ(processo.exitCode(), 0) << saida.toStdString();
}

namespace {

// Clicks, in the box that opens next, the button with the given caption and
// keeps the captions it had.
void clicaNaCaixa(const QString& botao, QStringList& legendas, QString& titulo) {
    // Call this before opening the box: the box blocks its caller, and the timer fires once its
    // event loop runs. The two output variables are captured by reference and must outlive that
    // moment, while botao is copied because the caller passes a temporary.
    QTimer::singleShot(0, [&legendas, &titulo, botao] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(caixa, nullptr);
        titulo = caixa->windowTitle();
        for (QAbstractButton* b : caixa->buttons()) {
            // Qt marks the shortcut letter with '&' in the caption, so it is removed before
            // storing and comparing. The loop goes on after the click, which is why "Cancelar" is
            // still recorded after "OK" was pressed.
            legendas << b->text().remove(u'&');
            if (b->text().remove(u'&') == botao) b->click();
        }
    });
}

}  // namespace

TEST(DialogosQt, CaixasTemBotoesEmPortugues) {
    ui::DialogosQt qt;
    QStringList legendas;
    QString titulo;

    clicaNaCaixa(QStringLiteral("Não"), legendas, titulo);
    EXPECT_FALSE(qt.confirma(QStringLiteral("Deseja Confirmar o Processo de Retorno?")));
    EXPECT_THAT(legendas, ElementsAre(QStringLiteral("Sim"), QStringLiteral("Não")));
    EXPECT_EQ(titulo, QStringLiteral("Confirmação"));

    // The helper appends captions, so those of the previous box have to be dropped first.
    legendas.clear();
    clicaNaCaixa(QStringLiteral("OK"), legendas, titulo);
    EXPECT_TRUE(qt.okCancela(ui::Icone::Aviso, QStringLiteral("Continuar?"), QStringLiteral("Roteirização")));
    EXPECT_THAT(legendas, ElementsAre(QStringLiteral("OK"), QStringLiteral("Cancelar")));
    EXPECT_EQ(titulo, QStringLiteral("Roteirização"));

    legendas.clear();
    clicaNaCaixa(QStringLiteral("OK"), legendas, titulo);
    qt.erro(QStringLiteral("Erro no filtro!"));
    EXPECT_THAT(legendas, ElementsAre(QStringLiteral("OK")));
    EXPECT_EQ(titulo, QStringLiteral("Erro"));
}

// The preview's print button, with no printer on the machine, says so.
TEST(PreviaImpressao, SemImpressoraOBotaoImprimirAvisa) {
    // With a printer installed the warning under test would not apply, so the case is skipped.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "há impressoras instaladas";
    DialogosRoteiro dialogos;
    QPrintPreviewDialog previa;
    ui::preparaImpressaoDaPrevia(previa);
    // The caption is looked up in Qt's own translation context, so the action is found whatever
    // language is loaded.
    const QString nome = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    int acionadas = 0;
    for (QAction* acao : previa.findChildren<QAction*>())
        if (QString(acao->text()).remove(u'&') == nome) {
            acao->trigger();
            ++acionadas;
        }
    // Exactly one action must have matched. A count of zero would mean the caption was not found
    // and the button never tried.
    EXPECT_EQ(acionadas, 1);
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Nenhuma impressora instalada.")});
    ASSERT_EQ(dialogos.mostrados().size(), 1u);
    EXPECT_EQ(dialogos.mostrados()[0].icone, ui::Icone::Aviso);
}
