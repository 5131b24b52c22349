/*
 * Feeds JSON answers of the routes service to the Visilog import form and checks the result, the
 * dialogs and the stored rows. Refusals here do not hold back the rest: accepted orders get their
 * load records while refused ones are written to an inconsistency table and listed in the form.
 * The result is 0 when orders were refused, 1 for the accepted import below and -1 on an error,
 * which must undo everything. The helpers flatten each row into one text, so a whole table is
 * compared in a single check.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "host/FuncoesHost.h"
#include "plataforma/rtl/TDateTime.h"
#include "roteirizacao/janelas/U_ImportacaoVisilogRotas.h"
#include "tests/apoio/ApoioImportacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

// The import of the routes service's answer for company 1 (default freight
// "2"): vehicle 10 "ABC-1234" belongs to owner 5, whose CNPJ is carrier 300's
// entity; orders 2002 and 2003 are company 2's, as 2001.
class ImportacaoVisilog : public apoio::BaseImportacao {
protected:
    // Carrier 301 is inserted before 300 for the same entity, so an import that took the first
    // inserted row instead of the lowest key would fail the carrier check. Owner 6 has a CNPJ for
    // which no entity is added here.
    ImportacaoVisilog() {
        apoio::CadastroRoteirizacao(host.conexaoDono())
            .linha(QStringLiteral("KAVRO_FRO.PROPRIETARIO"),
                   {{"CODIGO_PROPRIETARIO", 5}, {"DESCRICAO", "Transportes Rio Claro"}, {"CNPJ_CPF", "12345678000199"}})
            .linha(QStringLiteral("KAVRO_FRO.PROPRIETARIO"),
                   {{"CODIGO_PROPRIETARIO", 6}, {"DESCRICAO", "Sem cadastro"}, {"CNPJ_CPF", "1"}})
            .linha(QStringLiteral("KAVRO_VEN.ENTIDADE"),
                   {{"ID_ENTIDADE", 60}, {"NOME", "Transportes Rio Claro"}, {"CPF_CNPJ", "12345678000199"}})
            .linha(QStringLiteral("KAVRO_VEN.TRANSPORTADORA"),
                   {{"SEQUENCIAL_TRANSPORTADORA", 301}, {"ID_ENTIDADE", 60}})
            .linha(QStringLiteral("KAVRO_VEN.TRANSPORTADORA"),
                   {{"SEQUENCIAL_TRANSPORTADORA", 300}, {"ID_ENTIDADE", 60}})
            .pedido(2002, 2, {{"CODIGO_CLIENTE", 100}, {"SITUACAO", "A"}})
            .pedido(2003, 2, {{"CODIGO_CLIENTE", 100}, {"SITUACAO", "A"}});
        form.codigoEmpresa = 1;
        form.fretePadrao = QStringLiteral("2");
    }
    double importa(const QString& json) { return form.processaRetorno(json); }
    // One line per row, columns joined by "|".
    QStringList linhas(const QString& sql) {
        // The query must name its column L. GROUP_CONCAT skips NULLs, so a row with a NULL part
        // would vanish without a COALESCE. With no rows the result is NULL, and splitting that
        // empty text would give a list of one empty item, hence the separate case.
        const QString t = valor(QStringLiteral("SELECT GROUP_CONCAT(L, '~') FROM (%1)").arg(sql)).toString();
        return t.isEmpty() ? QStringList{} : t.split(u'~');
    }
    // Sorted by order number and then by key, so refusals without an order (number 0) come first.
    // A NULL plate shows as "<nula>" to tell it from an empty one.
    QStringList inconsistenciasGravadas() {
        return linhas(QStringLiteral(
            "SELECT SEQUENCIAL_ROMANEIO || '|' || SEQUENCIAL_PEDIDO || '|' || DESCRICAO_INCONSISTENCIA || '|' || "
            "CODIGO_EMPRESA || '|' || DATA_IMPORTACAO || '|' || COALESCE(PLACA, '<nula>') AS L "
            "FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS ORDER BY SEQUENCIAL_PEDIDO, ID_INCONSISTENCIA"));
    }
    // Reads what the user sees, not the table; a NULL plate comes out as empty text here. The
    // dataset's cursor ends past the last row.
    QStringList linhasDaGrade() {
        QStringList r;
        auto& q = form.qryInconsistencias;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsString() + u'|' +
                     q.FieldByName(QStringLiteral("PLACA")).AsString() + u'|' +
                     q.FieldByName(QStringLiteral("DESCRICAO_INCONSISTENCIA")).AsString();
        return r;
    }
    // Import dates are stored as the day at midnight, so the time of the clock is dropped before
    // comparing.
    static QString hoje() {
        return rtl::TDateTime::Now().paraQDateTime().date().toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(" 00:00:00");
    }

    // Built before the form and destroyed after it, so no dialog of the form escapes the capture.
    apoio::DialogosRoteiro dialogos;
    TF_ImportacaoVisilogRotas form;
};

// Five routes, one situation each: R1 is accepted, with its orders out of sequence and one number
// sent as text; R2 has an unregistered plate; R3 has no plate; R4 carries another company's
// orders; R5 carries a cancelled order and one already in load record 77.
TEST_F(ImportacaoVisilog, GuardaORecusadoEGravaOAceito) {
    // Earlier rows of 1006 (accepted now) and 1010 (refused again).
    host.executa(
        QStringLiteral("INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (ID_INCONSISTENCIA, "
                       "SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, "
                       "DATA_IMPORTACAO, PLACA) VALUES (9001, 70, 1006, 'antiga 1006', 1, '2026-11-01 00:00:00', "
                       "'AAA'), (9002, 70, 1010, 'antiga 1010', 1, '2026-11-01 00:00:00', 'AAA')"));
    const double r = importa(QStringLiteral(R"([
        {"ROT_PLACA": "ABC 1234", "ROT_CODROTA": "R1", "ROT_LISTPED": [
            {"PED_DOC": 1003, "PED_ROTA_SEQ": 3, "PED_ROTA": 501},
            {"PED_DOC": "1001", "PED_ROTA_SEQ": 1, "PED_ROTA": 501},
            {"PED_DOC": 1002, "PED_ROTA_SEQ": 2, "PED_ROTA": 501}]},
        {"ROT_PLACA": "XYZ-0000", "ROT_CODROTA": "R2", "ROT_LISTPED": [
            {"PED_DOC": 1004, "PED_ROTA_SEQ": 1, "PED_ROTA": 502},
            {"PED_DOC": 1006, "PED_ROTA_SEQ": 2, "PED_ROTA": 502}]},
        {"ROT_PLACA": "", "ROT_CODROTA": "R3", "ROT_LISTPED": [{"PED_DOC": 1005, "PED_ROTA_SEQ": 1, "PED_ROTA": 503}]},
        {"ROT_PLACA": "DEF5678", "ROT_CODROTA": "R4", "ROT_LISTPED": [
            {"PED_DOC": 2001, "PED_ROTA_SEQ": 1, "PED_ROTA": 504},
            {"PED_DOC": 2002, "PED_ROTA_SEQ": 2, "PED_ROTA": 504},
            {"PED_DOC": 2003, "PED_ROTA_SEQ": 3, "PED_ROTA": 504}]},
        {"ROT_PLACA": "ABC-1234", "ROT_CODROTA": "R5", "ROT_LISTPED": [
            {"PED_DOC": 1010, "PED_ROTA_SEQ": 1, "PED_ROTA": 505},
            {"PED_DOC": 1011, "PED_ROTA_SEQ": 2, "PED_ROTA": 505}]}
    ])"));

    // 0 does not mean that nothing was stored: five orders are accepted in this same import.
    EXPECT_EQ(r, 0);
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::PEDIDOS_RECUSADOS});
    // One header row for the whole answer, with a fixed file name and no file content.
    EXPECT_EQ(
        linhas(QStringLiteral("SELECT ID_RETORNO_ROTEIRIZADOR || '|' || CODIGO_EMPRESA || '|' || NOME_ARQUIVO || "
                              "'|' || SITUACAO || '|' || (ARQUIVO IS NULL) AS L FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR")),
        QStringList{"1|1|WSVisilog.txt|F|1"});
    // Keys 1 to 5 drawn in route order; only the routes that kept an order
    // have their load record: the registered vehicle with its carrier (the
    // first), the unregistered plate with vehicle 0.
    EXPECT_EQ(linhas(QStringLiteral(
                  "SELECT SEQUENCIAL_ROMANEIO || '|' || TIPO_TRANSPORTE || '|' || CODIGO_MODALIDADE_FRETE || '|' || "
                  "COALESCE(FRETE, '-') || '|' || KM_INICIAL || '|' || KM_FINAL || '|' || COALESCE(VALOR_PEDAGIO, '-') "
                  "|| '|' || CODIGO_VEICULO || '|' || PLACA_VEICULO || '|' || COALESCE(SEQUENCIAL_TRANSPORTADORA, '-') "
                  "|| '|' || LIBERADO || '|' || USUARIO_VISTO AS L FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO "
                  "<> 77 ORDER BY 1")),
              (QStringList{"1|TE|2|-|0|0|-|10|ABC 1234|300|1|KAVRO", "2|TE|2|-|0|0|-|0|XYZ-0000|-|1|KAVRO"}));
    // Loading order: the route's number of orders - sequence + 1.
    EXPECT_EQ(
        linhas(QStringLiteral("SELECT SEQUENCIAL_PEDIDO || '|' || SEQUENCIAL_ROMANEIO || '|' || ORDEM_CARREGAMENTO "
                              "|| '|' || USUARIO_INCLUSAO_ROMANEIO AS L FROM KAVRO_VEN.PEDIDO "
                              "WHERE SEQUENCIAL_ROMANEIO IN (1, 2) ORDER BY 1")),
        (QStringList{"1001|1|3|KAVRO", "1002|1|2|KAVRO", "1003|1|1|KAVRO", "1004|2|2|KAVRO", "1006|2|1|KAVRO"}));
    // Only accepted orders have a row, and the route code is the order's PED_ROTA, not the route's
    // ROT_CODROTA. For 1001 the loading order is 3 - 1 + 1 = 3, for 1003 it is 3 - 3 + 1 = 1, and
    // for 1004, in a route of two, 2 - 1 + 1 = 2. ORDER BY 1 sorts the joined text, which matches
    // the numeric order because the order numbers have equal length.
    EXPECT_EQ(
        linhas(QStringLiteral("SELECT SEQUENCIAL_PEDIDO || '|' || ID_RETORNO_ROTEIRIZADOR || '|' || PLACA || '|' || "
                              "ORDEM_CARREGAMENTO || '|' || CODIGO_ROTA_VISILOG AS L "
                              "FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO ORDER BY 1")),
        (QStringList{"1001|1|ABC 1234|3|501", "1002|1|ABC 1234|2|501", "1003|1|ABC 1234|1|501", "1004|1|XYZ-0000|2|502",
                     "1006|1|XYZ-0000|1|502"}));
    // Without a plate the route gets no load record, so its order stays free for a later import.
    EXPECT_EQ(valor(QStringLiteral("SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1005"))
                  .isNull(),
              true);
    // The refusals stored, dated with the day; 1006 keeps its earlier row,
    // 1010's is replaced.
    const QString d = hoje();
    // The first column is the key drawn for the route: 3, 4 and 5 appear here although those
    // routes kept no load record. The routes' plate problems are stored once per route under order
    // 0. The old rows of 1006 and 1010 both carry load record 70, and just the one of 1010,
    // refused again, gives way to a new row.
    EXPECT_EQ(inconsistenciasGravadas(),
              (QStringList{"2|0|Veículo não cadastrado.|1|" + d + "|XYZ-0000",
                           "3|0|Placa não Cadastrada para a Rota: R3|1|" + d + "|<nula>",
                           "70|1006|antiga 1006|1|2026-11-01 00:00:00|AAA",
                           "5|1010|O pedido está cancelado ou reprovado.|1|" + d + "|ABC-1234",
                           "5|1011|O pedido já está vinculado ao romaneio 77.|1|" + d + "|ABC-1234",
                           "4|2001|O pedido não é da empresa selecionada.|1|" + d + "|DEF5678",
                           "4|2002|O pedido não é da empresa selecionada.|1|" + d + "|DEF5678",
                           "4|2003|O pedido não é da empresa selecionada.|1|" + d + "|DEF5678"}));
    // The list: this import's stored rows, by order.
    EXPECT_EQ(linhasDaGrade(),
              (QStringList{"0|XYZ-0000|Veículo não cadastrado.", "0||Placa não Cadastrada para a Rota: R3",
                           "1010|ABC-1234|O pedido está cancelado ou reprovado.",
                           "1011|ABC-1234|O pedido já está vinculado ao romaneio 77.",
                           "2001|DEF5678|O pedido não é da empresa selecionada.",
                           "2002|DEF5678|O pedido não é da empresa selecionada.",
                           "2003|DEF5678|O pedido não é da empresa selecionada."}));
    // With this variable set to a folder, the filled form is also saved there as an image;
    // otherwise the step is skipped.
    const QString pasta = qEnvironmentVariable("KAVRO_CAPTURA_ROTEIRIZACAO");
    if (!pasta.isEmpty()) {
        form.show();
        // Lets the pending layout and paint events run, so that the image shows the finished
        // window.
        QApplication::processEvents();
        EXPECT_TRUE(form.grab().save(QDir(pasta).filePath(QStringLiteral("importacao_visilog.png"))));
    }
}

// An unregistered plate by itself is a warning: the order is accepted and the success text shown,
// but the inconsistency is still stored, under order 0 and with the new load record's number.
TEST_F(ImportacaoVisilog, PlacaNaoCadastradaNaoERecusa) {
    const double r = importa(QStringLiteral(
        R"([{"ROT_PLACA":"QQQ-1111","ROT_CODROTA":"R9","ROT_LISTPED":[{"PED_DOC":1001,"PED_ROTA_SEQ":1,"PED_ROTA":9}]}])"));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::SUCESSO_IMPORTACAO});
    EXPECT_EQ(inconsistenciasGravadas(), QStringList{"1|0|Veículo não cadastrado.|1|" + hoje() + "|QQQ-1111"});
    // USING merges the key of both tables into one column, so it can be selected without a table
    // name. The load record exists with vehicle 0 in place of a registered one.
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_VEICULO || '|' || SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO "
                                   "JOIN KAVRO_VEN.PEDIDO USING (SEQUENCIAL_ROMANEIO) WHERE SEQUENCIAL_PEDIDO = 1001"))
                  .toString(),
              QStringLiteral("0|1"));
}

// An answer that cannot be read, and a fault in the middle of the import:
// -1, the error's text, and nothing stored (the refusals' rows included).
TEST_F(ImportacaoVisilog, ErroNaoDeixaNadaGravado) {
    // The refused order comes before the accepted one, so a refusal is already known when storing
    // 1001 fails; the rollback has to cover both.
    const QString rotaRecusada = QStringLiteral(
        R"([{"ROT_PLACA":"ABC-1234","ROT_CODROTA":"R1","ROT_LISTPED":[)"
        R"({"PED_DOC":2001,"PED_ROTA_SEQ":1,"PED_ROTA":1},{"PED_DOC":1001,"PED_ROTA_SEQ":2,"PED_ROTA":1}]}])");
    // The error is the start of the text expected after the general failure message; the flag asks
    // for a database fault during the import.
    struct Caso {
        const char* nome;
        QString resposta;
        QString erro;
        bool falhaNoMeio;
    };
    // Routes and orders are counted from 1 in the messages. With one order, sequence 1000002 gives
    // 1 - 1000002 + 1 = -1000000, seven digits. The lowest 64-bit number would overflow when
    // subtracted from 1, so the range has to be checked before the calculation. The highest, in a
    // route of two, gives a value that fits 64 bits but not the column.
    const Caso casos[] = {
        {"não é JSON", QStringLiteral("[{\"ROT_PLACA\":"), QStringLiteral("Resposta JSON inválida"), false},
        {"não é uma lista", QStringLiteral(R"({"ROT_PLACA":"ABC-1234"})"),
         QStringLiteral("A resposta do serviço de rotas não é uma lista de rotas."), false},
        {"pedido sem número", QStringLiteral(R"([{"ROT_PLACA":"A","ROT_LISTPED":[{"PED_DOC":"x","PED_ROTA_SEQ":1}]}])"),
         QStringLiteral(
             "A resposta do serviço de rotas não está no formato esperado: rota 1, pedido 1, campo PED_DOC."),
         false},
        // The loading order, orders - sequence + 1, must fit its six digits
        // (and never overflow on the way).
        {"sequência no limite de 64 bits",
         QStringLiteral(R"([{"ROT_PLACA":"A","ROT_LISTPED":[{"PED_DOC":1001,"PED_ROTA_SEQ":-9223372036854775808}]}])"),
         QStringLiteral(
             "A resposta do serviço de rotas não está no formato esperado: rota 1, pedido 1, campo PED_ROTA_SEQ."),
         false},
        {"sequência em texto além da coluna",
         QStringLiteral(R"([{"ROT_PLACA":"A","ROT_LISTPED":[{"PED_DOC":1001,"PED_ROTA_SEQ":1},)"
                        R"({"PED_DOC":1002,"PED_ROTA_SEQ":"9223372036854775807"}]}])"),
         QStringLiteral(
             "A resposta do serviço de rotas não está no formato esperado: rota 1, pedido 2, campo PED_ROTA_SEQ."),
         false},
        {"ordem de sete dígitos",
         QStringLiteral(R"([{"ROT_PLACA":"A","ROT_LISTPED":[{"PED_DOC":1001,"PED_ROTA_SEQ":1000002}]}])"),
         QStringLiteral(
             "A resposta do serviço de rotas não está no formato esperado: rota 1, pedido 1, campo PED_ROTA_SEQ."),
         false},
        {"falha ao gravar", rotaRecusada, QStringLiteral("disco cheio"), true},
    };
    // Taken once, before the loop: each case must leave the database exactly as it was at the
    // start, so leftovers of one case would also fail the next.
    const QString antes = retrato();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The trigger makes the first accepted order's insert fail, after the import has begun to
        // write. It is not dropped and stays on the connection, so this case has to remain the
        // last: a later one would meet the same fault.
        if (c.falhaNoMeio)
            host.executa(
                QStringLiteral("CREATE TEMP TRIGGER falha BEFORE INSERT ON KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO "
                               "BEGIN SELECT RAISE(ABORT, 'disco cheio'); END"));
        // Clears the texts of the previous case, so that the count of one below belongs to this
        // case alone.
        dialogos.limpa();
        EXPECT_EQ(importa(c.resposta), -1);
        // Stops the test here if no text was shown, since the next check reads the first one.
        ASSERT_EQ(dialogos.textos().size(), 1);
        // Compares the beginning only, which leaves room for details after the expected text.
        EXPECT_TRUE(dialogos.textos()[0].startsWith(apoio::FALHA_IMPORTACAO + c.erro))
            << dialogos.textos()[0].toStdString();
        EXPECT_EQ(retrato(), antes);
    }
}

}  // namespace
