#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include "base/U_RotinasBD.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "roteirizacao/U_ArquivoRemessa.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"
#include "roteirizacao/U_ExportacaoRoadnetClientes.h"
#include "roteirizacao/U_ExportacaoRoadnetPedidos.h"
#include "roteirizacao/U_ExportacaoRoadnetProdutos.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/HostTeste.h"
#include "tests/apoio/ProgressoTeste.h"

namespace {

const QString DADOS = QStringLiteral(KAVRO_DADOS_TESTE "/roadnet/");
const QString DATA = QStringLiteral("14-12-2026");

QByteArray conteudo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return "(sem arquivo " + caminho.toUtf8() + ")";
    return f.readAll();
}

// The module's separators for one test: decimal comma and thousands point
// unless told otherwise.
class Separadores {
public:
    Separadores(QChar decimal = u',', QChar milhar = u'.') : anterior_(rtl::FormatSettings()) {
        rtl::FormatSettings().DecimalSeparator = decimal;
        rtl::FormatSettings().ThousandSeparator = milhar;
    }
    ~Separadores() { rtl::FormatSettings() = anterior_; }

private:
    rtl::TFormatSettings anterior_;
};

// The module over the host's session, the server's clock at 14/12/2026 22:15:30.
class Roadnet : public ::testing::Test {
protected:
    Roadnet() {
        db.SetDatabaseName(bd::NomeBancoModulo());
        db.AdotaHandle(host.Handle());
        relogioAnterior = rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30)); });
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        pasta = QDir(saida.path()).filePath(QStringLiteral("roadnet"));
    }
    ~Roadnet() override {
        rtl::TDateTime::trocaRelogio(relogioAnterior);
        db.LiberaHandle();
    }

    void consulta(bd::TQuery& q, const QString& sql) {
        q.SetDatabaseName(bd::NomeBancoModulo());
        q.SQL().SetText(sql);
    }

    // Two orders of company 1 with two and three items, weights of products
    // classified CCO, a representative whose name holds a ";", a client with
    // a delivery location; one order of company 2.
    void cadastra() {
        const char* comandos[] = {
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Laticínios Campo Verde'), (2, 'Outra')",
            "INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('SP', 'São Paulo'), ('MG', 'Minas Gerais')",
            "INSERT INTO KAVRO_FIN.TIPO_CADASTRO (CODIGO_TIPO_CADASTRO, CODIGO, DESCRICAO) VALUES (1, 'VAREJO01', 'Varejo')",
            "INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, NOME_FANTASIA)"
            " VALUES (7, 'CONCEIÇÃO; REPRESENTAÇÕES', 'Conceição')",
            "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP,"
            " LATITUDE, LONGITUDE, SITUACAO, CGC, CODIGO_TIPO_CADASTRO) VALUES"
            " (123, 'JOSÉ DA CONCEIÇÃO & FILHOS', 'Avenida Paulista', '1500', 'Bela Vista', 'São Paulo', 'SP', '01310-100',"
            "  '-23.5505', '-46.633308123', 'A', '12.345.678/0001-95', 1),"
            " (456, 'Mercado Boa Vista', 'Rua Principal', NULL, 'Vila Nova', 'Uberlândia', 'MG', '38400-000',"
            "  NULL, NULL, 'I', '98.765.432/0001-10', 1)",
            "INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO,"
            " CIDADE, UF, CEP, LATITUDE, LONGITUDE) VALUES"
            " (9, 456, 'Rua das Flores', '22', 'Jardim', 'Belo Horizonte', 'MG', '30140-071', '-19.9', '-43.95')",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA,"
            " QUANTIDADE_CAIXA, PESO_BRUTO, PESO_LIQUIDO, CODIGO_UNIDADE_MEDIDA, TIPO_UNIDADE_MEDIDA, TIPO_CLASSIFICACAO,"
            " SITUACAO) VALUES"
            " (1, 'P001', 'Queijo Prato', 3, 1, 1, 1, 'KG', 'P', 'CCO', 0),"
            " (2, 'P002', 'Requeijão', 3, 24, 0.25, 0.2, 'UN', 'U', NULL, 0),"
            " (3, 'P003', 'Manteiga; sem sal', 4, 12, 0.5, 0.5, 'UN', 'U', 'CCO', 0)",
            "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_CLIENTE_REMESSA,"
            " SEQUENCIAL_LOCAL_ENTREGA, CODIGO_REPRESENTANTE, SITUACAO, DATA_EMISSAO, DATA_ENTREGA) VALUES"
            " (1001, 1, 123, NULL, NULL, 7, 'L', '2026-12-10 00:00:00', '2026-12-15 00:00:00'),"
            " (1002, 1, 999, 456, 9, 7, 'L', '2026-12-11 00:00:00', NULL),"
            " (1004, 2, 123, NULL, NULL, 7, 'L', '2026-12-12 00:00:00', NULL)",
            "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
            " QUANTIDADE_PESO, VALOR_UNITARIO, EXPEDIDO, MODO_EMBARQUE) VALUES"
            " (1, 1001, 1, 1234.5, NULL, 20, 0, NULL),"
            " (2, 1001, 2, 10, NULL, 3.5, 0, NULL),"
            " (3, 1002, 1, 2.25, NULL, 20, 0, NULL),"
            " (4, 1002, 2, 5, NULL, 3.5, 0, NULL),"
            " (5, 1002, 3, 4, NULL, 8, 0, NULL),"
            " (6, 1004, 1, 1, NULL, 20, 0, NULL)",
        };
        for (const char* c : comandos) host.Executa(QString::fromUtf8(c));
        LimpaClausulaIn(1);
        for (int pedido : {1001, 1002, 1004}) InsereClausulaIn(1, rtl::Variant(pedido));
    }

    struct Nomes {
        QString clientes, pedidos;
    };
    // The export run's writers, in its order.
    Nomes exporta() {
        bd::TQuery clientes, pedidos, itens;
        consulta(clientes, roteirizacao::SqlRemessaCliente());
        consulta(pedidos, roteirizacao::SqlRemessaPedido());
        consulta(itens, roteirizacao::SqlRemessaItensPedido());
        Nomes n;
        n.clientes = ExportaClientesRoadnet(pasta, 1, clientes, progresso);
        n.pedidos = ExportaPedidosRoadnet(pasta, 1, pedidos, itens, progresso);
        return n;
    }

    QString arquivo(const QString& prefixo, int contador = 0) const {
        return QDir(pasta).filePath(prefixo + u'-' + DATA + (contador ? u'_' + QString::number(contador) : QString()) +
                                    QStringLiteral(".txt"));
    }
    void criaVazio(const QString& caminho) {
        QDir().mkpath(pasta);
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    apoio::HostTeste host;
    bd::TDatabase db;
    rtl::TDateTime::Relogio relogioAnterior;
    QTemporaryDir saida;
    QString pasta;
    apoio::ProgressoGravado progresso;
    apoio::DialogosRoteiro dialogos;
};

