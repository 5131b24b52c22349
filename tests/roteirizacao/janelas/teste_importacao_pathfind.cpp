/*
 * Tests the import of route answer files: a file goes in through one of the form's two import
 * methods, and the tests query the load records, orders, tolls and coordinates it left in the
 * database. The return value tells the outcomes apart: above 0 is the id of the stored return, 0
 * means orders or routes were refused and listed in the grid, and -1 means an invalid file or an
 * error. For refusals and errors, a snapshot of the data taken before the import must equal the
 * one taken after it.
 */
#include <gtest/gtest.h>

#include "host/FuncoesHost.h"
#include "plataforma/rtl/FormatSettings.h"
#include "roteirizacao/janelas/U_ImportacaoPathFindRotas.h"
#include "tests/apoio/ApoioImportacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

using apoio::cabecalho;
using apoio::pedidoClassico;

// Holds a form that is used without being shown, with its toll and freight settings given
// directly. The base class supplies the helpers for files, queries and snapshots.
class ImportacaoPathFind : public apoio::BaseImportacao {
protected:
    ImportacaoPathFind() {
        form.idTipoDespesaPedagio = rtl::Variant(30);
        form.fretePadrao = QStringLiteral("2");
        // The answer files write decimals with a dot. The comma set here lets the tests see that
        // the numbers are still read correctly and that the separator is a comma again after the
        // import, whether it succeeds or fails.
        rtl::FormatSettings().DecimalSeparator = u',';
    }

    // The grid's rows as "order|plate|message".
    QStringList linhasDaGrade() {
        // A refusal of a whole route has 0 as its order number, so a line such as "0|ZZZ-9999|..."
        // speaks of the vehicle or the toll, not of an order.
        QStringList linhas;
        auto& q = form.qryInconsistencias;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsString() + u'|' +
                          q.FieldByName(QStringLiteral("PLACA")).AsString() + u'|' +
                          q.FieldByName(QStringLiteral("DESCRICAO_INCONSISTENCIA")).AsString();
        return linhas;
    }

    // Declared before the form, so it is built first and destroyed after it.
    apoio::DialogosRoteiro dialogos;
    TF_ImportacaoPathFindRotas form;
};

