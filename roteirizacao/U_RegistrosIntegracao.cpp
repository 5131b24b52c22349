#include "roteirizacao/U_RegistrosIntegracao.h"

#include "base/U_RotinasBD.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/Conversoes.h"
#include "roteirizacao/U_ArquivoRemessa.h"
#include "roteirizacao/U_ExportacaoGenerica.h"

namespace {

const QString BRANCO = QStringLiteral(" ");
const QString NUMERO_GENERICO = QStringLiteral("000000000.000000");

QString texto(const bd::TQuery& lista, const char* coluna) {
    return roteirizacao::SemQuebras(lista.FieldByName(QString::fromLatin1(coluna)).AsString());
}

QString numero(const bd::TQuery& lista, const char* coluna) {
    return rtl::FormatFloat(NUMERO_GENERICO, lista.FieldByName(QString::fromLatin1(coluna)).AsFloat());
}

// Updates the row, inserts it when the update touched none; inside the
// caller's transaction, which makes them both or neither.
void atualizaOuInsere(bd::Instrucao& atualiza, bd::Instrucao& insere) {
    if (atualiza.executa() == 0) insere.executa();
}

}  // namespace

TPedidoRoteirizador PedidoRoteirizadorDaLinha(const bd::TQuery& lista) {
    TPedidoRoteirizador p;
    p.idCliente = PreencheEsquerda(texto(lista, "CODIGO_CLIENTE"), BRANCO, 15);
    p.numeroPedido = PreencheEsquerda(texto(lista, "SEQUENCIAL_PEDIDO"), BRANCO, 15);
    p.pedidoInativo = PreencheDireita(texto(lista, "PEDIDO_INATIVO"), BRANCO, 1);
    p.peso = numero(lista, "TOTAL_PESO");
    p.volume = numero(lista, "TOTAL_QTDE");
    p.situacaoPedido = texto(lista, "SITUACAO");
    p.situacaoIntegracao = QStringLiteral("E");
    return p;
}

TClienteRoteirizador ClienteRoteirizadorDaLinha(const bd::TQuery& lista) {
    TClienteRoteirizador c;
    c.id = PreencheEsquerda(texto(lista, "CODIGO_CLIENTE"), BRANCO, 15);
    c.nome = PreencheDireita(texto(lista, "RAZAO_SOCIAL"), BRANCO, 60);
    c.endereco = PreencheDireita(texto(lista, "ENDERECO"), BRANCO, 50);
    c.cidade = PreencheDireita(texto(lista, "CIDADE"), BRANCO, 30);
    c.estado = PreencheDireita(texto(lista, "ESTADO"), BRANCO, 20);
    c.cep = PreencheEsquerda(texto(lista, "CEP"), BRANCO, 10);
    c.telefone = PreencheEsquerda(texto(lista, "TELEFONE"), BRANCO, 20);
    c.fax = PreencheEsquerda(texto(lista, "FAX"), BRANCO, 20);
    return c;
}

TPedidoRoadnet PedidoRoadnetDaLinha(const bd::TQuery& lista) {
    TPedidoRoadnet p;
    p.numeroPedido = PreencheEsquerda(texto(lista, "SEQUENCIAL_PEDIDO"), BRANCO, 15);
    p.codigoCliente = texto(lista, "CODIGO_CLIENTE");
    p.codigoRepresentante = texto(lista, "CODIGO_REPRESENTANTE");
    p.nomeRepresentante = texto(lista, "REPRESENTANTE");
    p.peso = lista.FieldByName(QStringLiteral("TOTAL_PESO")).AsFloat();
    p.quantidade = lista.FieldByName(QStringLiteral("TOTAL_QTDE")).AsFloat();
    p.valor = lista.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat();
    p.dataEntrega = lista.FieldByName(QStringLiteral("DATA_ENTREGA")).AsDateTime();
    p.situacaoPedido = texto(lista, "SITUACAO");
    p.situacaoIntegracao = QStringLiteral("E");
    return p;
}

