/*
 * Checks how one billed load is sent as a tree: the trip first, then its deliveries, then each
 * invoice followed by its items. Every id the service returns is stored in its own table and
 * becomes part of the address of the next level down, so the order of the calls is fixed. The
 * stored ids are also the memory between runs: a new Envia skips what has one, and a confirmed
 * Cancela clears them all. ids() shows that state as one string, pedidos() shows the calls made,
 * and servico.falha scripts the answers that break the walk at a chosen point.
 */
#include <gmock/gmock.h>
#include <tuple>

#include "host/pares/RavexTeste.h"
#include "tests/apoio/ImpressaoQt.h"
#include "tests/apoio/PainelTeste.h"
#include "tests/monitoramento/FilhoMonitoramento.h"

using apoio::campo;
using apoio::RespostaRoteiro;
using apoio::s;
using monitoramento::BotaoPainel;
using monitoramento::CorLog;
using ::testing::ElementsAre;

namespace {

// Company 1 on Ravex (API 10), load record 800: three orders of three
// clients, one invoice each (the first with a CT-e), six items. Rows are
// written out of order; the lists put them in theirs.
class Ravex : public apoio::PainelTeste {
protected:
    Ravex() {
        using V = rtl::Variant;
        // The placeholders are filled with ids stored by earlier steps: the item path becomes
        // viagemfaturada/9001/entrega/9004/notafiscal/9005/item. Resource 111 has none and ends in
        // a slash, because the load's number is appended to it.
        for (const auto& [id, nome, caminho] :
             {std::tuple{111, "localizarViagemFaturadaIdentificador", "viagemfaturada/identificador/"},
              {112, "enviarViagemFaturada", "viagemfaturada"},
              {113, "localizarEntrega",
               "viagemfaturada/:id_viagem_monitoramento/entrega/pontoreferencia/:id_integracao_ravex_pedido"},
              {114, "enviarEntregas", "viagemfaturada/:id_viagem_monitoramento/entrega"},
              {115, "enviarNotasFiscais",
               "viagemfaturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/notafiscal"},
              {116, "enviarItensNotasFiscais",
               "viagemfaturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/notafiscal/"
               ":id_integracao_monitoramento_nota/item"},
              {117, "cancelarViagemFaturada", "viagemfaturada/:id_viagem_monitoramento/cancelar"}})
            cadastro.recurso(id, 10, QString::fromUtf8(nome), caminho);
        // EMB-1 comes back as the trip's embarcadorId and each checked invoice's remetenteId, UN-7
        // as the trip's unidadeId.
        host.executa(
            QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET ID_EMBARCADOR_RAVEX = 'EMB-1', ID_EMPRESA_RAVEX = 'UN-7' "
                           "WHERE CODIGO_EMPRESA = 1"));
        // The load reaches owner 3 through vehicle 5, and PRO-3 ends up in the trip as both
        // cooperativaId and transportadoraId.
        cadastro.proprietario(3, {campo("DESCRICAO", "Frota"), campo("ID_INTEGRACAO_RAVEX", "PRO-3")});
        cadastro.veiculo(
            5, QStringLiteral("ABC1D23"),
            {campo("CODIGO_EMPRESA", 1), campo("CODIGO_PROPRIETARIO", 3), campo("ID_INTEGRACAO_RAVEX", "VEI-5")});
        cadastro.romaneio(800, 1, {campo("CODIGO_VEICULO", 5), campo("KM_FINAL", 123.5), campo("SITUACAO", "A")});
        cadastro.tipoCliente(1, {campo("DESCRICAO", "Varejo")});
        // The first tuple alone sets the type and the others convert to it. V(1) there makes the
        // client type a Variant, so that client 41 can have a Null one.
        for (const auto& [codigo, nome, bairro, cidade, uf, latitude, longitude, tipo, ravex] :
             {std::tuple{42, "Terceiro", "Centro", "Recife", "PE", "-8.05", "-34.9", V(1), "PR-42"},
              {40, "Primeiro", "Savassi", "Belo Horizonte", "MG", "-19.93", "-43.93", V(1), "PR-40"},
              {41, "Segundo", "Boa Vista", "Curitiba", "PR", "-25.42", "-49.27", V::Null(), "PR-41"}})
            cadastro.cliente(codigo, {campo("NOME_FANTAZIA", nome), campo("BAIRRO", bairro), campo("CIDADE", cidade),
                                      campo("UF", uf), campo("LATITUDE", latitude), campo("LONGITUDE", longitude),
                                      campo("CODIGO_TIPO_CLIENTE", tipo), campo("ID_INTEGRACAO_RAVEX", ravex)});
        // Loading order runs 201, 202, 203, and the deliveries are sent the other way round, 203
        // first: what was loaded last is delivered first.
        for (const auto& [pedido, cliente, ordem] : {std::tuple{203, 42, 3}, {201, 40, 1}, {202, 41, 2}})
            cadastro.pedido(pedido, 1,
                            {campo("CODIGO_CLIENTE", cliente), campo("SEQUENCIAL_ROMANEIO", 800),
                             campo("ORDEM_CARREGAMENTO", ordem)});
        for (const auto& [id, numero, serie, valor] :
             {std::tuple{63, 6003, "2", V(30)}, {61, 6001, "1", V(1000.5)}, {62, 6002, "1", V(20)}})
            cadastro.notaFiscal(id, {campo("CODIGO_EMPRESA", 1), campo("NUMERO_DOCUMENTO", numero),
                                     campo("SERIE", serie), campo("SITUACAO", "A"), campo("VALOR_TOTAL", valor)});
        // The trip's totals are the sums of these rows: gross 3.5 + 10.25 + 2 = 15.75, net 3 +
        // 9.75 + 1.5 = 14.25, value 30 + 1000.5 + 20 = 1050.5 and volumes 1 + 4 + 2 = 7.
        for (const auto& [sequencial, pedido, cliente, nota, valor, bruto, liquido, volumes] :
             {std::tuple{73, 203, 42, 63, V(30), V(3.5), V(3), 1},
              {71, 201, 40, 61, V(1000.5), V(10.25), V(9.75), 4},
              {72, 202, 41, 62, V(20), V(2), V(1.5), 2}})
            cadastro.notaSaida(
                sequencial,
                {campo("CODIGO_EMPRESA", 1), campo("SEQUENCIAL_ROMANEIO", 800), campo("SEQUENCIAL_PEDIDO", pedido),
                 campo("CODIGO_CLIENTE", cliente), campo("ID_NOTA_FISCAL", nota), campo("VALOR_TOTAL", valor),
                 campo("PESO_BRUTO", bruto), campo("PESO_LIQUIDO", liquido), campo("QUANTIDADE_VOLUMES", volumes)});
        // CT-e 81 is active and 82 is not, so invoice 61 carries CT-e members and invoice 62 must
        // go without them.
        for (const auto& [id, numero, situacao, carga, nota] :
             {std::tuple{81, 7001, "A", V(1500.5), 71}, {82, 7002, "C", V(9), 72}})
            cadastro.cte(id, {campo("CODIGO_EMPRESA", 1), campo("NUMERO_DOCUMENTO", numero),
                              campo("SITUACAO", situacao), campo("DATA_EMISSAO", "2026-12-15 08:30:00"),
                              campo("VALOR_TOTAL_CARGA", carga), campo("SEQUENCIAL_NOTA_SAIDA", nota)});
        // Both CT-es are linked in the same way, so the missing members of invoice 62 can be put
        // down to SITUACAO and not to a missing link.
        cadastro.cteViagem(91, 81).cteViagem(92, 82);
        cadastro.cteViagemPedido(93, 91, 71).cteViagemPedido(94, 92, 72);
        // The product's weight counts for items not sold in kilograms: 3 units of P-1 weigh 3 *
        // 2.25 = 6.75.
        for (const auto& [sequencial, codigo, descricao, bruto, ravex] :
             {std::tuple{1, "P-1", "Farinha", V(2.25), "RVX-P1"}, {2, "P-2", "Açúcar", V(1), "RVX-P2"}})
            cadastro.produto(sequencial, {campo("CODIGO_PRODUTO", codigo), campo("DESCRICAO", descricao),
                                          campo("PESO_BRUTO", bruto), campo("ID_INTEGRACAO_RAVEX", ravex)});
        // Item 611 is the one in KG. Its quantity and volumes differ, 12.5 against 1, so the body
        // shows which of them goes where.
        for (const auto& [id, nota, produto, descricao, unidade, valor, quantidade, volumes] :
             {std::tuple{633, 63, "P-2", "Açúcar", "UN", V(1), V(1), 1},
              {612, 61, "P-1", "Farinha", "UN", V(4.5), V(3), 3},
              {611, 61, "P-2", "Açúcar", "KG", V(2.75), V(12.5), 1},
              {621, 62, "P-1", "Farinha", "UN", V(4.5), V(1), 1},
              {632, 63, "P-1", "Farinha", "UN", V(4.5), V(2), 1},
              {631, 63, "P-1", "Farinha", "UN", V(4.5), V(1), 1}})
            cadastro.itemNota(id, nota,
                              {campo("CODIGO_PRODUTO", produto), campo("DESCRICAO", descricao),
                               campo("UNIDADE_MEDIDA", unidade), campo("VALOR_UNITARIO", valor),
                               campo("QUANTIDADE", quantidade), campo("QUANTIDADE_VOLUMES", volumes)});
    }
    monitoramento::PainelOperacoes& painel() { return PainelTeste::painel(1, 800); }
    // Under "/ravex/", the login left out.
    std::vector<std::string> pedidos() { return PainelTeste::pedidos(7, "/token"); }
    // Takes the text in the form pedidos() gives, verb and path without "/ravex/". The first match
    // wins, so repeated calls such as the items of one invoice have to be read by index instead.
    // The "?" makes a call that never happened fail the comparison visibly.
    QByteArray corpo(const std::string& pedido) {
        for (const auto& p : par.recebidas())
            if ((p.metodo + ' ' + p.caminho.mid(7)).toStdString() == pedido) return p.corpo;
        return "?";
    }
    // Four parts: trip, deliveries by order, invoices, items, with "-" where no id is stored. The
    // inner ORDER BY 1 feeds GROUP_CONCAT in key order, without which the fixture's shuffled rows
    // could change the text.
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
    // The service numbers everything from one counter, so the ids tell the order of creation: trip
    // 9001, deliveries 9002 to 9004 from order 203 back to 201, then invoice 61 as 9005 with items
    // 9006 and 9007, invoice 62 as 9008 with item 9009, and invoice 63 as 9010 with items 9011 to
    // 9013.
    const std::string entregue =
        "9001 | 201=9004 202=9003 203=9002 | 61=9005 62=9008 63=9010 | "
        "611=9006 612=9007 621=9009 631=9011 632=9012 633=9013";

