#include <gmock/gmock.h>

#include "host/pares/RavexTeste.h"
#include "tests/apoio/PainelTeste.h"

using ::testing::ElementsAre;
using apoio::RespostaRoteiro;
using monitoramento::BotaoPainel;
using monitoramento::CorLog;

namespace {

std::string s(const QString& t) { return t.toStdString(); }

// Company 1 on Ravex (API 10), load record 800: three orders of three
// clients, one invoice each (the first with a CT-e), six items. Rows are
// written out of order; the lists put them in theirs.
class Ravex : public apoio::PainelTeste {
protected:
    Ravex() {
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
            "STORED_PROCEDURE) VALUES "
            "(111, 10, 'localizarViagemFaturadaIdentificador', 'viagemfaturada/identificador/'), "
            "(112, 10, 'enviarViagemFaturada', 'viagemfaturada'), "
            "(113, 10, 'localizarEntrega', 'viagemfaturada/:id_viagem_monitoramento/entrega/pontoreferencia/:id_integracao_ravex_pedido'), "
            "(114, 10, 'enviarEntregas', 'viagemfaturada/:id_viagem_monitoramento/entrega'), "
            "(115, 10, 'enviarNotasFiscais', 'viagemfaturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/notafiscal'), "
            "(116, 10, 'enviarItensNotasFiscais', 'viagemfaturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/notafiscal/:id_integracao_monitoramento_nota/item'), "
            "(117, 10, 'cancelarViagemFaturada', 'viagemfaturada/:id_viagem_monitoramento/cancelar')"));
        host.Executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET ID_EMBARCADOR_RAVEX = 'EMB-1', ID_EMPRESA_RAVEX = 'UN-7' WHERE CODIGO_EMPRESA = 1"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, DESCRICAO, ID_INTEGRACAO_RAVEX) VALUES (3, 'Frota', 'PRO-3')"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, CODIGO_PROPRIETARIO, ID_INTEGRACAO_RAVEX) VALUES (5, 1, 'ABC1D23', 3, 'VEI-5')"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, KM_FINAL, SITUACAO) VALUES (800, 1, 5, 123.5, 'A')"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_FIN.TIPO_CLIENTE (CODIGO_TIPO_CLIENTE, DESCRICAO) VALUES (1, 'Varejo')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, NOME_FANTAZIA, BAIRRO, CIDADE, UF, LATITUDE, LONGITUDE, "
            "CODIGO_TIPO_CLIENTE, ID_INTEGRACAO_RAVEX) VALUES "
            "(42, 'Terceiro', 'Centro', 'Recife', 'PE', '-8.05', '-34.9', 1, 'PR-42'), "
            "(40, 'Primeiro', 'Savassi', 'Belo Horizonte', 'MG', '-19.93', '-43.93', 1, 'PR-40'), "
            "(41, 'Segundo', 'Boa Vista', 'Curitiba', 'PR', '-25.42', '-49.27', NULL, 'PR-41')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, "
            "ORDEM_CARREGAMENTO) VALUES (203, 1, 42, 800, 3), (201, 1, 40, 800, 1), (202, 1, 41, 800, 2)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO, "
            "VALOR_TOTAL) VALUES (63, 1, 6003, '2', 'A', 30), (61, 1, 6001, '1', 'A', 1000.5), (62, 1, 6002, '1', 'A', 20)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, "
            "SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, ID_NOTA_FISCAL, VALOR_TOTAL, PESO_BRUTO, PESO_LIQUIDO, "
            "QUANTIDADE_VOLUMES) VALUES (73, 1, 800, 203, 42, 63, 30, 3.5, 3, 1), "
            "(71, 1, 800, 201, 40, 61, 1000.5, 10.25, 9.75, 4), (72, 1, 800, 202, 41, 62, 20, 2, 1.5, 2)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, DATA_EMISSAO, "
            "VALOR_TOTAL_CARGA, SEQUENCIAL_NOTA_SAIDA) VALUES (81, 1, 7001, 'A', '2026-12-15 08:30:00', 1500.5, 71), "
            "(82, 1, 7002, 'C', '2026-12-15 08:30:00', 9, 72)"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, ID_CTE) VALUES (91, 81), (92, 82)"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA) VALUES (93, 91, 71), (94, 92, 72)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, PESO_BRUTO, ID_INTEGRACAO_RAVEX) "
            "VALUES (1, 'P-1', 'Farinha', 2.25, 'RVX-P1'), (2, 'P-2', 'Açúcar', 1, 'RVX-P2')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA, "
            "VALOR_UNITARIO, QUANTIDADE, QUANTIDADE_VOLUMES) VALUES "
            "(633, 63, 'P-2', 'Açúcar', 'UN', 1, 1, 1), (612, 61, 'P-1', 'Farinha', 'UN', 4.5, 3, 3), "
            "(611, 61, 'P-2', 'Açúcar', 'KG', 2.75, 12.5, 1), (621, 62, 'P-1', 'Farinha', 'UN', 4.5, 1, 1), "
            "(632, 63, 'P-1', 'Farinha', 'UN', 4.5, 2, 1), (631, 63, 'P-1', 'Farinha', 'UN', 4.5, 1, 1)"));
    }
    monitoramento::PainelOperacoes& painel() { return PainelTeste::painel(1, 800); }
    // Under "/ravex/", the login left out.
    std::vector<std::string> pedidos() { return PainelTeste::pedidos(7, "/token"); }
    QByteArray corpo(const std::string& pedido) {
        for (const auto& p : par.recebidas())
            if ((p.metodo + ' ' + p.caminho.mid(7)).toStdString() == pedido) return p.corpo;
        return "?";
    }
    std::string ids() {
        return s(texto(QStringLiteral(
            "SELECT COALESCE((SELECT ID_VIAGEM_MONITORAMENTO FROM KAVRO_VEN.ROMANEIO), '-') || ' | ' || "
            "(SELECT GROUP_CONCAT(SEQUENCIAL_PEDIDO || '=' || COALESCE(ID_ENTREGA_MONITORAMENTO, '-'), ' ') FROM "
            "(SELECT * FROM KAVRO_VEN.PEDIDO ORDER BY 1)) || ' | ' || "
            "(SELECT GROUP_CONCAT(ID_NOTA_FISCAL || '=' || COALESCE(ID_INTEGRACAO_MONITORAMENTO, '-'), ' ') FROM "
            "(SELECT * FROM KAVRO_NFE.NOTA_FISCAL ORDER BY 1)) || ' | ' || "
            "(SELECT GROUP_CONCAT(ID_ITEM_NOTA || '=' || COALESCE(ID_INTEGRACAO_MONITORAMENTO, '-'), ' ') FROM "
            "(SELECT * FROM KAVRO_NFE.ITEM_NOTA ORDER BY 1))")));
    }
    void recomeca() { PainelTeste::recomeca(false); }
    const std::string entregue = "9001 | 201=9004 202=9003 203=9002 | 61=9005 62=9008 63=9010 | "
                                 "611=9006 612=9007 621=9009 631=9011 632=9012 633=9013";

    apoio::RavexTeste ravex{par};
    apoio::RavexFaturadaTeste& servico = ravex.faturadas();
};