// Imports three routes with seven orders and follows the data through the tables. Load record 77
// exists before the import, so the queries on load records leave it out.
TEST_F(ImportacaoPathFind, ClassicoGravaRomaneiosPedidosPedagioECoordenadas) {
    const QString arquivo = dados(QStringLiteral("resposta_pathfind_classico/rotas/pathfind_classico.txt"));
    // The second argument is the company, which the stored return shows as 1.
    const double id = form.processaRetorno(arquivo, 1);

    // Stops here on failure and prints the dialogs, which tell why the import did not go through.
    ASSERT_GT(id, 0) << dialogos.textos().join(u'\n').toStdString();
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::SUCESSO_IMPORTACAO});
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, u',');
    EXPECT_EQ(
        valor("SELECT NOME_ARQUIVO || '/' || SITUACAO || '/' || CODIGO_EMPRESA FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR")
            .toString(),
        QStringLiteral("pathfind_classico.txt/F/1"));
    // The stored copy has to match the file byte for byte.
    EXPECT_EQ(*arquivoDoRetorno(id), leArquivo(arquivo));

    // One load record per header, with the header's values.
    EXPECT_EQ(
        valor("SELECT group_concat(CODIGO_VEICULO || ':' || KM_FINAL || ':' || KM_TOTAL_VIAGEM_ROTEIRIZACAO || ':' "
              "|| VALOR_PEDAGIO || ':' || TIPO_TRANSPORTE || FRETE || ':' || CODIGO_MODALIDADE_FRETE || ':' || "
              "LIBERADO || ':' || USUARIO_VISTO || ':' || POLYLINE_ROTEIRIZADOR, ' ') FROM "
              "(SELECT * FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO <> 77 ORDER BY SEQUENCIAL_ROMANEIO)")
            .toString(),
        QStringLiteral("10:123.4:123.4:12.5:PRE:2:1:KAVRO:a~l~Fjk~uOnzh@vlbB "
                       "11:45.6:45.6:0:PRE:2:1:KAVRO:b~m~Gkl~vPoai@wmcC "
                       "12:78.9:78.9:7.25:PRE:2:1:KAVRO:c~n~Hlm~wQpbj@xndD"));
    // Orders in their load records, renumbered by loading order.
    EXPECT_EQ(
        valor("SELECT group_concat(P.SEQUENCIAL_PEDIDO || ':' || R.KM_FINAL || ':' || P.ORDEM_CARREGAMENTO || ':' "
              "|| RP.ORDEM_CARREGAMENTO || ':' || RP.PLACA || ':' || P.USUARIO_INCLUSAO_ROMANEIO, ' ') FROM "
              "(SELECT * FROM KAVRO_VEN.PEDIDO ORDER BY SEQUENCIAL_PEDIDO) P "
              "JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO "
              "JOIN KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP ON RP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
              "WHERE R.SEQUENCIAL_ROMANEIO <> 77")
            .toString(),
        QStringLiteral("1001:123.4:3:3:ABC-1234:KAVRO 1002:123.4:1:1:ABC-1234:KAVRO 1003:123.4:2:2:ABC-1234:KAVRO "
                       "1004:45.6:2:2:DEF-5678:KAVRO 1005:45.6:1:1:DEF-5678:KAVRO "
                       "1006:78.9:2:2:GHI-9012:KAVRO 1007:78.9:1:1:GHI-9012:KAVRO"));
    // The host keeps a log of the procedure calls, so the test can check their arguments.
    const auto ajustes =
        host::EstadoHost::instancia().chamadasDe(QStringLiteral("KAVRO_VEN.PKG_ROMANEIO.AJUSTA_SEQUENCIA_PEDIDOS"));
    // One call per load record, each recorded with its own record.
    QStringList chamados;
    // Compared as text with the ids in ascending order, which also fixes the sequence of the calls
    // and that each one carries the record's id as its sole argument.
    for (const auto& a : ajustes) chamados << a.argumentos.join(u',');
    EXPECT_EQ(chamados.join(u' '),
              valor("SELECT group_concat(SEQUENCIAL_ROMANEIO, ' ') FROM (SELECT SEQUENCIAL_ROMANEIO "
                    "FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO <> 77 ORDER BY 1)")
                  .toString());

    // Tolls of the two routes that have one (the route with 0 gets none).
    EXPECT_EQ(
        valor("SELECT group_concat(L.CODIGO_EQUIPAMENTO || ':' || L.CODIGO_PROPRIETARIO || ':' || L.KM_FINAL || ':' "
              "|| L.QUANTIDADE_ENTREGA || ':' || L.ID_CATEGORIA_VIAGEM || ':' || I.VALOR_DESPESA || ':' || "
              "I.ID_GRUPO_DESPESA || ':' || I.CODIGO_FORNECEDOR || ':' || I.SITUACAO_APROVACAO || I.ORIGEM, ' ') "
              "FROM (SELECT * FROM KAVRO_FRO.LANCAMENTO_DESPESA ORDER BY SEQUENCIAL_CONTROLE) L "
              "JOIN KAVRO_FRO.ITEM_LANCAMENTO_DESPESA I ON I.SEQUENCIAL_CONTROLE = L.SEQUENCIAL_CONTROLE")
            .toString(),
        QStringLiteral("10:5:123.4:3:7:12.5:4:900:PA 12:7:78.9:2:7:7.25:4:900:PA"));

    // Coordinates: the delivery place of 1002, never a client the order does
    // not deliver to (1003 names 999), an empty longitude kept (1005).
    EXPECT_EQ(valor("SELECT group_concat(CODIGO_CLIENTE || '=' || LATITUDE || ',' || LONGITUDE, ' ') FROM "
                    "(SELECT * FROM KAVRO_FIN.CLIENTE ORDER BY CODIGO_CLIENTE)")
                  .toString(),
              QStringLiteral("100=-23.55052,-46.63331 101=1,1 102=2,2 103=-23.58000,-46.68000 104=-23.59000,4 "
                             "105=-23.50000,-46.60000 106=-23.51000,-46.61000"));
    // Order 1002 is delivered to a separate place, so its coordinates end up here while its
    // client, 101, keeps 1,1.
    EXPECT_EQ(valor("SELECT LATITUDE || ',' || LONGITUDE FROM KAVRO_FIN.LOCAL_ENTREGA").toString(),
              QStringLiteral("-23.56100,-46.65600"));
}

