/*
 * Drives the send-vehicle button of the Ravex console against a scripted service and checks three
 * traces of each run: the calls received, the coloured console lines and the rows left in the
 * database. A send logs in, sends the vehicle's fleet type, searches for its owner as a carrier
 * and then may send the vehicle. Ids returned by one step are stored in the database, so a later
 * send in the same test skips what is already known. The order of sends and of direct database
 * updates within a test therefore matters.
 */
#include <gmock/gmock.h>

#include "monitoramento/ravex/IntegracaoRavex.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/monitoramento/ConsoleRavex.h"

using apoio::RavexTeste;
using apoio::RespostaRoteiro;
using monitoramento::CorLog;
using ::testing::ElementsAre;

namespace {

using apoio::s;

// Company 1 on Ravex against the stand-in; fleet type 7, owner 3 with a CNPJ,
// vehicles 501 to 503 of that type and owner.
class VeiculosRavex : public apoio::ConsoleRavex {
protected:
    // The fleet and vehicles are seeded before the form opens. The three tares differ so that the
    // type's value can be told apart: the largest of 1500.5, 1700 and 1600 is 1700.
    VeiculosRavex() {
        apoio::frotaRavex(host);
        apoio::veiculoRavex(host, 501, QStringLiteral("ABC-1D23"), 1500.5);
        apoio::veiculoRavex(host, 502, QStringLiteral("XYZ-9K88"), 1700, "03");
        apoio::veiculoRavex(host, 503, QStringLiteral("QWE-4R56"), 1600);
        abre(1);
    }
    // The vehicle reaches the click handler through the integration object's state, not as an
    // argument, so it must be set before the click.
    void envia(qint64 veiculo) {
        form->ravex().codigoVeiculo = veiculo;
        form->btnEnviaCargaClick();
    }
    // Gives type id, owner id and the vehicle ids in code order, with '-' for a missing one:
    // "tpv-1 - vei-1,-,-" means type stored, owner unknown, first vehicle stored. The inner ORDER
    // BY keeps the vehicle positions stable, and the unfiltered subqueries rely on there being one
    // type and one owner.
    QString ids() {
        return texto(
            QStringLiteral("SELECT COALESCE((SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FRO.TIPO_FROTA), '-') || ' ' || "
                           "COALESCE((SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FRO.PROPRIETARIO), '-') || ' ' || "
                           "(SELECT GROUP_CONCAT(COALESCE(ID_INTEGRACAO_RAVEX, '-'), ',') FROM (SELECT * FROM "
                           "KAVRO_FRO.EQUIPAMENTO ORDER BY 1))"));
    }
};

TEST_F(VeiculosRavex, DonoNaoLocalizadoEnviaTipoEVeiculo) {
    envia(501);
    // The type has to go before the vehicle, because the vehicle's body carries the type id just
    // received.
    EXPECT_EQ(ravex.recursosChamados(),
              QStringList({"Authenticate", "enviarTipoVeiculo", "localizarTransportadora", "enviarVeiculo"}));
    // "peso" is the weight capacity, "cubagem" the cubic one; the type is
    // named by its own description; the tare is the type's largest.
    EXPECT_EQ(
        s(ravex.corpo("enviarTipoVeiculo")),
        R"({"nome":"Truck Baú","peso":"30000.5","cubagem":"42.75","tara":"1700","descricao":"","ehCavalo":false})");
    EXPECT_EQ(ravex.doRecurso(QStringLiteral("localizarTransportadora")).at(0).caminho,
              QByteArray("/ravex/transportadoras/98765432000110"));
    // The empty carrier id comes from the failed search and does not stop the send. Here the tare
    // is the vehicle's own 1500.5, not the 1700 sent for the type.
    EXPECT_EQ(s(ravex.corpo("enviarVeiculo")),
              R"({"transportadoraId":"","tipoVeiculoId":"tpv-1","frota":"F-501","placa":"ABC-1D23","peso":"30000.5",)"
              R"("cubagem":"42.75","tara":"1500.5","eixos":"2","spot":false,"estrangeiro":false})");
    EXPECT_EQ(s(ids()), "tpv-1 - vei-1,-,-");
    EXPECT_EQ(saida.linhas.size(), 7u);
    EXPECT_THAT(saida.textos(CorLog::destaque), ElementsAre(QStringLiteral("Transportadora não localizada")));
    EXPECT_THAT(saida.textos(CorLog::verde), ElementsAre(QStringLiteral("Tipo Veículo enviado com sucesso..."),
                                                         QStringLiteral("Veículo enviado com sucesso...")));
    // CHAVE holds the record concerned: 0 for the token, 7 for the fleet type, 501 for the
    // vehicle. The carrier search that found nobody adds no row.
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT GROUP_CONCAT(IDENTIFICADOR || '=' || CHAVE, ';') FROM KAVRO_MAT.INTEGRACAO_LOG"))),
              "Atualização Token INCLUSÃO=0;Envio de Tipo Veículo Concluído INCLUSÃO=7;vei-1 INCLUSÃO=501");

