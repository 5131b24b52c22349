/*
 * Walks the order query once and builds two delimited files side by side: each order that becomes
 * a line of the first file also pulls its items into the second. The two line functions only
 * format the current row of a query, while the export function opens the order query, feeds both
 * files and reports the result. The item file is written out after the last order.
 */
#include "roteirizacao/U_ExportacaoRoadnetPedidos.h"

#include "base/U_RotinasTexto.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Conversoes.h"
#include "roteirizacao/CamposRemessa.h"
#include "roteirizacao/ExecucaoExportacao.h"
#include "roteirizacao/U_ArquivoRemessa.h"

namespace roteirizacao {

namespace {

QString texto(const bd::TQuery& q, const char* coluna) { return q.FieldByName(QString::fromLatin1(coluna)).AsString(); }

// A number the query gives as text with a decimal point, with a comma.
QString comVirgula(const bd::TQuery& q, const char* coluna) { return TrocaCaractere(texto(q, coluna), u'.', u','); }

// Three decimals and thousands grouping, in the module's separators of the moment.
QString pesoCco(const bd::TQuery& q) {
    // With a comma for decimals and a point for thousands in force, 1234.5 becomes "1.234,500".
    return rtl::FormatFloat(QStringLiteral(",0.000"), q.FieldByName(QStringLiteral("PESO_CCO")).AsFloat());
}

}  // namespace

QString linhaPedidoRoadnet(const bd::TQuery& q) {
    return linhaDelimitada({texto(q, "SEQUENCIAL_PEDIDO"), texto(q, "CODIGO_CLIENTE"), texto(q, "CODIGO_REPRESENTANTE"),
                            texto(q, "NOME_REPRESENTANTE"), comVirgula(q, "TOTAL_PESO"), pesoCco(q),
                            comVirgula(q, "TOTAL_QTDE")});
}

QString linhaItemRoadnet(const bd::TQuery& q, int numero) {
    return linhaDelimitada({texto(q, "SEQUENCIAL_PEDIDO"), texto(q, "CODIGO_PRODUTO"), comVirgula(q, "PESO_BRUTO"),
                            pesoCco(q), comVirgula(q, "QUANTIDADE_CAIXA"), QString::number(numero)});
}

}  // namespace roteirizacao

QString ExportaPedidosRoadnet(const QString& Caminho, int CodigoEmpresa, bd::TQuery& Pedidos, bd::TQuery& Itens,
                              roteirizacao::ProgressoExportacao& progresso) {
    using namespace roteirizacao;
    QString nome;
    executaExportacao(QStringLiteral("pedidos"), {&Pedidos, &Itens}, progresso, [&] {
        abreConsultaEmpresa(Pedidos, CodigoEmpresa);
        ArquivoRemessa arquivoPedidos(Caminho, QStringLiteral("Pedido"));
        ArquivoRemessa arquivoItens(Caminho, QStringLiteral("Produto"));
        ItensDosPedidos itens(Itens, CodigoEmpresa);
        int numeroItem = 1;
        // The counter lives outside the callback and is not reset between orders: an order with 2
        // items followed by one with 3 gives the numbers 1 to 5.
        gravaLinhasConsulta(Pedidos, arquivoPedidos, progresso, [&](const bd::TQuery& pedido) {
            itens.percorre(
                pedido, [&](const bd::TQuery& item) { arquivoItens.adiciona(linhaItemRoadnet(item, numeroItem++)); });
            return linhaPedidoRoadnet(pedido);
        });
        nome = arquivoPedidos.nome();
        // gravaLinhasConsulta was given only the order file, so the item file needs its own write,
        // before the message that announces both.
        arquivoItens.grava();
        progresso.esconde();
        progresso.mensagem(roteirizacao::TipoMensagem::Informacao, QStringLiteral("Arquivos gerados com sucesso!"));
    });
    return nome;
}