    apoio::RavexTeste ravex{par, USUARIO_RAVEX, QString::fromUtf8(SENHA_RAVEX)};
    // Refers to an object inside ravex. Members are built in the order declared, so ravex has to
    // stay above it.
    apoio::RavexFaturadaTeste& servico = ravex.faturadas();
};

TEST_F(Ravex, EnviaViagemEntregasNotasEItensUmaVezCadaSobSeusIds) {
    painel().executaBotao(BotaoPainel::Envia);
    // Each delivery is looked up by the client's reference point before it is posted, and all of
    // them are done before the first invoice. Invoices then go in ascending order, each with its
    // items directly behind it.
    EXPECT_THAT(pedidos(),
                ElementsAre("GET viagemfaturada/identificador/800", "POST viagemfaturada",
                            "GET viagemfaturada/9001/entrega/pontoreferencia/PR-42", "POST viagemfaturada/9001/entrega",
                            "GET viagemfaturada/9001/entrega/pontoreferencia/PR-41", "POST viagemfaturada/9001/entrega",
                            "GET viagemfaturada/9001/entrega/pontoreferencia/PR-40", "POST viagemfaturada/9001/entrega",
                            "POST viagemfaturada/9001/entrega/9004/notafiscal",
                            "POST viagemfaturada/9001/entrega/9004/notafiscal/9005/item",
                            "POST viagemfaturada/9001/entrega/9004/notafiscal/9005/item",
                            "POST viagemfaturada/9001/entrega/9003/notafiscal",
                            "POST viagemfaturada/9001/entrega/9003/notafiscal/9008/item",
                            "POST viagemfaturada/9001/entrega/9002/notafiscal",
                            "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item",
                            "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item",
                            "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item"));
    EXPECT_EQ(ids(), entregue);
    EXPECT_EQ(servico.quantos("item"), 6);
    // The login is left out because it is the call that obtains the token.
    for (const auto& p : par.recebidas())
        if (!p.caminho.endsWith("/token")) {
            EXPECT_EQ(p.cabecalho("Authorization"), QByteArray("Bearer ") + apoio::RavexTeste::TOKEN);
        }

    // Unlike pedidos(), this list includes the login at index 0. That puts the trip at 2, the
    // first delivery at 4, invoice 61 at 9 with its items at 10 and 11, and invoice 62 at 12.
    const auto recebidas = par.recebidas();
    rede::Json viagem = rede::Json::parse(recebidas[2].corpo.toStdString());
    // The two estimates are times, so the start is checked only for its UTC mark and both are
    // removed before the rest is compared as a whole.
    EXPECT_TRUE(QString::fromStdString(viagem["estimativaInicio"].get<std::string>()).endsWith(u'Z'));
    viagem.erase("estimativaInicio");
    viagem.erase("estimativaFim");
    // dump() is compared as text, so the order of the members counts too. kmEstimado is written
    // with a decimal comma, while weights and value use a point.
    EXPECT_EQ(
        viagem.dump(),
        "{\"identificador\":\"800\",\"temperaturaMinima\":\"0\",\"temperaturaMaxima\":\"0\",\"produto\":\"\","
        "\"observacoes\":\"\",\"tipo\":\"DIS\",\"pesoBrutoTotal\":\"15.75\",\"pesoLiquidoTotal\":\"14.25\","
        "\"valor\":\"1050.5\",\"numeroOrdemCarregamento\":\"\",\"kmEstimado\":\"123,5\",\"quantidadeCaixas\":\"7\","
        "\"possuiOrdemEspecial\":false,\"divisaoEmpresarial\":\"0\",\"computarIndicador\":true,\"origemId\":\"0\","
        "\"destinoId\":\"0\",\"tabelaFreteId\":\"0\",\"motoristaId\":\"0\",\"embarcadorId\":\"EMB-1\","
        "\"unidadeId\":\"UN-7\",\"cooperativaId\":\"PRO-3\",\"transportadoraId\":\"PRO-3\",\"veiculoId\":\"VEI-5\","
        "\"viagemPlanejadaId\":\"0\",\"projetoId\":\"0\"}");
    // Order 203 is the first delivery and so has sequencia 1, although its ORDEM_CARREGAMENTO is
    // 3. City and state are joined into one member, Recife/PE.
    EXPECT_EQ(
        recebidas[4].corpo,
        "{\"sequencia\":\"1\",\"quantidadeEstimadaNotasFiscais\":\"1\",\"latitude\":\"-8.05\",\"longitude\":\"-34.9\","
        "\"dataEstimadaInicioEntrega\":null,\"dataEstimadaFimEntrega\":null,\"pesoBruto\":\"3.5\","
        "\"pesoLiquido\":\"3\",\"cubagem\":0,\"tipoCliente\":\"Varejo\",\"cidade\":\"Recife/PE\","
        "\"bairro\":\"Centro\",\"pontoReferenciaId\":\"PR-42\",\"agendamentoDataHora\":null}");
    // numeroPedido carries the delivery's id at the service, 9004, not order number 201. The
    // CT-e's date gets the T and the .000Z with its hour unchanged, and quantidadeEstimadaItens is
    // 4, which matches the invoice's volumes and not its two item rows.
    EXPECT_EQ(
        recebidas[9].corpo,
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
    // sequencia and prioridade both count the items within the invoice, so item 612 has 2 in each.
    EXPECT_EQ(recebidas[11].corpo,
              "{\"sequencia\":\"2\",\"referenciaItem\":\"P-1\",\"descricaoItem\":\"Farinha\",\"unidade\":\"UN\","
              "\"valorUnitario\":\"4.5\",\"quantidade\":\"3\",\"pesoBruto\":\"6.75\",\"pesoLiquido\":\"6.75\","
              "\"prioridade\":\"2\",\"validoAte\":null,\"dataFabricacao\":null,\"produtoId\":\"RVX-P1\"}");

    const QStringList linhas = [&] {
        QStringList l;
        for (const auto& x : saida.linhas) l << x.texto;
        return l;
    }();
    // mid(1, 12) leaves the first line unchecked and stops inside the second delivery, enough to
    // fix the order of messages for the trip and one whole delivery.
    EXPECT_EQ(linhas.mid(1, 12),
              QStringList({"Localizando Viagem Faturada", "Viagem Faturada não encontrada", "Enviando Viagem Faturada",
                           "Viagem Faturada enviada com sucesso", "Localizando Entrega: 203", "Entrega não encontrada",
                           "Enviando Entrega", "Entrega do pedido: 203", "Entrega enviada com sucesso",
                           "Localizando Entrega: 202", "Entrega não encontrada", "Enviando Entrega"}));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Nota Fiscal Documento: 6003 Série: 2")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Item Nota Fiscal: 633")));
    EXPECT_EQ(s(linhas.last()), "Notas Fiscal Concluída");
    // Token entries are filtered out so that the first four rows are the trip and its deliveries.
    // The trip's entry has an empty key, which COALESCE also gives for a NULL; the deliveries
    // carry their order numbers.
    EXPECT_EQ(s(texto(QStringLiteral("SELECT GROUP_CONCAT(IDENTIFICADOR || '/' || COALESCE(CHAVE, ''), ';') FROM "
                                     "(SELECT * FROM KAVRO_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR NOT LIKE 'Atualiza%' "
                                     "ORDER BY ID_INTEGRACAO_LOG LIMIT 4)"))),
              "Confirmação de Envio de Viagem Faturada Concluído INCLUSÃO/;Confirmação de Envio de Entrega Concluído "
              "INCLUSÃO/203;Confirmação de Envio de Entrega Concluído INCLUSÃO/202;Confirmação de Envio de Entrega "
              "Concluído INCLUSÃO/201");
}

