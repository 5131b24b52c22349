#include "roteirizacao/U_RegistrosIntegracao.h"

#include <QHash>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/Conversoes.h"
#include "roteirizacao/CamposRemessa.h"
#include "roteirizacao/U_ExportacaoGenerica.h"

namespace {

const QString BRANCO = QStringLiteral(" ");
const QString NUMERO_GENERICO = QStringLiteral("000000000.000000");

QString texto(const bd::TQuery& lista, const char* coluna) {
    return roteirizacao::semQuebras(lista.FieldByName(QString::fromLatin1(coluna)).AsString());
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

TPedidoRoteirizador pedidoRoteirizadorDaLinha(const bd::TQuery& lista) {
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

TClienteRoteirizador clienteRoteirizadorDaLinha(const bd::TQuery& lista) {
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

TPedidoRoadnet pedidoRoadnetDaLinha(const bd::TQuery& lista) {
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
    pedidos.push_back(pedidoRoteirizadorDaLinha(lista));
    TClienteRoteirizador cliente = clienteRoteirizadorDaLinha(lista);
    if (codigosClientes.contains(cliente.id)) return;
    codigosClientes.insert(cliente.id);
    clientes.push_back(std::move(cliente));
}

void GravaPedidoIntegracao(const std::vector<PedidoIntegrado>& pedidos, const QString& NomeArquivo) {
    // The run's records are one commit: each commit over the schema files
    // costs its disk syncs, and a failure leaves none of the run recorded.
    bd::TransacaoGuard transacao(bd::bancoDoModulo());
    // Every record draws its key, in list order. An order that comes twice
    // keeps its first record's key (its row exists from that record on) and
    // takes its last record's values, as record after record would leave it.
    const std::vector<qint64> chaves = SequenciaModulo(QStringLiteral("KAVRO_VEN.SQ_PEDIDO_INTEGRACAO"))
                                           .proximasChaves(static_cast<qsizetype>(pedidos.size()));
    bd::LinhasMemoria linhas(4);  // order, situation, integration situation, key
    linhas.reserva(static_cast<qsizetype>(pedidos.size()));
    struct Ultimo {
        const PedidoIntegrado* registro;
        qint64 chave;
    };
    std::vector<qint64> ordem;
    QHash<qint64, Ultimo> porPedido;
    ordem.reserve(pedidos.size());
    porPedido.reserve(static_cast<qsizetype>(pedidos.size()));
    for (size_t i = 0; i < pedidos.size(); ++i) {
        const PedidoIntegrado& p = pedidos[i];
        const qint64 chave = chaves[i];
        const qint64 pedido = p.numeroPedido.trimmed().toLongLong();
        auto it = porPedido.find(pedido);
        if (it == porPedido.end()) {
            porPedido.insert(pedido, {&p, chave});
            ordem.push_back(pedido);
        } else {
            it->registro = &p;
        }
    }
    for (qint64 pedido : ordem) {
        const Ultimo& u = porPedido[pedido];
        linhas.linha()
            .inteiro(pedido)
            .texto(u.registro->situacaoPedido)
            .texto(u.registro->situacaoIntegracao)
            .inteiro(u.chave);
    }
    if (!linhas.vazia()) {
        // The existing rows updated, then the missing ones inserted: one
        // statement each for the whole run.
        const QString nome = NomeArquivo.left(100);
        bd::Instrucao(bd::nomeBancoModulo(),
                      QStringLiteral("UPDATE KAVRO_VEN.PEDIDO_INTEGRACAO\n"
                                     "   SET SITUACAO_PEDIDO = L.C1, SITUACAO_INTEGRACAO = L.C2, NOME_ARQUIVO = ?2\n"
                                     "  FROM kavro_linhas(?1) AS L\n"
                                     " WHERE PEDIDO_INTEGRACAO.SEQUENCIAL_PEDIDO = L.C0"))
            .ligaLinhas(1, linhas)
            .ligaTexto(2, nome)
            .executa();
        bd::Instrucao(
            bd::nomeBancoModulo(),
            QStringLiteral(
                "INSERT INTO KAVRO_VEN.PEDIDO_INTEGRACAO\n"
                "  (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO)\n"
                "SELECT L.C3, L.C0, L.C1, L.C2, ?2 FROM kavro_linhas(?1) AS L\n"
                " WHERE NOT EXISTS (SELECT 1 FROM KAVRO_VEN.PEDIDO_INTEGRACAO I WHERE I.SEQUENCIAL_PEDIDO = L.C0)"))
            .ligaLinhas(1, linhas)
            .ligaTexto(2, nome)
            .executa();
    }
    transacao.Commit();
}

void GravaClienteIntegracao(const std::vector<TClienteRastreador>& clientes, const QString& NomeArquivo) {
    bd::Instrucao atualiza(bd::nomeBancoModulo(), QStringLiteral("UPDATE KAVRO_VEN.CLIENTE_INTEGRACAO\n"
                                                                 "   SET SITUACAO_INTEGRACAO = ?2, NOME_ARQUIVO = ?3\n"
                                                                 " WHERE CODIGO_CLIENTE = ?1"));
    bd::Instrucao insere(bd::nomeBancoModulo(),
                         QStringLiteral("INSERT INTO KAVRO_VEN.CLIENTE_INTEGRACAO\n"
                                        "  (ID_CLIENTE_INTEGRACAO, CODIGO_CLIENTE, SITUACAO_INTEGRACAO, NOME_ARQUIVO)\n"
                                        "VALUES (?4, ?1, ?2, ?3)"));
    atualiza.ligaTexto(3, NomeArquivo);
    insere.ligaTexto(3, NomeArquivo);
    bd::TransacaoGuard transacao(bd::bancoDoModulo());  // one commit, as the orders'
    const std::vector<qint64> chaves = SequenciaModulo(QStringLiteral("KAVRO_VEN.SQ_CLIENTE_INTEGRACAO"))
                                           .proximasChaves(static_cast<qsizetype>(clientes.size()));
    for (size_t i = 0; i < clientes.size(); ++i) {
        const TClienteRastreador& c = clientes[i];
        const qint64 chave = chaves[i];
        for (bd::Instrucao* q : {&atualiza, &insere})
            q->ligaInteiro(1, c.CNPJ.trimmed().toLongLong()).ligaTexto(2, c.situacaoIntegracao);
        insere.ligaInteiro(4, chave);
        atualizaOuInsere(atualiza, insere);
    }
    transacao.Commit();
}
