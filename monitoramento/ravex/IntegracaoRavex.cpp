/*
 * Sends orders and vehicles to Ravex as chains of calls, each one a copy of a constant row from
 * tabela() that is filled from the open queries and run by the console's executa.
 * OperacaoEnviaPedido walks the selected orders and takes each through client type, state, city,
 * client, products, order and items, skipping what already has a Ravex id; OperacaoEnviaCarga does
 * the same for fleet type, carrier and vehicle. The steps share the query members and the
 * current-key fields, so the key must be set and the query reopened before a step that reads an id
 * stored by an earlier one. Both runs start with the parameter check and the authentication, and a
 * false from a step the run checks ends the whole run.
 */
#include "monitoramento/ravex/IntegracaoRavex.h"

#include <QLocale>
#include <set>

#include "monitoramento/ConsoleIntegracao.h"
#include "monitoramento/ravex/ConsultasRavex.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace monitoramento {

namespace {

// openQuerys compares against these two values; with another process name or layout it returns
// without touching the queries.
const QString ENVIA_PEDIDO = QStringLiteral("EnviaPedidoRavex");
const QString LAYOUT_RAVEX = QStringLiteral("X");

// Gives empty text when the query is closed or has no row, so a body can be built from a missing
// record without reading a field that is not there.
QString numero(const bd::TQuery& q, const char* campo) {
    if (!q.Active() || q.IsEmpty()) return QString();
    return numeroRavex(q.FieldByName(QLatin1String(campo)));
}

// A null key stands for "no row" and can be bound as a parameter or used as a destination key.
// Unlike numero, this does not check that the query is active, so open it first.
rtl::Variant chaveDe(const bd::TQuery& q, const char* campo) {
    return q.IsEmpty() ? rtl::Variant::Null() : q.FieldByName(QLatin1String(campo)).AsVariant();
}

// Table, column that receives the Ravex id, and key column. Both are shared by a sending and its
// update, so the two operations write to the same place.
constexpr Destino CLIENTE{"KAVRO_FIN.CLIENTE", "ID_INTEGRACAO_RAVEX", "CODIGO_CLIENTE"};
constexpr Destino EQUIPAMENTO{"KAVRO_FRO.EQUIPAMENTO", "ID_INTEGRACAO_RAVEX", "CODIGO_EQUIPAMENTO"};

// The Ravex calls of the order and vehicle sendings, one row each.
struct Tabela {
    // A row holds only what is the same for each call. The body, the destination key and the parts
    // that depend on the record are added by the sending method on its own copy.
    Operacao grupoReferencia{
        .passo = QStringLiteral("Enviando Tipo de Cliente..."),
        .rotulo = QStringLiteral("enviarGrupoReferencia"),
        .campoRetorno = QStringLiteral("data"),
        .destino = {"KAVRO_FIN.TIPO_CLIENTE", "ID_INTEGRACAO_RAVEX", "CODIGO_TIPO_CLIENTE"},
        .textoSucesso = QStringLiteral("Tipo de Cliente enviado com sucesso..."),
        .registro = {.identificador = QStringLiteral("Confirmação de Envio do Grupo de Referência Concluído")},
        .identificadorPendente = QStringLiteral("Envio de Grupo de Referência Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
    // Not found is no failure: a notice, and the run goes on.
    Operacao estado{
        .passo = QStringLiteral("Buscando Estado..."),
        .rotulo = QStringLiteral("ObterEstado"),
        .abortaSemRecurso = false,
        .metodo = "GET",
        .statusNaRecusa = true,
        .textoSucesso = QStringLiteral("Estado encontrado com sucesso..."),
        .registro = {.identificador = QStringLiteral("ObterEstado")},
        .recusa = Recusa::aviso,
        .textoRecusa = QStringLiteral("Estado não encontrada"),
        .identificadorPendente = QStringLiteral("Localiza ObterEstado Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no ObterEstado - "),
        .conselho = VERIFIQUE_CONSOLE,
        .naFalha = {.erro = true, .fim = NaFalha::Fim::falso},
    };
    // No destination here, nor in the state row: obtemLocalizacao picks the client or the delivery
    // place for each order and sets the table, column and key together.
    Operacao cidade{
        .passo = QStringLiteral("Buscando Cidade..."),
        .passoAposVerificacao = true,
        .rotulo = QStringLiteral("ObterCidade"),
        .abortaSemRecurso = false,
        .metodo = "GET",
        .statusNaRecusa = true,
        .textoSucesso = QStringLiteral("Cidade encontrado com sucesso..."),
        .registro = {.identificador = QStringLiteral("ObterCidade")},
        .recusa = Recusa::aviso,
        .textoRecusa = QStringLiteral("Cidade não encontrada"),
        .identificadorPendente = QStringLiteral("Localiza Entrega Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Localiza Entrega - "),
        .conselho = VERIFIQUE_CONSOLE,
        .naFalha = {.erro = true, .fim = NaFalha::Fim::falso},
    };
    // The rows with chaveRetornada are the ones whose sending methods leave op.chave unset: this
    // one, its update and the order. Keep the two in step when changing either.
    Operacao pontoReferencia{
        .passo = QStringLiteral("Enviando Ponto de Referencia..."),
        .rotulo = QStringLiteral("enviarPontoReferencia"),
        .campoRetorno = QStringLiteral("data"),
        .destino = CLIENTE,
        .textoSucesso = QStringLiteral("Ponto de Referência enviado com sucesso..."),
        .registro = {.identificador = QStringLiteral("Envio de Ponto de Referência Concluído"), .chaveRetornada = true},
        .identificadorPendente = QStringLiteral("Envio de Ponto de Referência Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Envio do Ponto de Referência - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
    // The pending identifier is missing from this row because alterarPontoReferencia computes it
    // for each call.
    Operacao alteraPontoReferencia{
        .passo = QStringLiteral("Alterando Ponto de Referência..."),
        .rotulo = QStringLiteral("AlterarPontoReferencia"),
        .metodo = "PUT",
        .destino = CLIENTE,
        .textoSucesso = QStringLiteral("Ponto de Referência alterado com sucesso..."),
        .registro = {.identificador = QStringLiteral("Update de Ponto de Referência Concluído"),
                     .chaveRetornada = true},
        .textoFalha = QStringLiteral("Atenção! Falha na Alteração do Ponto de Referência - "),
    };
    // The step and success texts are left out because they carry the product's number;
    // enviarProdutos writes them on its copy.
    Operacao produto{
        .rotulo = QStringLiteral("enviarProdutos"),
        .campoRetorno = QStringLiteral("data"),
        .destino = {"KAVRO_VEN.PRODUTO", "ID_INTEGRACAO_RAVEX", "SEQUENCIAL_PRODUTO"},
        .registro = {.identificador = QStringLiteral("Envio de Produto Concluído")},
        .identificadorPendente = QStringLiteral("Envio de Produto Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Envio do Produto - "),
        .conselho = VERIFIQUE_CONSOLE,
        .naFalha = {.fim = NaFalha::Fim::falso},
    };
    // There is no success text for the order call itself: the walk prints the success line once
    // the items are counted too.
    Operacao pedido{
        .passo = QStringLiteral("Enviando Pedido"),
        .rotulo = QStringLiteral("enviarPedido"),
        .campoRetorno = QStringLiteral("data"),
        .destino = {"KAVRO_VEN.PEDIDO", "ID_INTEGRACAO_RAVEX", "SEQUENCIAL_PEDIDO"},
        .registro = {.identificador = QStringLiteral("Confirmação de Envio do Pedido Concluído"),
                     .chaveRetornada = true},
        .identificadorPendente = QStringLiteral("Envio de Pedido Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Envio do Pedido - "),
        .conselho = VERIQUE_CONSOLE,
        .naFalha = {.fim = NaFalha::Fim::falso},
    };
    // As with the product, the texts that name the item are filled by enviarItensPedido, along
    // with the order id that goes into the resource.
    Operacao itemPedido{
        .rotulo = QStringLiteral("enviarItensPedido"),
        .campoRetorno = QStringLiteral("data"),
        .destino = {"KAVRO_VEN.ITEM_PEDIDO", "ID_INTEGRACAO_RAVEX", "SEQUENCIAL_ITEM_PEDIDO"},
        .registro = {.identificador = QStringLiteral("Confirmação de Envio de Itens do Pedido Concluído")},
        .identificadorPendente = QStringLiteral("Envio de Itens do Pedido Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - "),
        .conselho = VERIFIQUE_CONSOLE,
        .naFalha = {.fim = NaFalha::Fim::falso},
    };
    Operacao tipoVeiculo{
        .passo = QStringLiteral("Enviando Tipo Veículo..."),
        .rotulo = QStringLiteral("enviarTipoVeiculo"),
        .campoRetorno = QStringLiteral("data"),
        .destino = {"KAVRO_FRO.TIPO_FROTA", "ID_INTEGRACAO_RAVEX", "CODIGO_TIPO"},
        .textoSucesso = QStringLiteral("Tipo Veículo enviado com sucesso..."),
        .registro = {.identificador = QStringLiteral("Envio de Tipo Veículo Concluído")},
        .identificadorPendente = QStringLiteral("Envio de Tipo Veículo Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Envio do Tipo Veículo - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
    // Not found is no failure: the vehicle then goes with no carrier.
    Operacao transportadora{
        .passo = QStringLiteral("Localizando Transportadora..."),
        .rotulo = QStringLiteral("localizarTransportadora"),
        .metodo = "GET",
        .statusNaRecusa = true,
        .destino = {"KAVRO_FRO.PROPRIETARIO", "ID_INTEGRACAO_RAVEX", "CODIGO_PROPRIETARIO"},
        .textoSucesso = QStringLiteral("Atualização Transportadora enviado com sucesso..."),
        .identificadorPendente = QStringLiteral("Consulta de Transportadora Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na Consulta da Transportadora - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
    Operacao veiculo{
        .passo = QStringLiteral("Enviando Veículo"),
        .rotulo = QStringLiteral("enviarVeiculo"),
        .campoRetorno = QStringLiteral("data"),
        .destino = EQUIPAMENTO,
        .textoSucesso = QStringLiteral("Veículo enviado com sucesso..."),
        .identificadorPendente = QStringLiteral("Envio de Veículo Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Envio do Veículo - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
    // Same destination as the vehicle sending, but a PUT; alterarVeiculoRavex supplies the suffix
    // and a shorter body.
    Operacao alteraVeiculo{
        .passo = QStringLiteral("Enviando Atualização Veículo..."),
        .rotulo = QStringLiteral("alterarVeiculo"),
        .metodo = "PUT",
        .campoRetorno = QStringLiteral("data"),
        .destino = EQUIPAMENTO,
        .textoSucesso = QStringLiteral("Veículo enviado com sucesso..."),
        .identificadorPendente = QStringLiteral("Atualização de Veículo Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na Atualização do Veículo - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
};

// Built on the first call, so it does not depend on the start-up order of constants defined
// elsewhere. It is shared and constant: take a copy of the row before filling it, as the sending
// methods do, or one record's values would have to live in the table.
const Tabela& tabela() {
    static const Tabela t;
    return t;
}

// The reference point's fields, in Ravex's order, from the order's row.
rede::Json corpoPontoReferencia(const bd::TQuery& q) {
    rede::Json corpo = rede::Json::object();
    corpo["codigo"] = numero(q, "codigo_cliente");
    corpo["tipoPessoa"] = "F";
    corpo["cnPjCpf"] = q.campoTexto("cgc");
    corpo["numeroIdentificacao"] = q.campoTexto("inscricao_estadual");
    corpo["nome"] = q.campoTexto("razao_social");
    corpo["telefone"] = q.campoTexto("TELEFONE");
    corpo["email"] = q.campoTexto("e_mail");
    corpo["contato"] = q.campoTexto("contato");
    corpo["endereco"] = q.campoTexto("ENDERECO");
    corpo["complemento"] = "";
    corpo["bairro"] = q.campoTexto("BAIRRO");
    corpo["cep"] = q.campoTexto("CEP");
    corpo["latitude"] = numero(q, "latitude");
    corpo["longitude"] = numero(q, "longitude");
    // cidadeId is left out on purpose of this shared body: enviarPontoReferencia adds it after
    // checking that the city has an id, while the update sends the body without it.
    corpo["grupoReferenciaId"] = q.campoTexto("grupoReferenciaId");
    return corpo;
}

}  // namespace

QString numeroRavex(const bd::TField& campo) {
    if (campo.IsNull()) return QString();
    if (campo.DataType() == bd::TFieldType::ftString) {
        // A number kept as text: its decimal comma becomes a point.
        QString t = campo.AsString();
        bool ok = false;
        // The conversion is only a test, made on a copy because replace changes the string in
        // place. Text that parses keeps its own digits, so "12,50" becomes "12.50" and not "12.5";
        // "1.234,56" turns into "1.234.56", fails the test and goes back unchanged.
        QLocale::c().toDouble(QString(t).replace(u',', u'.'), &ok);
        if (!ok) return t;
        return t.replace(u',', u'.');
    }
    // The shortest form that still reads back as the same double: 12.5 gives "12.5" and 3.0 gives
    // "3". The 'f' format keeps large values out of exponent notation.
    return QLocale::c().toString(campo.AsFloat(), 'f', QLocale::FloatingPointShortest);
}

QString dataRavex(const bd::TField& campo) {
    if (campo.IsNull()) return QString();
    // Nothing here shifts the time; the Z is a plain suffix, so 14:30 ends as "T14:30:00.000Z".
    return campo.AsDateTime().paraQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

// Only gives each query its statement; opening waits until the parameters are known. The console
// is kept by reference and must outlive this object.
IntegracaoRavex::IntegracaoRavex(ConsoleIntegracao& console) : console_(console) {
    bd::consultaNoModulo(Q_Pedido, sqlPedidoRavex());
    bd::consultaNoModulo(Q_ValidaClienteRavex, sqlValidaClienteRavex());
    bd::consultaNoModulo(Q_ItemPedido, sqlItemPedidoRavex());
    bd::consultaNoModulo(Q_Peso, sqlPesoRavex());
    bd::consultaNoModulo(Q_PedidoIntegracao, sqlPedidoIntegracaoRavex());
    bd::consultaNoModulo(Q_TipoVeiculo, sqlTipoVeiculoRavex());
    bd::consultaNoModulo(Q_Veiculo, sqlVeiculoRavex());
}

// ---------------------------------------------------------------------------
// Order sending

void IntegracaoRavex::openQuerys(const QString& vProcesso) {
    // On a mismatch the queries keep whatever rows they had, and the caller gets no sign of it.
    if (console_.layout() != LAYOUT_RAVEX || vProcesso != ENVIA_PEDIDO) return;
    Q_Pedido.Close();
    Q_Pedido.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
    // The order number travels as a double and is turned back into an integer here, which is exact
    // up to 2^53.
    Q_Pedido.ParamByName(QStringLiteral("sequencial_pedido")).SetAsLargeInt(qint64(sequencialPedido));
    Q_Pedido.Open();
    Q_ValidaClienteRavex.Close();
    // The client comes from the order row just opened, so Q_Pedido has to be opened first. With no
    // order row the key is null.
    Q_ValidaClienteRavex.ParamByName(QStringLiteral("codigo_cliente")).SetValue(chaveDe(Q_Pedido, "codigo_cliente"));
    Q_ValidaClienteRavex.Open();
    if (Q_ValidaClienteRavex.IsEmpty()) return;
    // Read by position: the first column must stay the client code and the second the client type.
    // Both are later used as keys of the rows that receive Ravex ids, so reordering the select
    // would send those ids to the wrong records.
    codigoCliente = Q_ValidaClienteRavex.Fields(0).AsFloat();
    sequencialTipoCliente = Q_ValidaClienteRavex.Fields(1).AsFloat();
}

// Called twice for each order: once to find the products to send, and again once the product and
// order ids are stored, since the item bodies read both.
void IntegracaoRavex::abreItens(qint64 pedido) {
    Q_ItemPedido.Close();
    Q_ItemPedido.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
    Q_ItemPedido.ParamByName(QStringLiteral("sequencial_pedido")).SetAsLargeInt(pedido);
    Q_ItemPedido.Open();
}

// The returned text is empty on each path; the outcome shows in the console lines and in the
// stored ids. A failed step also leaves the orders after the current one unsent, and what was
// stored before it stays for the next run.
QString IntegracaoRavex::OperacaoEnviaPedido(double AIdAPI, const QString& AIntegracao) {
    if (!console_.validaParametrizacao(AIntegracao)) return {};
    if (!console_.autentica(AIdAPI, QStringLiteral("Authenticate"))) return {};

    // The orders are chosen by the numbers placed in CLAUSULA_IN under key 1 before the run.
    // EXISTS yields an order once even if its number is listed twice, which a join would not.
    bd::ConsultaModulo pedidos(QStringLiteral(
        "SELECT P.SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO P\n"
        "WHERE EXISTS (SELECT 1 FROM KAVRO.CLAUSULA_IN C WHERE C.CHAVE = 1 AND C.NUMERO = P.SEQUENCIAL_PEDIDO)\n"
        "ORDER BY P.SEQUENCIAL_PEDIDO"));
    pedidos.Open();
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next()) {
        const qint64 pedido = pedidos.Fields(0).AsLargeInt();
        // Must be set before openQuerys, which reads it to find the order.
        sequencialPedido = double(pedido);
        const QString numeroPedido = QString::number(pedido);
        console_.linha(QStringLiteral("Integrando Pedido ") + numeroPedido + QStringLiteral("..."), CorLog::preto);

        openQuerys(ENVIA_PEDIDO);
        if (Q_ValidaClienteRavex.campoNuloOuVazio("tipo_cliente_integracao_ravex") &&
            !enviarGrupoReferencia(AIdAPI, QStringLiteral("enviarGrupoReferencia")))
            return {};

        // Reopened so that a client type id stored just above is visible in the rows the next
        // steps use.
        openQuerys(ENVIA_PEDIDO);
        if (Q_Pedido.campoNuloOuVazio("id_cidade_Ravex")) {
            if (Q_Pedido.campoNuloOuVazio("id_uf_ravex")) {
                if (!ObterEstado(AIdAPI, QStringLiteral("obterEstado"))) return {};
                // The city lookup needs the state id just stored.
                openQuerys(ENVIA_PEDIDO);
            }
            // Tested again because the rows may have been reopened since the first test. A city
            // that is not found passes this point with a notice; enviarPontoReferencia is where a
            // client without a city id is stopped.
            if (Q_Pedido.campoNuloOuVazio("id_cidade_Ravex") && !ObterCidade(AIdAPI, QStringLiteral("obterCidade")))
                return {};
        } else {
            console_.linha(QStringLiteral("Cidade e Estado já parametrizados..."), CorLog::preto);
        }

        if (Q_ValidaClienteRavex.campoNuloOuVazio("cliente_integracao_ravex")) {
            // The city id was stored after the last reopening. Without this one,
            // enviarPontoReferencia would still see an empty id_cidade_Ravex and abort.
            openQuerys(ENVIA_PEDIDO);
            if (!enviarPontoReferencia(AIdAPI, QStringLiteral("enviarPontoReferencia"))) return {};
        }

        // A product several items share goes once; the items read its stored id.
        abreItens(pedido);
        // The open item rows do not show ids stored during this loop. If two items share product
        // 50 and it has no id yet, both rows look unsent: the first sends it and records 50, the
        // second finds 50 in the set and is skipped.
        std::set<qint64> produtosEnviados;
        for (Q_ItemPedido.First(); !Q_ItemPedido.Eof(); Q_ItemPedido.Next()) {
            const qint64 produto = Q_ItemPedido.FieldByName(QStringLiteral("sequencial_produto")).AsLargeInt();
            // enviarProdutos takes the product's key from this member and the other values from
            // the current item row, so the two must refer to the same item.
            sequencialProduto = double(produto);
            if (!Q_ItemPedido.campoNuloOuVazio("prod_integracao_ravex") || produtosEnviados.count(produto)) continue;
            if (!enviarProdutos(AIdAPI, QStringLiteral("enviarProdutos"))) return {};
            produtosEnviados.insert(produto);
        }

        // Brings in the client's Ravex id, which the order body sends as pontoReferenciaId and
        // which may have been stored only moments ago.
        openQuerys(ENVIA_PEDIDO);
        if (Q_Pedido.campoNuloOuVazio("ped_integracao_ravex") && !enviarPedido(AIdAPI, QStringLiteral("enviarPedido")))
            return {};

        abreItens(pedido);
        int contador = 0;
        // Read from the first row, where the query stands after opening. An order without items
        // gives 0, which equals the untouched counter, so it is marked as sent below.
        const int total =
            Q_ItemPedido.IsEmpty() ? 0 : Q_ItemPedido.FieldByName(QStringLiteral("total_registro")).AsInteger();
        // Cleared for each order, or a mark made for the previous one would stop this order from
        // being marked.
        marcado_ = false;
        for (Q_ItemPedido.First(); !Q_ItemPedido.Eof(); Q_ItemPedido.Next()) {
            sequencialItemPedido = Q_ItemPedido.FieldByName(QStringLiteral("sequencial_item_pedido")).AsFloat();
            // The last item's call marks the order as sent with its own id.
            ultimoItem_ = Q_ItemPedido.RecNo() == Q_ItemPedido.RecordCount();
            if (Q_ItemPedido.campoNuloOuVazio("item_integracao_ravex") &&
                !enviarItensPedido(AIdAPI, QStringLiteral("enviarItensPedido")))
                return {};
            // Counts the items skipped for already having an id as well. With three items, two of
            // them sent in an earlier run, the counter still reaches 3 and matches the total.
            ++contador;
        }
        // Cleared after the loop so that a later item sending outside this walk does not mark an
        // order.
        ultimoItem_ = false;
        if (contador == total) {
            // Covers the orders whose last item made no call, because it already had its id or
            // because there are no items; otherwise the mark was made while that item's id was
            // being stored.
            if (!marcado_) marcaPedidoEnviado(pedido);
            console_.linha(QStringLiteral("Pedido ") + numeroPedido + QStringLiteral(" integrado com sucesso..."),
                           CorLog::verde);
        }
        console_.linha(QString(36, u'.'), CorLog::preto);
    }
    return {};
}

void IntegracaoRavex::marcaPedidoEnviado(qint64 pedido) {
    ConsoleIntegracao::UnidadeChamada unidade;  // the last item's, when it runs in one
    // Tells the walk that the mark has been handled, so it is not made a second time after the
    // loop.
    marcado_ = true;
    Q_PedidoIntegracao.Close();
    Q_PedidoIntegracao.ParamByName(QStringLiteral("sequencial_pedido")).SetAsLargeInt(pedido);
    Q_PedidoIntegracao.Open();
    // An existing record is moved to 'E' or, if already there, left as it is, so repeating the
    // call adds no second row. Each way out confirms the unit; an exception leaves it unconfirmed.
    if (!Q_PedidoIntegracao.IsEmpty()) {
        if (Q_PedidoIntegracao.campoTexto("situacao_integracao") == QLatin1String("E")) return unidade.confirma();
        bd::ConsultaModulo atualiza(
            QStringLiteral("UPDATE KAVRO_VEN.PEDIDO_INTEGRACAO SET SITUACAO_INTEGRACAO = 'E'\n"
                           "WHERE ID_PEDIDO_INTEGRACAO = :id_pedido_integracao"));
        atualiza.ParamByName(QStringLiteral("id_pedido_integracao"))
            .SetValue(chaveDe(Q_PedidoIntegracao, "id_pedido_integracao"));
        atualiza.ExecSQL();
        unidade.confirma();
        return;
    }
    // Only reached when the order has no integration record, so a new id is drawn and the row is
    // born already as 'E'.
    const qint64 id = console_.sequencia(QStringLiteral("KAVRO_VEN.SQ_PEDIDO_INTEGRACAO"));
    bd::ConsultaModulo insere(QStringLiteral(
        "INSERT INTO KAVRO_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO,\n"
        "    SITUACAO_INTEGRACAO, NOME_ARQUIVO)\n"
        "VALUES (:id_pedido_integracao, :sequencial_pedido, 'F', 'E', 'API')"));
    insere.ParamByName(QStringLiteral("id_pedido_integracao")).SetAsLargeInt(id);
    insere.ParamByName(QStringLiteral("sequencial_pedido")).SetAsLargeInt(pedido);
    insere.ExecSQL();
    unidade.confirma();
}

bool IntegracaoRavex::enviarGrupoReferencia(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().grupoReferencia;
    op.corpo = rede::textoJson({{"nome", Q_ValidaClienteRavex.campoTexto("descricao_tipo_cliente")}});
    // The client type whose row receives the returned id, as loaded by the last openQuerys.
    op.chaveDestino = rtl::Variant(sequencialTipoCliente);
    op.chave = Q_ValidaClienteRavex.campoTexto("tipo_cliente_integracao_ravex");  // as read before the send
    return console_.executa(AIdAPI, ARecurso, op);
}

// The state or the city id, onto the record the address comes from.
bool IntegracaoRavex::obtemLocalizacao(double AIdAPI, const QString& ARecurso, bool estado) {
    Operacao op = estado ? tabela().estado : tabela().cidade;
    // The resource's placeholders differ by lookup: the state is searched by abbreviation and
    // country, the city by its name within a state's Ravex id. That is why the state has to be
    // resolved and reread before the city.
    if (estado)
        op.substituicoes = {{QStringLiteral(":sigla"), Q_Pedido.campoTexto("UF")},
                            {QStringLiteral(":pais"), QStringLiteral("Brasil")}};
    else
        op.substituicoes = {{QStringLiteral(":estadoId"), Q_Pedido.campoTexto("id_uf_ravex")},
                            {QStringLiteral(":nome"), Q_Pedido.campoTexto("cidade")}};
    // The delivery place counts only when the row says the address came from it and its key is
    // present. A row marked "localEntrega" with key 7 stores the id on delivery place 7; the same
    // mark with an empty key falls back to the client.
    const bool local = Q_Pedido.campoTexto("identificaUF") == QLatin1String("localEntrega") &&
                       !Q_Pedido.campoNuloOuVazio("sequencial_local_entrega");
    const char* coluna = estado ? "ID_UF_RAVEX" : "ID_CIDADE_RAVEX";
    op.destino = local ? Destino{"KAVRO_FIN.LOCAL_ENTREGA", coluna, "SEQUENCIAL_LOCAL_ENTREGA"}
                       : Destino{"KAVRO_FIN.CLIENTE", coluna, "CODIGO_CLIENTE"};
    // The table above and this key depend on the same flag and must change together, or the id
    // would land on an unrelated record with the same number.
    op.chaveDestino = chaveDe(Q_Pedido, local ? "sequencial_local_entrega" : "codigo_cliente");
    // The order number, although the row updated is the client's or the delivery place's.
    op.chave = Q_Pedido.campoTexto("sequencial_pedido");
    return console_.executa(AIdAPI, ARecurso, op);
}

bool IntegracaoRavex::ObterEstado(double AIdAPI, const QString& ARecurso) {
    return obtemLocalizacao(AIdAPI, ARecurso, true);
}

bool IntegracaoRavex::ObterCidade(double AIdAPI, const QString& ARecurso) {
    return obtemLocalizacao(AIdAPI, ARecurso, false);
}

bool IntegracaoRavex::enviarPontoReferencia(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().pontoReferencia;
    if (Q_Pedido.campoNuloOuVazio("id_cidade_Ravex")) {
        // Stopped before any call, with a failure state of its own.
        console_.linha(op.passo, CorLog::preto);
        // The sent text is empty because no request was built.
        console_.falha(
            {.status = 999, .recurso = op.rotulo, .envio = QString(), .identificador = op.identificadorPendente});
        console_.linha(QStringLiteral("cidadeId não encontrada, verifique se a cidade informada do cliente possui "
                                      "cadastro na plataforma Ravex e envie novamente."),
                       CorLog::vermelho);
        // Leaves by exception, not by returning false, so the walk's own check on this method is
        // not reached and the remaining steps and orders do not run.
        rtl::Abort();
    }
    rede::Json corpo = corpoPontoReferencia(Q_Pedido);
    corpo["cidadeId"] = Q_Pedido.campoTexto("id_cidade_Ravex");
    op.corpo = rede::textoJson(corpo);
    // Set by openQuerys from the client query, not read from the order row used for the body; both
    // must belong to the same order.
    op.chaveDestino = rtl::Variant(codigoCliente);
    return console_.executa(AIdAPI, ARecurso, op);
}

bool IntegracaoRavex::alterarPontoReferencia(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().alteraPontoReferencia;
    // The record to change is named by its Ravex id in the suffix, so the client must already have
    // been sent and Q_Pedido reread since.
    op.sufixos = {Q_Pedido.campoTexto("pontoReferenciaId")};
    op.corpo = rede::textoJson(corpoPontoReferencia(Q_Pedido));
    op.chaveDestino = rtl::Variant(codigoCliente);
    op.identificadorPendente = console_.chaveRomaneio();
    return console_.executa(AIdAPI, ARecurso, op);
}

// Works on the item row the cursor stands on; the caller moves the cursor and sets
// sequencialProduto before calling.
bool IntegracaoRavex::enviarProdutos(double AIdAPI, const QString& ARecurso) {
    const QString produto = rtl::FloatToStr(sequencialProduto);
    Operacao op = tabela().produto;
    op.passo = QStringLiteral("Enviando Produto: ") + produto;
    op.textoSucesso = QStringLiteral("Produto: ") + produto + QStringLiteral(" enviado com sucesso!");
    rede::Json corpo = rede::Json::object();
    corpo["codigo"] = Q_ItemPedido.campoTexto("codigo_produto");
    corpo["descricao"] = Q_ItemPedido.campoTexto("descricao");
    corpo["unidade"] = Q_ItemPedido.campoTexto("unidade_medida_indea");
    corpo["pesoLiquido"] = numero(Q_ItemPedido, "peso_liquido");
    corpo["pesoBruto"] = numero(Q_ItemPedido, "peso_bruto");
    op.corpo = rede::textoJson(corpo);
    // The returned id goes to the product, not to the item, so later orders with the same product
    // find it and skip the sending.
    op.chaveDestino = rtl::Variant(sequencialProduto);
    op.chave = produto;
    return console_.executa(AIdAPI, ARecurso, op);
}

bool IntegracaoRavex::enviarPedido(double AIdAPI, const QString& ARecurso) {
    const qint64 pedido = qint64(sequencialPedido);
    // The order's weight is the sum of its products' weights.
    Q_Peso.Close();
    Q_Peso.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
    Q_Peso.ParamByName(QStringLiteral("sequencial_pedido")).SetAsLargeInt(pedido);
    Q_Peso.Open();
    // Rows of 10.25 and 4.5 give 14.75, written "14.75"; an order with no rows gives "0.00". The
    // text is formatted in the C locale so that the point does not depend on the workstation.
    double peso = 0;
    for (Q_Peso.First(); !Q_Peso.Eof(); Q_Peso.Next())
        peso += QLocale::c().toDouble(Q_Peso.FieldByName(QStringLiteral("peso_bruto")).AsString());
    const QString pesoTexto = QLocale::c().toString(peso, 'f', 2);
    // Checks for a row before looking up the field, so a missing order gives empty dates.
    auto data = [this](const char* campo) {
        return Q_Pedido.IsEmpty() ? QString() : dataRavex(Q_Pedido.FieldByName(QLatin1String(campo)));
    };

    Operacao op = tabela().pedido;
    rede::Json corpo = rede::Json::object();
    corpo["numero"] = numero(Q_Pedido, "sequencial_pedido");
    corpo["estimativaEntrega"] = data("data_entrega");
    corpo["dataPedido"] = data("data_emissao");
    // The gross and net fields carry the same total.
    corpo["pesoBruto"] = pesoTexto;
    corpo["pesoLiquido"] = pesoTexto;
    corpo["valorPedido"] = numero(Q_Pedido, "valor");
    corpo["observacoes"] = Q_Pedido.campoTexto("observacao");
    // The unit comes from the console's parameters, not from the order.
    corpo["unidadeId"] = console_.parametro(QStringLiteral("ID_EMPRESA_RAVEX"));
    corpo["pontoReferenciaId"] = Q_Pedido.campoTexto("pontoReferenciaId");
    op.corpo = rede::textoJson(corpo);
    op.chaveDestino = rtl::Variant(pedido);
    return console_.executa(AIdAPI, ARecurso, op);
}

bool IntegracaoRavex::enviarItensPedido(double AIdAPI, const QString& ARecurso) {
    const QString item = rtl::FloatToStr(sequencialItemPedido);
    Operacao op = tabela().itemPedido;
    op.passo = QStringLiteral("Enviando Item: ") + item;
    op.textoSucesso = QStringLiteral("Itens do Pedido: ") + item + QStringLiteral(" enviado com sucesso...");
    // The item is tied to its order through the resource, not the body. This id and produtoId
    // below come from the item row, which is why the walk reopens the items after sending the
    // products and the order.
    op.substituicoes = {{QStringLiteral(":id_pedido"), Q_ItemPedido.campoTexto("ped_integracao_ravex")}};
    rede::Json corpo = rede::Json::object();
    corpo["quantidade"] = numero(Q_ItemPedido, "quantidade");
    corpo["valorUnitario"] = numero(Q_ItemPedido, "valor_unitario");
    corpo["produtoId"] = Q_ItemPedido.campoTexto("prod_integracao_ravex");
    op.corpo = rede::textoJson(corpo);
    op.chaveDestino = rtl::Variant(sequencialItemPedido);
    op.chave = item;
    // Only the last item carries this callback, so the order is marked when that item's id is
    // stored, not at the first success. The order number is captured by value and the returned id
    // is not used.
    if (ultimoItem_)
        op.armazena = [this, pedido = qint64(sequencialPedido)](const QString&) { marcaPedidoEnviado(pedido); };
    return console_.executa(AIdAPI, ARecurso, op);
}

// ---------------------------------------------------------------------------
// Vehicle sending

QString IntegracaoRavex::OperacaoEnviaCarga(double AIdAPI, const QString& AIntegracao) {
    // codigoVeiculo must be set before the call; it is the only input that selects the vehicle.
    if (!console_.validaParametrizacao(AIntegracao)) return {};
    if (!console_.autentica(AIdAPI, QStringLiteral("Authenticate"))) return {};

    // Both queries look at the same vehicle, but they are opened at different moments below.
    for (bd::TQuery* q : {&Q_TipoVeiculo, &Q_Veiculo})
        q->ParamByName(QStringLiteral("codigo_equipamento")).SetAsLargeInt(codigoVeiculo);
    Q_TipoVeiculo.Close();
    Q_TipoVeiculo.Open();
    if (Q_TipoVeiculo.campoNuloOuVazio("tipoVeiculoId") &&
        !enviarTipoVeiculo(AIdAPI, QStringLiteral("enviarTipoVeiculo")))
        return {};

    // Opened only after the fleet type step, so that the vehicle row can show the type id that
    // step has just stored.
    Q_Veiculo.Close();
    Q_Veiculo.Open();
    // Cleared for each run, since without a CNPJ_CPF no lookup takes place to set it.
    existeTransportadora = false;
    if (!Q_Veiculo.campoNuloOuVazio("CNPJ_CPF")) {
        if (!localizarTransportadora(AIdAPI, QStringLiteral("localizarTransportadora"))) return {};
        if (!existeTransportadora) console_.linha(QStringLiteral("Transportadora não localizada"), CorLog::destaque);
    }
    // A carrier that was found, or a vehicle that already has its Ravex id, ends the run without
    // this call. The result is not checked because no step follows.
    if (!existeTransportadora && Q_Veiculo.campoNuloOuVazio("equipamentoId"))
        enviarVeiculoRavex(AIdAPI, QStringLiteral("enviarVeiculo"));
    return {};
}

bool IntegracaoRavex::enviarTipoVeiculo(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().tipoVeiculo;
    rede::Json corpo = rede::Json::object();
    corpo["nome"] = Q_TipoVeiculo.campoTexto("nome");
    corpo["peso"] = numero(Q_TipoVeiculo, "peso");
    corpo["cubagem"] = numero(Q_TipoVeiculo, "cubagem");
    corpo["tara"] = numero(Q_TipoVeiculo, "tara");
    // This field and the next are fixed values, not read from the fleet type.
    corpo["descricao"] = "";
    corpo["ehCavalo"] = false;
    op.corpo = rede::textoJson(corpo);
    op.chaveDestino = chaveDe(Q_TipoVeiculo, "codigo_tipo");
    op.chave = Q_TipoVeiculo.campoTexto("codigo_tipo");
    return console_.executa(AIdAPI, ARecurso, op);
}

bool IntegracaoRavex::localizarTransportadora(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().transportadora;
    // The carrier is searched by its document number, which the caller has checked is not empty.
    op.sufixos = {Q_Veiculo.campoTexto("CNPJ_CPF")};
    op.chaveDestino = chaveDe(Q_Veiculo, "codigo_proprietario");
    op.chave = Q_Veiculo.campoTexto("codigo_proprietario");
    // The assignment is also the returned value: it sets the flag and reports success in one
    // expression.
    op.aoSucesso = [this](const Resposta&) { return existeTransportadora = true; };
    // True here means the step went well, not that a carrier exists; that is told by the flag.
    // Returning the flag instead would make a carrier that is not found look like a failed step to
    // the caller.
    op.aoRecusar = [this](const Resposta&) {
        existeTransportadora = false;
        return true;
    };
    return console_.executa(AIdAPI, ARecurso, op);
}

bool IntegracaoRavex::enviarVeiculoRavex(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().veiculo;
    rede::Json corpo = rede::Json::object();
    // The carrier and type ids come from the vehicle row as it was when opened, not from the
    // answers of this run's calls.
    corpo["transportadoraId"] = Q_Veiculo.campoTexto("transportadorid");
    corpo["tipoVeiculoId"] = Q_Veiculo.campoTexto("tipoVeiculoId");
    corpo["frota"] = Q_Veiculo.campoTexto("frota");
    corpo["placa"] = Q_Veiculo.campoTexto("placa");
    corpo["peso"] = numero(Q_Veiculo, "peso");
    corpo["cubagem"] = numero(Q_Veiculo, "cubagem");
    corpo["tara"] = numero(Q_Veiculo, "tara");
    corpo["eixos"] = Q_Veiculo.campoTexto("tipo_rodado");
    corpo["spot"] = false;
    corpo["estrangeiro"] = false;
    op.corpo = rede::textoJson(corpo);
    // The same code that selected the row, so the id returns to the vehicle that was read.
    op.chaveDestino = rtl::Variant(codigoVeiculo);
    op.chave = Q_Veiculo.campoTexto("codigo_equipamento");
    return console_.executa(AIdAPI, ARecurso, op);
}

bool IntegracaoRavex::alterarVeiculoRavex(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().alteraVeiculo;
    op.sufixos = {Q_Veiculo.campoTexto("transportadorid")};
    // The field is named after the fleet type, and carries the type's id.
    rede::Json corpo = rede::Json::object();
    // A shorter body than the sending's: plate, axles, carrier and the foreign flag are left out,
    // and spot is true here where the sending has false.
    corpo["tipoVeiculoId"] = Q_Veiculo.campoTexto("tipoVeiculoId");
    corpo["frota"] = Q_Veiculo.campoTexto("frota");
    corpo["peso"] = numero(Q_Veiculo, "peso");
    corpo["cubagem"] = numero(Q_Veiculo, "cubagem");
    corpo["tara"] = numero(Q_Veiculo, "tara");
    corpo["spot"] = true;
    op.corpo = rede::textoJson(corpo);
    // The key comes from the row and not from codigoVeiculo, so the update follows whatever
    // vehicle Q_Veiculo still holds; an empty query gives a null key.
    op.chaveDestino = chaveDe(Q_Veiculo, "codigo_equipamento");
    op.chave = Q_Veiculo.campoTexto("codigo_equipamento");
    return console_.executa(AIdAPI, ARecurso, op);
}

}  // namespace monitoramento