    // Again: the type and the vehicle are known, only the carrier search repeats.
    ravex.limpa();
    envia(501);
    EXPECT_EQ(ravex.recursosChamados(), QStringList({"localizarTransportadora"}));
}

TEST_F(VeiculosRavex, DonoLocalizadoNaoEnviaOVeiculo) {
    ravex.responde(QStringLiteral("localizarTransportadora"), RavexTeste::sucesso("id", QStringLiteral("trp-40")));
    envia(502);
    // Finding the owner ends the run after its id is stored, so enviarVeiculo is absent and the
    // vehicle keeps no id.
    EXPECT_EQ(ravex.recursosChamados(), QStringList({"Authenticate", "enviarTipoVeiculo", "localizarTransportadora"}));
    EXPECT_EQ(s(ids()), "tpv-1 trp-40 -,-,-");
    EXPECT_TRUE(form->vExisteTransportadora);
    EXPECT_EQ(saida.textos(CorLog::verde).last(), QStringLiteral("Atualização Transportadora enviado com sucesso..."));
    // The sort is on the joined text, not on time. The carrier row comes first in descending order
    // because its lowercase "t" sorts after the capitals that start the token and type rows.
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT IDENTIFICADOR || '=' || CHAVE FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY 1 DESC LIMIT 1"))),
              "trp-40 INCLUSÃO=3");
}

TEST_F(VeiculosRavex, DonoSemDocumentoEVeiculoConhecido) {
    // With no document there is nothing to search by, so the search is skipped without a notice
    // and the vehicle goes out with an empty carrier id.
    host.executa(QStringLiteral("UPDATE KAVRO_FRO.PROPRIETARIO SET CNPJ_CPF = NULL, ID_INTEGRACAO_RAVEX = NULL"));
    envia(502);
    EXPECT_EQ(ravex.recursosChamados(), QStringList({"Authenticate", "enviarTipoVeiculo", "enviarVeiculo"}));
    EXPECT_THAT(s(ravex.corpo("enviarVeiculo")),
                ::testing::StartsWith(R"({"transportadoraId":"","tipoVeiculoId":"tpv-1")"));
    // The axle count was seeded as "03" and is sent without its leading zero.
    EXPECT_THAT(s(ravex.corpo("enviarVeiculo")), ::testing::HasSubstr(R"("eixos":"3")"));
    EXPECT_TRUE(saida.textos(CorLog::destaque).isEmpty());

    // A known vehicle whose owner is not found: only the notice.
    host.executa(QStringLiteral("UPDATE KAVRO_FRO.PROPRIETARIO SET CNPJ_CPF = '12345678909'"));
    ravex.limpa();
    saida.linhas.clear();
    // The first send stored an id for 502, so this one has only the owner left to resolve.
    envia(502);
    EXPECT_EQ(ravex.recursosChamados(), QStringList({"localizarTransportadora"}));
    EXPECT_THAT(saida.textos(CorLog::destaque), ElementsAre(QStringLiteral("Transportadora não localizada")));
}

