// The route importers driven as the forms drive them, with no form and no
// dialog: what they report is their result.
#include <gtest/gtest.h>

#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/FormatSettings.h"
#include "roteirizacao/ImportadorPathFind.h"
#include "roteirizacao/ImportadorRoadnet.h"
#include "roteirizacao/U_ExportacaoRoadnetPedidos.h"
#include "tests/apoio/ApoioImportacao.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"

namespace {

using apoio::cabecalho;
using apoio::pedidoClassico;

class Importadores : public apoio::BaseImportacao {
protected:
    explicit Importadores(bd::Motor motor = bd::Motor::SQLite) : BaseImportacao(motor) {
        pathFind.idTipoDespesaPedagio = rtl::Variant(30);
        pathFind.fretePadrao = QStringLiteral("2");
    }
    ~Importadores() override {
        EXPECT_TRUE(dialogos.mostrados().empty()) << dialogos.textos().join(u'|').toStdString();
    }

    apoio::DialogosRoteiro dialogos;  // records any box an importer would open
    ImportadorPathFind pathFind;
    ImportadorRoadnet roadnet;
};

// The same on both engines (Motores/ImportadoresNosMotores.Case/sqlite, .../postgresql).
class ImportadoresNosMotores : public Importadores, public ::testing::WithParamInterface<bd::Motor> {
protected:
    ImportadoresNosMotores() : Importadores(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Motores, ImportadoresNosMotores, ::testing::ValuesIn(apoio::MOTORES),
                         apoio::NomeDoParametroMotor());

TEST_P(ImportadoresNosMotores, ImportadaComAChaveDoRetorno) {
    const ResultadoImportacao r =
        pathFind.importa(dados(QStringLiteral("resposta_pathfind_classico/rotas/pathfind_classico.txt")), 1, false);
    ASSERT_EQ(r.desfecho, DesfechoImportacao::Importada) << r.mensagem.texto.toStdString();
    EXPECT_GT(r.idRetorno, 0);
    EXPECT_EQ(r.valorDaRotina(), static_cast<double>(r.idRetorno));
    EXPECT_TRUE(r.naoConcluidas.empty());
    EXPECT_TRUE(r.recusados.empty());
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE ID_RETORNO_ROTEIRIZADOR = ") +
              QString::number(r.idRetorno)),
        1);
}

TEST_P(ImportadoresNosMotores, RecusasEFalhasNadaGravam) {
    const QString antes = retrato();
    const QString recusado =
        escreve(QStringLiteral("recusado.txt"),
                apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 1, QStringLiteral("10.5"), QStringLiteral("0")),
                                  pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 2001)}));
    ResultadoImportacao r = pathFind.importa(recusado, 1, false);
    EXPECT_EQ(r.desfecho, DesfechoImportacao::PedidosRecusados);
    EXPECT_EQ(r.valorDaRotina(), 0);
    ASSERT_EQ(r.recusados.size(), 1u);
    EXPECT_EQ(r.recusados[0].pedido, 2001);
    EXPECT_EQ(r.mensagem.tipo, roteirizacao::TipoMensagem::Erro);
    EXPECT_EQ(pathFind.qryInconsistencias.RecordCount(), 1);

    r = pathFind.importa(dados(QStringLiteral("resposta_pathfind_14_6/dois_idroute/pathfind_14_6_dois_idroute.txt")), 1,
                         true);
    EXPECT_EQ(r.desfecho, DesfechoImportacao::Recusada);
    EXPECT_EQ(r.valorDaRotina(), -1);
    EXPECT_EQ(r.mensagem.texto, QStringLiteral("Atenção, todos os pedidos devem ter o mesmo idRoute."));

    r = pathFind.importa(dados(QStringLiteral("resposta_pathfind_classico/sem_header/retorno_sem_header.txt")), 1,
                         false);
    EXPECT_EQ(r.desfecho, DesfechoImportacao::Recusada);
    EXPECT_EQ(r.mensagem.tipo, roteirizacao::TipoMensagem::Informacao);

    r = roadnet.importa(dados(QStringLiteral("resposta_roadnet/data_invalida/roadnet.txt")), 1);
    EXPECT_EQ(r.desfecho, DesfechoImportacao::Falhou);
    EXPECT_EQ(r.valorDaRotina(), -1);
    EXPECT_EQ(r.mensagem.texto, QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: "
                                               "'14/12/2026' não é uma data válida"));

    // A file that cannot be read: the system's reason, in Portuguese.
    const QString sumiu = host.pastaTrabalho() + QStringLiteral("/sumiu.txt");
    for (bool pathFindAqui : {true, false}) {
        r = pathFindAqui ? pathFind.importa(sumiu, 1, false) : roadnet.importa(sumiu, 1);
        EXPECT_EQ(r.desfecho, DesfechoImportacao::Falhou);
        EXPECT_EQ(r.mensagem.texto, QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: "
                                                   "Não foi possível abrir o arquivo \"%1\": Arquivo ou pasta "
                                                   "inexistente")
                                        .arg(sumiu));
    }
    EXPECT_EQ(retrato(), antes);
}