TEST_F(Roadnet, ArquivosComoOsDourados) {
    Separadores separadores;
    cadastra();
    const Nomes nomes = exporta();

    EXPECT_EQ(nomes.clientes, arquivo(QStringLiteral("REMESSA_CLIENTE")));
    EXPECT_EQ(nomes.pedidos, arquivo(QStringLiteral("Pedido")));
    EXPECT_EQ(conteudo(nomes.clientes), conteudo(DADOS + QStringLiteral("REMESSA_CLIENTE.txt")));
    EXPECT_EQ(conteudo(nomes.pedidos), conteudo(DADOS + QStringLiteral("Pedido.txt")));
    EXPECT_EQ(conteudo(arquivo(QStringLiteral("Produto"))), conteudo(DADOS + QStringLiteral("Produto.txt")));

    // The client record is PathFind's but for the coordinates' comma.
    const QList<QByteArray> clientes = conteudo(nomes.clientes).split('\n');
    EXPECT_EQ(clientes[0].size(), 237 + 1);
    EXPECT_EQ(clientes[0].mid(193, 10), QByteArray("-23,5505  "));
    EXPECT_EQ(clientes[0].mid(204, 10), QByteArray("-46,633308"));

    EXPECT_EQ(dialogos.textos(),
              (QStringList{QStringLiteral("Arquivo gerado com sucesso!"), QStringLiteral("Arquivos gerados com sucesso!")}));
    EXPECT_TRUE(progresso.escondido);
    EXPECT_EQ(progresso.maximoAtual, 2);  // counted over the orders
    EXPECT_EQ(progresso.rotulos.last(), QStringLiteral("Gerando arquivo ") + nomes.pedidos + QStringLiteral("..."));
}

TEST_F(Roadnet, ClientesNaoEscondemOPainel) {
    cadastra();
    bd::TQuery clientes;
    consulta(clientes, roteirizacao::SqlRemessaCliente());
    ExportaClientesRoadnet(pasta, 1, clientes, progresso);
    EXPECT_FALSE(progresso.escondido);
    EXPECT_FALSE(clientes.Active());
}

