#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/U_RotinasBD.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/U_ArquivoRemessa.h"
#include "roteirizacao/U_ExportacaoGenerica.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"
#include "roteirizacao/U_ExportacaoPathFindProdutos.h"
#include "roteirizacao/U_ExportacaoPathFindVeiculos.h"
#include "roteirizacao/U_RegistrosIntegracao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/HostTeste.h"
#include "tests/apoio/ProgressoTeste.h"

namespace {

const QString DADOS = QStringLiteral(KAVRO_DADOS_TESTE "/exportacao/");

QByteArray conteudo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return "(sem arquivo " + caminho.toUtf8() + ")";
    return f.readAll();
}

QList<QByteArray> linhas(const QString& caminho) {
    QList<QByteArray> r = conteudo(caminho).split('\n');
    if (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    return r;  // each still ends with its CR
}

// A file compared byte for byte with its golden copy in tests/dados/exportacao.
void comparaComDourado(const QString& caminho, const QString& dourado) {
    EXPECT_EQ(conteudo(caminho), conteudo(DADOS + dourado)) << caminho.toStdString() << " x " << dourado.toStdString();
}

// The module over the host's session, the server's clock at 14/12/2026 22:15:30.
class Exportacao : public ::testing::Test {
protected:
    Exportacao() {
        db.SetDatabaseName(bd::NomeBancoModulo());
        db.AdotaHandle(host.Handle());
        relogioAnterior = rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30)); });
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        pasta = QDir(saida.path()).filePath(QStringLiteral("remessa/exportacao"));
    }
    ~Exportacao() override {
        rtl::TDateTime::trocaRelogio(relogioAnterior);
        db.LiberaHandle();
    }

    void consulta(bd::TQuery& q, const QString& sql) {
        q.SetDatabaseName(bd::NomeBancoModulo());
        q.SQL().SetText(sql);
    }

    // Clients with accents, a long street, a delivery location and a foreign
    // one; products; orders of two companies with their items.
    void cadastra() {
        const char* comandos[] = {
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Laticínios Campo Verde'), (2, 'Outra')",
            "INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('SP', 'São Paulo'), ('MG', 'Minas Gerais'), ('EX', 'Exterior')",
            "INSERT INTO KAVRO_FIN.TIPO_CADASTRO (CODIGO_TIPO_CADASTRO, CODIGO, DESCRICAO) VALUES (1, 'VAREJO01', 'Varejo')",
            "INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, NOME_FANTASIA)"
            " VALUES (7, 'CONCEIÇÃO REPRESENTAÇÕES LTDA', 'Conceição')",
            "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP,"
            " LATITUDE, LONGITUDE, SITUACAO, CGC, CODIGO_TIPO_CADASTRO) VALUES"
            " (123, 'JOSÉ DA CONCEIÇÃO & FILHOS COMÉRCIO DE ALIMENTOS', 'AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA',"
            "  '1500', 'Centro (Sé)', 'São Paulo', 'SP', '01310-100', '-23.550520123', '-46.633308', 'A',"
            "  '12.345.678/0001-95', 1),"
            " (456, 'Mercado Boa Vista', 'Rua Principal', NULL, 'Vila Nova', 'Uberlândia', 'MG', '38400-000',"
            "  NULL, NULL, 'I', '98.765.432/0001-10', 1),"
            " (789, 'Importadora Lisboa', 'Rua Augusta', '10', 'Baixa', 'Lisboa', 'EX', NULL, NULL, NULL, 'A', NULL, NULL)",
            "INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO,"
            " CIDADE, UF, CEP, LATITUDE, LONGITUDE) VALUES"
            " (9, 456, 'Rua das Flores', '22', 'Jardim\tAmérica', 'Belo Horizonte', 'MG', '30140-071', '-19.9', '-43.95')",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, SEQUENCIAL_LINHA,"
            " QUANTIDADE_CAIXA, PESO_BRUTO, PESO_LIQUIDO, CODIGO_UNIDADE_MEDIDA, TIPO_UNIDADE_MEDIDA, TIPO_CLASSIFICACAO,"
            " SITUACAO) VALUES"
            " (1, 'P001', 'Requeijão Cremoso 200g', 3, 24, 5.25, 4.8, 'UN', 'U', 'CCO', 0),"
            " (2, 'P002', 'Queijo Minas Frescal Peça Inteira de Aproximadamente 1kg', 4, 6, 7.5, 6, 'KG', 'P', NULL, 0),"
            " (3, 'P003', 'Manteiga Antiga', 4, 12, 3, 2.5, 'UN', 'U', NULL, 1)",
            "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_CLIENTE_REMESSA,"
            " SEQUENCIAL_LOCAL_ENTREGA, CODIGO_REPRESENTANTE, SITUACAO, DATA_EMISSAO, DATA_ENTREGA) VALUES"
            " (1001, 1, 123, NULL, NULL, 7, 'L', '2026-12-10 00:00:00', '2026-12-15 00:00:00'),"
            " (1002, 1, 999, 456, 9, 7, 'L', '2026-12-11 00:00:00', NULL),"
            " (1003, 1, 789, NULL, NULL, 7, 'L', '2026-12-12 00:00:00', '2026-12-16 00:00:00'),"
            " (1004, 2, 123, NULL, NULL, 7, 'L', '2026-12-12 00:00:00', NULL)",
            "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
            " QUANTIDADE_PESO, VALOR_UNITARIO, EXPEDIDO, MODO_EMBARQUE) VALUES"
            " (1, 1001, 1, 10, NULL, 12.5, 0, NULL),"
            " (2, 1001, 2, 12, NULL, 31.9, 0, NULL),"
            " (3, 1001, 3, 2, NULL, 9.99, 0, NULL),"
            " (4, 1002, 2, 3, 3.25, 30, 1, 'C'),"
            " (5, 1003, 1, 1, NULL, 12.5, 0, NULL),"
            " (6, 1004, 1, 1, NULL, 12.5, 0, NULL)",
        };
        for (const char* c : comandos) host.Executa(QString::fromUtf8(c));
        LimpaClausulaIn(1);
        for (int pedido : {1001, 1002, 1003, 1004}) InsereClausulaIn(1, rtl::Variant(pedido));
    }

    // The three files of an export run, in the run's order.
    struct Nomes {
        QString clientes, pedidos;
    };
    Nomes exportaPathFind() {
        bd::TQuery clientes, produtos, pedidos, itens;
        consulta(clientes, roteirizacao::SqlRemessaCliente());
        consulta(produtos, roteirizacao::SqlRemessaProduto());
        consulta(pedidos, roteirizacao::SqlRemessaPedido());
        consulta(itens, roteirizacao::SqlRemessaItensPedido());
        Nomes n;
        n.clientes = ExportaClientesPathFind(pasta, 1, clientes, progresso);
        ExportaProdutosPathFind(pasta, 1, false, produtos, progresso);
        n.pedidos = ExportaPedidosPathFind(pasta, 1, pedidos, itens, progresso);
        return n;
    }

    QString arquivo(const QString& nome) const { return QDir(pasta).filePath(nome); }

    apoio::HostTeste host;
    bd::TDatabase db;
    rtl::TDateTime::Relogio relogioAnterior;
    QTemporaryDir saida;
    QString pasta;
    apoio::ProgressoGravado progresso;
    apoio::DialogosRoteiro dialogos;
};