TEST_F(Ravex, EnviaViagemEntregasNotasEItensUmaVezCadaSobSeusIds) {
    painel().executaBotao(BotaoPainel::Envia);
    EXPECT_THAT(pedidos(), ElementsAre(
        "GET viagemfaturada/identificador/800", "POST viagemfaturada",
        "GET viagemfaturada/9001/entrega/pontoreferencia/PR-42", "POST viagemfaturada/9001/entrega",
        "GET viagemfaturada/9001/entrega/pontoreferencia/PR-41", "POST viagemfaturada/9001/entrega",
        "GET viagemfaturada/9001/entrega/pontoreferencia/PR-40", "POST viagemfaturada/9001/entrega",
        "POST viagemfaturada/9001/entrega/9004/notafiscal", "POST viagemfaturada/9001/entrega/9004/notafiscal/9005/item",
        "POST viagemfaturada/9001/entrega/9004/notafiscal/9005/item", "POST viagemfaturada/9001/entrega/9003/notafiscal",
        "POST viagemfaturada/9001/entrega/9003/notafiscal/9008/item", "POST viagemfaturada/9001/entrega/9002/notafiscal",
        "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item", "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item",
        "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item"));
    EXPECT_EQ(ids(), entregue);
    EXPECT_EQ(servico.quantos("item"), 6);
    for (const auto& p : par.recebidas())
        if (!p.caminho.endsWith("/token")) {
            EXPECT_EQ(p.cabecalho("Authorization"), QByteArray("Bearer ") + apoio::RavexTeste::TOKEN);
        }

    const auto recebidas = par.recebidas();
    rede::Json viagem = rede::Json::parse(recebidas[2].corpo.toStdString());
    EXPECT_TRUE(QString::fromStdString(viagem["estimativaInicio"].get<std::string>()).endsWith(u'Z'));
    viagem.erase("estimativaInicio");
    viagem.erase("estimativaFim");
    EXPECT_EQ(viagem.dump(),
              "{\"identificador\":\"800\",\"temperaturaMinima\":\"0\",\"temperaturaMaxima\":\"0\",\"produto\":\"\","
              "\"observacoes\":\"\",\"tipo\":\"DIS\",\"pesoBrutoTotal\":\"15.75\",\"pesoLiquidoTotal\":\"14.25\","
              "\"valor\":\"1050.5\",\"numeroOrdemCarregamento\":\"\",\"kmEstimado\":\"123,5\",\"quantidadeCaixas\":\"7\","
              "\"possuiOrdemEspecial\":false,\"divisaoEmpresarial\":\"0\",\"computarIndicador\":true,\"origemId\":\"0\","
              "\"destinoId\":\"0\",\"tabelaFreteId\":\"0\",\"motoristaId\":\"0\",\"embarcadorId\":\"EMB-1\","
              "\"unidadeId\":\"UN-7\",\"cooperativaId\":\"PRO-3\",\"transportadoraId\":\"PRO-3\",\"veiculoId\":\"VEI-5\","
              "\"viagemPlanejadaId\":\"0\",\"projetoId\":\"0\"}");
    EXPECT_EQ(recebidas[4].corpo,
              "{\"sequencia\":\"1\",\"quantidadeEstimadaNotasFiscais\":\"1\",\"latitude\":\"-8.05\",\"longitude\":\"-34.9\","
              "\"dataEstimadaInicioEntrega\":null,\"dataEstimadaFimEntrega\":null,\"pesoBruto\":\"3.5\","
              "\"pesoLiquido\":\"3\",\"cubagem\":0,\"tipoCliente\":\"Varejo\",\"cidade\":\"Recife/PE\","
              "\"bairro\":\"Centro\",\"pontoReferenciaId\":\"PR-42\",\"agendamentoDataHora\":null}");
    EXPECT_EQ(recebidas[9].corpo,
              "{\"sequencia\":\"1\",\"numero\":\"6001\",\"serie\":\"1\",\"tipoOperacao\":\"E\",\"estimativaInicio\":null,"
              "\"estimativaFim\":null,\"pesoBruto\":\"10.25\",\"pesoLiquido\":\"9.75\",\"cubagem\":0,\"valor\":\"1000.5\","
              "\"quantidadeCaixas\":\"4\",\"observacoes\":null,\"numeroOrdem\":null,\"ordemEspecial\":false,"
              "\"numeroCte\":\"7001\",\"dataEmissaoCte\":\"2026-12-15T08:30:00.000Z\",\"valorCte\":\"1500.5\","
              "\"remetenteId\":\"EMB-1\",\"quantidadeEstimadaItens\":\"4\",\"gerenteId\":0,\"supervisorId\":0,"
              "\"vendedorId\":0,\"numeroPedido\":\"9004\"}");
    // Without an active CT-e: no CT-e members.
    EXPECT_FALSE(recebidas[12].corpo.contains("Cte")) << recebidas[12].corpo.constData();
    // Items: in kilograms the quantity is both weights; otherwise quantity times the product's weight.
    EXPECT_EQ(recebidas[10].corpo,
              "{\"sequencia\":\"1\",\"referenciaItem\":\"P-2\",\"descricaoItem\":\"Açúcar\",\"unidade\":\"KG\","
              "\"valorUnitario\":\"2.75\",\"quantidade\":\"1\",\"pesoBruto\":\"12.5\",\"pesoLiquido\":\"12.5\","
              "\"prioridade\":\"1\",\"validoAte\":null,\"dataFabricacao\":null,\"produtoId\":\"RVX-P2\"}");
    EXPECT_EQ(recebidas[11].corpo,
              "{\"sequencia\":\"2\",\"referenciaItem\":\"P-1\",\"descricaoItem\":\"Farinha\",\"unidade\":\"UN\","
              "\"valorUnitario\":\"4.5\",\"quantidade\":\"3\",\"pesoBruto\":\"6.75\",\"pesoLiquido\":\"6.75\","
              "\"prioridade\":\"2\",\"validoAte\":null,\"dataFabricacao\":null,\"produtoId\":\"RVX-P1\"}");

    const QStringList linhas = [&] {
        QStringList l;
        for (const auto& x : saida.linhas) l << x.texto;
        return l;
    }();
    EXPECT_EQ(linhas.mid(1, 12), QStringList({
        "Localizando Viagem Faturada", "Viagem Faturada não encontrada", "Enviando Viagem Faturada",
        "Viagem Faturada enviada com sucesso", "Localizando Entrega: 203", "Entrega não encontrada", "Enviando Entrega",
        "Entrega do pedido: 203", "Entrega enviada com sucesso", "Localizando Entrega: 202", "Entrega não encontrada",
        "Enviando Entrega"}));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Nota Fiscal Documento: 6003 Série: 2")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Item Nota Fiscal: 633")));
    EXPECT_EQ(s(linhas.last()), "Notas Fiscal Concluída");
    EXPECT_EQ(s(texto(QStringLiteral("SELECT GROUP_CONCAT(IDENTIFICADOR || '/' || COALESCE(CHAVE, ''), ';') FROM "
                                     "(SELECT * FROM KAVRO_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR NOT LIKE 'Atualiza%' "
                                     "ORDER BY ID_INTEGRACAO_LOG LIMIT 4)"))),
              "Confirmação de Envio de Viagem Faturada Concluído INCLUSÃO/;Confirmação de Envio de Entrega Concluído "
              "INCLUSÃO/203;Confirmação de Envio de Entrega Concluído INCLUSÃO/202;Confirmação de Envio de Entrega "
              "Concluído INCLUSÃO/201");
}