// Imports the same content with both kinds of line ending and expects the same load records from
// each.
TEST_F(ImportacaoPathFind, FinsDeLinhaCrLfELfDaoOMesmoResultado) {
    const QByteArray original =
        leArquivo(dados(QStringLiteral("resposta_pathfind_classico/rotas/pathfind_classico.txt")));
    QByteArray soLf = original;
    soLf.replace("\r\n", "\n");
    for (const QByteArray& conteudo : {original, soLf}) {
        const double id = form.processaRetorno(escreve(QStringLiteral("retorno.txt"), conteudo), 1);
        ASSERT_GT(id, 0) << dialogos.textos().join(u'\n').toStdString();
        // CLAUSULA_IN under key 2 gives the ids of the load records of this import, which keeps 77
        // out of the count. The longest polyline has 18 characters; a carriage return kept at its
        // end would make it 19.
        EXPECT_EQ(valor("SELECT COUNT(*) || '/' || MAX(length(POLYLINE_ROTEIRIZADOR)) FROM KAVRO_VEN.ROMANEIO "
                        "WHERE SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 2)")
                      .toString(),
                  QStringLiteral("3/18"));
        // Both line endings are accepted for reading, but the stored copy keeps the ones it came
        // with.
        EXPECT_EQ(*arquivoDoRetorno(id), conteudo);
        // Undo between runs so the same orders go in again.
        host.executa(QStringLiteral("SELECT \"KAVRO_VEN.PKG_ROMANEIO.DESFAZER_ROTEIRIZADOS\"(?1)"), {rtl::Variant(id)});
    }
}

TEST_F(ImportacaoPathFind, Variante14_6GravaARotaDeMonitoramento) {
    // This variant also writes the monitoring route to the orders. The route id is the same for
    // the whole file, while the code changes per route. Orders 1001 and 1004 share R01 and are
    // numbered 2 and 1; 1006 starts again at 1 on R02.
    const double id =
        form.processaRetorno14_6(dados(QStringLiteral("resposta_pathfind_14_6/rota_monitorada/pathfind_14_6.txt")), 1);
    ASSERT_GT(id, 0) << dialogos.textos().join(u'\n').toStdString();
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::SUCESSO_IMPORTACAO});
    EXPECT_EQ(
        valor("SELECT group_concat(SEQUENCIAL_PEDIDO || ':' || ROTA_MONITORAMENTO_ID || ':' || "
              "ROTA_MONITORAMENTO_CODIGO || ':' || ROTA_MONITORAMENTO_POI || ':' || ORDEM_CARREGAMENTO, ' ') FROM "
              "(SELECT * FROM KAVRO_VEN.PEDIDO WHERE ROTA_MONITORAMENTO_ID IS NOT NULL ORDER BY SEQUENCIAL_PEDIDO)")
            .toString(),
        QStringLiteral("1001:7f3c2a10-route-0001:R01:POI-100:2 1004:7f3c2a10-route-0001:R01:POI-103:1 "
                       "1006:7f3c2a10-route-0001:R02:POI-105:1"));
    // Record 77 plus one for each of the two routes.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO")), 3);
}

TEST_F(ImportacaoPathFind, Variante14_6ComDoisIdRouteNaoGravaNada) {
    // Taken before the import and compared after it; equal snapshots show that nothing was kept.
    const QString antes = retrato();
    EXPECT_EQ(form.processaRetorno14_6(
                  dados(QStringLiteral("resposta_pathfind_14_6/dois_idroute/pathfind_14_6_dois_idroute.txt")), 1),
              -1);
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Atenção, todos os pedidos devem ter o mesmo idRoute.")});
    EXPECT_EQ(retrato(), antes);
}