TEST_F(Roadnet, CadaArquivoTemSeuContador) {
    cadastra();
    // Only the order file of an earlier run is still there.
    criaVazio(arquivo(QStringLiteral("Pedido")));
    const Nomes primeira = exporta();
    EXPECT_EQ(primeira.pedidos, arquivo(QStringLiteral("Pedido"), 1));
    EXPECT_TRUE(QFileInfo::exists(arquivo(QStringLiteral("Produto"))));
    EXPECT_EQ(conteudo(arquivo(QStringLiteral("Pedido"))), QByteArray());

    const Nomes segunda = exporta();
    EXPECT_EQ(segunda.clientes, arquivo(QStringLiteral("REMESSA_CLIENTE"), 1));
    EXPECT_EQ(segunda.pedidos, arquivo(QStringLiteral("Pedido"), 2));
    EXPECT_EQ(conteudo(arquivo(QStringLiteral("Produto"), 1)), conteudo(arquivo(QStringLiteral("Produto"))));
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden).size(), 7);  // no temporary left
}

// Lines of the order file from rows as the order query gives them.
TEST(LinhasRoadnet, SeparadoresDoModuloESemCampoDeslocado) {
    struct Caso {
        QChar decimal, milhar;
        const char* pesoCco;
        const char* esperado;
    };
    const Caso casos[] = {
        {u',', u'.', "1234.5", "1001;123;7;A  B C;1234,500;1.234,500;12,50"},
        {u'.', u',', "1234.5", "1001;123;7;A  B C;1234,500;1,234.500;12,50"},
        {u',', u'.', "0", "1001;123;7;A  B C;1234,500;0,000;12,50"},
        {u',', u'.', "1234567.8915", "1001;123;7;A  B C;1234,500;1.234.567,892;12,50"},
    };
    apoio::HostTeste host;
    bd::TDatabase db;
    db.SetDatabaseName(bd::NomeBancoModulo());
    db.AdotaHandle(host.Handle());
    for (const Caso& c : casos) {
        Separadores separadores(c.decimal, c.milhar);
        bd::TQuery q;
        q.SetDatabaseName(bd::NomeBancoModulo());
        q.SQL().SetText(QStringLiteral("SELECT 1001 AS SEQUENCIAL_PEDIDO, 123 AS CODIGO_CLIENTE, 7 AS CODIGO_REPRESENTANTE,"
                                       " 'A; B' || CHAR(9) || 'C' AS NOME_REPRESENTANTE, '1234.500' AS TOTAL_PESO,"
                                       " %1 AS PESO_CCO, '12.50' AS TOTAL_QTDE")
                            .arg(QString::fromLatin1(c.pesoCco)));
        q.Open();
        EXPECT_EQ(roteirizacao::LinhaPedidoRoadnet(q), QString::fromLatin1(c.esperado)) << c.pesoCco;
    }
    db.LiberaHandle();
}

TEST_F(Roadnet, ProdutosDaCargaInicial) {
    cadastra();
    bd::TQuery produtos;
    consulta(produtos, QStringLiteral("SELECT CODIGO_PRODUTO, DESCRICAO FROM KAVRO_VEN.PRODUTO ORDER BY CODIGO_PRODUTO"));
    ExportaProdutosRoadnet(pasta, 1, true, produtos, progresso);
    EXPECT_EQ(conteudo(arquivo(QStringLiteral("REMESSA_PRODUTO"))),
              QByteArray("P001;Queijo Prato;\r\nP002;Requeij\xE3o;\r\nP003;Manteiga  sem sal;\r\n"));
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
    EXPECT_TRUE(progresso.escondido);
}

TEST_F(Roadnet, FalhaDoEscritorDePedidosMostraAMensagem) {
    cadastra();
    criaVazio(QDir(saida.path()).filePath(QStringLiteral("arquivo")));
    pasta = QDir(saida.path()).filePath(QStringLiteral("arquivo/roadnet"));  // a folder under a file
    bd::TQuery pedidos, itens;
    consulta(pedidos, roteirizacao::SqlRemessaPedido());
    consulta(itens, roteirizacao::SqlRemessaItensPedido());
    EXPECT_THROW(ExportaPedidosRoadnet(pasta, 1, pedidos, itens, progresso), rtl::EAbort);
    ASSERT_EQ(dialogos.textos().size(), 1);
    EXPECT_TRUE(dialogos.textos()[0].startsWith(
        QStringLiteral("Não foi possível gerar o arquivo de remessa para pedidos! \nOcorreu o seguinte erro: ")))
        << dialogos.textos()[0].toStdString();
    EXPECT_FALSE(pedidos.Active());
    EXPECT_FALSE(itens.Active());
}

}  // namespace