TEST(CamposFixos, FormataCampo) {
    struct Caso { const char* texto; char tipo; int tamanho; const char* esperado; };
    const Caso casos[] = {
        {"  abc ", 'A', 5, "abc  "},
        {"12.50", 'N', 9, "000012.50"},
        {"1234567.89", 'N', 9, "1234567.8"},        // the right end goes, numbers too
        {"ABCDEFGHIJKLMNOP", 'A', 15, "ABCDEFGHIJKLMNO"},
        {"", 'A', 3, "   "},
        {"", 'N', 4, "0000"},
        {"   ", 'N', 3, "000"},
        {"\tRua A\r\nfundos\n", 'A', 14, "Rua A  fundos "},  // inner breaks become blanks
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataCampo(QString::fromUtf8(c.texto), QChar(c.tipo), c.tamanho), QString::fromUtf8(c.esperado))
            << c.texto;
    EXPECT_EQ(FormataCampo(QStringLiteral("ABCDEF"), u'A', 3, false), QStringLiteral("ABCDEF"));
}

TEST(CamposFixos, PreencheEsquerdaEDireita) {
    EXPECT_EQ(PreencheEsquerda(QStringLiteral("123"), QStringLiteral(" "), 6), QStringLiteral("   123"));
    EXPECT_EQ(PreencheDireita(QStringLiteral("123"), QStringLiteral(" "), 6), QStringLiteral("123   "));
    // Longer than the field: both keep the left end.
    EXPECT_EQ(PreencheEsquerda(QStringLiteral("1234567"), QStringLiteral(" "), 4), QStringLiteral("1234"));
    EXPECT_EQ(PreencheDireita(QStringLiteral("abcdefg"), QStringLiteral(" "), 4), QStringLiteral("abcd"));
    EXPECT_EQ(PreencheEsquerda(QString(), QStringLiteral(" "), 3), QStringLiteral("   "));
}