TEST_F(ImportacaoPathFind, PedidosRecusadosListadosENadaGravado) {
    // The first mention of 1001 is valid and gets a load record within the import; the second is
    // refused because of that very record. The vehicle of the second route is unknown, so the
    // route is listed once with order 0, and its order 1004 gets no line of its own.
    const QString arquivo = escreve(
        QStringLiteral("recusado.txt"),
        apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 4, QStringLiteral("10.5"), QStringLiteral("1.00")),
                          pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 2001),
                          pedidoClassico(QStringLiteral("ABC-1234"), 2, 100, 1011),
                          pedidoClassico(QStringLiteral("ABC-1234"), 3, 100, 1010),
                          pedidoClassico(QStringLiteral("ABC-1234"), 4, 100, 1001),
                          pedidoClassico(QStringLiteral("ABC-1234"), 5, 100, 1001),
                          cabecalho(QStringLiteral("ZZZ-9999"), 1, QStringLiteral("3"), QStringLiteral("0")),
                          pedidoClassico(QStringLiteral("ZZZ-9999"), 1, 100, 1004)}));
    const QString antes = retrato();
    EXPECT_EQ(form.processaRetorno(arquivo, 1), 0);
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::PEDIDOS_RECUSADOS});
    ASSERT_FALSE(form.inconsistencias().empty());
    // The id is given out during the import, so the expected message takes it from the result.
    const QString primeiro = QString::number(form.inconsistencias().front().romaneio);
    EXPECT_EQ(linhasDaGrade(), (QStringList{
                                   "2001|ABC-1234|O pedido não é da empresa selecionada.",
                                   "1011|ABC-1234|O pedido já está vinculado ao romaneio 77.",
                                   "1010|ABC-1234|O pedido está cancelado ou reprovado.",
                                   "1001|ABC-1234|O pedido já está vinculado ao romaneio " + primeiro + ".",
                                   "0|ZZZ-9999|Veículo não cadastrado.",
                               }));
    // Order 1001 passed its check the first time, but the refusals undo the import as a whole.
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, u',');
}

// An order named again two lines and a route later is checked as the
// first route left it.
TEST_F(ImportacaoPathFind, PedidoRepetidoEmOutraRotaVeOPrimeiroRomaneio) {
    // Orders 1002 and 1003 are valid; the single refusal is the second mention of 1001.
    const QString arquivo =
        escreve(QStringLiteral("repetido.txt"),
                apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 2, QStringLiteral("10"), QStringLiteral("0")),
                                  pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 1001),
                                  pedidoClassico(QStringLiteral("ABC-1234"), 2, 101, 1002),
                                  cabecalho(QStringLiteral("GHI-9012"), 2, QStringLiteral("5"), QStringLiteral("0")),
                                  pedidoClassico(QStringLiteral("GHI-9012"), 1, 102, 1003),
                                  pedidoClassico(QStringLiteral("GHI-9012"), 2, 100, 1001)}));
    const QString antes = retrato();
    EXPECT_EQ(form.processaRetorno(arquivo, 1), 0);
    ASSERT_EQ(form.inconsistencias().size(), 1u);
    // The refusal belongs to the second route's load record, while the message names the first.
    // The two ids are consecutive, hence the minus one below.
    const qint64 segundo = form.inconsistencias().front().romaneio;
    EXPECT_EQ(linhasDaGrade(), QStringList{"1001|GHI-9012|O pedido já está vinculado ao romaneio " +
                                           QString::number(segundo - 1) + "."});
    EXPECT_EQ(retrato(), antes);
}

TEST_F(ImportacaoPathFind, ErroNoMeioDaImportacaoNaoGravaNada) {
    struct Caso {
        const char* nome;
        // The fault sits in the second route, after a valid first one, so the snapshot would show
        // anything kept of the first.
        QString segundoCabecalho;
        // Null when the file alone causes the error.
        const char* gatilho;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"distancia que não é número",
         cabecalho(QStringLiteral("DEF-5678"), 1, QStringLiteral("4x"), QStringLiteral("0")), nullptr,
         "Não foi possível importar o arquivo. Ocorreu o seguinte erro: "},
        {"erro do banco", cabecalho(QStringLiteral("DEF-5678"), 1, QStringLiteral("4"), QStringLiteral("0")),
         "CREATE TRIGGER KAVRO_VEN.FALHA_PEDIDO BEFORE UPDATE ON PEDIDO WHEN NEW.SEQUENCIAL_PEDIDO = 1005 "
         "BEGIN SELECT RAISE(ABORT, 'falha injetada'); END",
         "Não foi possível importar o arquivo. Ocorreu o seguinte erro: "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The trigger stays in the database, so its case comes last.
        if (c.gatilho) host.executa(QString::fromUtf8(c.gatilho));
        const QString arquivo = escreve(
            QStringLiteral("erro.txt"),
            apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 1, QStringLiteral("10.5"), QStringLiteral("2.5")),
                              pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 1001), c.segundoCabecalho,
                              pedidoClassico(QStringLiteral("DEF-5678"), 1, 104, 1005)}));
        const QString antes = retrato();
        dialogos.limpa();
        EXPECT_EQ(form.processaRetorno(arquivo, 1), -1);
        ASSERT_EQ(dialogos.textos().size(), 1);
        // The text of the error follows this fixed opening and is not compared.
        EXPECT_TRUE(dialogos.textos().first().startsWith(QString::fromUtf8(c.mensagem)))
            << dialogos.textos().first().toStdString();
        EXPECT_EQ(retrato(), antes);
        EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, u',');
    }
}