TEST_F(Ravex, RetomadaEnviaSoOQueFaltaEDepoisCancela) {
    servico.falha("POST", "/ravex/viagemfaturada/9001/entrega/9002/notafiscal/9010/item", 1,
                  RespostaRoteiro::texto(500, "{\"success\":false}"));
    painel().executaBotao(BotaoPainel::Envia);
    EXPECT_EQ(ids(), "9001 | 201=9004 202=9003 203=9002 | 61=9005 62=9008 63=9010 | "
                     "611=9006 612=9007 621=9009 631=- 632=- 633=-");
    EXPECT_TRUE(saida.textos(CorLog::vermelho).last().startsWith(QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - ")));

    recomeca();
    painel_->executaBotao(BotaoPainel::Envia);
    EXPECT_THAT(pedidos(), ElementsAre(
        "GET viagemfaturada/identificador/800", "GET viagemfaturada/9001/entrega/pontoreferencia/PR-42",
        "GET viagemfaturada/9001/entrega/pontoreferencia/PR-41", "GET viagemfaturada/9001/entrega/pontoreferencia/PR-40",
        "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item",
        "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item",
        "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item"));
    EXPECT_EQ(ids(), "9001 | 201=9004 202=9003 203=9002 | 61=9005 62=9008 63=9010 | "
                     "611=9006 612=9007 621=9009 631=9011 632=9012 633=9013");
    EXPECT_THAT(saida.textos(CorLog::destaque), ::testing::Contains("Viagem já está integrado com Ravex"));
    EXPECT_THAT(saida.textos(CorLog::destaque), ::testing::Contains("Entrega do pedido: 201 já está integrado com Ravex"));
    EXPECT_THAT(saida.textos(CorLog::destaque), ::testing::Contains("Item Nota Fiscal: 611 já está integrado com Ravex"));

    // Cancelled at Ravex: every id forgotten, in one go.
    recomeca();
    painel_->executaBotao(BotaoPainel::Cancela);
    EXPECT_THAT(pedidos(), ElementsAre("PUT viagemfaturada/9001/cancelar"));
    EXPECT_EQ(corpo("PUT viagemfaturada/9001/cancelar"), "{\"motivoId\":20020}");
    EXPECT_EQ(ids(), "- | 201=- 202=- 203=- | 61=- 62=- 63=- | 611=- 612=- 621=- 631=- 632=- 633=-");
    EXPECT_THAT(saida.textos(CorLog::verde), ElementsAre("Viagem Faturada cancelada com sucesso"));
}

TEST_F(Ravex, RespostasSemSucessoNaViagemNaEntregaENoCancelamento) {
    auto& p = painel();
    // The trip refused: red answer, nothing walked.
    servico.falha("POST", "/ravex/viagemfaturada", 1, RespostaRoteiro::texto(200, "{\"success\":false,\"message\":\"sem veículo\"}"));
    p.executaBotao(BotaoPainel::Envia);
    EXPECT_EQ(pedidos().back(), "POST viagemfaturada");
    EXPECT_EQ(s(saida.linhas.back().texto), "{\"success\":false,\"message\":\"sem veículo\"}");
    EXPECT_EQ(ids().substr(0, 1), "-");

    // A delivery refused: the walk ends there, no invoice.
    recomeca();
    servico.falha("POST", "/ravex/viagemfaturada/9001/entrega", 1, RespostaRoteiro::texto(200, "{\"success\":false}"));
    p.executaBotao(BotaoPainel::Envia);
    EXPECT_EQ(pedidos().back(), "POST viagemfaturada/9001/entrega");
    EXPECT_EQ(s(saida.linhas.back().texto), "{\"success\":false}");
    EXPECT_EQ(servico.quantos("notafiscal"), 0);

    // A delivery accepted without an id: the invoices of the others go, its own does not.
    recomeca();
    servico.falha("POST", "/ravex/viagemfaturada/9001/entrega", 1, RespostaRoteiro::texto(200, "{\"success\":true}"));
    p.executaBotao(BotaoPainel::Envia);
    EXPECT_EQ(s(saida.linhas.back().texto), "Atenção! Nota Fiscal Documento: 6003 sem entrega integrada com Ravex");
    EXPECT_EQ(servico.quantos("notafiscal"), 2);

    // Cancellations not confirmed keep every id.
    host.Executa(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = 'E1'"));
    const std::string antes = ids();
    recomeca();
    servico.falha("PUT", "/ravex/viagemfaturada/9001/cancelar", 1, RespostaRoteiro::texto(200, "{\"success\":false}"));
    p.executaBotao(BotaoPainel::Cancela);
    EXPECT_THAT(saida.textos(CorLog::vermelho), ElementsAre("{\"success\":false}"));
    recomeca();
    servico.falha("PUT", "/ravex/viagemfaturada/9001/cancelar", 1, RespostaRoteiro::texto(404, "{\"message\":\"?\"}"));
    p.executaBotao(BotaoPainel::Cancela);
    EXPECT_TRUE(saida.textos(CorLog::vermelho).isEmpty());
    EXPECT_EQ(ids(), antes);
}

TEST_F(Ravex, RomaneioQueNaoEViagemFaturadaParaAntesDeQualquerChamada) {
    auto& p = painel();
    for (const char* sql : {"UPDATE KAVRO_VEN.ROMANEIO SET TRANSBORDO_CARGA = 1",
                            "UPDATE KAVRO_VEN.ROMANEIO SET TRANSBORDO_CARGA = 0, SITUACAO = 'C'",
                            "UPDATE KAVRO_VEN.ROMANEIO SET SITUACAO = 'A'; INSERT INTO KAVRO_MAT.NOTA_DEVOLUCAO VALUES (1, 72)"}) {
        recomeca();
        for (const QString& parte : QString::fromLatin1(sql).split(u';')) host.Executa(parte);
        for (BotaoPainel b : {BotaoPainel::Envia, BotaoPainel::Cancela}) {
            p.executaBotao(b);
            EXPECT_TRUE(par.recebidas().empty()) << sql;
            EXPECT_EQ(s(saida.linhas.back().texto), "Atenção! Romaneio não disponível para viagem faturada (cancelado, "
                                                    "transbordo ou com devolução).");
        }
    }
}

}  // namespace
