/*
 * Makes database calls fail inside UI handlers and checks what the user then sees and what stays
 * in the database. The exception goes from ui::executaHandler to the handler installed on the
 * application, which passes it to F_Erro->Translate. The text of the message picks the path: an
 * ordinary ORA-20001 opens the error dialog, while one that names CTB_ONLINE goes through GRAVA, a
 * list window if there is something to list, and ZERA. JanelasModais has to exist before the
 * handler runs, since its callback acts on the window while it is open. Plain message boxes are
 * collected apart, in dialogos.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPrinterInfo>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdlib>

#include "base/U_RotinasBD.h"
#include "base/janelas/U_Erro.h"
#include "base/janelas/U_ProcessarContabilizacaoInconsistencia.h"
#include "host/FuncoesHost.h"
#include "host/InconsistenciaContabil.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/relatorio/Saida.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Aplicacao.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/ModeloGrade.h"
#include "tests/apoio/Controles.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/base/janelas/ApoioJanelas.h"

namespace {

// Full names under which the host takes a scripted failure and looks up the calls it recorded.
const QString GRAVA = QStringLiteral("KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
const QString ZERA = QStringLiteral("KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA");
const QString GET_EMPRESA = QStringLiteral("KAVRO.PKG_KAVRO.GET_EMPRESA");

// The module attached to the host's session, with the error dialog as the
// application's exception handler, as after DBSync.
class ErroModulo : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    ErroModulo() {
        // The report prints this company name as its heading, in capitals: KAVRO ALIMENTOS LTDA.
        host.executa(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, ?1)"),
                     {rtl::Variant(QStringLiteral("Kavro Alimentos Ltda"))});
        // Owned by the hidden application window, as the library's start-up makes it.
        app.criaInstancia(F_Erro, app.janelaOculta());
        // The lambda reads F_Erro when an exception arrives, not when it is installed, so the
        // instance must exist for as long as handlers can fail.
        app.defineTratadorExcecoes([](const std::exception& e) { F_Erro->Translate(e); });
    }
    ~ErroModulo() override {
        // The forms go while app still exists. The pending queue is not part of the fixture, so it
        // is emptied here or its rows would show up in the next test.
        app.liberaInstancias();
        host::zeraInconsistenciasPendentes();
    }

    // A handler whose database call fails with `mensagem`.
    void handlerComErroDoBanco(const QString& mensagem) {
        // The failure has to be scripted first: EmpresaCorrente then runs into it, and
        // executaHandler gives the exception to the installed handler instead of letting it reach
        // the test.
        host::EstadoHost::instancia().falhaEm(GET_EMPRESA, mensagem);
        ui::executaHandler([] { EmpresaCorrente(); });
    }

    // Reads the table itself, past the window and the package, so a test can tell cleared rows
    // from rows left behind.
    int64_t linhasNaTabela() {
        return host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO")).toInt64();
    }

    // Company and date are the same for each row, so in a list ordered by date and kind only
    // `especie` decides: DUP comes before NFS even when queued after it.
    static void enfileira(qint64 chave, const char* especie, const char* documento, const QString& descricao) {
        host::enfileiraInconsistenciaContabil({1, rtl::TDateTime::EncodeDate(2024, 3, 15), chave,
                                               QString::fromUtf8(especie), QString::fromUtf8(documento), descricao});
    }

    // Built after the ModuloSobreHost base and destroyed before it, so the host's session is there
    // for the application's whole life.
    ui::Aplicacao app;
    apoio::DialogosRoteiro dialogos;
};

// Needs the pdftotext tool on the path; the final "-" sends the text to standard output. If the
// tool cannot start, the wait returns false, the expectation fails and the text comes back empty.
QString textoDoPdf(const QString& caminho) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The user reads the message without its "ORA-20001: " prefix, while the copied technical text
// keeps both forms.
TEST_F(ErroModulo, ErroDoBancoNumHandlerMostraOTextoDoUsuarioEGuardaOTecnico) {
    QString exibido;
    // The text is read and copied while the dialog is up, and SpeedButton1 comes last. A failed
    // ASSERT here leaves only the lambda, so the number of opened windows is checked again after
    // the handler.
    JanelasModais modais([&](QWidget* w) {
        ASSERT_EQ(w, F_Erro);
        exibido = F_Erro->textoExibido();
        F_Erro->Copiarinformaestcnicas1Click();
        F_Erro->SpeedButton1Click();
    });
    handlerComErroDoBanco(QStringLiteral("ORA-20001: Empresa bloqueada para lançamentos."));
    ASSERT_EQ(modais.abertas.size(), 1u);
    EXPECT_EQ(exibido, QStringLiteral("Empresa bloqueada para lançamentos."));
    // The technical part carries the raw message first, then the statement.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(
        QStringLiteral("****** Mensagem Exibida ******\nEmpresa bloqueada para lançamentos.\n\n"
                       "****** Mensagem Técnica ******\nORA-20001: Empresa bloqueada para lançamentos.\n")))
        << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(dialogos.textos().isEmpty());
}

// Borderless, the box gets no place from a window manager: it comes up in
// the middle of the screen, at its own size.
TEST_F(ErroModulo, CaixaNoCentroDaTela) {
    QRect geometria;
    // The geometry is taken while the box is on screen, before the button is pressed.
    JanelasModais modais([&](QWidget* w) {
        geometria = w->frameGeometry();
        F_Erro->SpeedButton1Click();
    });
    handlerComErroDoBanco(QStringLiteral("ORA-20001: Empresa bloqueada para lançamentos."));
    ASSERT_EQ(modais.abertas.size(), 1u);
    const QRect tela = F_Erro->screen()->availableGeometry();
    EXPECT_EQ(geometria.size(), QSize(479, 208));
    // One pixel is allowed because QRect::center rounds down. On a screen 800 wide the centre is
    // 399; a box 479 wide placed at 160 has its centre at 399, and at 161 it has 400.
    EXPECT_LE(std::abs(geometria.center().x() - tela.center().x()), 1) << geometria.x() << "," << geometria.y();
    EXPECT_LE(std::abs(geometria.center().y() - tela.center().y()), 1) << geometria.x() << "," << geometria.y();
}

TEST_F(ErroModulo, AbortoSilenciosoNaoMostraNada) {
    JanelasModais modais;
    // Abort leaves a handler by an exception too, so this checks that it ends without either a
    // window or a message box.
    ui::executaHandler([] { rtl::Abort(); });
    EXPECT_TRUE(modais.abertas.empty());
    EXPECT_TRUE(dialogos.textos().isEmpty());
}

TEST_F(ErroModulo, ContabilSemInconsistenciasNaoAbreJanelaEZeraOPacote) {
    JanelasModais modais;
    // CTB_ONLINE in the message selects the accounting path. With nothing queued no window opens,
    // yet GRAVA and ZERA each run once, and MENSAGEM_ERRO is not asked for a translation.
    handlerComErroDoBanco(QStringLiteral("ORA-20100: CTB_ONLINE lançamento recusado"));
    EXPECT_TRUE(modais.abertas.empty());
    EXPECT_TRUE(dialogos.textos().isEmpty());
    auto& estado = host::EstadoHost::instancia();
    EXPECT_EQ(estado.chamadasDe(GRAVA).size(), 1u);
    EXPECT_EQ(estado.chamadasDe(ZERA).size(), 1u);
    EXPECT_EQ(estado.chamadasDe(QStringLiteral("KAVRO.PKG_ERRO.MENSAGEM_ERRO")).size(), 0u);
    EXPECT_EQ(linhasNaTabela(), 0);
}

TEST_F(ErroModulo, ContabilComInconsistenciasMostraAListaQueSeImprimeEDepoisLimpaATabela) {
    enfileira(501, "NFS", "000123", QStringLiteral("Conta contábil não informada para o CFOP 5102."));
    // The sentence has 29 characters, so twelve copies make 348, enough to show the grid's cut at
    // 250.
    enfileira(502, "DUP", "000124/1", QStringLiteral("Histórico padrão inexistente.").repeated(12));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
    // Starts at -1 so that a callback that never ran differs from an empty grid.
    int linhasNaLista = -1;
    QString rodape, erroImpressao;
    JanelasModais modais([&](QWidget* w) {
        auto* lista = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w);
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->windowTitle(), QStringLiteral("Inconsistências Contábeis"));
        linhasNaLista = apoio::controle<ui::GradeDados>(*lista, "cxGridInconsistencia")->modelo().rowCount();
        rodape = apoio::controle<ui::GradeDados>(*lista, "cxGridInconsistencia")->visao().textoRodape(0);
        // Ordered by date and kind; the grid shows the first 250 characters.
        EXPECT_EQ(apoio::controle<ui::GradeDados>(*lista, "cxGridInconsistencia")->modelo().texto(0, 4),
                  QStringLiteral("000124/1"));
        EXPECT_EQ(apoio::controle<ui::GradeDados>(*lista, "cxGridInconsistencia")->modelo().texto(0, 5).size(), 250);
        // The PDF is made while the window is open, because the rows are gone from the table once
        // the handler ends.
        relatorio::gravaPdf(lista->preparaRelatorio(), pdf);
        // The click is tried only where no printer is installed, since the refusal is the one
        // outcome checked. Catching it here lets the callback go on to B_Sair.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            try {
                lista->B_ImprimeClick();
            } catch (const rtl::Exception& e) {
                erroImpressao = e.Message();
            }
        }
        apoio::controle<QToolButton>(*lista, "B_Sair")->click();
    });
    handlerComErroDoBanco(QStringLiteral("ORA-20100: CTB_ONLINE lançamento recusado"));

    ASSERT_EQ(modais.abertas.size(), 1u);
    EXPECT_EQ(linhasNaLista, 2);
    EXPECT_EQ(rodape, QStringLiteral("Total:2"));
    EXPECT_EQ(linhasNaTabela(), 0);
    EXPECT_TRUE(dialogos.textos().isEmpty());
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        EXPECT_EQ(erroImpressao, QStringLiteral("Nenhuma impressora instalada."));
    }

    const QString texto = textoDoPdf(pdf);
    // The heading's period runs from today to today, although the rows themselves are dated
    // 15/03/2024.
    const QString hoje = rtl::DateToStr(rtl::TDateTime::Date());
    for (const QString& esperado :
         {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("KAVRO ALIMENTOS LTDA"),
          hoje + QStringLiteral(" a ") + hoje, QStringLiteral("Espécie"), QStringLiteral("000123"),
          QStringLiteral("Conta contábil não informada"), QStringLiteral("000124/1"), QStringLiteral("15/03/2024"),
          QStringLiteral("Total:2"), QStringLiteral("Emissão: ") + hoje, QStringLiteral("Pag.: 1")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
}

TEST_F(ErroModulo, FalhaAoGravarOuAoLimparMostraAMensagemCruaSemDeixarEscaparErro) {
    auto& estado = host::EstadoHost::instancia();
    const QString mensagem = QStringLiteral("ORA-20100: CTB_ONLINE lançamento recusado");
    {
        // With GRAVA failing, the user gets the first error, prefix included, in a plain message
        // box; the ORA-04068 is not shown.
        estado.falhaEm(GRAVA, QStringLiteral("ORA-04068: estado do pacote descartado"));
        JanelasModais modais;
        handlerComErroDoBanco(mensagem);
        EXPECT_TRUE(modais.abertas.empty());
        EXPECT_EQ(dialogos.textos(), QStringList{mensagem});
        EXPECT_TRUE(estado.chamadasDe(ZERA).empty());  // no list window, no clearing
    }
    // Drops the first block's message, so that the next comparison again expects a list of exactly
    // one.
    dialogos.limpa();
    {
        // Counts on the GRAVA failure above being spent: this row is saved, makes the list window
        // open, and is still there when ZERA fails.
        enfileira(7, "NFE", "1", QStringLiteral("Sem conta."));
        estado.falhaEm(ZERA, QStringLiteral("ORA-06508: pacote não encontrado"));
        JanelasModais modais;
        handlerComErroDoBanco(mensagem);
        EXPECT_EQ(modais.abertas.size(), 1u);
        EXPECT_EQ(dialogos.textos(), QStringList{mensagem});
        EXPECT_EQ(linhasNaTabela(), 1);  // the failed clearing leaves the rows
    }
}

}  // namespace