TEST_F(Ravex, RetomadaEnviaSoOQueFaltaEDepoisCancela) {
    // Delivery 9002 is order 203 and 9010 its invoice 63, the last one in the walk, so the failure
    // hits the first of its three items.
    servico.falha("POST", "/ravex/viagemfaturada/9001/entrega/9002/notafiscal/9010/item", 1,
                  RespostaRoteiro::texto(500, "{\"success\":false}"));
    painel().executaBotao(BotaoPainel::Envia);
    // Each id is stored as its answer arrives, so the work before the failure is kept. Items 631
    // to 633 have none, since the run ends at the first failed item.
    EXPECT_EQ(ids(),
              "9001 | 201=9004 202=9003 203=9002 | 61=9005 62=9008 63=9010 | "
              "611=9006 612=9007 621=9009 631=- 632=- 633=-");
    EXPECT_TRUE(saida.textos(CorLog::vermelho)
                    .last()
                    .startsWith(QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - ")));

    recomeca();
    painel_->executaBotao(BotaoPainel::Envia);
    // The trip and the deliveries are looked up again even though their ids are stored, but
    // nothing that has an id is posted. Only the three items left over are sent.
    EXPECT_THAT(pedidos(), ElementsAre("GET viagemfaturada/identificador/800",
                                       "GET viagemfaturada/9001/entrega/pontoreferencia/PR-42",
                                       "GET viagemfaturada/9001/entrega/pontoreferencia/PR-41",
                                       "GET viagemfaturada/9001/entrega/pontoreferencia/PR-40",
                                       "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item",
                                       "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item",
                                       "POST viagemfaturada/9001/entrega/9002/notafiscal/9010/item"));
    // The result equals an uninterrupted run: the counter goes on at 9011, so the failed call used
    // up no number.
    EXPECT_EQ(ids(),
              "9001 | 201=9004 202=9003 203=9002 | 61=9005 62=9008 63=9010 | "
              "611=9006 612=9007 621=9009 631=9011 632=9012 633=9013");
    EXPECT_THAT(saida.textos(CorLog::destaque), ::testing::Contains("Viagem já está integrado com Ravex"));
    EXPECT_THAT(saida.textos(CorLog::destaque),
                ::testing::Contains("Entrega do pedido: 201 já está integrado com Ravex"));
    EXPECT_THAT(saida.textos(CorLog::destaque),
                ::testing::Contains("Item Nota Fiscal: 611 já está integrado com Ravex"));

    // Cancelled at Ravex: every id forgotten, in one go.
    recomeca();
    painel_->executaBotao(BotaoPainel::Cancela);
    EXPECT_THAT(pedidos(), ElementsAre("PUT viagemfaturada/9001/cancelar"));
    EXPECT_EQ(corpo("PUT viagemfaturada/9001/cancelar"), "{\"motivoId\":20020}");
    // One comparison covers all four tables, so an id left behind at any level would show.
    EXPECT_EQ(ids(), "- | 201=- 202=- 203=- | 61=- 62=- 63=- | 611=- 612=- 621=- 631=- 632=- 633=-");
    EXPECT_THAT(saida.textos(CorLog::verde), ElementsAre("Viagem Faturada cancelada com sucesso"));
}

TEST_F(Ravex, RespostasSemSucessoNaViagemNaEntregaENoCancelamento) {
    auto& p = painel();
    // The trip refused: red answer, nothing walked.
    servico.falha("POST", "/ravex/viagemfaturada", 1,
                  RespostaRoteiro::texto(200, "{\"success\":false,\"message\":\"sem veículo\"}"));
    // The refusal comes with HTTP 200, so it is the success member, not the code, that has to stop
    // the run.
    p.executaBotao(BotaoPainel::Envia);
    EXPECT_EQ(pedidos().back(), "POST viagemfaturada");
    EXPECT_EQ(s(saida.linhas.back().texto), "{\"success\":false,\"message\":\"sem veículo\"}");
    // The first character is the trip's part of ids(). With no id stored, the next Envia below
    // posts the trip again.
    EXPECT_EQ(ids().substr(0, 1), "-");

    // A delivery refused: the walk ends there, no invoice.
    recomeca();
    // The refused trip used up no number, so the one accepted in this round is 9001 and the path
    // can be written in advance.
    servico.falha("POST", "/ravex/viagemfaturada/9001/entrega", 1, RespostaRoteiro::texto(200, "{\"success\":false}"));
    p.executaBotao(BotaoPainel::Envia);
    EXPECT_EQ(pedidos().back(), "POST viagemfaturada/9001/entrega");
    EXPECT_EQ(s(saida.linhas.back().texto), "{\"success\":false}");
    EXPECT_EQ(servico.quantos("notafiscal"), 0);

    // A delivery accepted without an id: the invoices of the others go, its own does not.
    recomeca();
    // The trip already has its id, so this run goes straight to the deliveries, and the scripted
    // answer meets the first of them, order 203.
    servico.falha("POST", "/ravex/viagemfaturada/9001/entrega", 1, RespostaRoteiro::texto(200, "{\"success\":true}"));
    p.executaBotao(BotaoPainel::Envia);
    EXPECT_EQ(s(saida.linhas.back().texto), "Atenção! Nota Fiscal Documento: 6003 sem entrega integrada com Ravex");
    // Invoices 61 and 62 are sent. Invoice 63 belongs to order 203, and without a delivery id its
    // address could not be built.
    EXPECT_EQ(servico.quantos("notafiscal"), 2);

    // Cancellations not confirmed keep every id.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = 'E1'"));
    // Taken after every order was given a delivery id, including 203, which had none, so a wrongly
    // cleared id would change the text for any of them.
    const std::string antes = ids();
    recomeca();
    servico.falha("PUT", "/ravex/viagemfaturada/9001/cancelar", 1, RespostaRoteiro::texto(200, "{\"success\":false}"));
    p.executaBotao(BotaoPainel::Cancela);
    EXPECT_THAT(saida.textos(CorLog::vermelho), ElementsAre("{\"success\":false}"));
    recomeca();
    servico.falha("PUT", "/ravex/viagemfaturada/9001/cancelar", 1, RespostaRoteiro::texto(404, "{\"message\":\"?\"}"));
    p.executaBotao(BotaoPainel::Cancela);
    // A 404 ends differently from success false: no red line is shown, yet the ids are kept all
    // the same.
    EXPECT_TRUE(saida.textos(CorLog::vermelho).isEmpty());
    // Compared once after both attempts, since an id cleared by either of them would still be
    // missing here.
    EXPECT_EQ(ids(), antes);
}

TEST_F(Ravex, RomaneioQueNaoEViagemFaturadaParaAntesDeQualquerChamada) {
    auto& p = painel();
    // Each step first undoes the one before, so exactly one reason applies at a time:
    // transshipment, cancelled, then a return. For the last, one returned note is enough to bar
    // the whole load.
    for (const char* sql :
         {"UPDATE KAVRO_VEN.ROMANEIO SET TRANSBORDO_CARGA = 1",
          "UPDATE KAVRO_VEN.ROMANEIO SET TRANSBORDO_CARGA = 0, SITUACAO = 'C'",
          "UPDATE KAVRO_VEN.ROMANEIO SET SITUACAO = 'A'; INSERT INTO KAVRO_MAT.NOTA_DEVOLUCAO VALUES (1, 72)"}) {
        recomeca();
        // The third step holds two statements, and they are executed one by one.
        for (const QString& parte : QString::fromLatin1(sql).split(u';')) host.executa(parte);
        for (BotaoPainel b : {BotaoPainel::Envia, BotaoPainel::Cancela}) {
            p.executaBotao(b);
            // Looks at everything the peer received instead of pedidos(), which hides the login,
            // so it proves that not even a login was sent.
            EXPECT_TRUE(par.recebidas().empty()) << sql;
            EXPECT_EQ(s(saida.linhas.back().texto),
                      "Atenção! Romaneio não disponível para viagem faturada (cancelado, "
                      "transbordo ou com devolução).");
        }
    }
}

// The billed trip's answer lost with a run killed before its id was
// stored: the next "Envia" finds the trip by its identifier, keeps its id and
// walks on with its deliveries; the service holds one trip.
TEST_F(Ravex, ViagemInterrompidaAntesDoIdNaoEEnviadaDuasVezes) {
    // The SQL text picks the write that would store the trip's id, the moment when the service
    // already has the trip and the database does not know it yet.
    ASSERT_TRUE(apoio::morreNoTrecho(host.pasta(), 1, 800, QStringLiteral("SET ID_VIAGEM_MONITORAMENTO ="), 1,
                                     apoio::RelogioTeste::agora()));
    EXPECT_EQ(servico.quantos("viagem"), 1);
    EXPECT_EQ(ids().substr(0, 1), "-");

    recomeca();
    painel().executaBotao(BotaoPainel::Envia);
    EXPECT_EQ(servico.quantos("viagem"), 1);
    EXPECT_EQ(pedidos()[0], "GET viagemfaturada/identificador/800");
    // The second call is already a delivery lookup, so no POST of the trip lies between. The
    // lookup by identifier supplied the 9001 in its address.
    EXPECT_EQ(pedidos()[1], "GET viagemfaturada/9001/entrega/pontoreferencia/PR-42");
    // The trip kept its number and the rest was created in the usual order, so the ids are those
    // of a run that was never interrupted.
    EXPECT_EQ(ids(), entregue);
    EXPECT_THAT(saida.textos(CorLog::destaque), ::testing::Contains("Viagem já está integrado com Ravex"));
    // No intent row may be left once the trip's id is stored and the walk is finished.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_INTENCAO")).toInt(), 0);
}

}  // namespace
