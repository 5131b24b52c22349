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
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/Filhos.h"
#include "tests/apoio/HostTeste.h"

namespace {

using Pedidos = std::set<int64_t>;

const QString CONFIRMA =
    QStringLiteral("Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?");

// "&Gerar" of the routing window on a Roadnet company, the server's clock at
// 14/12/2026 22:15:30.
class GeracaoRoadnet : public ::testing::Test {
protected:
    GeracaoRoadnet() {
        relogioAnterior = rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30)); });
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        db.SetDatabaseName(bd::NomeBancoModulo());
        db.AdotaHandle(host.Handle());
        pasta = QDir(saida.path()).filePath(QStringLiteral("roadnet"));
        cadastra();
    }
    ~GeracaoRoadnet() override {
        janela.reset();
        db.LiberaHandle();
        rtl::TDateTime::trocaRelogio(relogioAnterior);
    }

    void cadastra() {
        host.Executa(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa')"));
        host.Executa(QStringLiteral(
                         "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_EXPORTACAO_DADOS, ROTEIRIZAR_PEDIDOS,"
                         " ROTEIRIZAR_PEDIDOS_FILTRO, CAMINHO_GRAVACAO_ARQUIVO_EXP) VALUES (1, 5, 'L', 'E', ?1)"),
                     {rtl::Variant(pasta)});
        host.Executa(QStringLiteral("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('SP', 'São Paulo')"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, NOME_FANTASIA)"
                                    " VALUES (1, 'Carlos Vendas', 'Carlos')"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (CODIGO_CATEGORIA_PEDIDO) VALUES (1)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, NUMERO, CIDADE, UF, CEP, LATITUDE)"
            " VALUES (1, 'Açougue São José', 'Rua Um', '5', 'Campinas', 'SP', '13000-000', '-22.9')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, PESO_LIQUIDO, TIPO_UNIDADE_MEDIDA)"
            " VALUES (1, 'P1', 'Linguiça', 1, 'U')"));
        for (int pedido : {501, 502, 503}) {
            host.Executa(QStringLiteral(
                             "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_CATEGORIA_PEDIDO,"
                             " CODIGO_REPRESENTANTE, FECHADO, SITUACAO, DATA_EMISSAO) VALUES (?1, 1, 1, 1, 1, 1, 'L', '2026-12-10 09:00:00')"),
                         {rtl::Variant(pedido)});
            host.Executa(QStringLiteral(
                             "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,"
                             " QUANTIDADE, VALOR_UNITARIO) VALUES (?1, ?1, 1, 2, 10)"),
                         {rtl::Variant(pedido)});
        }
    }

    TF_IntegracaoPedidosRoteirizacao& abre() {
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        QApplication::processEvents();
        apoio::filho<QToolButton>(*janela, "B_Localizar")->click();
        return *janela;
    }
    static void marca(bd::TQuery& lista, const Pedidos& pedidos) {
        for (lista.First(); !lista.Eof(); lista.Next())
            if (pedidos.count(lista.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt())) {
                lista.Edit();
                lista.FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(1);
                lista.Post();
            }
    }
    Pedidos integrados(const QString& arquivo) {
        Pedidos r;
        bd::TQuery q;
        q.SetDatabaseName(bd::NomeBancoModulo());
        q.SQL().SetText(QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE NOME_ARQUIVO = :N"));
        q.ParamByName(QStringLiteral("N")).SetAsString(arquivo);
        q.Open();
        for (; !q.Eof(); q.Next()) r.insert(q.Fields(0).AsLargeInt());
        return r;
    }
    int linhasIntegracao() { return host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO")).toInt(); }

    apoio::HostTeste host;
    apoio::DialogosRoteiro dialogos;
    QTemporaryDir saida;
    QString pasta;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;

private:
    bd::TDatabase db;
    rtl::TDateTime::Relogio relogioAnterior = nullptr;
};

TEST_F(GeracaoRoadnet, GravaClientesEPedidosERegistraComOArquivoDePedidos) {
    auto& j = abre();
    marca(j.Q_Pedidos, {501, 503});
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();

    EXPECT_EQ(dialogos.textos(), (QStringList{CONFIRMA, QStringLiteral("Arquivo gerado com sucesso!"),
                                              QStringLiteral("Arquivos gerados com sucesso!")}));
    // Client, order and item files; no product file in an export run.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files),
              (QStringList{QStringLiteral("Pedido-14-12-2026.txt"), QStringLiteral("Produto-14-12-2026.txt"),
                           QStringLiteral("REMESSA_CLIENTE-14-12-2026.txt")}));
    EXPECT_EQ(integrados(QDir(pasta).filePath(QStringLiteral("Pedido-14-12-2026.txt"))), (Pedidos{501, 503}));
    EXPECT_EQ(j.Q_Pedidos.RecordCount(), 1);
    EXPECT_FALSE(apoio::filho<QFrame>(j, "pnlProgressBar")->isVisible());
}

TEST_F(GeracaoRoadnet, RecusasNadaGravam) {
    // Nothing ticked.
    auto& j = abre();
    dialogos.responde(true);
    apoio::filho<QToolButton>(j, "B_Gerar")->click();
    EXPECT_EQ(dialogos.textos(),
              (QStringList{CONFIRMA, QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um "
                                                    "pedido. Por favor verifique.")}));

    // No export folder.
    host.Executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET CAMINHO_GRAVACAO_ARQUIVO_EXP = '  '"));
    auto& k = abre();
    marca(k.Q_Pedidos, {501});
    dialogos.limpa();
    dialogos.responde(true);
    apoio::filho<QToolButton>(k, "B_Gerar")->click();
    EXPECT_EQ(dialogos.textos(), (QStringList{CONFIRMA, roteirizacao::MENSAGEM_SEM_CAMINHO}));
    EXPECT_EQ(linhasIntegracao(), 0);
    EXPECT_FALSE(QDir(pasta).exists());
    EXPECT_FALSE(apoio::filho<QFrame>(k, "pnlProgressBar")->isVisible());
}

}  // namespace
