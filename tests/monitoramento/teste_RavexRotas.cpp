/*
 * Runs the form's route import and route cancellation against a scripted Ravex server and a seeded
 * database, once per database engine. Each test scripts the server's replies first and then clicks
 * the button. It then compares four results: rows stored, console lines with their colours, log
 * entries and the integration pointer. The pointer is the start of the route window and shows
 * whether a run counts as complete: it moves to the clock's time after a full run and stays put
 * after a failed or partial one. Several tests click twice, to prove that a later run resumes
 * without storing a route again.
 */
#include <gmock/gmock.h>

#include <QRegularExpression>

#include "monitoramento/ravex/IntegracaoRavex.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/monitoramento/ConsoleRavex.h"

using apoio::RavexTeste;
using apoio::RespostaRoteiro;
using monitoramento::CorLog;
using ::testing::ElementsAre;

namespace {

using apoio::s;

// metros is pasted in raw, so the caller picks the JSON type: the default carries its own quotes
// and arrives as the string "12500", while 8000.5 arrives as a number. The value is in metres and
// the load record holds kilometres, so 12500 is read back as 12.5.
QByteArray rota(const char* id, const char* placa, const char* metros = "\"12500\"") {
    // A nested "id" comes before the route's own.
    return QByteArray("{\"veiculo\":{\"id\":77,\"Placa\":\"") + placa + "\"},\"id\":\"" + id +
           "\",\"distanciaAjustadaemMetros\":" + metros + "}";
}
// The elements are joined as they are, without parsing, so each must already be a valid JSON
// object.
RespostaRoteiro rotas(const QList<QByteArray>& lista) {
    return RespostaRoteiro::texto(200, "{\"success\":true,\"data\":[" + lista.join(',') + "]}");
}
// The order number is written as a JSON number, but sequencia is pasted raw: 2 gives a number and
// "\"1\"" gives a string, which lets one reply mix both forms.
RespostaRoteiro itens(const QList<std::pair<const char*, const char*>>& pedidos) {
    QByteArrayList elementos;
    for (const auto& [numero, sequencia] : pedidos)
        elementos << QByteArray("{\"id\":\"it-") + numero + "\",\"pedido\":{\"numero\":" + numero +
                         "},\"sequencia\":" + sequencia + "}";
    return RespostaRoteiro::texto(200, "{\"success\":true,\"data\":[" + elementos.join(',') + "]}");
}

// Company 1 on Ravex against the stand-in, its route window from 01/12/2026
// 08:00 on the test's clock (16/12/2026 10:00); vehicles 501 ("ABC-1D23")
// and 502 ("XYZ 9K88"); orders 15 to 20 of company 1, 90 of company 2.
class RotasRavex : public apoio::ConsoleRavex, public ::testing::WithParamInterface<bd::Motor> {
protected:
    // The 7 set here as default freight comes back as CODIGO_MODALIDADE_FRETE in each load record
    // of the first test.
    RotasRavex() : ConsoleRavex(GetParam()) {
        host.executaComoDono(
            QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET FRETE_PADRAO = 7 WHERE CODIGO_EMPRESA = 1"));
        apoio::frotaRavex(host);
        apoio::veiculoRavex(host, 501, QStringLiteral("ABC-1D23"), 1500);
        apoio::veiculoRavex(host, 502, QStringLiteral("XYZ 9K88"), 1500);
        apoio::cadastroBaseRavex(host);
        apoio::clienteRavex(host, 1);
        for (int p = 15; p <= 20; ++p) apoio::pedidoRavex(host, 1, p, 1);
        // Order 90 exists only to be refused: a run for company 1 that finds it in a route must
        // leave it unlinked.
        apoio::pedidoRavex(host, 2, 90, 1);
    }
    // The form is used only after abre(1), so replies and table changes the run depends on must be
    // in place before this call.
    void processa() {
        abre(1);
        form->btnProcessaRetornoClick();
    }
    // Start of the next route window, as dd/mm/yyyy text. A run that leaves something undone must
    // keep it, or the following run would no longer ask for the same routes.
    QString ponteiro() {
        return texto(QStringLiteral(
            "SELECT PONTEIRO_INTEGRACAO FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 2"));
    }
    // Numbers of a text as the embedded engine writes them: the server
    // writes a NUMBER(n,2) column with its two decimals ("12.50", "8.00").
    static QString semZerosDecimais(QString t) {
        // The first pattern drops a fraction made only of zeros (8.00 gives 8); the second cuts
        // the zeros after the last significant decimal (12.50 gives 12.5). The lookahead stops a
        // match in the middle of a fraction, so 8.0005 stays whole, and numbers without a point,
        // such as 40, are untouched.
        static const QRegularExpression soZeros(QStringLiteral("\\.0+(?!\\d)")),
            zerosFinais(QStringLiteral("(\\.\\d*?[1-9])0+(?!\\d)"));
        return t.remove(soZeros).replace(zerosFinais, QStringLiteral("\\1"));
    }
    // Each load record: its route, vehicle, km, and its orders by loading order.
    QString romaneios() {
        // The inner selects sort before GROUP_CONCAT joins, which keeps the text comparable
        // between runs. COALESCE keeps a load record without orders in the list, because a null
        // joined with || makes the whole entry null and GROUP_CONCAT skips it. An entry reads like
        // r-1/501/12.5:16@1,15@2, where 16@1 is order 16 loaded first.
        return semZerosDecimais(texto(QStringLiteral(
            "SELECT GROUP_CONCAT(R.ID_INTEGRACAO_RAVEX || '/' || R.CODIGO_VEICULO || '/' || R.KM_FINAL || ':' || "
            "COALESCE((SELECT GROUP_CONCAT(SEQUENCIAL_PEDIDO || '@' || ORDEM_CARREGAMENTO, ',') FROM (SELECT * FROM "
            "KAVRO_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO ORDER BY ORDEM_CARREGAMENTO) O), "
            "''), ' ') "
            "FROM (SELECT * FROM KAVRO_VEN.ROMANEIO ORDER BY SEQUENCIAL_ROMANEIO) R")));
    }
    // Entries come in the order they were logged. An empty log gives a list with one empty string,
    // not an empty list, so last() can still be called on it.
    QStringList identificadores() {
        return texto(QStringLiteral(
                         "SELECT GROUP_CONCAT(IDENTIFICADOR, '|') FROM (SELECT * FROM KAVRO_MAT.INTEGRACAO_LOG "
                         "ORDER BY ID_INTEGRACAO_LOG) L"))
            .split(u'|');
    }
};

INSTANTIATE_TEST_SUITE_P(Motores, RotasRavex, ::testing::ValuesIn(apoio::MOTORES), apoio::NomeDoParametroMotor());

TEST_P(RotasRavex, DuasRotasViramRomaneiosComSeusPedidos) {
    // The plate is stored here without its hyphen and vehicle 502 has a space in its own, while
    // the routes send both with a hyphen. Finding 501 and 502 proves that separators are ignored
    // in the match.
    host.executaComoDono(
        QStringLiteral("UPDATE KAVRO_FRO.EQUIPAMENTO SET NUMERO_PLACA = 'ABC1D23' WHERE CODIGO_EQUIPAMENTO = 501"));
    ravex.responde(QStringLiteral("obterRotas"), rotas({rota("r-1", "ABC-1D23"), rota("r-2", "XYZ-9K88", "8000.5")}));
    // Order 15 is listed first but has sequence 2, and order 16 has its sequence as a string. The
    // load record must follow the sequence, not the list, hence 16@1,15@2.
    ravex.respondeItensRota(QStringLiteral("r-1"), itens({{"15", "2"}, {"16", "\"1\""}}));
    ravex.respondeItensRota(QStringLiteral("r-2"), itens({{"17", "1"}}));
    processa();

    const auto pedidoRotas = ravex.doRecurso(QStringLiteral("obterRotas"));
    // ASSERT rather than EXPECT, because the next checks index the first element and would read
    // past an empty list.
    ASSERT_EQ(pedidoRotas.size(), 1u);
    EXPECT_EQ(pedidoRotas[0].caminho, QByteArray("/ravex/rotas"));
    // The window starts at the stored pointer and ends one day after the test's clock: 16/12 10:00
    // gives 17/12 10:00.
    EXPECT_EQ(pedidoRotas[0].consulta,
              QByteArray("pDataInicial=2026-12-01T08:00:00.000Z&pDataFinal=2026-12-17T10:00:00.000Z"));
    // Index 1 is the second items request, so the routes are asked in the order they were listed.
    EXPECT_EQ(s(ravex.caminho(QStringLiteral("obterItensRota"), 1)), "/ravex/rotas/r-2/itens");

    // 8000.5 m: the server keeps the column's two decimals, as the host's database does.
    const std::string km2 = GetParam() == bd::Motor::PostgreSQL ? "8" : "8.0005";
    EXPECT_EQ(s(romaneios()), "r-1/501/12.5:16@1,15@2 r-2/502/" + km2 + ":17@1");
    // The join proves that each load record points to its own return record. Columns joined
    // without a space read as one word: PR1LE is four columns, and the closing 00 is EXPORTACAO
    // followed by VALOR_PEDAGIO.
    EXPECT_EQ(
        s(semZerosDecimais(texto(QStringLiteral(
            "SELECT GROUP_CONCAT(R.SEQUENCIAL_ROMANEIO || ' ' || T.NOME_ARQUIVO || ' ' || T.SITUACAO || ' ' || "
            "T.DATA_IMPORTACAO || ' ' || R.TIPO_TRANSPORTE || R.LIBERADO || R.LOCAL_EXPEDICAO || R.FRETE || ' ' || "
            "R.CODIGO_MODALIDADE_FRETE || ' ' || R.KM_TOTAL_VIAGEM_ROTEIRIZACAO || ' ' || R.USUARIO_VISTO || ' ' || "
            "R.DATA_SAIDA || ' ' || R.EXPORTACAO || R.VALOR_PEDAGIO, '; ') FROM KAVRO_VEN.ROMANEIO R "
            "JOIN KAVRO_VEN.RETORNO_ROTEIRIZADOR T ON T.ID_RETORNO_ROTEIRIZADOR = R.ID_RETORNO_ROTEIRIZADOR")))),
        "1 Retorno Integração RAVEX F 2026-12-16 10:00:00 PR1LE 7 12.5 KAVRO 2026-12-16 10:00:00 00; "
        "2 Retorno Integração RAVEX F 2026-12-16 10:00:00 PR1LE 7 " +
            km2 + " KAVRO 2026-12-16 10:00:00 00");
    // The return rows keep the plate as the route sent it, hyphen included, and not as the vehicle
    // table spells it.
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT GROUP_CONCAT(ID_RETORNO_ROTEIRIZADOR || ':' || SEQUENCIAL_PEDIDO || '/' || PLACA || '/' || "
                  "ORDEM_CARREGAMENTO, ' ') FROM (SELECT * FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO ORDER BY 1) P"))),
              "1:15/ABC-1D23/2 1:16/ABC-1D23/1 2:17/XYZ-9K88/1");
    EXPECT_EQ(s(texto(QStringLiteral("SELECT USUARIO_INCLUSAO_ROMANEIO || ' ' || DATA_INCLUSAO_ROMANEIO FROM "
                                     "KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 17"))),
              "KAVRO 2026-12-16 10:00:00");
    // The pointer moves to the clock's time, not to the end of the requested window, which was a
    // day later.
    EXPECT_EQ(s(ponteiro()), "16/12/2026 10:00:00");

    // The order matters as much as the text: route r-1 is finished before the items of r-2 are
    // requested.
    const std::vector<std::pair<std::string, CorLog>> esperadas = {
        {"Executando Autenticação", CorLog::preto},
        {"Localizando Rotas", CorLog::preto},
        {"Rotas Localizadas", CorLog::preto},
        {"Iniciando Roteirização", CorLog::preto},
        {"Rota r-1", CorLog::azul},
        {"Localizando Ítens Rotas...", CorLog::preto},
        {"Roteirização id: r-1 concluída...", CorLog::verde},
        {"Iniciando Roteirização", CorLog::preto},
        {"Rota r-2", CorLog::azul},
        {"Localizando Ítens Rotas...", CorLog::preto},
        {"Roteirização id: r-2 concluída...", CorLog::verde},
    };
    EXPECT_EQ(linhas(), esperadas);
    // After the token come three item entries, one for each linked order (15, 16 and 17). The
    // console shows a closing line for both routes, but the log holds only that of the last one.
    EXPECT_EQ(
        identificadores(),
        QStringList({"Atualização Token INCLUSÃO", "Atualização de Ítens Rotas Concluído INCLUSÃO",
                     "Atualização de Ítens Rotas Concluído INCLUSÃO", "Atualização de Ítens Rotas Concluído INCLUSÃO",
                     "Roteirização id: r-2 concluída... INCLUSÃO"}));
    // The key is 77, the vehicle's id that comes first in the route's JSON, and not r-2.
    EXPECT_EQ(
        s(texto(QStringLiteral(
            "SELECT CHAVE || ' ' || JSON_ENVIO FROM KAVRO_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE 'Roteiriza%'"))),
        "77 {}");
}