TEST_F(VeiculosRavex, LoginRecusadoParaTodosOsVeiculos) {
    ravex.responde(QStringLiteral("Authenticate"), RespostaRoteiro::texto(401, R"({"error":"invalid_grant"})"));
    for (qint64 v : {501, 502, 503}) envia(v);

    // One login; the error flag then ends the other two at once.
    EXPECT_EQ(ravex.recursosChamados(), QStringList({"Authenticate"}));
    const QString acesso = QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
    EXPECT_THAT(saida.textos(CorLog::vermelho),
                ElementsAre(QStringLiteral("Erro ao executar {\"error\":\"invalid_grant\"}"), acesso, acesso));
    // The authentication line is printed for each of the three vehicles, although a single login
    // call went out. Counting lines alone would not show that the later two stopped locally.
    EXPECT_EQ(saida.textos(CorLog::preto).count(QStringLiteral("Executando Autenticação")), 3);
    // The first row keeps the service's own body under "Falha"; the two stopped by the flag are
    // filed under "Cliente" with the fixed access message.
    EXPECT_EQ(
        s(texto(QStringLiteral("SELECT GROUP_CONCAT(IDENTIFICADOR || '|' || SITUACAO || '|' || JSON_RETORNO, ';') "
                               "FROM (SELECT * FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY 1)"))),
        s(QStringLiteral("Atualização Token Falha INCLUSÃO|Integração Pendente (Falha)|{\"error\":\"invalid_grant\"};"
                         "INCLUSÃO|Integração Pendente (Cliente)|%1;INCLUSÃO|Integração Pendente (Cliente)|%1")
              .arg(acesso)));
    EXPECT_EQ(s(ids()), "- - -,-,-");
}

TEST_F(VeiculosRavex, FalhaDoTipoEAtualizacaoDoVeiculo) {
    ravex.responde(QStringLiteral("enviarTipoVeiculo"), RavexTeste::recusa(400, QStringLiteral("Peso")), 1);
    envia(501);
    // A refused type ends the run before the carrier search, since the vehicle would have no type
    // id to refer to.
    EXPECT_EQ(ravex.recursosChamados(), QStringList({"Authenticate", "enviarTipoVeiculo"}));
    EXPECT_THAT(saida.textos(CorLog::vermelho),
                ElementsAre(QStringLiteral(
                                "Atenção! Falha no Envio do Tipo Veículo - {\"success\":false,\"message\":\"Peso\"}, "
                                "verifique no console de integração"),
                            QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API")));

    // The update no flow calls: the owner's id appended, "spot" true.
    host.executa(QStringLiteral("UPDATE KAVRO_FRO.PROPRIETARIO SET ID_INTEGRACAO_RAVEX = 'trp 9'"));
    host.executa(QStringLiteral("UPDATE KAVRO_FRO.TIPO_FROTA SET ID_INTEGRACAO_RAVEX = 'tpv-8'"));
    auto& r = form->ravex();
    // The open query still holds the row as read before the two updates, so it is reopened to pick
    // up 'trp 9' and 'tpv-8'.
    r.Q_Veiculo.Close();
    r.Q_Veiculo.Open();
    ASSERT_TRUE(r.alterarVeiculoRavex(10, QStringLiteral("alterarVeiculo")));
    const auto put = ravex.doRecurso(QStringLiteral("alterarVeiculo"));
    ASSERT_EQ(put.size(), 1u);
    // The id contains a space on purpose: it must be percent-encoded as %20 to form a valid path.
    EXPECT_EQ(put[0].caminho, QByteArray("/ravex/veiculos/trp%209"));
    EXPECT_EQ(
        s(QString::fromUtf8(put[0].corpo)),
        R"({"tipoVeiculoId":"tpv-8","frota":"F-501","peso":"30000.5","cubagem":"42.75","tara":"1500.5","spot":true})");
    EXPECT_EQ(s(texto(QStringLiteral(
                  "SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 501"))),
              "vei-alt-1");

    // The HTTP status is 200 here, so the refusal is recognised by "success":false in the body.
    // Unlike the failed type above, it reaches the caller as EAbort.
    ravex.responde(QStringLiteral("alterarVeiculo"), RavexTeste::recusa(200, QStringLiteral("Placa")));
    EXPECT_THROW(r.alterarVeiculoRavex(10, QStringLiteral("alterarVeiculo")), rtl::EAbort);
    EXPECT_EQ(saida.textos(CorLog::vermelho).last(),
              QStringLiteral("Atenção! Falha na Atualização do Veículo - {\"success\":false,\"message\":\"Placa\"}, "
                             "verifique no console de integração"));
    EXPECT_EQ(s(form->vIdentificador), "Atualização de Veículo Pendente");
}

}  // namespace