// Positions de..ate (1-based) of a record replaced by the text, right-aligned.
QString comCampo(QString linha, int de, int ate, const QString& texto) {
    if (linha.size() < ate) linha = linha.leftJustified(ate, u' ');
    return linha.replace(de - 1, ate - de + 1, texto.rightJustified(ate - de + 1, u' ', true));
}

const QString FALHA = QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ");

// Numbers that are no integer of their column, values the router cannot mean
// and bad coordinates refuse the whole import, naming line and field or the
// route or order; nothing is written, whatever the earlier lines did.
TEST_P(ImportadoresNosMotores, ValoresImpossiveisRecusamAImportacao) {
    enum Formato { Classico, Monitorado, Roadnet };
    const QString cab = cabecalho(QStringLiteral("ABC-1234"), 1, QStringLiteral("10.5"), QStringLiteral("2.5"));
    const QString ped =
        pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 1001, QStringLiteral("-23.5"), QStringLiteral("-46.6"));
    const QString segundo = pedidoClassico(QStringLiteral("ABC-1234"), 2, 101, 1002);
    const QStringList monitorada = rtl::divideLinhas(QString::fromLatin1(
        leArquivo(dados(QStringLiteral("resposta_pathfind_14_6/rota_monitorada/pathfind_14_6.txt")))));
    const QString ped146 = monitorada[2];
    const QString rn = QStringLiteral("ABC-1234;12,5;1;2026-12-14;1001;7");
    const auto roadnetCom = [](const QString& distancia, const QString& sequencia, const QString& pedido,
                               const QString& rota) {
        return QStringLiteral("ABC-1234;%1;%2;2026-12-14;%3;%4").arg(distancia, sequencia, pedido, rota);
    };
    struct Caso {
        Formato formato;
        QStringList linhas;
        QString erro;
    };
    const QString noveGrande(200, u'9');
    const Caso casos[] = {
        {Classico,
         {cab, ped, comCampo(segundo, 44, 58, QStringLiteral("1e300"))},
         "Linha 3, campo \"pedido\": '1e300' não é um valor inteiro válido"},
        {Classico,
         {cab, comCampo(ped, 44, 58, QStringLiteral("1001.7"))},
         "Linha 2, campo \"pedido\": '1001.7' não é um valor inteiro válido"},
        {Classico,
         {cab, comCampo(ped, 20, 34, QStringLiteral("99999999999"))},
         "Linha 2, campo \"cliente\": '99999999999' está fora do intervalo permitido (até 9999999999 em valor "
         "absoluto)"},
        {Classico,
         {cab, comCampo(ped, 17, 19, QStringLiteral("1.5"))},
         "Linha 2, campo \"ordem de carregamento\": '1.5' não é um valor inteiro válido"},
        {Classico,
         {cab, comCampo(ped, 17, 19, QStringLiteral("-1"))},
         "Linha 2, pedido 1001: valor negativo para ordem de carregamento (-1)."},
        {Classico,
         {comCampo(cab, 25, 26, QStringLiteral("-1")), ped},
         "Linha 1, rota da placa \"ABC-1234\": valor negativo para entregas (-1)."},
        {Classico,
         {comCampo(cab, 25, 26, QStringLiteral("1.")), ped},
         "Linha 1, campo \"entregas\": '1.' não é um valor inteiro válido"},
        {Classico,
         {comCampo(cab, 76, 83, QStringLiteral("-10.5")), ped},
         "Linha 1, rota da placa \"ABC-1234\": valor negativo para distância (-10.5)."},
        {Classico,
         {comCampo(cab, 84, 90, QStringLiteral("-2.5")), ped},
         "Linha 1, rota da placa \"ABC-1234\": valor negativo para pedágio (-2.5)."},
        {Classico,
         {cab, comCampo(ped, 62, 71, QStringLiteral("1');DROP--"))},
         "Linha 2, pedido 1001: latitude '1');DROP--' não é um número entre -90 e 90."},
        {Classico,
         {cab, comCampo(ped, 62, 71, QStringLiteral("NaN"))},
         "Linha 2, pedido 1001: latitude 'NaN' não é um número entre -90 e 90."},
        {Classico,
         {cab, comCampo(ped, 62, 71, QStringLiteral("90.5"))},
         "Linha 2, pedido 1001: latitude '90.5' não é um número entre -90 e 90."},
        {Classico,
         {cab, comCampo(ped, 73, 82, QStringLiteral("-180.01"))},
         "Linha 2, pedido 1001: longitude '-180.01' não é um número entre -180 e 180."},
        {Classico,
         {cab, comCampo(ped, 62, 71, QStringLiteral("12.3.4"))},
         "Linha 2, pedido 1001: latitude '12.3.4' não é um número entre -90 e 90."},
        {Classico,
         {cab, comCampo(ped, 62, 71, QStringLiteral("-91"))},
         "Linha 2, pedido 1001: latitude '-91' não é um número entre -90 e 90."},
        {Monitorado,
         {monitorada[0], monitorada[1], comCampo(ped146, 71, 85, QStringLiteral("1e300"))},
         "Linha 3, campo \"pedido\": '1e300' não é um valor inteiro válido"},
        {Monitorado,
         {monitorada[0], monitorada[1], comCampo(ped146, 116, 125, QStringLiteral("200"))},
         "Linha 3, pedido 1001: longitude '200' não é um número entre -180 e 180."},
        {Monitorado,
         {monitorada[0], monitorada[1], comCampo(ped146, 44, 46, QStringLiteral("-3"))},
         "Linha 3, pedido 1001: valor negativo para ordem de carregamento (-3)."},
        {Roadnet,
         {rn, roadnetCom("1", "2", QString(45, u'9'), "7")},
         "Linha 2, campo \"pedido\": '" + QString(45, u'9') +
             "' está fora do intervalo permitido (até 999999999999999 em valor absoluto)"},
        {Roadnet,
         {rn, roadnetCom("1", "2", noveGrande, "7")},
         "Linha 2, campo \"pedido\": '" + QString(60, u'9') + QChar(0x2026) +
             "' está fora do intervalo permitido (até 999999999999999 em valor absoluto)"},
        {Roadnet,
         {rn, roadnetCom("1", "2", "1002", "1e300")},
         "Linha 2, campo \"rota\": '1e300' não é um valor inteiro válido"},
        {Roadnet,
         {roadnetCom("1", "1", "1001.7", "7")},
         "Linha 1, campo \"pedido\": '1001.7' não é um valor inteiro válido"},
        {Roadnet,
         {rn, QString(), roadnetCom("1", "-2", "1002", "7")},
         "Linha 3, pedido 1002: valor negativo para sequência (-2)."},
        {Roadnet,
         {rn, roadnetCom("1", "1234567", "1002", "7")},
         "Linha 2, campo \"sequência\": '1234567' está fora do intervalo permitido (até 999999 em valor absoluto)"},
        {Roadnet,
         {roadnetCom("-3", "1", "1001", "7")},
         "Linha 1, rota 7 (placa \"ABC-1234\"): valor negativo para distância (-3)."},
        {Roadnet,
         {QStringLiteral("ABC-1234;1;1;") + noveGrande + QStringLiteral(";1001;7")},
         "'" + QString(60, u'9') + QChar(0x2026) + "' não é uma data válida"},
    };
    const QString antes = retrato();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.erro.toStdString());
        const QString arquivo = escreve(QStringLiteral("ruim.txt"), apoio::comFinais(c.linhas));
        const ResultadoImportacao r =
            c.formato == Roadnet ? roadnet.importa(arquivo, 1) : pathFind.importa(arquivo, 1, c.formato == Monitorado);
        EXPECT_EQ(r.desfecho, DesfechoImportacao::Falhou);
        EXPECT_EQ(r.mensagem.texto, FALHA + c.erro);
        EXPECT_EQ(retrato(), antes);
    }
}