TEST_P(RotasRavex, PlacaNaoCadastradaParaERetomaSemDuplicar) {
    ravex.responde(QStringLiteral("obterRotas"), rotas({rota("r-1", "ABC-1D23"), rota("r-2", "ZZZ-0000")}));
    ravex.respondeItensRota(QStringLiteral("r-1"), itens({{"15", "1"}}));
    ravex.respondeItensRota(QStringLiteral("r-2"), itens({{"16", "1"}}));
    processa();
    EXPECT_EQ(s(romaneios()), "r-1/501/12.5:15@1");
    // The refusal is stored with order 0, since the route stops at its plate before any order is
    // looked at. It has the number 2 although only one load record was stored.
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT SEQUENCIAL_ROMANEIO || ' ' || DESCRICAO_INCONSISTENCIA || ' ' || PLACA || ' ' || "
                  "SEQUENCIAL_PEDIDO || ' ' || CODIGO_EMPRESA FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS"))),
              "2 Veículo não cadastrado. ZZZ-0000 0 1");
    EXPECT_THAT(vermelhas(),
                ElementsAre(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"),
                            QStringLiteral("Atenção! Falha na Atualização de Rotas")));
    // Route r-1 is stored, but the window must not move, or the next run would not get r-2 again.
    EXPECT_EQ(s(ponteiro()), "01/12/2026 08:00:00");
    EXPECT_EQ(identificadores().last(), QStringLiteral("Atualização de Rotas Pendente INCLUSÃO"));

    // Registering the plate is the only repair. The console is cleared so that the checks see just
    // the second run, and the clock moves so that 10:05 in the pointer can come only from that
    // run.
    apoio::veiculoRavex(host, 503, QStringLiteral("ZZZ-0000"), 1500);
    saida.linhas.clear();
    relogio.avanca(5);
    processa();
    EXPECT_EQ(saida.textos(CorLog::destaque), QStringList{QStringLiteral("Rota r-1 já importada")});
    EXPECT_EQ(s(romaneios()), "r-1/501/12.5:15@1 r-2/503/12.5:16@1");
    EXPECT_EQ(s(ponteiro()), "16/12/2026 10:05:00");
    // The two requests are r-1 in the first run and r-2 in the second, which also shows that no
    // items were requested for the unknown plate.
    EXPECT_EQ(ravex.doRecurso(QStringLiteral("obterItensRota")).size(), 2u) << "route 1's items are not asked again";
}