TEST_F(Exportacao, ArquivosPathFindComoOsDourados) {
    cadastra();
    const Nomes nomes = exportaPathFind();

    EXPECT_EQ(nomes.clientes, arquivo(QStringLiteral("REMESSA_CLIENTE-14-12-2026.txt")));
    EXPECT_EQ(nomes.pedidos, arquivo(QStringLiteral("REMESSA_PEDIDO-14-12-2026.txt")));
    comparaComDourado(nomes.clientes, QStringLiteral("REMESSA_CLIENTE.txt"));
    comparaComDourado(arquivo(QStringLiteral("REMESSA_PRODUTO-14-12-2026.txt")), QStringLiteral("REMESSA_PRODUTO.txt"));
    comparaComDourado(nomes.pedidos, QStringLiteral("REMESSA_PEDIDO.txt"));

    // Record lengths (CR included before the LF).
    for (const QByteArray& l : linhas(nomes.clientes)) EXPECT_EQ(l.size(), 237 + 1);
    for (const QByteArray& l : linhas(arquivo(QStringLiteral("REMESSA_PRODUTO-14-12-2026.txt"))))
        EXPECT_EQ(l.size(), 153 + 1);
    const QList<QByteArray> pedidos = linhas(nomes.pedidos);
    ASSERT_EQ(pedidos.size(), 3);  // the other company's order is not there
    EXPECT_EQ(pedidos[0].size(), 118 + 3 * 68 + 1);
    // Accented text leaves as Windows-1252 bytes: the product description is not cleaned.
    EXPECT_TRUE(conteudo(arquivo(QStringLiteral("REMESSA_PRODUTO-14-12-2026.txt"))).contains("Requeij\xE3o"));

    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Arquivos gerados com sucesso!")});
    EXPECT_TRUE(progresso.escondido);
    EXPECT_EQ(progresso.rotulos.last(), QStringLiteral("Gerando arquivo ") + nomes.pedidos + QStringLiteral("..."));
    EXPECT_EQ(progresso.maximoAtual, 3);
}

