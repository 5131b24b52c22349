/*
 * Runs the Roadnet text import end to end: each test writes a semicolon-separated file, passes it
 * to the form and checks the return value, the dialogs and the database rows. In these tests a
 * positive result is a stored import, 0 means orders were refused and -1 means the file could not
 * be read; the last two must leave the database as it was. The closing test goes through the
 * retorno screen's own entry point instead, so the modal list of refusals is covered too.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "host/FuncoesHost.h"
#include "plataforma/rtl/FormatSettings.h"
#include "roteirizacao/janelas/U_ImportacaoRoadnetRotas.h"
#include "roteirizacao/janelas/U_RetornoRoteirizacao.h"
#include "tests/apoio/ApoioImportacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

class ImportacaoRoadnet : public apoio::BaseImportacao {
protected:
    // The comma is set so that distances written with a point, such as "12.5", are converted under
    // a separator that differs from theirs, and so that the tests can check that it is put back.
    ImportacaoRoadnet() {
        form.fretePadrao = QStringLiteral("2");
        rtl::FormatSettings().DecimalSeparator = u',';
    }
    double importa(const QStringList& linhas, const char* fim = "\r\n") {
        return form.processaRetorno(escreve(QStringLiteral("roadnet.txt"), apoio::comFinais(linhas, fim)), 1);
    }
    // "order|load record|loading order|delivery order" of an order.
    QString pedido(int numero) {
        // In SQL, joining NULL with || makes the whole text NULL, hence the COALESCE on each
        // column that may be unset. An order outside any load record reads "1001|||" when its two
        // orders are NULL as well.
        return valor(QStringLiteral("SELECT SEQUENCIAL_PEDIDO || '|' || COALESCE(SEQUENCIAL_ROMANEIO, '') || '|' ||"
                                    " COALESCE(ORDEM_CARREGAMENTO, '') || '|' || COALESCE(ORDEM_ENTREGA, '')"
                                    " FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = ?1"),
                     {rtl::Variant(numero)})
            .toString();
    }
    // Walks the form's own dataset, so its cursor is left at the end.
    QStringList linhasDaGrade() {
        QStringList linhas;
        auto& q = form.qryInconsistencias;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsString() + u'|' +
                          q.FieldByName(QStringLiteral("PLACA")).AsString() + u'|' +
                          q.FieldByName(QStringLiteral("DESCRICAO_INCONSISTENCIA")).AsString();
        return linhas;
    }

    // Declared before the form, so it is built first and destroyed last: the dialogs are covered
    // for the form's whole life.
    apoio::DialogosRoteiro dialogos;
    TF_ImportacaoRoadnetRotas form;
};

TEST_F(ImportacaoRoadnet, RotasPorMudancaDeNumeroComOrdensEDistancias) {
    // Routes 7, 7, 8, 7: three load records. Plates with a dash, a blank or
    // nothing find the same vehicles; distances with a comma or a point.
    const double id = importa({
        QStringLiteral("ABC 1234;12,5;2;2026-12-14;1001;7;ignorado"),
        QStringLiteral("ABC1234 ; 12.5 ; 1 ; 2026-12-14 ; 1002 ; 7"),
        QStringLiteral("DEF5678;30;3;2026-12-14;1003;8"),
        QStringLiteral("GHI 9012;7.25;1;2026-12-15;1004;7"),
    });
    ASSERT_GT(id, 0);
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::SUCESSO_IMPORTACAO});
    // Load record 77 is there before the import and is left out. The second 7 opens record 3
    // because a route ends when the number changes, not when a new number appears. Record 1 has
    // two lines of 12.5 and ends with 12.5, not 25: the distance belongs to the route and is not
    // summed over its orders.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT GROUP_CONCAT(SEQUENCIAL_ROMANEIO || ':' || COALESCE(CODIGO_VEICULO, '') || ':' ||"
                             " KM_FINAL || ':' || KM_TOTAL_VIAGEM_ROTEIRIZACAO || ':' || VALOR_PEDAGIO, ' ')"
                             " FROM (SELECT * FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO <> 77"
                             " ORDER BY SEQUENCIAL_ROMANEIO)"))
            .toString(),
        QStringLiteral("1:10:12.5:12.5:0 2:11:30:30:0 3:12:7.25:7.25:0"));
    // Loading order re-sequenced within the load record; the delivery order as the answer gave it.
    EXPECT_EQ(pedido(1001), QStringLiteral("1001|1|2|2"));
    EXPECT_EQ(pedido(1002), QStringLiteral("1002|1|1|1"));
    // The file gives 3; as the one order of record 2 its loading order becomes 1, while the
    // delivery order stays 3.
    EXPECT_EQ(pedido(1003), QStringLiteral("1003|2|1|3"));
    EXPECT_EQ(pedido(1004), QStringLiteral("1004|3|1|1"));
    // The return rows keep what the file said: the plate as written, without the blanks around it,
    // and 1003 with its order 3 instead of the re-sequenced 1.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT GROUP_CONCAT(SEQUENCIAL_PEDIDO || ':' || PLACA || ':' || ORDEM_CARREGAMENTO, ' ')"
                             " FROM (SELECT * FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO ORDER BY 1)"))
            .toString(),
        QStringLiteral("1001:ABC 1234:2 1002:ABC1234:1 1003:DEF5678:3 1004:GHI 9012:1"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE ARQUIVO IS NOT NULL")),
              1);
    // The module's separator is back.
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, u',');
}

// Zero is a route number like the others: the first line must open a load record even if its
// number equals a zero starting value. The file also ends its lines with a bare line feed.
TEST_F(ImportacaoRoadnet, PrimeiraRotaDeNumeroZeroTemRomaneio) {
    ASSERT_GT(importa({QStringLiteral("ABC-1234;5;1;2026-12-14;1001;0")}, "\n"), 0);
    EXPECT_EQ(pedido(1001), QStringLiteral("1001|1|1|1"));
}

TEST_F(ImportacaoRoadnet, CampoQueNaoConverteNadaGrava) {
    // One bad field per line: date, distance, order in the route, order number, route number, and
    // last a line with too few fields.
    const char* const linhas[] = {
        "ABC-1234;5;1;2026-02-30;1001;7",  // a date the calendar lacks
        "ABC-1234;5;1;14/12/2026;1001;7", "ABC-1234;cinco;1;2026-12-14;1001;7", "ABC-1234;5;primeiro;2026-12-14;1001;7",
        "ABC-1234;5;1;2026-12-14;;7",     "ABC-1234;5;1;2026-12-14;1001;x",     "ABC-1234;5;1;2026-12-14",
    };
    const QString antes = retrato();
    for (const char* linha : linhas) {
        dialogos.limpa();
        // A good line for 1002 comes first, so the unchanged snapshot also proves that nothing of
        // the valid part stays behind.
        EXPECT_EQ(importa({QStringLiteral("ABC-1234;5;1;2026-12-14;1002;7"), QString::fromLatin1(linha)}), -1) << linha;
        ASSERT_EQ(dialogos.textos().size(), 1) << linha;
        EXPECT_TRUE(dialogos.textos()[0].startsWith(apoio::FALHA_IMPORTACAO)) << dialogos.textos()[0].toStdString();
        EXPECT_EQ(retrato(), antes) << linha;
    }
    // The separator must be restored on the failure path too.
    EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, u',');
}

TEST_F(ImportacaoRoadnet, ArquivoVazioRecusado) {
    const QString antes = retrato();
    EXPECT_EQ(importa({}), -1);
    EXPECT_EQ(dialogos.textos(),
              QStringList{apoio::FALHA_IMPORTACAO + QStringLiteral("O arquivo selecionado está vazio.")});
    EXPECT_EQ(retrato(), antes);
}

TEST_F(ImportacaoRoadnet, PedidosRecusadosListadosENadaGravado) {
    const QString antes = retrato();
    const double r = importa({
        QStringLiteral("ABC-1234;5;1;2026-12-14;1001;7"),
        QStringLiteral("ABC-1234;5;2;2026-12-14;2001;7"),  // another company's
        QStringLiteral("XYZ-0000;5;1;2026-12-14;1003;8"),  // no such vehicle
    });
    // Order 1001 is acceptable, yet it is not stored either: one refusal holds back the whole
    // file.
    EXPECT_EQ(r, 0);
    EXPECT_EQ(dialogos.textos(), QStringList{apoio::PEDIDOS_RECUSADOS});
    // An unknown vehicle is listed under order 0, not under the 1003 of its line.
    EXPECT_EQ(linhasDaGrade(), (QStringList{QStringLiteral("2001|ABC-1234|O pedido não é da empresa selecionada."),
                                            QStringLiteral("0|XYZ-0000|Veículo não cadastrado.")}));
    EXPECT_EQ(retrato(), antes);
}

// "&Processar Retorno" of a Roadnet company: the picked file imported, the
// form shown modally only when orders were refused, then released.
TEST_F(ImportacaoRoadnet, ProcessarRetornoMostraOsRecusados) {
    int reaberturas = 0;
    ContextoRetorno contexto;
    contexto.layout = 5;
    contexto.codigoEmpresa = 1;
    contexto.fretePadrao = QStringLiteral("2");
    contexto.reabreRetornos = [&] { ++reaberturas; };
    // Captures the context by reference, so the context has to outlive the callback.
    contexto.importaRoadnet = [&contexto](const QString& arquivo) { importaRetornoRoadnet(contexto, arquivo); };
    const QString arquivo =
        escreve(QStringLiteral("rotas.txt"), apoio::comFinais({QStringLiteral("ABC-1234;5;1;2026-12-14;1001;7")}));

    dialogos.responde(true).respondeArquivo(arquivo);
    processaRetornoRotas(contexto);
    EXPECT_EQ(dialogos.textos().last(), apoio::SUCESSO_IMPORTACAO);
    EXPECT_EQ(reaberturas, 1);

    // Stays -1 if the window is never seen, which tells that apart from an empty list.
    int linhasMostradas = -1;
    QTimer fecha;
    // The modal form blocks this test in its own event loop; the timer fires inside that loop and
    // closes the window.
    fecha.setInterval(10);
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* janela = qobject_cast<TF_ImportacaoRoadnetRotas*>(w); janela && janela->isVisible()) {
                // Read before the rejection, since the form is released once the modal loop ends.
                linhasMostradas = janela->qryInconsistencias.RecordCount();
                EXPECT_EQ(janela->windowTitle(), QStringLiteral("Importação Roadnet Inconsistências"));
                janela->reject();
            }
    });
    fecha.start();
    dialogos.limpa();
    dialogos.responde(true).respondeArquivo(arquivo);  // the order is in a load record now
    processaRetornoRotas(contexto);
    EXPECT_EQ(linhasMostradas, 1);
    EXPECT_EQ(reaberturas, 2);
    EXPECT_EQ(F_ImportacaoRoadnetRotas, nullptr);
}

}  // namespace