TEST_P(RotasRavex, PedidosRecusadosDesfazemSoASiMesmos) {
    // Order 18 is already in load record 40 (another route of this company).
    cadastro.romaneio(40, 1);
    // Loading order 9 differs from the 4 that the route gives order 18, so reading 40@9 afterwards
    // proves that neither column was written.
    host.executaComoDono(QStringLiteral(
        "UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 40, ORDEM_CARREGAMENTO = 9 WHERE SEQUENCIAL_PEDIDO = 18"));
    host.executaComoDono(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET SITUACAO = 'C' WHERE SEQUENCIAL_PEDIDO = 19"));
    // Keeps the new load record clear of number 40: the next value is 41, the number quoted in the
    // message about order 19.
    host.defineSequencia(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO"), 40);
    ravex.responde(QStringLiteral("obterRotas"), rotas({rota("r-1", "ABC-1D23"), rota("r-2", "ABC-1D23")}));
    // Accepted and refused orders alternate, so each refusal but one is followed directly by an
    // order that must still be linked. Accepted orders keep the sequence they came with, leaving
    // gaps: 1, 3 and 6.
    ravex.respondeItensRota(QStringLiteral("r-1"),
                            itens({{"15", "1"}, {"90", "2"}, {"16", "3"}, {"18", "4"}, {"19", "5"}, {"20", "6"}}));
    ravex.respondeItensRota(QStringLiteral("r-2"), itens({{"17", "1"}}));
    processa();

    // One red line per refused order, in the order of the items: 90, 18 and 19.
    EXPECT_THAT(vermelhas(),
                ElementsAre(QStringLiteral("Pedido não é da empresa corrente"),
                            QStringLiteral("Pedido já está vinculado a um romaneio"),
                            QStringLiteral("O Pedido 19 está cancelado e não será vinculado ao Romaneio 41")));
    // The route keeps its accepted orders; the refused ones are as they were.
    EXPECT_EQ(s(romaneios()), "r-1/501/12.5:15@1,16@3,20@6");
    EXPECT_EQ(s(texto(QStringLiteral("SELECT SEQUENCIAL_ROMANEIO || '@' || ORDEM_CARREGAMENTO FROM KAVRO_VEN.PEDIDO "
                                     "WHERE SEQUENCIAL_PEDIDO = 18"))),
              "40@9");
    // A refused order leaves no row in the return table either.
    EXPECT_EQ(s(texto(QStringLiteral("SELECT GROUP_CONCAT(SEQUENCIAL_PEDIDO) FROM (SELECT * FROM "
                                     "KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO ORDER BY 1) P"))),
              "15,16,20");
    EXPECT_TRUE(valor(QStringLiteral("SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 90"))
                    .isNull());
    // The retrieval stops after the route; the window stays.
    EXPECT_EQ(ravex.doRecurso(QStringLiteral("obterItensRota")).size(), 1u);
    EXPECT_EQ(s(ponteiro()), "01/12/2026 08:00:00");
    // mid(1) skips the token entry. The rest follows the items one by one: 15 done, 90 pending, 16
    // done, 18 pending, 19 under its own message, 20 done.
    EXPECT_EQ(
        identificadores().mid(1),
        QStringList({"Atualização de Ítens Rotas Concluído INCLUSÃO", "Atualização de Ítens Rotas Pendente INCLUSÃO",
                     "Atualização de Ítens Rotas Concluído INCLUSÃO", "Atualização de Ítens Rotas Pendente INCLUSÃO",
                     "O Pedido 19 está cancelado e não será vinculado ao Romaneio 41 INCLUSÃO",
                     "Atualização de Ítens Rotas Concluído INCLUSÃO"}));
    // Refusing an order must not abort the run, or order 20 would not have been reached.
    EXPECT_FALSE(saida.textos(CorLog::preto).contains(QStringLiteral("Operation aborted")));

    // The next run skips the stored route and goes on.
    processa();
    // With r-1 skipped and r-2 stored without refusals the run counts as complete, so the pointer
    // moves on.
    EXPECT_EQ(s(romaneios()), "r-1/501/12.5:15@1,16@3,20@6 r-2/501/12.5:17@1");
    EXPECT_EQ(s(ponteiro()), "16/12/2026 10:00:00");
}

TEST_P(RotasRavex, QuedaNosItensDaTerceiraRotaGuardaAsAnteriores) {
    QList<QByteArray> cinco;
    for (int r = 1; r <= 5; ++r) {
        const QByteArray id = "r-" + QByteArray::number(r);
        cinco << rota(id.constData(), "ABC-1D23");
        // Route r carries order 14 + r, so r-1 to r-5 carry orders 15 to 19. The temporary behind
        // constData() lives until the end of this statement, long enough for itens to copy the
        // text.
        ravex.respondeItensRota(QString::fromLatin1(id), itens({{QByteArray::number(14 + r).constData(), "1"}}));
    }
    ravex.responde(QStringLiteral("obterRotas"), rotas(cinco));
    RespostaRoteiro cai = RespostaRoteiro::texto(200, "{\"success\":true,\"data\":[]}");
    // The body is well formed, so the failure comes from the dropped connection and not from the
    // content. This reply replaces the one the loop set for r-3.
    cai.modo = RespostaRoteiro::Modo::derrubaConexao;
    ravex.respondeItensRota(QStringLiteral("r-3"), cai);
    processa();
    EXPECT_EQ(s(romaneios()), "r-1/501/12.5:15@1 r-2/501/12.5:16@1");
    // The first line ends with details of the network error, so only its beginning is compared;
    // the second is the general failure of the run.
    EXPECT_EQ(vermelhas().size(), 2);
    EXPECT_TRUE(vermelhas().first().startsWith(QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - ")));
    EXPECT_EQ(vermelhas().last(), QStringLiteral("Atenção! Falha na Atualização de Rotas"));
    EXPECT_EQ(s(ponteiro()), "01/12/2026 08:00:00");
    // Two return records mean that r-3 left nothing half stored and that r-4 and r-5 were not
    // started.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR")).toInt(), 2);

    ravex.respondeItensRota(QStringLiteral("r-3"), itens({{"17", "1"}}));
    processa();
    EXPECT_EQ(s(romaneios()),
              "r-1/501/12.5:15@1 r-2/501/12.5:16@1 r-3/501/12.5:17@1 r-4/501/12.5:18@1 r-5/501/12.5:19@1");
    // Five and not seven: the second run added r-3 to r-5 and did not store r-1 and r-2 again.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR")).toInt(), 5);
}

// Answers that store nothing and leave the window.
TEST_P(RotasRavex, RespostasSemRotasOuRecusadas) {
    // linha must appear among the console lines in the colour cor; ultimoLog is the newest log
    // entry as identifier, key and state, split by bars.
    struct Caso {
        const char* nome;
        RespostaRoteiro resposta;
        const char* linha;
        CorLog cor;
        const char* ultimoLog;
    };
    // An empty list is a normal answer: a highlighted line, and a closing entry whose route id is
    // blank, hence the two spaces. A missing data field or a route without a vehicle is a failure.
    // The state follows the HTTP status, not the outcome: only the 401 is pending, while the
    // failures answered with 200 read as concluded.
    const std::vector<Caso> casos = {
        {"vazia", RespostaRoteiro::texto(200, R"({"success": true, "data": []})"), "Nenhuma Roteirização Disponível...",
         CorLog::destaque, "Roteirização id:  concluída... INCLUSÃO||Integração Concluida"},
        {"401", RavexTeste::recusa(401, QStringLiteral("Unauthorized")), "Atenção! Falha na Atualização de Rotas",
         CorLog::vermelho, "Atualização de Rotas Pendente INCLUSÃO||Integração Pendente (Cliente)"},
        {"sucesso falso", RavexTeste::recusa(200, QStringLiteral("Erro")), "Atenção! Falha na Atualização de Rotas",
         CorLog::vermelho, "Atualização de Rotas Pendente INCLUSÃO||Integração Concluida"},
        {"não JSON", RespostaRoteiro::texto(200, "<html>ok</html>", "text/html"),
         "Atenção! Falha na Atualização de Rotas", CorLog::vermelho,
         "Atualização de Rotas Pendente INCLUSÃO||Integração Concluida"},
        {"sem data", RespostaRoteiro::texto(200, R"({"success":true,"rotas":[]})"),
         "Atenção! Falha na Atualização de Rotas", CorLog::vermelho,
         "Atualização de Rotas Pendente INCLUSÃO||Integração Concluida"},
        {"sem veículo", RespostaRoteiro::texto(200, R"({"success":true,"data":[{"id":"r-1"}]})"),
         "Atenção! Falha na Atualização de Rotas", CorLog::vermelho,
         "Atualização de Rotas Pendente INCLUSÃO||Integração Concluida"},
    };
    // All cases share one fixture, so the log and the console are emptied each time; otherwise a
    // case could pass on what an earlier one left. SCOPED_TRACE names the failing case.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        host.executaComoDono(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG"));
        ravex.responde(QStringLiteral("obterRotas"), c.resposta);
        saida.linhas.clear();
        processa();
        // Text and colour must match on the same line, and other lines may surround it.
        const bool achou = std::any_of(saida.linhas.begin(), saida.linhas.end(), [&](const apoio::LinhaLog& l) {
            return l.texto == QString::fromUtf8(c.linha) && l.cor == c.cor;
        });
        EXPECT_TRUE(achou) << c.linha;
        // The failure entry's key is the load record the form held.
        EXPECT_EQ(
            s(texto(QStringLiteral("SELECT IDENTIFICADOR || '|' || CASE WHEN IDENTIFICADOR LIKE 'Atualiza%' THEN '' "
                                   "ELSE COALESCE(CHAVE, '') END || '|' || SITUACAO FROM "
                                   "KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG DESC LIMIT 1"))),
            c.ultimoLog);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO")).toInt(), 0);
        EXPECT_EQ(s(ponteiro()), "01/12/2026 08:00:00");
    }
}

// Without a pointer the window has no start, so the run must stop before asking for routes, yet
// still leave a pending entry in the log.
TEST_P(RotasRavex, PonteiroAusenteRecusaAntesDeChamar) {
    host.executaComoDono(QStringLiteral(
        "UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = NULL WHERE ID_INTEGRACAO_RECURSO = 2"));
    processa();
    EXPECT_TRUE(ravex.doRecurso(QStringLiteral("obterRotas")).empty());
    EXPECT_THAT(vermelhas(), ElementsAre(QStringLiteral("Atenção! Ponteiro de integração do recurso obterRotas não "
                                                        "informado, verifique no console de integração.")));
    EXPECT_EQ(identificadores().last(), QStringLiteral("Atualização de Rotas Pendente INCLUSÃO"));
}

TEST_P(RotasRavex, Cancelamentos) {
    abre(1);
    auto& r = *form;

    // No route named: no request.
    r.btnCancelaRotaClick();
    EXPECT_EQ(vermelhas(), QStringList{QStringLiteral("Atenção! Nenhuma rota informada para cancelamento.")});
    EXPECT_EQ(ravex.recursosChamados(), QStringList({"Authenticate"}));

    // The form's field selects the route: 200 goes into the request path and becomes the key of
    // both log entries, one for the route and one for its orders.
    form->vidRetornoRoteirizador = 200;
    saida.linhas.clear();
    r.btnCancelaRotaClick();
    EXPECT_EQ(s(ravex.caminho(QStringLiteral("cancelarRota"))), "/ravex/rotas/200/cancelar");
    EXPECT_EQ(s(ravex.corpo(QStringLiteral("cancelarPedido"))), "{}");
    EXPECT_EQ(saida.textos(CorLog::verde), QStringList{QStringLiteral("Roteirização Cancelada com sucesso...")});
    EXPECT_EQ(s(texto(QStringLiteral("SELECT GROUP_CONCAT(IDENTIFICADOR || '=' || CHAVE, ';') FROM (SELECT * FROM "
                                     "KAVRO_MAT.INTEGRACAO_LOG WHERE CHAVE = '200' ORDER BY 1) L"))),
              "cancelado INCLUSÃO=200;cancelado INCLUSÃO=200");

    // Orders refused: both red lines, one failure entry.
    ravex.responde(QStringLiteral("cancelarPedido"), RavexTeste::recusa(404, QStringLiteral("Pedidos")));
    host.executaComoDono(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG"));
    saida.linhas.clear();
    r.btnCancelaRotaClick();
    // The route is cancelled before its orders. When the orders fail, the first red line quotes
    // their reply and the second quotes the route's, which was a success. The parentheses around
    // the vector keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(linhas(),
              (std::vector<std::pair<std::string, CorLog>>{
                  {"Executando Autenticação", CorLog::preto},
                  {"Cancelando Rota...", CorLog::preto},
                  {"Cancelando Pedidos...", CorLog::preto},
                  {"Atenção! Falha no Cancelamento da Roteirização - {\"success\":false,\"message\":\"Pedidos\"}, "
                   "verifique no console de integração",
                   CorLog::vermelho},
                  {"Atenção! Falha no Cancelamento da Roteirização - {\"success\":true,\"data\":\"cancelado\"}, "
                   "verifique no console de integração",
                   CorLog::vermelho},
                  {"Operation aborted", CorLog::preto}}));
    EXPECT_EQ(
        s(texto(QStringLiteral("SELECT GROUP_CONCAT(IDENTIFICADOR || '|' || SITUACAO) FROM KAVRO_MAT.INTEGRACAO_LOG"))),
        "Cancelamento da Roteirização Pendente INCLUSÃO|Integração Concluida");

    // The route refused: its orders are not asked.
    ravex.responde(QStringLiteral("cancelarRota"), RavexTeste::recusa(200, QStringLiteral("Rota")));
    // Forgets the recorded calls but keeps the scripted replies, so the refusal set just above
    // still applies.
    ravex.limpa();
    saida.linhas.clear();
    r.btnCancelaRotaClick();
    // The list also has no Authenticate, so this click works with the token obtained earlier.
    EXPECT_EQ(ravex.recursosChamados(), QStringList({"cancelarRota"}));
    EXPECT_EQ(vermelhas().size(), 1);
}

}  // namespace