// A database that cannot store (here a full schema file while the toll is
// written) fails the import with the engine's text; no route is refused.
TEST_F(Importadores, BancoCheioEErroDaImportacao) {
    host.executa(QStringLiteral("CREATE TABLE KAVRO_FRO.ENCHIMENTO (B BLOB)"));
    host.executa(
        QStringLiteral("CREATE TRIGGER KAVRO_FRO.ENCHE BEFORE INSERT ON LANCAMENTO_DESPESA "
                       "BEGIN INSERT INTO ENCHIMENTO VALUES (zeroblob(1000000)); END"));
    const qint64 paginas = valor(QStringLiteral("PRAGMA KAVRO_FRO.page_count")).toInt64();
    ASSERT_GT(paginas, 0);
    host.executa(QStringLiteral("PRAGMA KAVRO_FRO.max_page_count = %1").arg(paginas));
    const QString antes = retrato();
    const QString arquivo = escreve(
        QStringLiteral("cheio.txt"),
        apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 1, QStringLiteral("10.5"), QStringLiteral("2.5")),
                          pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 1001)}));
    const ResultadoImportacao r = pathFind.importa(arquivo, 1, false);
    host.executa(QStringLiteral("PRAGMA KAVRO_FRO.max_page_count = 1073741823"));
    EXPECT_EQ(r.desfecho, DesfechoImportacao::Falhou);
    EXPECT_TRUE(r.mensagem.texto.startsWith(FALHA)) << r.mensagem.texto.toStdString();
    EXPECT_TRUE(r.mensagem.texto.contains(QStringLiteral("database or disk is full")))
        << r.mensagem.texto.toStdString();
    EXPECT_TRUE(r.recusados.empty());
    EXPECT_EQ(retrato(), antes);
}