void RegistrosRoteirizador::adicionaLinha(const bd::TQuery& lista) {
    pedidos.push_back(PedidoRoteirizadorDaLinha(lista));
    TClienteRoteirizador cliente = ClienteRoteirizadorDaLinha(lista);
    if (codigosClientes.contains(cliente.id)) return;
    codigosClientes.insert(cliente.id);
    clientes.push_back(std::move(cliente));
}

void GravaPedidoIntegracao(const std::vector<PedidoIntegrado>& pedidos, const QString& NomeArquivo) {
    // Prepared once for the run and bound by position: a query object per
    // order would cost more than the order's own rows.
    bd::Instrucao atualiza(bd::NomeBancoModulo(), QStringLiteral(
        "UPDATE KAVRO_VEN.PEDIDO_INTEGRACAO\n"
        "   SET SITUACAO_PEDIDO = ?2, SITUACAO_INTEGRACAO = ?3, NOME_ARQUIVO = ?4\n"
        " WHERE SEQUENCIAL_PEDIDO = ?1"));
    bd::Instrucao insere(bd::NomeBancoModulo(), QStringLiteral(
        "INSERT INTO KAVRO_VEN.PEDIDO_INTEGRACAO\n"
        "  (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO)\n"
        "VALUES (?5, ?1, ?2, ?3, ?4)"));
    const QString nome = NomeArquivo.left(100);
    atualiza.ligaTexto(4, nome);
    insere.ligaTexto(4, nome);
    // The run's records are one commit: each commit over the schema files
    // costs its disk syncs, and a failure leaves none of the run recorded.
    bd::TransacaoGuard transacao(bd::BancoDoModulo());
    for (const PedidoIntegrado& p : pedidos) {
        const qint64 chave = proximaChave(QStringLiteral("KAVRO_VEN.SQ_PEDIDO_INTEGRACAO"));
        const qint64 pedido = p.numeroPedido.trimmed().toLongLong();
        for (bd::Instrucao* q : {&atualiza, &insere})
            q->ligaInteiro(1, pedido).ligaTexto(2, p.situacaoPedido).ligaTexto(3, p.situacaoIntegracao);
        insere.ligaInteiro(5, chave);
        atualizaOuInsere(atualiza, insere);
    }
    transacao.Commit();
}

void GravaClienteIntegracao(const std::vector<TClienteRastreador>& clientes, const QString& NomeArquivo) {
    bd::Instrucao atualiza(bd::NomeBancoModulo(), QStringLiteral(
        "UPDATE KAVRO_VEN.CLIENTE_INTEGRACAO\n"
        "   SET SITUACAO_INTEGRACAO = ?2, NOME_ARQUIVO = ?3\n"
        " WHERE CODIGO_CLIENTE = ?1"));
    bd::Instrucao insere(bd::NomeBancoModulo(), QStringLiteral(
        "INSERT INTO KAVRO_VEN.CLIENTE_INTEGRACAO\n"
        "  (ID_CLIENTE_INTEGRACAO, CODIGO_CLIENTE, SITUACAO_INTEGRACAO, NOME_ARQUIVO)\n"
        "VALUES (?4, ?1, ?2, ?3)"));
    atualiza.ligaTexto(3, NomeArquivo);
    insere.ligaTexto(3, NomeArquivo);
    bd::TransacaoGuard transacao(bd::BancoDoModulo());  // one commit, as the orders'
    for (const TClienteRastreador& c : clientes) {
        const qint64 chave = proximaChave(QStringLiteral("KAVRO_VEN.SQ_CLIENTE_INTEGRACAO"));
        for (bd::Instrucao* q : {&atualiza, &insere})
            q->ligaInteiro(1, c.CNPJ.trimmed().toLongLong()).ligaTexto(2, c.situacaoIntegracao);
        insere.ligaInteiro(4, chave);
        atualizaOuInsere(atualiza, insere);
    }
    transacao.Commit();
}
