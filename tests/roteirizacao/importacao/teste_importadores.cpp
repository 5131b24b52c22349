// The route importers driven as the forms drive them, with no form and no
// dialog: what they report is their result.
#include <gtest/gtest.h>

#include "roteirizacao/ImportadorPathFind.h"
#include "roteirizacao/ImportadorRoadnet.h"
#include "tests/apoio/ApoioImportacao.h"
#include "tests/apoio/DialogosRoteiro.h"

namespace {

using apoio::cabecalho;
using apoio::pedidoClassico;

class Importadores : public apoio::BaseImportacao {
protected:
    Importadores() {
        pathFind.idTipoDespesaPedagio = rtl::Variant(30);
        pathFind.fretePadrao = QStringLiteral("2");
    }
    ~Importadores() override { EXPECT_TRUE(dialogos.mostrados().empty()) << dialogos.textos().join(u'|').toStdString(); }

    apoio::DialogosRoteiro dialogos;  // records any box an importer would open
    ImportadorPathFind pathFind;
    ImportadorRoadnet roadnet;
};

TEST_F(Importadores, ImportadaComAChaveDoRetorno) {
    const ResultadoImportacao r =
        pathFind.importa(dados(QStringLiteral("resposta_pathfind_classico/rotas/pathfind_classico.txt")), 1, false);
    ASSERT_EQ(r.desfecho, DesfechoImportacao::Importada) << r.mensagem.texto.toStdString();
    EXPECT_GT(r.idRetorno, 0);
    EXPECT_EQ(r.valorDaRotina(), static_cast<double>(r.idRetorno));
    EXPECT_TRUE(r.naoConcluidas.empty());
    EXPECT_TRUE(r.recusados.empty());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE ID_RETORNO_ROTEIRIZADOR = ") +
                    QString::number(r.idRetorno)),
              1);
}

TEST_F(Importadores, RecusasEFalhasNadaGravam) {
    const QString antes = retrato();
    const QString recusado = escreve(
        QStringLiteral("recusado.txt"),
        apoio::comFinais({cabecalho(QStringLiteral("ABC-1234"), 1, QStringLiteral("10.5"), QStringLiteral("0")),
                          pedidoClassico(QStringLiteral("ABC-1234"), 1, 100, 2001)}));
    ResultadoImportacao r = pathFind.importa(recusado, 1, false);
    EXPECT_EQ(r.desfecho, DesfechoImportacao::PedidosRecusados);
    EXPECT_EQ(r.valorDaRotina(), 0);
    ASSERT_EQ(r.recusados.size(), 1u);
    EXPECT_EQ(r.recusados[0].pedido, 2001);
    EXPECT_EQ(r.mensagem.tipo, roteirizacao::TipoMensagem::Erro);
    EXPECT_EQ(pathFind.qryInconsistencias.RecordCount(), 1);

    r = pathFind.importa(
        dados(QStringLiteral("resposta_pathfind_14_6/dois_idroute/pathfind_14_6_dois_idroute.txt")), 1, true);
    EXPECT_EQ(r.desfecho, DesfechoImportacao::Recusada);
    EXPECT_EQ(r.valorDaRotina(), -1);
    EXPECT_EQ(r.mensagem.texto, QStringLiteral("Atenção, todos os pedidos devem ter o mesmo idRoute."));

    r = pathFind.importa(dados(QStringLiteral("resposta_pathfind_classico/sem_header/retorno_sem_header.txt")), 1, false);
    EXPECT_EQ(r.desfecho, DesfechoImportacao::Recusada);
    EXPECT_EQ(r.mensagem.tipo, roteirizacao::TipoMensagem::Informacao);

    r = roadnet.importa(dados(QStringLiteral("resposta_roadnet/data_invalida/roadnet.txt")), 1);
    EXPECT_EQ(r.desfecho, DesfechoImportacao::Falhou);
    EXPECT_EQ(r.valorDaRotina(), -1);
    EXPECT_EQ(r.mensagem.texto, QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: "
                                               "'14/12/2026' não é uma data válida"));
    EXPECT_EQ(retrato(), antes);
}

}  // namespace