// The answer is stored in the import's own transaction: a schema file that
// has room for the routes but not for the answer's bytes fails the import as
// a whole, and nothing of it stays.
TEST_F(Importadores, SemEspacoParaAResposta) {
    const qint64 paginas = valor(QStringLiteral("PRAGMA KAVRO_VEN.page_count")).toInt64();
    const qint64 livres = valor(QStringLiteral("PRAGMA KAVRO_VEN.freelist_count")).toInt64();
    const qint64 tamanhoPagina = valor(QStringLiteral("PRAGMA KAVRO_VEN.page_size")).toInt64();
    QStringList linhas{cabecalho(QStringLiteral("ABC-1234"), 1, QStringLiteral("10.5"), QStringLiteral("0")),
                       pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 1001)};
    // Blank lines, which the import skips but stores with the answer.
    for (qint64 i = 0; i < (livres + 40) * tamanhoPagina / 1000; ++i) linhas << QString(1000, u' ');
    const QString arquivo = escreve(QStringLiteral("grande.txt"), apoio::comFinais(linhas));
    host.executa(QStringLiteral("PRAGMA KAVRO_VEN.max_page_count = %1").arg(paginas + 8));
    const QString antes = retrato();
    const ResultadoImportacao r = pathFind.importa(arquivo, 1, false);
    host.executa(QStringLiteral("PRAGMA KAVRO_VEN.max_page_count = 1073741823"));
    EXPECT_EQ(r.desfecho, DesfechoImportacao::Falhou) << r.mensagem.texto.toStdString();
    EXPECT_TRUE(r.mensagem.texto.contains(QStringLiteral("database or disk is full")))
        << r.mensagem.texto.toStdString();
    EXPECT_EQ(retrato(), antes);
}

