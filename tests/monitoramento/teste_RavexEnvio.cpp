#include <gmock/gmock.h>

#include "base/U_RotinasBD.h"
#include "monitoramento/ravex/IntegracaoRavex.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/monitoramento/ConsoleRavex.h"

using apoio::campo;
using apoio::RavexTeste;
using apoio::RespostaRoteiro;
using monitoramento::CorLog;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using apoio::s;

struct Linha {
    const char* texto;
    CorLog cor;
};

// Company 1 on Ravex (API 10) against the stand-in; one client of type 1 with
// orders 15 (items 101 and 102 of product 1, 103 of product 2) and 16
// (item 104 of product 2), both ticked.
class EnvioRavex : public apoio::ConsoleRavex {
protected:
    EnvioRavex() {
        host.executa(
            QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET ID_EMPRESA_RAVEX = 'un-77' WHERE CODIGO_EMPRESA = 1"));
        apoio::cadastroBaseRavex(host);
        apoio::clienteRavex(host, 1);
        apoio::pedidoRavex(host, 1, 15, 1);
        apoio::pedidoRavex(host, 1, 16, 1);
        apoio::itemRavex(host, 101, 15, 1, 2.5);
        apoio::itemRavex(host, 102, 15, 1, 1);
        apoio::itemRavex(host, 103, 15, 2, 2);
        apoio::itemRavex(host, 104, 16, 2, 1);
        marca({15, 16});
    }
    void marca(const QList<qint64>& pedidos) {
        LimpaClausulaIn(1);
        insereClausulaInNumeros(1, pedidos);
    }
    void envia() {
        abre(1);
        form->btnEnviaPedidosClick();
    }
    // The Ravex ids as stored: type, client (state, city, point), products, orders, items.
    QStringList ids() {
        return texto(QStringLiteral(
                         "SELECT COALESCE((SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FIN.TIPO_CLIENTE WHERE "
                         "CODIGO_TIPO_CLIENTE = 1), '-') "
                         "|| ' ' || COALESCE(C.ID_UF_RAVEX, '-') || ' ' || COALESCE(C.ID_CIDADE_RAVEX, '-') || ' ' || "
                         "COALESCE(C.ID_INTEGRACAO_RAVEX, '-') || ' ' || "
                         "(SELECT GROUP_CONCAT(COALESCE(ID_INTEGRACAO_RAVEX, '-'), ',') FROM (SELECT * FROM "
                         "KAVRO_VEN.PRODUTO "
                         "ORDER BY 1)) || ' ' || (SELECT GROUP_CONCAT(COALESCE(ID_INTEGRACAO_RAVEX, '-'), ',') FROM "
                         "(SELECT * FROM KAVRO_VEN.PEDIDO ORDER BY 1)) || ' ' || (SELECT GROUP_CONCAT(COALESCE("
                         "ID_INTEGRACAO_RAVEX, '-'), ',') FROM (SELECT * FROM KAVRO_VEN.ITEM_PEDIDO ORDER BY 1)) "
                         "FROM KAVRO_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = 1"))
            .split(u' ');
    }
    QString enviados() {
        return texto(
            QStringLiteral("SELECT GROUP_CONCAT(SEQUENCIAL_PEDIDO || ':' || SITUACAO_PEDIDO || SITUACAO_INTEGRACAO "
                           "|| ':' || NOME_ARQUIVO, ' ') FROM (SELECT * FROM KAVRO_VEN.PEDIDO_INTEGRACAO ORDER BY 2)"));
    }
    std::vector<std::pair<std::string, std::string>> registros() {
        std::vector<std::pair<std::string, std::string>> r;
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(
            QStringLiteral("SELECT IDENTIFICADOR, CHAVE FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) r.emplace_back(s(q.Fields(0).AsString()), s(q.Fields(1).AsString()));
        return r;
    }
};

TEST_F(EnvioRavex, DoisPedidosDeUmClienteNovo) {
    envia();

    EXPECT_EQ(
        ravex.recursosChamados(),
        QStringList({"Authenticate", "enviarGrupoReferencia", "obterEstado", "obterCidade", "enviarPontoReferencia",
                     "enviarProdutos", "enviarProdutos", "enviarPedido", "enviarItensPedido", "enviarItensPedido",
                     "enviarItensPedido", "enviarPedido", "enviarItensPedido"}));
    EXPECT_EQ(s(ravex.corpo("enviarGrupoReferencia")), R"({"nome":"Supermercado"})");
    EXPECT_EQ(s(ravex.caminho("obterEstado")), "/ravex/paises/Brasil/estados/SP");
    EXPECT_EQ(s(ravex.caminho("obterCidade")), "/ravex/estados/uf-SP/cidades/S%C3%A3o%20Paulo");
    EXPECT_EQ(s(ravex.corpo("obterCidade")), "{}");
    EXPECT_EQ(s(ravex.corpo("enviarPontoReferencia")),
              R"({"codigo":"1","tipoPessoa":"F","cnPjCpf":"12345678000190","numeroIdentificacao":"ISENTO",)"
              R"("nome":"Mercado São Jorge Ltda","telefone":"1132321000","email":"compras@saojorge.com.br",)"
              R"("contato":"Ana","endereco":"Av. Paulista, 1000","complemento":"","bairro":"Bela Vista",)"
              R"("cep":"01310100","latitude":"-23.5614","longitude":"-46.6559","grupoReferenciaId":"grp-1",)"
              R"("cidadeId":"cid-1"})");
    EXPECT_EQ(s(ravex.corpo("enviarProdutos", 0)),
              R"({"codigo":"P-001","descricao":"Arroz 5kg","unidade":"FD","pesoLiquido":"5","pesoBruto":"5.2"})");
    EXPECT_EQ(s(ravex.corpo("enviarProdutos", 1)),
              R"({"codigo":"P-002","descricao":"Feijão 1kg","unidade":"UN","pesoLiquido":"5","pesoBruto":"1.05"})");
    // Weight: 2.5 + 1 of product 1 by quantity, 2 × 5 kg of product 2.
    EXPECT_EQ(
        s(ravex.corpo("enviarPedido", 0)),
        R"({"numero":"15","estimativaEntrega":"2025-01-31T00:00:00.000Z","dataPedido":"2025-01-20T14:30:00.000Z",)"
        R"("pesoBruto":"13.50","pesoLiquido":"13.50","valorPedido":"1234.56","observacoes":"Entregar pela manhã",)"
        R"("unidadeId":"un-77","pontoReferenciaId":"pto-1"})");
    EXPECT_EQ(s(ravex.caminho("enviarItensPedido", 0)), "/ravex/pedidos/ped-1/itens");
    EXPECT_EQ(s(ravex.corpo("enviarItensPedido", 0)),
              R"({"quantidade":"2.5","valorUnitario":"10.25","produtoId":"prd-1"})");
    EXPECT_EQ(s(ravex.corpo("enviarItensPedido", 2)),
              R"({"quantidade":"2","valorUnitario":"10.25","produtoId":"prd-2"})");
    EXPECT_EQ(s(ravex.caminho("enviarItensPedido", 3)), "/ravex/pedidos/ped-2/itens");
    for (const auto& r : ravex.chamadas()) {
        if (r.recurso == QLatin1String("Authenticate")) continue;
        EXPECT_EQ(r.requisicao.cabecalho("Authorization"), QByteArray("Bearer ") + RavexTeste::TOKEN) << s(r.recurso);
    }

    EXPECT_EQ(ids(), QStringList({"grp-1", "uf-SP", "cid-1", "pto-1", "prd-1,prd-2", "ped-1,ped-2",
                                  "itm-1,itm-2,itm-3,itm-4"}));
    EXPECT_EQ(s(enviados()), "15:FE:API 16:FE:API");

    const std::vector<std::pair<std::string, CorLog>> esperadas = {
        {"Executando Autenticação", CorLog::preto},
        {"Integrando Pedido 15...", CorLog::preto},
        {"Enviando Tipo de Cliente...", CorLog::preto},
        {"Tipo de Cliente enviado com sucesso...", CorLog::verde},
        {"Buscando Estado...", CorLog::preto},
        {"Estado encontrado com sucesso...", CorLog::verde},
        {"Buscando Cidade...", CorLog::preto},
        {"Cidade encontrado com sucesso...", CorLog::verde},
        {"Enviando Ponto de Referencia...", CorLog::preto},
        {"Ponto de Referência enviado com sucesso...", CorLog::verde},
        {"Enviando Produto: 1", CorLog::preto},
        {"Produto: 1 enviado com sucesso!", CorLog::verde},
        {"Enviando Produto: 2", CorLog::preto},
        {"Produto: 2 enviado com sucesso!", CorLog::verde},
        {"Enviando Pedido", CorLog::preto},
        {"Enviando Item: 101", CorLog::preto},
        {"Itens do Pedido: 101 enviado com sucesso...", CorLog::verde},
        {"Enviando Item: 102", CorLog::preto},
        {"Itens do Pedido: 102 enviado com sucesso...", CorLog::verde},
        {"Enviando Item: 103", CorLog::preto},
        {"Itens do Pedido: 103 enviado com sucesso...", CorLog::verde},
        {"Pedido 15 integrado com sucesso...", CorLog::verde},
        {"....................................", CorLog::preto},
        {"Integrando Pedido 16...", CorLog::preto},
        {"Cidade e Estado já parametrizados...", CorLog::preto},
        {"Enviando Pedido", CorLog::preto},
        {"Enviando Item: 104", CorLog::preto},
        {"Itens do Pedido: 104 enviado com sucesso...", CorLog::verde},
        {"Pedido 16 integrado com sucesso...", CorLog::verde},
        {"....................................", CorLog::preto},
    };
    EXPECT_EQ(linhas(), esperadas);

    using P = std::pair<std::string, std::string>;
    EXPECT_THAT(registros(), ElementsAre(P{"Atualização Token INCLUSÃO", "0"},
                                         P{"Confirmação de Envio do Grupo de Referência Concluído INCLUSÃO", ""},
                                         P{"ObterEstado INCLUSÃO", "15"}, P{"ObterCidade INCLUSÃO", "15"},
                                         P{"Envio de Ponto de Referência Concluído INCLUSÃO", "pto-1"},
                                         P{"Envio de Produto Concluído INCLUSÃO", "1"},
                                         P{"Envio de Produto Concluído INCLUSÃO", "2"},
                                         P{"Confirmação de Envio do Pedido Concluído INCLUSÃO", "ped-1"},
                                         P{"Confirmação de Envio de Itens do Pedido Concluído INCLUSÃO", "101"},
                                         P{"Confirmação de Envio de Itens do Pedido Concluído INCLUSÃO", "102"},
                                         P{"Confirmação de Envio de Itens do Pedido Concluído INCLUSÃO", "103"},
                                         P{"Confirmação de Envio do Pedido Concluído INCLUSÃO", "ped-2"},
                                         P{"Confirmação de Envio de Itens do Pedido Concluído INCLUSÃO", "104"}));
}

TEST_F(EnvioRavex, ItensRecusadosRetomamNaProximaExecucao) {
    ravex.responde(QStringLiteral("enviarItensPedido"), RavexTeste::recusa(400, QStringLiteral("Produto inválido")), 1);
    envia();
    EXPECT_EQ(vermelhas(), QStringList({QStringLiteral(
                               "Atenção! Falha no Envio de Itens do Pedido - {\"success\":false,\"message\":\"Produto "
                               "inválido\"}, verifique no console de integração")}));
    EXPECT_EQ(ids().mid(3), QStringList({"pto-1", "prd-1,prd-2", "ped-1,-", "-,-,-,-"}));
    EXPECT_EQ(enviados(), QString());

    ravex.limpa();
    saida.linhas.clear();
    envia();
    // The token is reused; only what is missing goes.
    EXPECT_EQ(ravex.recursosChamados(), QStringList({"enviarItensPedido", "enviarItensPedido", "enviarItensPedido",
                                                     "enviarPedido", "enviarItensPedido"}));
    EXPECT_EQ(ids().mid(4), QStringList({"prd-1,prd-2", "ped-1,ped-2", "itm-1,itm-2,itm-3,itm-4"}));
    EXPECT_EQ(s(enviados()), "15:FE:API 16:FE:API");
    EXPECT_TRUE(vermelhas().isEmpty());
}

// Each failing step ends the run with its red line and keeps what came before.
TEST_F(EnvioRavex, CadaFalhaParaNoPassoEGuardaOAnterior) {
    struct Caso {
        const char* recurso;
        RespostaRoteiro resposta;
        const char* vermelha;  // before the answer
        const char* conselho;
        const char* idsDepois;
        bool entradaDeFalha;  // a silent abort: the entry handler's call-log row
    };
    const RespostaRoteiro recusa400 = RavexTeste::recusa(400, QStringLiteral("Dados inválidos"));
    RespostaRoteiro cai = RespostaRoteiro::texto(200, "{\"success\":true,\"data\":\"x\"}");
    cai.modo = RespostaRoteiro::Modo::derrubaConexao;
    const std::vector<Caso> casos = {
        {"enviarGrupoReferencia", recusa400, "Atenção! Falha no Envio do Grupo de Referência - ",
         ", verifique no console de integração", "- - - - -,- -,- -,-,-,-", true},
        {"enviarPontoReferencia", RavexTeste::recusa(500, QStringLiteral("Erro interno")),
         "Atenção! Falha no Envio do Ponto de Referência - ", ", verifique no console de integração",
         "grp-1 uf-SP cid-1 - -,- -,- -,-,-,-", true},
        {"enviarProdutos", RavexTeste::recusa(200, QStringLiteral("Unidade")), "Atenção! Falha no Envio do Produto - ",
         ", verifique no console de integração", "grp-1 uf-SP cid-1 pto-1 -,- -,- -,-,-,-", false},
        {"enviarPedido", RespostaRoteiro::texto(200, "<html>Gateway</html>", "text/html"),
         "Atenção! Falha no Envio do Pedido - ", ", verique no console de integração",
         "grp-1 uf-SP cid-1 pto-1 prd-1,prd-2 -,- -,-,-,-", false},
        {"enviarItensPedido", cai, "Atenção! Falha no Envio de Itens do Pedido - ",
         ", verifique no console de integração", "grp-1 uf-SP cid-1 pto-1 prd-1,prd-2 ped-1,- -,-,-,-", false},
        {"enviarItensPedido", RavexTeste::recusa(401, QStringLiteral("Token expirado")),
         "Atenção! Falha no Envio de Itens do Pedido - ", ", verifique no console de integração",
         "grp-1 uf-SP cid-1 pto-1 prd-1,prd-2 ped-1,- -,-,-,-", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.recurso);
        host.executa(QStringLiteral("UPDATE KAVRO_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = NULL"));
        host.executa(QStringLiteral(
            "UPDATE KAVRO_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = NULL, ID_UF_RAVEX = NULL, ID_CIDADE_RAVEX = NULL"));
        for (const char* t : {"PRODUTO", "PEDIDO", "ITEM_PEDIDO"})
            host.executa(QStringLiteral("UPDATE KAVRO_VEN.%1 SET ID_INTEGRACAO_RAVEX = NULL").arg(QLatin1String(t)));
        host.executa(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG"));
        RavexTeste novo(par, USUARIO_RAVEX, QString::fromUtf8(SENHA_RAVEX));  // ids counted from 1 again
        novo.responde(QString::fromLatin1(c.recurso), c.resposta);
        saida.linhas.clear();
        envia();

        const QStringList v = vermelhas();
        ASSERT_FALSE(v.isEmpty());
        EXPECT_TRUE(v.first().startsWith(QString::fromUtf8(c.vermelha))) << s(v.first());
        EXPECT_TRUE(v.first().endsWith(QString::fromUtf8(c.conselho))) << s(v.first());
        EXPECT_EQ(s(ids().join(u' ')), c.idsDepois);
        EXPECT_EQ(enviados(), QString());
        EXPECT_EQ(novo.doRecurso(QString::fromLatin1(c.recurso)).size(), 1u) << "the run stops at the first failure";
        const QString ultimo = texto(QStringLiteral(
            "SELECT IDENTIFICADOR FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG DESC LIMIT 1"));
        EXPECT_EQ(ultimo.contains(QStringLiteral("Pendente")), c.entradaDeFalha) << s(ultimo);
        EXPECT_EQ(saida.textos(CorLog::preto).contains(QStringLiteral("Operation aborted")), c.entradaDeFalha);
    }
}

TEST_F(EnvioRavex, CidadeNaoEncontradaParaNoPontoComEstadoProprio) {
    // The state is known already: only the city lookup runs, with that id.
    host.executa(QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET ID_UF_RAVEX = 'uf 35'"));
    ravex.responde(QStringLiteral("obterCidade"), RavexTeste::recusa(200, QStringLiteral("Cidade inexistente")));
    envia();
    EXPECT_EQ(ravex.recursosChamados(), QStringList({"Authenticate", "enviarGrupoReferencia", "obterCidade"}));
    EXPECT_EQ(s(ravex.caminho("obterCidade")), "/ravex/estados/uf%2035/cidades/S%C3%A3o%20Paulo");
    EXPECT_THAT(saida.textos(CorLog::destaque), ElementsAre(QStringLiteral("Cidade não encontrada")));
    EXPECT_THAT(vermelhas(),
                ElementsAre(QStringLiteral(
                    "cidadeId não encontrada, verifique se a cidade informada do cliente possui cadastro na "
                    "plataforma Ravex e envie novamente.")));
    // Its own failure state, not the last call's.
    EXPECT_EQ(s(texto(QStringLiteral("SELECT IDENTIFICADOR || '|' || SITUACAO || '|' || COALESCE(JSON_ENVIO, '') FROM "
                                     "KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG DESC LIMIT 1"))),
              "Envio de Ponto de Referência Pendente INCLUSÃO|Integração Pendente (Falha)|");
}

TEST_F(EnvioRavex, LocalDeEntregaRecebeOsIdsEDaOEndereco) {
    cadastro.localEntrega(5, 1,
                          {campo("ENDERECO", "Rua das Flores"), campo("NUMERO", rtl::Variant::Null()),
                           campo("BAIRRO", rtl::Variant::Null()), campo("CIDADE", "Campinas"), campo("UF", "SP"),
                           campo("CEP", "13000-000")});
    host.executa(
        QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_LOCAL_ENTREGA = 5 WHERE SEQUENCIAL_PEDIDO = 15"));
    marca({15});
    envia();
    EXPECT_EQ(s(ravex.caminho("obterCidade")), "/ravex/estados/uf-SP/cidades/Campinas");
    EXPECT_EQ(s(texto(QStringLiteral("SELECT ID_UF_RAVEX || ' ' || ID_CIDADE_RAVEX FROM KAVRO_FIN.LOCAL_ENTREGA"))),
              "uf-SP cid-1");
    EXPECT_TRUE(valor(QStringLiteral("SELECT ID_CIDADE_RAVEX FROM KAVRO_FIN.CLIENTE")).isNull());
    EXPECT_THAT(s(ravex.corpo("enviarPontoReferencia")),
                ::testing::HasSubstr(R"("endereco":"Rua das Flores","complemento":"","bairro":" ","cep":"13000000")"));
}

TEST_F(EnvioRavex, PedidoSemItensEIntegracaoJaExistente) {
    host.executa(QStringLiteral("DELETE FROM KAVRO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 16"));
    cadastro.linha(QStringLiteral("KAVRO_VEN.PEDIDO_INTEGRACAO"),
                   {campo("ID_PEDIDO_INTEGRACAO", 900), campo("SEQUENCIAL_PEDIDO", 15), campo("SITUACAO_PEDIDO", "F"),
                    campo("SITUACAO_INTEGRACAO", "P"), campo("NOME_ARQUIVO", "REMESSA.txt")});
    envia();
    EXPECT_EQ(s(enviados()), "15:FE:REMESSA.txt 16:FE:API");
    EXPECT_EQ(s(ravex.corpo("enviarPedido", 1)).substr(0, 62),
              R"({"numero":"16","estimativaEntrega":"2025-01-31T00:00:00.000Z",)");
    EXPECT_THAT(s(ravex.corpo("enviarPedido", 1)), ::testing::HasSubstr(R"("pesoBruto":"0.00")"));
}

// A token kept from an earlier login that this service never gave is
// refused: the send stops at its first call and stores nothing.
TEST_F(EnvioRavex, TokenGuardadoQueOServicoNaoDeuERecusado) {
    host.executa(
        QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET TOKEN = 'tok-de-outro-servidor' "
                       "WHERE ID_INTEGRACAO_API = 10"));
    host.executa(
        QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '16/12/2026 09:30:00' "
                       "WHERE ID_INTEGRACAO_RECURSO = 1"));
    const QStringList antes = ids();
    envia();
    const auto chamadas = ravex.chamadas();
    ASSERT_FALSE(chamadas.empty());
    EXPECT_FALSE(ravex.recursosChamados().contains(QStringLiteral("Authenticate")));
    EXPECT_EQ(chamadas.front().requisicao.cabecalho("Authorization"), "Bearer tok-de-outro-servidor");
    EXPECT_EQ(form->vStatusCode, 401);
    EXPECT_EQ(ids(), antes);
}

// A login answer whose token carries CR LF stops the run at its first call,
// unsent, with the reason in the log: no header of the peer's making goes out.
TEST_F(EnvioRavex, TokenComQuebraDeLinhaParaNaPrimeiraChamada) {
    ravex.responde(QStringLiteral("Authenticate"),
                   RespostaRoteiro::texto(200, R"({"access_token":"tk\r\nX-Injetado: sim","token_type":"bearer"})"));
    envia();
    EXPECT_THAT(ravex.recursosChamados(), ElementsAre("Authenticate"));
    for (const auto& r : par.recebidas()) EXPECT_FALSE(r.temCabecalho("X-Injetado"));
    EXPECT_THAT(vermelhas(),
                ElementsAre(QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - O cabeçalho Authorization "
                                           "da requisição a ") +
                            par.endereco() +
                            QStringLiteral(" contém um caractere de controle; a requisição não foi enviada., "
                                           "verifique no console de integração")));
    EXPECT_EQ(enviados(), QString());
}

// Ravex takes the password grant of the console's user only: another
// password gets OAuth's refusal, shown as the login's error (the service's
// text cut as every line quotes it), and nothing else is sent.
TEST_F(EnvioRavex, LoginComOutraSenhaRecusado) {
    host.executa(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET SENHA = 'errada' WHERE ID_INTEGRACAO_API = 10"));
    envia();
    EXPECT_THAT(ravex.recursosChamados(), ElementsAre("Authenticate"));
    EXPECT_THAT(vermelhas(),
                ::testing::Contains(QStringLiteral(
                    "Erro ao executar {\"error\":\"invalid_grant\",\"error_description\":\"Usuário ou sen…")));
    EXPECT_EQ(form->vStatusCode, 400);
    EXPECT_EQ(enviados(), QString());
}

TEST_F(EnvioRavex, AlteracaoDoPontoDeReferencia) {
    host.executa(QStringLiteral("UPDATE KAVRO_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = 'grp-9'"));
    abre(1);
    // The service answers only a client that logged in.
    ASSERT_TRUE(form->Autenticacao(form->vIdApi, QStringLiteral("Authenticate")));
    form->vSequencialPedido = 15;
    auto& r = form->ravex();
    r.openQuerys(QStringLiteral("EnviaPedidoRavex"));
    ASSERT_TRUE(r.alterarPontoReferencia(10, QStringLiteral("alterarPontoReferencia")));
    EXPECT_EQ(s(ravex.caminho("alterarPontoReferencia")), "/ravex/pontos-referencia/") << "no id yet: nothing appended";
    EXPECT_THAT(s(ravex.corpo("alterarPontoReferencia")), ::testing::EndsWith(R"("grupoReferenciaId":"grp-9"})"));
    EXPECT_EQ(s(texto(QStringLiteral("SELECT ID_INTEGRACAO_RAVEX FROM KAVRO_FIN.CLIENTE"))), "pto-alt-1");

    r.openQuerys(QStringLiteral("EnviaPedidoRavex"));
    ravex.responde(QStringLiteral("alterarPontoReferencia"), RavexTeste::recusa(200, QStringLiteral("Não")));
    EXPECT_THROW(r.alterarPontoReferencia(10, QStringLiteral("alterarPontoReferencia")), rtl::EAbort);
    EXPECT_EQ(s(ravex.caminho("alterarPontoReferencia", 1)), "/ravex/pontos-referencia/pto-alt-1");
    EXPECT_EQ(s(vermelhas().last()),
              "Atenção! Falha na Alteração do Ponto de Referência - {\"success\":false,\"message\":\"Não\"}");
    EXPECT_EQ(s(form->vRecurso), "AlterarPontoReferencia");
}

}  // namespace