TEST_F(ImportacaoPathFind, CabecalhoInvalidoOuArquivoVazio) {
    const QString tamanho = QStringLiteral(
        "Não foi possível importar o arquivo!\nO arquivo selecionado não é válido. "
        "Cabeçalho com tamanho diferente de 90");
    const QString marca = QStringLiteral(
        "Não foi possível importar o arquivo!\nO arquivo selecionado não é um arquivo "
        "de retorno. Cabeçalho não inicia como HEADER");
    // A valid header has 90 characters; the cases below are one short, one over, one with a
    // damaged mark and one empty file.
    const QString valido = cabecalho(QStringLiteral("ABC-1234"), 1, QStringLiteral("1"), QStringLiteral("0"));
    struct Caso {
        QByteArray conteudo;
        QString mensagem;
    };
    // The third case swaps seven characters for seven, so the length stays 90 and the mark is what
    // fails. "HEADERX" still begins with HEADER, so the check has to reach the seventh character.
    // An empty file gets the length message.
    const Caso casos[] = {
        {apoio::comFinais({valido.left(89)}), tamanho},
        {apoio::comFinais({valido + u' '}), tamanho},
        {apoio::comFinais({QStringLiteral("HEADERX") + valido.mid(7)}), marca},
        {QByteArray(), tamanho},
    };
    const QString antes = retrato();
    for (const Caso& c : casos) {
        dialogos.limpa();
        EXPECT_EQ(form.processaRetorno(escreve(QStringLiteral("cabecalho.txt"), c.conteudo), 1), -1);
        EXPECT_EQ(dialogos.textos(), QStringList{c.mensagem}) << c.conteudo.toStdString();
        EXPECT_EQ(retrato(), antes);
    }
}

TEST_F(ImportacaoPathFind, SoCabecalhoCriaRomaneioSemPedidosSemPedagioQuandoTipoZero) {
    // A toll type of 0 turns tolls off: the 9.9 in the header creates no expense.
    form.idTipoDespesaPedagio = rtl::Variant(0);
    const QString arquivo = escreve(
        QStringLiteral("so_cabecalho.txt"),
        apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 0, QStringLiteral("1"), QStringLiteral("9.9"))}));
    EXPECT_GT(form.processaRetorno(arquivo, 1), 0);
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::SUCESSO_IMPORTACAO});
    // Record 77 and the new one, which has no orders.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO")), 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FRO.LANCAMENTO_DESPESA")), 0);
}

TEST_F(ImportacaoPathFind, PedagioSemConfiguracaoRecusaARota) {
    // Both settings are missing, yet one message comes: the category is checked before the
    // supplier.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET ID_CATEGORIA_VIAGEM = NULL"));
    host.executa(QStringLiteral("DELETE FROM KAVRO_MAT.FORNECEDOR"));
    const QString arquivo =
        escreve(QStringLiteral("pedagio.txt"),
                apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 1, QStringLiteral("1"), QStringLiteral("2")),
                                  pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 1001)}));
    const QString antes = retrato();
    EXPECT_EQ(form.processaRetorno(arquivo, 1), 0);
    EXPECT_EQ(linhasDaGrade(),
              QStringList{"0|ABC-1234|Não foi configurado a Categoria de Viagem no Parametros de Vendas."});
    EXPECT_EQ(retrato(), antes);

    // With the category back, the same file gets one check further and stops at the missing
    // supplier.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET ID_CATEGORIA_VIAGEM = 7"));
    EXPECT_EQ(form.processaRetorno(arquivo, 1), 0);
    EXPECT_EQ(linhasDaGrade(), QStringList{"0|ABC-1234|Não Existe nenhuma Fornecedor vinculados a Empresa."});
}