TEST_F(Exportacao, SegundaExportacaoDoDiaGanhaContadorEPreservaAPrimeira) {
    cadastra();
    const Nomes primeira = exportaPathFind();
    const QByteArray antes = conteudo(primeira.clientes);
    host.Executa(QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET RAZAO_SOCIAL = 'Outro Nome'"));
    const Nomes segunda = exportaPathFind();
    const Nomes terceira = exportaPathFind();

    EXPECT_EQ(segunda.clientes, arquivo(QStringLiteral("REMESSA_CLIENTE-14-12-2026_1.txt")));
    EXPECT_EQ(segunda.pedidos, arquivo(QStringLiteral("REMESSA_PEDIDO-14-12-2026_1.txt")));
    EXPECT_EQ(terceira.clientes, arquivo(QStringLiteral("REMESSA_CLIENTE-14-12-2026_2.txt")));
    EXPECT_EQ(conteudo(primeira.clientes), antes);
    EXPECT_TRUE(conteudo(segunda.clientes).contains("Outro Nome"));
    // Nothing left behind under a temporary name.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden).size(), 9);
}

TEST_F(Exportacao, ArquivoQueSurgeDuranteAGravacaoNaoESobrescrito) {
    roteirizacao::ArquivoRemessa remessa(pasta, QStringLiteral("REMESSA_CLIENTE"));
    const QString escolhido = remessa.nome();
    QFile outro(escolhido);  // another run took the name meanwhile
    ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    outro.write("de outra execucao\r\n");
    outro.close();

    remessa.adiciona(QStringLiteral("Conceição"));
    remessa.grava();
    EXPECT_EQ(remessa.nome(), arquivo(QStringLiteral("REMESSA_CLIENTE-14-12-2026_1.txt")));
    EXPECT_EQ(conteudo(escolhido), QByteArray("de outra execucao\r\n"));
    EXPECT_EQ(conteudo(remessa.nome()), QByteArray("Concei\xE7\xE3o\r\n"));
}

TEST_F(Exportacao, PastaQueNaoPodeSerCriadaMostraAMensagemDoEscritor) {
    cadastra();
    QFile bloqueio(QDir(saida.path()).filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    pasta = bloqueio.fileName() + QStringLiteral("/remessa");  // a folder under a file

    bd::TQuery clientes;
    consulta(clientes, roteirizacao::SqlRemessaCliente());
    EXPECT_THROW(ExportaClientesPathFind(pasta, 1, clientes, progresso), rtl::EAbort);
    ASSERT_EQ(dialogos.textos().size(), 1);
    EXPECT_TRUE(dialogos.textos()[0].startsWith(
        QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \nOcorreu o seguinte erro: ")))
        << dialogos.textos()[0].toStdString();
    EXPECT_EQ(dialogos.mostrados()[0].icone, ui::Icone::Erro);
    EXPECT_TRUE(progresso.escondido);
    EXPECT_FALSE(clientes.Active());
}

TEST_F(Exportacao, VeiculosComCapacidadeEmDuasCasasImplicitas) {
    host.Executa(QStringLiteral(
        "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, CAPACIDADE_CARGA, CAPACIDADE_M3, ATIVO_INATIVO)"
        " VALUES (12, 'ABC 1D23', 12000, 45.5, 'A'), (13, 'XYZ9A99', 8000, 30, 'I'), (14, 'AAA0000', 1, 1, 'A')"));
    LimpaClausulaIn(2);
    for (int v : {12, 13}) InsereClausulaIn(2, rtl::Variant(v));
    bd::TQuery veiculos;
    consulta(veiculos, roteirizacao::SqlRemessaVeiculo());
    ExportaVeiculosPathFind(pasta, 1, veiculos, progresso);

    // Only the ticked active vehicle.
    EXPECT_EQ(conteudo(arquivo(QStringLiteral("REMESSA_VEICULO-14-12-2026.txt"))),
              QByteArray("ABC1D23             ") + "000000000000012" + "000" + "001200000" + "0000" + "000" + "0000000" +
                  "0000004550" + "\r\n");
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
}

// A list row as the pending list gives it.
const char* const LINHAS_LISTA =
    "SELECT 4567 AS SEQUENCIAL_PEDIDO, 123 AS CODIGO_CLIENTE, NULL AS PEDIDO_INATIVO, 1234.5 AS TOTAL_PESO,"
    " 10 AS TOTAL_QTDE, 'L' AS SITUACAO, 'Laticínios São João de Minas Gerais Indústria e Comércio Ltda ME' AS RAZAO_SOCIAL,"
    " 'Rua Pará, 10' AS ENDERECO, 'Uberlândia' AS CIDADE, 'Minas Gerais' AS ESTADO, '38400000' AS CEP,"
    " '3432101234' AS TELEFONE, '3432101234' AS FAX\n"
    "UNION ALL SELECT 4568, 123, 'S', 0.25, 1, 'C', 'outro nome', 'outra rua', 'x', 'y', '1', '2', '3'\n"
    "UNION ALL SELECT 4570, 9, NULL, 1000, 2.5, 'L', 'Padaria Pão\r\nQuente', 'Av. Brasil, 5', 'Uberaba', 'Minas Gerais',"
    " '38010000', NULL, NULL";

TEST_F(Exportacao, ArquivosGenericosComoOsDourados) {
    bd::TQuery lista;
    consulta(lista, QString::fromUtf8(LINHAS_LISTA));
    lista.Open();
    RegistrosRoteirizador registros;
    for (lista.First(); !lista.Eof(); lista.Next()) registros.adicionaLinha(lista);
    ASSERT_EQ(registros.pedidos.size(), 3u);
    ASSERT_EQ(registros.clientes.size(), 2u);  // the second order of client 123 adds no client

    QDir().mkpath(pasta);
    const QString clientes = GravaArquivoRemessa(registros.clientes, pasta, progresso);
    const QString pedidos = GravaArquivoRemessa(registros.pedidos, pasta, progresso);
    EXPECT_EQ(pedidos, QStringLiteral("PED14122026_221530.txt"));
    EXPECT_EQ(clientes, QStringLiteral("CLI14122026_221530.txt"));
    comparaComDourado(arquivo(pedidos), QStringLiteral("PED.txt"));
    comparaComDourado(arquivo(clientes), QStringLiteral("CLI.txt"));
    EXPECT_EQ(linhas(arquivo(pedidos))[0],
              QByteArray("            123           4567 000001234,500000000000010,000000\r"));
    for (const QByteArray& l : linhas(arquivo(clientes))) EXPECT_EQ(l.size(), 225 + 1);
    EXPECT_EQ(progresso.rotulos.last(), QStringLiteral("Gerando Arquivo PED14122026_221530.txt..."));

    // At the server's midnight the name has no time part.
    EXPECT_EQ(roteirizacao::NomeArquivoGenerico(QStringLiteral("PED"), rtl::TDateTime::EncodeDate(2026, 12, 14)),
              QStringLiteral("PED14122026.txt"));
}

TEST_F(Exportacao, GenericoSemPastaConfiguradaRecusa) {
    std::vector<TPedidoRoteirizador> pedidos(1);
    EXPECT_THROW(GravaArquivoRemessa(pedidos, QStringLiteral("   "), progresso), rtl::EAbort);
    EXPECT_EQ(dialogos.textos(), QStringList{roteirizacao::MENSAGEM_SEM_CAMINHO});
    EXPECT_TRUE(progresso.escondido);

    // A folder that does not exist is the platform's error, not a refusal.
    EXPECT_THROW(GravaArquivoRemessa(pedidos, pasta, progresso), rtl::Exception);
    EXPECT_FALSE(QFileInfo::exists(pasta));
}

class Integracao : public Exportacao {
protected:
    struct Linha {
        qint64 id;
        QString situacao, integracao, arquivo;
    };
    Linha linha(int pedido) {
        return {host.Valor(QStringLiteral("SELECT ID_PEDIDO_INTEGRACAO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = ?1"),
                           {rtl::Variant(pedido)}).toInt64(),
                host.Valor(QStringLiteral("SELECT SITUACAO_PEDIDO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = ?1"),
                           {rtl::Variant(pedido)}).toString(),
                host.Valor(QStringLiteral("SELECT SITUACAO_INTEGRACAO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = ?1"),
                           {rtl::Variant(pedido)}).toString(),
                host.Valor(QStringLiteral("SELECT NOME_ARQUIVO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = ?1"),
                           {rtl::Variant(pedido)}).toString()};
    }
    static TPedidoRoteirizador pedido(const char* numero, const char* situacao) {
        TPedidoRoteirizador p;
        p.numeroPedido = PreencheEsquerda(QString::fromLatin1(numero), QStringLiteral(" "), 15);
        p.situacaoPedido = QString::fromLatin1(situacao);
        p.situacaoIntegracao = QStringLiteral("E");
        return p;
    }
};

TEST_F(Integracao, RegravarMantemAChaveETrocaArquivoESituacao) {
    GravaPedidoIntegracao(std::vector{pedido("1001", "L"), pedido("1002", "L")}, QStringLiteral("/x/REMESSA_PEDIDO.txt"));
    const Linha antes = linha(1001);
    EXPECT_EQ(antes.arquivo, QStringLiteral("/x/REMESSA_PEDIDO.txt"));
    EXPECT_EQ(antes.integracao, QStringLiteral("E"));

    const QString longo = QStringLiteral("/") + QString(120, u'a');
    GravaPedidoIntegracao(std::vector{pedido("1001", "C")}, longo);
    const Linha depois = linha(1001);
    EXPECT_EQ(depois.id, antes.id);
    EXPECT_EQ(depois.situacao, QStringLiteral("C"));
    EXPECT_EQ(depois.arquivo, longo.left(100));
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO")).toInt(), 2);
    // A key is drawn for every order recorded, also for the one that had its row.
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT ULTIMO FROM SEQUENCIA WHERE NOME = 'KAVRO_VEN.SQ_PEDIDO_INTEGRACAO'")).toInt(), 3);
}

// The run's records are one commit: a failure leaves none of them.
TEST_F(Integracao, FalhaNoMeioNaoRegistraNenhumEParaOLaco) {
    host.Executa(QStringLiteral(
        "CREATE TRIGGER KAVRO_VEN.RECUSA_1002 BEFORE INSERT ON PEDIDO_INTEGRACAO WHEN NEW.SEQUENCIAL_PEDIDO = 1002"
        " BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    EXPECT_THROW(GravaPedidoIntegracao(std::vector{pedido("1001", "L"), pedido("1002", "L"), pedido("1003", "L")},
                                       QStringLiteral("PED.txt")),
                 rtl::Exception);
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO")).toInt(), 0);
}

TEST_F(Integracao, ClientesGravadosUmaVezEAtualizados) {
    TClienteRastreador c;
    c.CNPJ = QStringLiteral("123");
    c.situacaoIntegracao = QStringLiteral("E");
    GravaClienteIntegracao({c}, QStringLiteral("Clientes_1.xls"));
    host.Executa(QStringLiteral("UPDATE KAVRO_VEN.CLIENTE_INTEGRACAO SET SITUACAO_INTEGRACAO = 'P'"));
    GravaClienteIntegracao({c}, QStringLiteral("Clientes_2.xls"));
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.CLIENTE_INTEGRACAO")).toInt(), 1);
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT SITUACAO_INTEGRACAO || ' ' || NOME_ARQUIVO FROM KAVRO_VEN.CLIENTE_INTEGRACAO")).toString(),
              QStringLiteral("E Clientes_2.xls"));
}

}  // namespace