// Blank lines carry nothing, in either answer: a last line break twice, a
// blank line between routes.
TEST_P(ImportadoresNosMotores, LinhasEmBrancoSaoIgnoradas) {
    const QString arquivo = escreve(
        QStringLiteral("brancos.txt"),
        apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 1, QStringLiteral("10.5"), QStringLiteral("0")),
                          pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 1001), QString(), QStringLiteral("   "),
                          cabecalho(QStringLiteral("DEF-5678"), 1, QStringLiteral("3"), QStringLiteral("0")),
                          pedidoClassico(QStringLiteral("DEF-5678"), 1, 101, 1002), QString()}));
    const ResultadoImportacao r = pathFind.importa(arquivo, 1, false);
    ASSERT_EQ(r.desfecho, DesfechoImportacao::Importada) << r.mensagem.texto.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO IN (1001, 1002) "
                                   "AND SEQUENCIAL_ROMANEIO IS NOT NULL")),
              2);

    const QString roadnetArquivo =
        escreve(QStringLiteral("brancos_roadnet.txt"),
                apoio::comFinais({QStringLiteral("ABC-1234;1;1;2026-12-14;1003;7"), QString(),
                                  QStringLiteral("ABC-1234;1;2;2026-12-14;1004;7"), QString()}));
    const ResultadoImportacao rr = roadnet.importa(roadnetArquivo, 1);
    ASSERT_EQ(rr.desfecho, DesfechoImportacao::Importada) << rr.mensagem.texto.toStdString();
}

// A system whose numbers use a decimal point (C.UTF-8): however a file import
// ends, the module is left with a decimal comma, so the next Roadnet order
// file writes its CCO weight with a comma.
TEST_F(Importadores, ImportacaoDeixaAVirgulaDecimal) {
    struct Caso {
        const char* nome;
        bool pathFindAqui;
        QString arquivo;
        DesfechoImportacao desfecho;
    };
    apoio::CadastroRoteirizacao(host.conexaoDono()).pedido(1020, 1, {{"CODIGO_CLIENTE", 100}, {"SITUACAO", "A"}});
    const QString roadnetArquivo = escreve(QStringLiteral("virgula_roadnet.txt"),
                                           apoio::comFinais({QStringLiteral("ABC-1234;1;1;2026-12-14;1020;7")}));
    const QString sumiu = host.pastaTrabalho() + QStringLiteral("/sumiu.txt");
    const Caso casos[] = {
        {"pathfind importada", true, dados(QStringLiteral("resposta_pathfind_classico/rotas/pathfind_classico.txt")),
         DesfechoImportacao::Importada},
        {"pathfind sem cabeçalho", true,
         dados(QStringLiteral("resposta_pathfind_classico/sem_header/retorno_sem_header.txt")),
         DesfechoImportacao::Recusada},
        {"pathfind sem arquivo", true, sumiu, DesfechoImportacao::Falhou},
        {"roadnet importada", false, roadnetArquivo, DesfechoImportacao::Importada},
        {"roadnet com erro", false, dados(QStringLiteral("resposta_roadnet/data_invalida/roadnet.txt")),
         DesfechoImportacao::Falhou},
    };
    const rtl::TFormatSettings anteriores = rtl::FormatSettings();
    bd::TQuery pedido;
    pedido.SetDatabaseName(bd::nomeBancoModulo());
    pedido.SQL().SetText(
        QStringLiteral("SELECT 1001 AS SEQUENCIAL_PEDIDO, 123 AS CODIGO_CLIENTE, 7 AS CODIGO_REPRESENTANTE, "
                       "'Ana' AS NOME_REPRESENTANTE, '12.500' AS TOTAL_PESO, 12.5 AS PESO_CCO, "
                       "'2.00' AS TOTAL_QTDE"));
    pedido.Open();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        rtl::FormatSettings().DecimalSeparator = u'.';
        rtl::FormatSettings().ThousandSeparator = u',';
        const ResultadoImportacao r =
            c.pathFindAqui ? pathFind.importa(c.arquivo, 1, false) : roadnet.importa(c.arquivo, 1);
        EXPECT_EQ(r.desfecho, c.desfecho) << r.mensagem.texto.toStdString();
        EXPECT_EQ(roteirizacao::linhaPedidoRoadnet(pedido).split(u';').value(5), QStringLiteral("12,500"));
    }
    rtl::FormatSettings() = anteriores;
}

}  // namespace