// The database refusing a trip record: its message listed against the first
// route with a toll, and nothing of the import kept.
TEST_F(ImportacaoPathFind, ErroDoBancoNoPedagioRecusaAImportacao) {
    // The second route, at 60 km, is the one that sets off the trigger; the 10 km of the first do
    // not. The import still lists the message against the first.
    host.executa(
        QStringLiteral("CREATE TRIGGER KAVRO_FRO.FALHA_LANCAMENTO BEFORE INSERT ON LANCAMENTO_DESPESA "
                       "WHEN NEW.KM_FINAL > 50 BEGIN SELECT RAISE(ABORT, 'viagem recusada'); END"));
    const QString arquivo =
        escreve(QStringLiteral("pedagio.txt"),
                apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 1, QStringLiteral("10"), QStringLiteral("2")),
                                  pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 1001),
                                  cabecalho(QStringLiteral("DEF-5678"), 1, QStringLiteral("60"), QStringLiteral("3")),
                                  pedidoClassico(QStringLiteral("DEF-5678"), 1, 104, 1005)}));
    const QString antes = retrato();
    EXPECT_EQ(form.processaRetorno(arquivo, 1), 0);
    // The grid shows the trigger's text alone, without the opening used by the error dialog, and
    // the result is 0, not -1.
    EXPECT_EQ(linhasDaGrade(), QStringList{"0|ABC-1234|viagem recusada"});
    EXPECT_EQ(retrato(), antes);
}

// Loading orders with gaps and a tie: the orders are numbered 1, 2, ... by
// them (ties by order number), the return rows keep what the answer gave.
TEST_F(ImportacaoPathFind, OrdemDeCarregamentoRenumeradaDeUmEmDiante) {
    // Order 1002 has the lowest value, 10, and becomes 1; 1001 and 1003 tie at 30 and become 2 and
    // 3 by their numbers. The client number 999 on the last line doesn't lead to a refusal.
    const QString arquivo =
        escreve(QStringLiteral("saltos.txt"),
                apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 3, QStringLiteral("10"), QStringLiteral("0")),
                                  pedidoClassico(QStringLiteral("ABC-1234"), 30, 100, 1001),
                                  pedidoClassico(QStringLiteral("ABC-1234"), 10, 101, 1002),
                                  pedidoClassico(QStringLiteral("ABC-1234"), 30, 999, 1003)}));
    ASSERT_GT(form.processaRetorno(arquivo, 1), 0) << dialogos.textos().join(u'\n').toStdString();
    // The join with the return rows limits the result to the imported orders.
    EXPECT_EQ(valor("SELECT group_concat(P.SEQUENCIAL_PEDIDO || ':' || P.ORDEM_CARREGAMENTO || ':' || "
                    "RP.ORDEM_CARREGAMENTO, ' ') FROM (SELECT * FROM KAVRO_VEN.PEDIDO ORDER BY SEQUENCIAL_PEDIDO) P "
                    "JOIN KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP ON RP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO")
                  .toString(),
              QStringLiteral("1001:2:30 1002:1:10 1003:3:30"));
}

TEST_F(ImportacaoPathFind, FalhaDepoisDoCommitMantemAImportacao) {
    // Makes the host's procedure fail. It is called after the commit, so the import stays: the id
    // is still returned, and a message about the sequence takes the place of the success text.
    host::EstadoHost::instancia().falhaEm(QStringLiteral("KAVRO_VEN.PKG_ROMANEIO.AJUSTA_SEQUENCIA_PEDIDOS"),
                                          QStringLiteral("ORA-06550: pacote inválido"));
    const double id =
        form.processaRetorno(dados(QStringLiteral("resposta_pathfind_classico/rotas/pathfind_classico.txt")), 1);
    EXPECT_GT(id, 0);
    ASSERT_EQ(dialogos.textos().size(), 1);
    EXPECT_TRUE(dialogos.textos().first().startsWith(
        QStringLiteral("O arquivo foi importado, mas não foi possível ajustar a sequência")));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR")), 1);
    EXPECT_TRUE(arquivoDoRetorno(id).has_value());
}

}  // namespace
