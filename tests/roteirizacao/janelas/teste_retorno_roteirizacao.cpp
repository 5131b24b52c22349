/*
 * Drives three operations on a routing answer file: importing it with processaRetornoRotas,
 * undoing the import with desfazRotaImportada, and opening the stored text with
 * visualizaArquivoRetorno. The fixture shares one ContextoRetorno, one list query over the returns
 * of company 1 and one dialog recorder among the tests. Each test queues its dialog answers before
 * the call, then compares the boxes shown, the database rows and the state of the query. Undoing
 * and viewing act on the query's current row, so an import and an open list must come first.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/RetornoRoteirizador.h"
#include "roteirizacao/janelas/U_ImportacaoPathFindRotas.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "roteirizacao/janelas/U_RetornoRoteirizacao.h"
#include "tests/apoio/ApoioImportacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/Filhos.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

const QString DESFAZ = QStringLiteral("Deseja desfazer a rota importada pelo sistema?");

class RetornoRoteirizacao : public apoio::BaseImportacao {
protected:
    RetornoRoteirizacao() {
        // On Linux, Qt takes its runtime location from this variable. It points at the host's own
        // folder while a test runs, and the destructor clears it so that later tests in the
        // process do not inherit it.
        qputenv("XDG_RUNTIME_DIR", host.pasta().toUtf8());
        qryRetorno.SetDatabaseName(bd::nomeBancoModulo());
        // The SQL is only set here, the list stays closed. It leaves out the answer's content, so
        // viewing a return has to fetch ARQUIVO by itself.
        qryRetorno.SQL().Add(QStringLiteral(
            "SELECT ID_RETORNO_ROTEIRIZADOR, NOME_ARQUIVO, INCONSISTENCIAS FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR "
            "WHERE CODIGO_EMPRESA = 1 ORDER BY ID_RETORNO_ROTEIRIZADOR"));
        contexto.layout = 3;
        contexto.codigoEmpresa = 1;
        contexto.idTipoDespesaPedagio = rtl::Variant(30);
        // Close must precede Open for the query to run again and see the rows just imported. The
        // counter tells a test whether the import called back, even when the number of rows did
        // not change.
        contexto.reabreRetornos = [this] {
            ++reaberturas;
            qryRetorno.Close();
            qryRetorno.Open();
        };
    }
    ~RetornoRoteirizacao() override { qunsetenv("XDG_RUNTIME_DIR"); }

    // Imports through the form itself, without processaRetornoRotas, so reaberturas is not raised
    // and the list has to be reopened here. The nested recorder takes the boxes of the import,
    // which leaves dialogos empty for the test that follows. Returns the id of the new return, and
    // the query stands on its first row.
    double importaClassico() {
        TF_ImportacaoPathFindRotas form;
        apoio::DialogosRoteiro silencio;
        const double id =
            form.processaRetorno(dados(QStringLiteral("resposta_pathfind_classico/rotas/pathfind_classico.txt")), 1);
        qryRetorno.Close();
        qryRetorno.Open();
        return id;
    }

    apoio::DialogosRoteiro dialogos;
    bd::TQuery qryRetorno;
    ContextoRetorno contexto;
    int reaberturas = 0;
};

// The monitored variant needs both settings at once: the flag at 1 and the integration layout at
// P. The flag alone (1, X), the layout alone (0, P) and nulls in both give false.
TEST_F(RetornoRoteirizacao, ContextoLidoDosParametros) {
    struct Caso {
        const char* monitoramento;
        const char* layoutIntegracao;
        bool variante;
    };
    const Caso casos[] = {{"1", "P", true}, {"1", "X", false}, {"0", "P", false}, {"NULL", "NULL", false}};
    for (const Caso& c : casos) {
        // The values are pasted into the SQL as text, so NULL must go in bare while a layout is
        // quoted: P becomes 'P', and a quoted NULL would be stored as a four-letter word. The
        // export layout and default freight are left alone, hence the same 3 and "2" in each pass.
        host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = %1, "
                                    "LAYOUT_INTEGRACAO = %2, ID_TIPO_DESPESA_PEDAGIO = NULL")
                         .arg(QString::fromLatin1(c.monitoramento),
                              QString::fromLatin1(c.layoutIntegracao) == QLatin1String("NULL")
                                  ? QStringLiteral("NULL")
                                  : u'\'' + QString::fromLatin1(c.layoutIntegracao) + u'\''));
        bd::TQuery parametros;
        parametros.SetDatabaseName(bd::nomeBancoModulo());
        parametros.SQL().Add(QStringLiteral("SELECT * FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
        parametros.Open();
        const ContextoRetorno lido = contextoDosParametros(parametros);
        EXPECT_EQ(lido.monitoramentoViagem, c.variante) << c.monitoramento << c.layoutIntegracao;
        EXPECT_EQ(lido.layout, 3);
        // The expense type was set to NULL above; a null Variant is expected to read as 0 here.
        EXPECT_EQ(lido.idTipoDespesaPedagio.toInt(), 0);
        EXPECT_EQ(lido.fretePadrao, QStringLiteral("2"));
    }
}

// Walks the ways out before an import: answering no, leaving the file picker without a file,
// having no company, and a layout that cannot be imported. The zero counts are checked once after
// the first three, so they cover those together.
TEST_F(RetornoRoteirizacao, NaoCancelamentoEEmpresaZeroNaoImportam) {
    dialogos.responde(false);
    processaRetornoRotas(contexto);
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::CONFIRMA_RETORNO});

    dialogos.limpa();
    // An empty file name stands for a cancelled picker. The picker being the last box proves that
    // no message follows it.
    dialogos.responde(true).respondeArquivo(QString());
    processaRetornoRotas(contexto);
    EXPECT_EQ(dialogos.mostrados().back().tipo, apoio::TipoDialogo::AbrirArquivo);
    EXPECT_EQ(dialogos.mostrados().back().texto, QStringLiteral("Arquivos de Texto (*.txt)|*.TXT"));

    dialogos.limpa();
    bool focou = false;
    contexto.codigoEmpresa = 0;
    // The callback holds a reference to a local variable while contexto belongs to the fixture and
    // outlives it, so it must not be called once the test body has ended.
    contexto.focaEmpresa = [&] { focou = true; };
    dialogos.responde(true);
    processaRetornoRotas(contexto);
    // The company is checked after the confirmation and before the picker, which is why no file
    // filter appears between the two texts.
    EXPECT_EQ(dialogos.textos(),
              (QStringList{apoio::CONFIRMA_RETORNO,
                           QStringLiteral("Atenção! Selecione a empresa que deseja fazer a importação.")}));
    EXPECT_TRUE(focou);
    EXPECT_EQ(reaberturas, 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR")), 0);

    // A layout whose return the window has no import for says so.
    contexto.codigoEmpresa = 1;
    for (int layout : {2, 4}) {
        dialogos.limpa();
        contexto.layout = layout;
        dialogos.responde(true);
        processaRetornoRotas(contexto);
        // Again no picker in the list: the layout is refused before a file is asked for. For
        // layout 2 the error reads "layout 2", for layout 4 "layout 4".
        EXPECT_EQ(dialogos.textos(),
                  (QStringList{apoio::CONFIRMA_RETORNO, QStringLiteral("OPERAÇÃO NÃO PERMITIDA! A integração do "
                                                                       "layout %1 ainda não está disponível nesta "
                                                                       "versão do módulo.")
                                                            .arg(layout)}));
        EXPECT_EQ(dialogos.mostrados().back().icone, ui::Icone::Erro);
    }
}

TEST_F(RetornoRoteirizacao, ImportaPelaVarianteDosParametrosEMostraRecusados) {
    // This flag selects the import that fits the 14.6 file; the file writes a monitoring id on
    // three orders.
    contexto.monitoramentoViagem = true;
    dialogos.responde(true).respondeArquivo(
        dados(QStringLiteral("resposta_pathfind_14_6/rota_monitorada/pathfind_14_6.txt")));
    processaRetornoRotas(contexto);
    EXPECT_EQ(dialogos.textos(),
              (QStringList{apoio::CONFIRMA_RETORNO, QStringLiteral("Arquivos de Texto (*.txt)|*.TXT"),
                           QStringLiteral("Arquivo importado com sucesso!")}));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE ROTA_MONITORAMENTO_ID IS NOT NULL")),
              3);
    EXPECT_EQ(reaberturas, 1);
    EXPECT_EQ(qryRetorno.RecordCount(), 1);
    // The global form pointer must be null again after the call, which shows that the form was
    // released even though it was never closed by hand.
    EXPECT_EQ(F_ImportacaoPathFindRotas, nullptr);

    // The same file again: every order is in a load record now; the form
    // lists them, modally, and is released.
    int linhasMostradas = -1;
    // The second import blocks inside the modal form, so the test can only reach it from a timer
    // running in that form's event loop. The timer repeats because early ticks may find no visible
    // form yet. It reads the row count before rejecting the form, and the initial -1 tells "never
    // shown" apart from "shown with no rows".
    QTimer fecha;
    fecha.setInterval(10);
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* janela = qobject_cast<TF_ImportacaoPathFindRotas*>(w); janela && janela->isVisible()) {
                linhasMostradas = janela->qryInconsistencias.RecordCount();
                janela->reject();
            }
    });
    fecha.start();
    dialogos.limpa();
    dialogos.responde(true).respondeArquivo(
        dados(QStringLiteral("resposta_pathfind_14_6/rota_monitorada/pathfind_14_6.txt")));
    processaRetornoRotas(contexto);
    EXPECT_EQ(linhasMostradas, 3);
    // The list is reopened even though all three orders were refused, taking the counter from 1 to
    // 2.
    EXPECT_EQ(reaberturas, 2);
    EXPECT_EQ(F_ImportacaoPathFindRotas, nullptr);
}

// The routing window's progress panel follows an answer file's import route
// by route, PathFind's and Roadnet's, and is gone when the result is shown.
TEST_F(RetornoRoteirizacao, ImportacaoDoArquivoMostraOProgressoPorRota) {
    // The Roadnet lines below name these four orders, so they must exist before that file is
    // imported.
    apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
    for (int pedido : {1101, 1102, 1103, 1104})
        cadastro.pedido(pedido, 1, {{"CODIGO_CLIENTE", 100}, {"SITUACAO", "A"}});
    // Progress counts routes, not lines. The four Roadnet lines make three routes, as orders 1102
    // and 1103 share vehicle DEF-5678 and route 6, so the bar's maximum is 3.
    const struct {
        int layout;
        QString arquivo;  // three routes each, one of them of two orders
    } casos[] = {
        {3, dados(QStringLiteral("resposta_pathfind_classico/rotas/pathfind_classico.txt"))},
        {5,
         escreve(QStringLiteral("roadnet.txt"), apoio::comFinais({QStringLiteral("ABC-1234;5;1;2026-12-14;1101;7"),
                                                                  QStringLiteral("DEF-5678;6;1;2026-12-14;1102;8"),
                                                                  QStringLiteral("DEF-5678;6;2;2026-12-14;1103;8"),
                                                                  QStringLiteral("GHI-9012;7;1;2026-12-14;1104;9")}))},
    };
    // A snapshot of the panel taken at each change of the bar. The defaulted comparison lets whole
    // vectors of steps be checked at once.
    struct Passo {
        int valor, maximo;
        bool visivel;
        QString rotulo;
        bool operator==(const Passo&) const = default;
    };
    // Whether the panel is up when each box shows.
    struct AnotaPainel : apoio::DialogosRoteiro {
        QWidget* painel = nullptr;
        std::vector<bool> visivel;
        // Notes the panel's state before handing the box to the base class, which records the
        // text. Only messages pass through here: the confirmation and the picker add texts but no
        // entry, so one successful import leaves a single value. The panel pointer must be set
        // before the first message.
        void mostraMensagem(ui::Icone icone, const QString& texto, const QString& titulo) override {
            visivel.push_back(painel->isVisible());
            DialogosRoteiro::mostraMensagem(icone, texto, titulo);
        }
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.layout);
        // The layout is stored before the window is built, and each pass builds its own window, so
        // no state of the first import reaches the second.
        host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_EXPORTACAO_DADOS = ?1"),
                     {rtl::Variant(c.layout)});
        TF_IntegracaoPedidosRoteirizacao janela;
        janela.show();
        QApplication::processEvents();
        auto* painel = apoio::filho<QWidget>(janela, "pnlProgressBar");
        auto* barra = apoio::filho<QProgressBar>(janela, "cxProgressBar");
        auto* rotulo = apoio::filho<QLabel>(janela, "cxLblProgressBar");
        std::vector<Passo> passos;
        // Connected after the window is shown and before the click, so the steps hold only what
        // the import does.
        QObject::connect(barra, &QProgressBar::valueChanged, [&](int valor) {
            passos.push_back({valor, barra->maximum(), painel->isVisible(), rotulo->text()});
        });
        // Declared after the window, so it is destroyed first and its panel pointer stays valid
        // for as long as it lives. While it exists it receives the boxes in place of the fixture's
        // recorder.
        AnotaPainel caixas;
        caixas.painel = painel;
        caixas.responde(true).respondeArquivo(c.arquivo);
        apoio::filho<QToolButton>(janela, "B_ProcessarRetorno")->click();

        EXPECT_EQ(caixas.textos(),
                  (QStringList{apoio::CONFIRMA_RETORNO, QStringLiteral("Arquivos de Texto (*.txt)|*.TXT"),
                               QStringLiteral("Arquivo importado com sucesso!")}));
        EXPECT_EQ(caixas.visivel, std::vector<bool>{false});
        const QString importando = QStringLiteral("Importando rotas...");
        EXPECT_EQ(passos,
                  (std::vector<Passo>{{1, 3, true, importando}, {2, 3, true, importando}, {3, 3, true, importando}}));
        EXPECT_FALSE(painel->isVisible());
    }
}

// Tries to undo one import three times: refused by the procedure, failing in the procedure, then
// successful. The first two must leave the data whole, or the third would have nothing to undo.
TEST_F(RetornoRoteirizacao, DesfazRotaDesfazTudoOuInformaARecusa) {
    const double id = importaClassico();
    ASSERT_GT(id, 0);

    // A shipped load record: the procedure refuses and says why.
    host.executa(
        QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET EXPEDIDO = 1 WHERE SEQUENCIAL_ROMANEIO = "
                       "(SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1004)"));
    dialogos.responde(true);
    desfazRotaImportada(qryRetorno, 3, QStringLiteral("Roteirização"));
    EXPECT_EQ(dialogos.textos(), (QStringList{DESFAZ, QStringLiteral("A rota não pode ser desfeita, verifique o motivo "
                                                                     "no campo inconsistências.")}));
    // The reason is read without reopening the query here, so the call itself has to refresh the
    // row after a refusal.
    EXPECT_TRUE(
        qryRetorno.FieldByName(QStringLiteral("INCONSISTENCIAS")).AsString().contains(QStringLiteral("expedido")));

    // A failing procedure changes nothing and reads as a refusal.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET EXPEDIDO = 0"));
    // The prepared failure serves one call only; the third attempt goes through without removing
    // it.
    host::EstadoHost::instancia().falhaEm(QStringLiteral("KAVRO_VEN.PKG_ROMANEIO.DESFAZER_ROTEIRIZADOS"),
                                          QStringLiteral("ORA-20010: falha"));
    dialogos.limpa();
    dialogos.responde(true);
    desfazRotaImportada(qryRetorno, 3, QStringLiteral("Roteirização"));
    EXPECT_EQ(dialogos.textos().last(),
              QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo inconsistências."));
    // Eight orders are in a load record: seven from the import and one that was there before.
    // After the successful undo below only that one remains.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO IS NOT NULL")), 8);

    dialogos.limpa();
    dialogos.responde(true);
    desfazRotaImportada(qryRetorno, 3, QStringLiteral("Roteirização"));
    EXPECT_EQ(dialogos.textos().last(), QStringLiteral("Processo desfazer rota concluído."));
    EXPECT_EQ(dialogos.mostrados().back().titulo, QStringLiteral("Roteirização"));
    EXPECT_TRUE(qryRetorno.IsEmpty());
    // Only the load record that was there before stays.
    EXPECT_EQ(valor("SELECT group_concat(SEQUENCIAL_ROMANEIO) FROM KAVRO_VEN.ROMANEIO").toString(),
              QStringLiteral("77"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO IS NOT NULL")), 1);
    // Counts cannot be negative, so a sum of 0 proves that all three tables are empty.
    EXPECT_EQ(conta(QStringLiteral("SELECT (SELECT COUNT(*) FROM KAVRO_FRO.LANCAMENTO_DESPESA) + "
                                   "(SELECT COUNT(*) FROM KAVRO_FRO.ITEM_LANCAMENTO_DESPESA) + "
                                   "(SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO)")),
              0);
}

// With an empty list there is no question at all. With layout 4 the question comes first, then the
// refusal, then EAbort, which stops the caller; the procedure must not have been called by then.
TEST_F(RetornoRoteirizacao, DesfazRotaNaoPerguntaComListaVaziaEBloqueiaORest) {
    qryRetorno.Open();
    desfazRotaImportada(qryRetorno, 3, QStringLiteral("Roteirização"));
    EXPECT_TRUE(dialogos.textos().isEmpty());

    importaClassico();
    dialogos.responde(true);
    EXPECT_THROW(desfazRotaImportada(qryRetorno, 4, QStringLiteral("Roteirização")), rtl::EAbort);
    EXPECT_EQ(dialogos.textos(), (QStringList{DESFAZ, QStringLiteral("Processo desfazer rota Ravex não permitido.")}));
    EXPECT_TRUE(host::EstadoHost::instancia()
                    .chamadasDe(QStringLiteral("KAVRO_VEN.PKG_ROMANEIO.DESFAZER_ROTEIRIZADOS"))
                    .empty());
}

TEST_F(RetornoRoteirizacao, VisualizarGravaSoONomeBaseNaPastaPrivada) {
    const double id = importaClassico();
    // A stored name that climbs out of its folder. Only its last part, retorno.txt, may be used
    // for the file.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.RETORNO_ROTEIRIZADOR SET NOME_ARQUIVO = '../../fora/retorno.txt'"));
    qryRetorno.Close();
    qryRetorno.Open();
    // Viewing twice checks that a file left by the first call does not hinder the second.
    for (int vez = 0; vez < 2; ++vez) visualizaArquivoRetorno(qryRetorno);

    const QString esperado = rtl::pastaPrivada() + QStringLiteral("/retorno.txt");
    ASSERT_EQ(dialogos.mostrados().size(), 2u);
    EXPECT_EQ(dialogos.mostrados().back().tipo, apoio::TipoDialogo::ProgramaAssociado);
    EXPECT_EQ(dialogos.mostrados().back().texto, esperado);
    EXPECT_EQ(leArquivo(esperado),
              leArquivo(dados(QStringLiteral("resposta_pathfind_classico/rotas/pathfind_classico.txt"))));
    // The answer is written for its owner: neither group nor others may read it, and others may
    // not write it.
    EXPECT_EQ(QFileInfo(esperado).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_FALSE(QFileInfo::exists(host.pasta() + QStringLiteral("/fora/retorno.txt")));

    // The view is in UTF-8, the stored answer stays as the router wrote it;
    // with no program for text files the user is told where the file is.
    const QByteArray acentuado("Sumar\xe9 \xc7\r\n");
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.RETORNO_ROTEIRIZADOR SET ARQUIVO = X'%1'")
                     .arg(QString::fromLatin1(acentuado.toHex())));
    dialogos.limpa();
    dialogos.semProgramaAssociado();
    visualizaArquivoRetorno(qryRetorno);
    EXPECT_EQ(leArquivo(esperado), QStringLiteral("Sumaré Ç\r\n").toUtf8());
    // HEX gives capital letters while toHex gives small ones, hence the conversion before
    // comparing.
    EXPECT_EQ(valor(QStringLiteral("SELECT HEX(ARQUIVO) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR")).toString(),
              QString::fromLatin1(acentuado.toHex().toUpper()));
    // Two boxes: the attempt to open the file, then the warning. The file is already written when
    // the attempt fails, so the path in the warning is valid.
    ASSERT_EQ(dialogos.mostrados().size(), 2u);
    EXPECT_EQ(dialogos.mostrados().back().icone, ui::Icone::Aviso);
    EXPECT_EQ(dialogos.mostrados().back().texto,
              QStringLiteral("Não foi encontrado um programa para abrir arquivos de texto. O arquivo de retorno foi "
                             "gravado em \"%1\".")
                  .arg(esperado));

    // No stored answer: nothing is written or opened.
    host.executa(
        QStringLiteral("UPDATE KAVRO_VEN.RETORNO_ROTEIRIZADOR SET ARQUIVO = NULL WHERE ID_RETORNO_ROTEIRIZADOR = ?1"),
        {rtl::Variant(id)});
    dialogos.limpa();
    visualizaArquivoRetorno(qryRetorno);
    EXPECT_TRUE(dialogos.mostrados().empty());
}

// Both slash and backslash count as separators and the case is kept: "..\..\x.TXT" gives "x.TXT".
// When nothing usable remains, as with "pasta/" (nothing after the slash), ".." or an empty name,
// the result falls back to "retorno.txt".
TEST(NomeVisualizado, SemPastas) {
    using roteirizacao::nomeArquivoVisualizado;
    const std::pair<const char*, const char*> casos[] = {
        {"retorno.txt", "retorno.txt"}, {"../../etc/passwd", "passwd"}, {"..\\..\\x.TXT", "x.TXT"},
        {"pasta/", "retorno.txt"},      {"..", "retorno.txt"},          {"", "retorno.txt"},
    };
    for (const auto& [nome, esperado] : casos)
        EXPECT_EQ(nomeArquivoVisualizado(QString::fromUtf8(nome)), QString::fromUtf8(esperado)) << nome;
}

}  // namespace
