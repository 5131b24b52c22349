/*
 * Drives the routing window over a test database and checks what its generate button leaves
 * behind: the dialogs shown, the files in the export folder and the integration rows. A fixed
 * clock makes the dated file names predictable. A test opens the window, ticks orders through the
 * list's own dataset, queues the dialog answers and then clicks. The answers have to be queued
 * first because the click runs the generation to its end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include <QToolButton>
#include <set>

#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "roteirizacao/U_ExportacaoGenerica.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/Filhos.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

using Pedidos = std::set<int64_t>;

// "&Gerar" of the routing window on a Roadnet company, the server's clock at
// 14/12/2026 22:15:30.
class GeracaoRoadnet : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    GeracaoRoadnet() {
        // trocaRelogio hands back the clock it replaces; the destructor restores it so that later
        // tests don't inherit the fixed time.
        relogioAnterior =
            rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30)); });
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        // The folder is named but not created here: a generation makes it, and the refusal test
        // relies on its absence to show that nothing was written.
        pasta = QDir(saida.path()).filePath(QStringLiteral("roadnet"));
        cadastra();
    }
    ~GeracaoRoadnet() override {
        janela.reset();
        rtl::TDateTime::trocaRelogio(relogioAnterior);
    }

    void cadastra() {
        apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
        cadastro.empresa(1, QStringLiteral("Alfa"), 5, pasta)
            .cadastrosDosPedidos()
            .clienteEmCampinas(1, QStringLiteral("Açougue São José"), QStringLiteral("-22.9"));
        // Order 502 is never ticked, so it shows whether unticked orders stay out of the export.
        for (int pedido : {501, 502, 503}) cadastro.pedido(pedido, 1);
    }

    TF_IntegracaoPedidosRoteirizacao& abre() {
        // A second call destroys the previous window, so a reference obtained from an earlier call
        // must not be used afterwards.
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        QApplication::processEvents();
        apoio::filho<QToolButton>(*janela, "B_Localizar")->click();
        return *janela;
    }
    static void marca(bd::TQuery& lista, const Pedidos& pedidos) {
        // Walks the list from its start and posts the tick row by row; a number that is not in the
        // list is passed over without an error.
        for (lista.First(); !lista.Eof(); lista.Next())
            if (pedidos.count(lista.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt())) {
                lista.Edit();
                lista.FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(1);
                lista.Post();
            }
    }
    // Returns a set, so the sequence of the rows does not matter, and a row recorded twice would
    // not show.
    Pedidos integrados(const QString& arquivo) {
        Pedidos r;
        bd::TQuery q;
        q.SetDatabaseName(bd::nomeBancoModulo());
        q.SQL().SetText(
            QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE NOME_ARQUIVO = :N"));
        q.ParamByName(QStringLiteral("N")).SetAsString(arquivo);
        q.Open();
        for (; !q.Eof(); q.Next()) r.insert(q.Fields(0).AsLargeInt());
        return r;
    }
    int linhasIntegracao() {
        return host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO")).toInt();
    }

    apoio::DialogosRoteiro dialogos;
    QTemporaryDir saida;
    QString pasta;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;

private:
    rtl::TDateTime::Relogio relogioAnterior = nullptr;
};

TEST_F(GeracaoRoadnet, GravaClientesEPedidosERegistraComOArquivoDePedidos) {
    auto& j = abre();
    marca(j.Q_Pedidos, {501, 503});
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();

    EXPECT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_GERACAO, QStringLiteral("Arquivo gerado com sucesso!"),
                                              QStringLiteral("Arquivos gerados com sucesso!")}));
    // Client, order and item files; no product file in an export run.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files),
              (QStringList{QStringLiteral("Pedido-14-12-2026.txt"), QStringLiteral("Produto-14-12-2026.txt"),
                           QStringLiteral("REMESSA_CLIENTE-14-12-2026.txt")}));
    // The rows are recorded under the full path of the order file, not its bare name.
    EXPECT_EQ(integrados(QDir(pasta).filePath(QStringLiteral("Pedido-14-12-2026.txt"))), (Pedidos{501, 503}));
    // 502 is what remains: the two generated orders have left the pending list.
    EXPECT_EQ(j.Q_Pedidos.RecordCount(), 1);
    EXPECT_FALSE(apoio::filho<QFrame>(j, "pnlProgressBar")->isVisible());
}

TEST_F(GeracaoRoadnet, RecusasNadaGravam) {
    // Nothing ticked.
    auto& j = abre();
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();
    EXPECT_EQ(dialogos.textos(),
              (QStringList{apoio::CONFIRMA_GERACAO,
                           QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um "
                                          "pedido. Por favor verifique.")}));

    // No export folder.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET CAMINHO_GRAVACAO_ARQUIVO_EXP = '  '"));
    auto& k = abre();
    marca(k.Q_Pedidos, {501});
    // Drops the texts of the first attempt, so the comparison below covers the second one alone.
    dialogos.limpa();
    dialogos.responde(true);
    apoio::filho<QToolButton>(k, "B_Gerar")->click();
    EXPECT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_GERACAO, roteirizacao::MENSAGEM_SEM_CAMINHO}));
    EXPECT_EQ(linhasIntegracao(), 0);
    EXPECT_FALSE(QDir(pasta).exists());
    EXPECT_FALSE(apoio::filho<QFrame>(k, "pnlProgressBar")->isVisible());
}

}  // namespace
