/*
 * Sends orders and vehicles from the ERP to Ravex and writes the ids it returns back onto the ERP
 * rows. The constructor sets the SQL of the query members; the sending methods read the open rows,
 * describe a request in an OperacaoRecurso and hand it to the form's executaRecurso, with a
 * callback that stores the id. The form's fields, such as vSequencialPedido and vCodigoCliente,
 * and the open queries are the shared state. Later requests carry ids stored by earlier ones, so
 * the order of the steps matters and the queries must be reopened between them. A step whose id is
 * already stored is skipped, except the carrier lookup.
 */
#include "monitoramento/IntegracaoRavex.h"

#include <QLocale>
#include <set>

#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"
#include "roteirizacao/ConsultasRoteirizacao.h"

namespace monitoramento {

namespace {

// openQuerys opens its queries only when it is given this process name and the form's layout
// equals the constant below.
const QString ENVIA_PEDIDO = QStringLiteral("EnviaPedidoRavex");
const QString LAYOUT_RAVEX = QStringLiteral("X");

// Gives an empty string when the query is closed or has no row, so a request body can be built
// without first testing for a row.
QString numero(const bd::TQuery& q, const char* campo) {
    if (!q.Active() || q.IsEmpty()) return QString();
    return numeroRavex(q.FieldByName(QLatin1String(campo)));
}

// toStdString encodes as UTF-8, so accented names keep their letters in the JSON body.
std::string j(const QString& t) { return t.toStdString(); }

// Writes one id Ravex returned onto its ERP row.
void grava(const QString& sql, const QString& id, const rtl::Variant& chave) {
    // The statement passed in must use both parameters, :id_integracao_ravex and :chave. A key
    // that matches no row updates nothing and raises no complaint here.
    bd::ConsultaModulo q(sql);
    q.ParamByName(QStringLiteral("id_integracao_ravex")).SetAsString(id);
    q.ParamByName(QStringLiteral("chave")).SetValue(chave);
    q.ExecSQL();
}

}  // namespace

// Turns a field into number text with a decimal point, whatever the regional settings of the
// machine. Null gives an empty string, not "0", so a missing value stays distinct from a zero.
QString numeroRavex(const bd::TField& campo) {
    if (campo.IsNull()) return QString();
    if (campo.DataType() == bd::TFieldType::ftString) {
        // A number kept as text: its decimal comma becomes a point.
        QString t = campo.AsString();
        bool ok = false;
        // The parse runs on a copy because replace changes the string in place, and the untouched
        // text is still needed when it is not a number. "12,5" parses and becomes "12.5";
        // "1.234,5" would read "1.234.5", fails, and goes back as it came.
        QLocale::c().toDouble(QString(t).replace(u',', u'.'), &ok);
        if (!ok) return t;
        return t.replace(u',', u'.');
    }
    // The C locale writes a point and no group separators, 'f' avoids an exponent, and the
    // shortest precision keeps just the digits needed to read the same double back: 1234.5 gives
    // "1234.5" and 10 gives "10".
    return QLocale::c().toString(campo.AsFloat(), 'f', QLocale::FloatingPointShortest);
}

// Null gives an empty string. A value of 5 March 2024 at 08:30 gives "2024-03-05T08:30:00.000Z".
QString dataRavex(const bd::TField& campo) {
    if (campo.IsNull()) return QString();
    return campo.AsDateTime().paraQDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

// Parameters are bound and the queries opened later, by the methods that use them. The column
// aliases matter: those methods read fields by these names, so renaming one here means changing
// its readers too.
IntegracaoRavex::IntegracaoRavex(IntegracaoMonitoramentoViagens& form) : f_(form) {
    // The order's address, state and city come from its delivery place when
    // it has one (the ids when that place has a state), else from the client.
    const QString local = QStringLiteral("L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL");
    // State, city and their ids share this stricter condition so that the four come from one
    // record. An order whose delivery place has no state takes its address, district and postal
    // code from the place, but state, city and both ids from the client. Mixing the two could look
    // a city up under another record's state.
    const QString localComUf = QStringLiteral("(L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL AND L.UF IS NOT NULL)");
    // Builds a CASE that picks the same column from L or C, so the column must exist under one
    // name in both LOCAL_ENTREGA and CLIENTE.
    auto escolhe = [](const QString& condicao, const char* coluna) {
        return QStringLiteral("CASE WHEN %1 THEN L.%2 ELSE C.%2 END").arg(condicao, QLatin1String(coluna));
    };
    // The client is the one in CODIGO_CLIENTE_REMESSA when the order has it, else CODIGO_CLIENTE,
    // and the ids are later stored on that same client. The left joins keep an order that has no
    // client type or delivery place; a missing client leaves the result empty. The number follows
    // the street after a comma, as in "Rua A, 10", and a null number adds nothing. identificaUF
    // tells armazenaLocalizacao which record supplied state and city, so its condition must stay
    // the same as theirs.
    bd::ConsultaNoModulo(Q_Pedido, QStringLiteral(
        "SELECT P.SEQUENCIAL_PEDIDO AS sequencial_pedido, P.DATA_ENTREGA AS data_entrega,\n"
        "       P.DATA_EMISSAO AS data_emissao, P.VALOR AS valor, P.OBSERVACAO_PEDIDO AS observacao,\n"
        "       C.CODIGO_CLIENTE AS codigo_cliente, C.CGC AS cgc, C.INSCRICAO_ESTADUAL AS inscricao_estadual,\n"
        "       C.RAZAO_SOCIAL AS razao_social,\n"
        "       SUBSTR(\"KAVRO.SO_NUMERO\"(\"KAVRO_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE\"(C.ID_ENTIDADE, NULL)), 1, 20)"
        " AS TELEFONE,\n"
        "       C.E_MAIL AS e_mail, C.CONTATO AS contato,\n"
        "       CASE WHEN %1 THEN COALESCE(L.ENDERECO, '') || CASE WHEN L.NUMERO IS NOT NULL THEN ', ' || L.NUMERO ELSE '' END\n"
        "            ELSE COALESCE(C.ENDERECO, '') || CASE WHEN C.NUMERO IS NOT NULL THEN ', ' || C.NUMERO ELSE '' END\n"
        "       END AS ENDERECO,\n"
        "       COALESCE(%2, ' ') AS BAIRRO,\n"
        "       SUBSTR(\"KAVRO.SO_NUMERO\"(%3), 1, 10) AS CEP,\n"
        "       COALESCE(L.LONGITUDE, C.LONGITUDE, '0') AS longitude, COALESCE(L.LATITUDE, C.LATITUDE, '0') AS latitude,\n"
        "       %4 AS UF, %5 AS cidade,\n"
        "       CASE WHEN %6 THEN 'localEntrega' ELSE 'cliente' END AS identificaUF,\n"
        "       %7 AS id_cidade_Ravex, %8 AS id_uf_ravex,\n"
        "       P.SEQUENCIAL_LOCAL_ENTREGA AS sequencial_local_entrega,\n"
        "       T.ID_INTEGRACAO_RAVEX AS grupoReferenciaId, C.ID_INTEGRACAO_RAVEX AS pontoReferenciaId,\n"
        "       P.ID_INTEGRACAO_RAVEX AS ped_integracao_ravex\n"
        "FROM KAVRO_VEN.PEDIDO P\n"
        "JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
        "LEFT JOIN KAVRO_FIN.TIPO_CLIENTE T ON T.CODIGO_TIPO_CLIENTE = C.CODIGO_TIPO_CLIENTE\n"
        "LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
        "WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido")
                                          .arg(local, escolhe(local, "BAIRRO"), escolhe(local, "CEP"),
                                               escolhe(localComUf, "UF"), escolhe(localComUf, "CIDADE"), localComUf,
                                               escolhe(localComUf, "ID_CIDADE_RAVEX"),
                                               escolhe(localComUf, "ID_UF_RAVEX")));
    // The client type's description names its reference group.
    bd::ConsultaNoModulo(Q_ValidaClienteRavex, QStringLiteral(
        "SELECT C.CODIGO_CLIENTE AS codigo_cliente, C.CODIGO_TIPO_CLIENTE AS sequencial_tipo_cliente,\n"
        "       C.ID_INTEGRACAO_RAVEX AS cliente_integracao_ravex, T.ID_INTEGRACAO_RAVEX AS tipo_cliente_integracao_ravex,\n"
        "       T.DESCRICAO AS descricao_tipo_cliente\n"
        "FROM KAVRO_FIN.CLIENTE C\n"
        "LEFT JOIN KAVRO_FIN.TIPO_CLIENTE T ON T.CODIGO_TIPO_CLIENTE = C.CODIGO_TIPO_CLIENTE\n"
        "WHERE C.CODIGO_CLIENTE = :codigo_cliente"));
    // The rows carry the Ravex ids of order, product and item side by side, so one reopening
    // refreshes what the item request needs. The window count repeats the number of rows on each
    // row, which lets OperacaoEnviaPedido read the total from the first one.
    bd::ConsultaNoModulo(Q_ItemPedido, QStringLiteral(
        "SELECT I.QUANTIDADE AS quantidade, I.VALOR_UNITARIO AS valor_unitario,\n"
        "       I.SEQUENCIAL_ITEM_PEDIDO AS sequencial_item_pedido, I.ID_INTEGRACAO_RAVEX AS item_integracao_ravex,\n"
        "       P.ID_INTEGRACAO_RAVEX AS ped_integracao_ravex, PR.ID_INTEGRACAO_RAVEX AS prod_integracao_ravex,\n"
        "       PR.CODIGO_PRODUTO AS codigo_produto, PR.SEQUENCIAL_PRODUTO AS sequencial_produto,\n"
        "       PR.DESCRICAO AS descricao, PR.UNIDADE_MEDIDA_INDEA AS unidade_medida_indea,\n"
        "       PR.PESO_BRUTO AS peso_bruto, PR.PESO_LIQUIDO AS peso_liquido, PR.PRECO_VENDA AS preco_venda,\n"
        "       COUNT(*) OVER () AS total_registro\n"
        "FROM KAVRO_VEN.PEDIDO P\n"
        "JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido\n"
        "ORDER BY I.SEQUENCIAL_ITEM_PEDIDO"));
    // The weight of an item as the order lists count it.
    bd::ConsultaNoModulo(Q_Peso, QStringLiteral(
        "SELECT PR.CODIGO_PRODUTO AS codigo_produto, SUM(COALESCE(I.QUANTIDADE, 0)) AS caixas,\n"
        "       PRINTF('%.2f', SUM(%1)) AS peso_bruto, 0 AS volume\n"
        "FROM KAVRO_VEN.PEDIDO P\n"
        "JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
        "JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.SEQUENCIAL_PEDIDO = :sequencial_pedido\n"
        "GROUP BY PR.CODIGO_PRODUTO\n"
        "ORDER BY PR.CODIGO_PRODUTO")
                                        .arg(roteirizacao::ExpressaoPesoItem()));
    // marcaPedidoEnviado uses this row to choose between updating and inserting.
    bd::ConsultaNoModulo(Q_PedidoIntegracao, QStringLiteral(
        "SELECT ID_PEDIDO_INTEGRACAO AS id_pedido_integracao, SITUACAO_INTEGRACAO AS situacao_integracao\n"
        "FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = :sequencial_pedido"));

    // Shared by the two vehicle queries, whose SELECT parts end in a line break so that this text
    // can follow directly. The left joins keep a vehicle that has no type or owner, with nulls in
    // those columns.
    const QString juncaoFrota = QStringLiteral(
        "FROM KAVRO_FRO.V_EQUIPAMENTO E\n"
        "LEFT JOIN KAVRO_FRO.TIPO_FROTA T ON T.CODIGO_TIPO = E.CODIGO_TIPO\n"
        "LEFT JOIN KAVRO_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO\n"
        "WHERE E.CODIGO_EQUIPAMENTO = :codigo_equipamento");
    // A fleet type is named by its own description; "peso" is its weight
    // capacity and "cubagem" its cubic one.
    bd::ConsultaNoModulo(Q_TipoVeiculo, QStringLiteral(
        "SELECT PR.CNPJ_CPF AS cnpj_cpf, PR.ID_INTEGRACAO_RAVEX AS transportadorid,\n"
        "       T.ID_INTEGRACAO_RAVEX AS tipoVeiculoId, E.NUMERO_PATRIMONIO AS frota, E.NUMERO_PLACA AS numero_placa,\n"
        "       T.CAPACIDADE_KG AS peso, T.CAPACIDADE_M3 AS cubagem,\n"
        "       (SELECT MAX(O.TARA_KG) FROM KAVRO_FRO.V_EQUIPAMENTO O WHERE O.CODIGO_TIPO = E.CODIGO_TIPO) AS tara,\n"
        "       E.CODIGO_TIPO AS codigo_tipo, T.DESCRICAO AS nome, E.CODIGO_PROPRIETARIO AS codigo_proprietario\n") +
                                                juncaoFrota);
    // Here tara is the vehicle's own, while Q_TipoVeiculo takes the largest of its type.
    // tipo_rodado is 2 for codes '02' and '05' and 3 for the rest, a null code included, since IN
    // is not true for null.
    bd::ConsultaNoModulo(Q_Veiculo, QStringLiteral(
        "SELECT PR.ID_INTEGRACAO_RAVEX AS transportadorid, T.ID_INTEGRACAO_RAVEX AS tipoVeiculoId,\n"
        "       E.NUMERO_PATRIMONIO AS frota, E.NUMERO_PLACA AS placa, T.CAPACIDADE_KG AS peso,\n"
        "       T.CAPACIDADE_M3 AS cubagem, E.TARA_KG AS tara,\n"
        "       CASE WHEN E.TIPO_RODADO IN ('02', '05') THEN 2 ELSE 3 END AS tipo_rodado,\n"
        "       E.CODIGO_PROPRIETARIO AS codigo_proprietario, PR.CNPJ_CPF AS CNPJ_CPF,\n"
        "       E.CODIGO_EQUIPAMENTO AS codigo_equipamento, E.ID_INTEGRACAO_RAVEX AS equipamentoId\n") +
                                            juncaoFrota);
}

// ---------------------------------------------------------------------------
// Order sending

void IntegracaoRavex::btnEnviaPedidosClick() {
    // OperacaoEnviaPedido returns an empty string on each of its paths, so the result says nothing
    // about the outcome and is dropped.
    f_.executaEntrada(Entrada::EnviaPedidos, [this](double AIdAPI, const QString& AIntegracao) {
        OperacaoEnviaPedido(AIdAPI, AIntegracao);
        return true;
    });
}

// Reads the current order and its client afresh, and leaves the client and client type codes on
// the form for the callbacks that store ids. vCodigoEmpresa and vSequencialPedido must be set
// first. It is called again after sends because the open rows do not show ids that separate UPDATE
// statements wrote in the meantime.
void IntegracaoRavex::openQuerys(const QString& vProcesso) {
    // With another layout or process the queries and the form's fields stay as they were.
    if (f_.layoutIntegracao() != LAYOUT_RAVEX || vProcesso != ENVIA_PEDIDO) return;
    Q_Pedido.Close();
    Q_Pedido.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
    Q_Pedido.ParamByName(QStringLiteral("sequencial_pedido")).SetAsFloat(f_.vSequencialPedido);
    Q_Pedido.Open();
    Q_ValidaClienteRavex.Close();
    // With no order row the key is null, and a comparison with null matches nothing, so the client
    // query opens empty and the method ends below.
    Q_ValidaClienteRavex.ParamByName(QStringLiteral("codigo_cliente"))
        .SetValue(Q_Pedido.IsEmpty() ? rtl::Variant::Null() : Q_Pedido.FieldByName(QStringLiteral("codigo_cliente")).AsVariant());
    Q_ValidaClienteRavex.Open();
    if (Q_ValidaClienteRavex.IsEmpty()) return;
    // Read by position: codigo_cliente and sequencial_tipo_cliente must stay the first two columns
    // of that SELECT.
    f_.vCodigoCliente = Q_ValidaClienteRavex.Fields(0).AsFloat();
    f_.vSequencialTipoCliente = Q_ValidaClienteRavex.Fields(1).AsFloat();
}

// Opens the items of the order in vSequencialPedido and puts the cursor back at the start.
// OperacaoEnviaPedido calls it before the products and again before the items.
void IntegracaoRavex::abreItens() {
    Q_ItemPedido.Close();
    Q_ItemPedido.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
    Q_ItemPedido.ParamByName(QStringLiteral("sequencial_pedido")).SetAsFloat(f_.vSequencialPedido);
    Q_ItemPedido.Open();
}

// Runs in order of dependence: the client needs its group and city ids, the order needs the
// client's id, and an item needs the ids of its order and product. A failed step returns from the
// whole method, so the orders after it are not tried, while ids already stored let the next run
// carry on from the step that stopped.
QString IntegracaoRavex::OperacaoEnviaPedido(double AIdAPI, const QString& AIntegracao) {
    if (!f_.ValidaParametrizacao(AIdAPI, AIntegracao)) return {};
    if (!f_.Autenticacao(AIdAPI, QStringLiteral("Authenticate"))) return {};

    // The orders to send are the numbers held in CLAUSULA_IN under key 1, which must be filled
    // beforehand. EXISTS gives an order once even when its number is listed twice.
    bd::ConsultaModulo pedidos(QStringLiteral(
        "SELECT P.SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO P\n"
        "WHERE EXISTS (SELECT 1 FROM KAVRO.CLAUSULA_IN C WHERE C.CHAVE = 1 AND C.NUMERO = P.SEQUENCIAL_PEDIDO)\n"
        "ORDER BY P.SEQUENCIAL_PEDIDO"));
    pedidos.Open();
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next()) {
        // The queries below and the callbacks of the sends take the order from this field, so it
        // must be set before openQuerys.
        f_.vSequencialPedido = pedidos.Fields(0).AsFloat();
        const QString numeroPedido = rtl::FloatToStr(f_.vSequencialPedido);
        f_.linha(QStringLiteral("Integrando Pedido ") + numeroPedido + QStringLiteral("..."), CorLog::preto);

        openQuerys(ENVIA_PEDIDO);
        if (Q_ValidaClienteRavex.campoNuloOuVazio("tipo_cliente_integracao_ravex") &&
            !enviarGrupoReferencia(AIdAPI, QStringLiteral("enviarGrupoReferencia")))
            return {};

        // Picks up the group id just stored, which the client's request carries as
        // grupoReferenciaId.
        openQuerys(ENVIA_PEDIDO);
        // A city id is enough to skip both lookups. With a state id but no city id just the city
        // is looked up; with neither, the state goes first, because ObterCidade searches within a
        // state.
        if (Q_Pedido.campoNuloOuVazio("id_cidade_Ravex")) {
            if (Q_Pedido.campoNuloOuVazio("id_uf_ravex")) {
                if (!ObterEstado(AIdAPI, QStringLiteral("obterEstado"))) return {};
                // The city lookup needs the state id just stored.
                openQuerys(ENVIA_PEDIDO);
            }
            if (Q_Pedido.campoNuloOuVazio("id_cidade_Ravex") && !ObterCidade(AIdAPI, QStringLiteral("obterCidade")))
                return {};
        } else {
            f_.linha(QStringLiteral("Cidade e Estado já parametrizados..."), CorLog::preto);
        }

        if (Q_ValidaClienteRavex.campoNuloOuVazio("cliente_integracao_ravex")) {
            // The city id was stored after the row was last read. Without this reopening
            // enviarPontoReferencia would still see it empty and abort.
            openQuerys(ENVIA_PEDIDO);
            if (!enviarPontoReferencia(AIdAPI, QStringLiteral("enviarPontoReferencia"))) return {};
        }

        // A product several items share goes once; the items read its stored id.
        abreItens();
        // The open item rows keep the null product id they were read with, even after the send has
        // stored one. With two items of product 50, the first sends it and adds 50 to the set; the
        // second still shows no id but finds 50 there and is passed over.
        std::set<qint64> produtosEnviados;
        for (Q_ItemPedido.First(); !Q_ItemPedido.Eof(); Q_ItemPedido.Next()) {
            const qint64 produto = Q_ItemPedido.FieldByName(QStringLiteral("sequencial_produto")).AsLargeInt();
            // enviarProdutos takes its log text and the key of its UPDATE from this field, and the
            // rest from the current row, so the two must refer to the same product.
            f_.vSequencialProduto = double(produto);
            if (!Q_ItemPedido.campoNuloOuVazio("prod_integracao_ravex") || produtosEnviados.count(produto)) continue;
            if (!enviarProdutos(AIdAPI, QStringLiteral("enviarProdutos"))) return {};
            produtosEnviados.insert(produto);
        }

        // Brings in the client's id, which enviarPedido sends as pontoReferenciaId and which was
        // null in this row if the client has only just been sent.
        openQuerys(ENVIA_PEDIDO);
        if (Q_Pedido.campoNuloOuVazio("ped_integracao_ravex") && !enviarPedido(AIdAPI, QStringLiteral("enviarPedido")))
            return {};

        // Opened again because the rows read before the sends lack the order id and any product
        // ids stored since; enviarItensPedido reads both from the row.
        abreItens();
        int contador = 0;
        // The total sits on the rows themselves, so an empty result has nowhere to read it from
        // and counts as 0.
        const int total = Q_ItemPedido.IsEmpty() ? 0 : Q_ItemPedido.FieldByName(QStringLiteral("total_registro")).AsInteger();
        for (Q_ItemPedido.First(); !Q_ItemPedido.Eof(); Q_ItemPedido.Next()) {
            f_.vSequencialItemPedido = Q_ItemPedido.FieldByName(QStringLiteral("sequencial_item_pedido")).AsFloat();
            if (Q_ItemPedido.campoNuloOuVazio("item_integracao_ravex") &&
                !enviarItensPedido(AIdAPI, QStringLiteral("enviarItensPedido")))
                return {};
            // Items that already had an id count too, while a failed send returns before this
            // point. An order of three items with one sent in an earlier run therefore still
            // reaches 3.
            ++contador;
        }
        // An order with no items has 0 on both sides and is marked as sent as well.
        if (contador == total) {
            marcaPedidoEnviado();
            f_.linha(QStringLiteral("Pedido ") + numeroPedido + QStringLiteral(" integrado com sucesso..."), CorLog::verde);
        }
        f_.linha(QString(36, u'.'), CorLog::preto);
    }
    return {};
}

// Leaves the order with a PEDIDO_INTEGRACAO row in situation 'E': a row already there is updated,
// otherwise one is inserted. It relies on vSequencialPedido still being the order just sent.
void IntegracaoRavex::marcaPedidoEnviado() {
    Q_PedidoIntegracao.Close();
    Q_PedidoIntegracao.ParamByName(QStringLiteral("sequencial_pedido")).SetAsFloat(f_.vSequencialPedido);
    Q_PedidoIntegracao.Open();
    if (!Q_PedidoIntegracao.IsEmpty()) {
        // A row already in this situation is left untouched, so sending an order again causes no
        // needless write.
        if (Q_PedidoIntegracao.campoTexto("situacao_integracao") == QLatin1String("E")) return;
        bd::ConsultaModulo atualiza(QStringLiteral(
            "UPDATE KAVRO_VEN.PEDIDO_INTEGRACAO SET SITUACAO_INTEGRACAO = 'E'\n"
            "WHERE ID_PEDIDO_INTEGRACAO = :id_pedido_integracao"));
        atualiza.ParamByName(QStringLiteral("id_pedido_integracao"))
            .SetValue(Q_PedidoIntegracao.FieldByName(QStringLiteral("id_pedido_integracao")).AsVariant());
        atualiza.ExecSQL();
        return;
    }
    // A sequence number is taken only on the insert path, after the update path has returned.
    const double id = f_.Sequence(QStringLiteral("KAVRO_VEN.SQ_PEDIDO_INTEGRACAO"));
    bd::ConsultaModulo insere(QStringLiteral(
        "INSERT INTO KAVRO_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO,\n"
        "    SITUACAO_INTEGRACAO, NOME_ARQUIVO)\n"
        "VALUES (:id_pedido_integracao, :sequencial_pedido, 'F', 'E', 'API')"));
    insere.ParamByName(QStringLiteral("id_pedido_integracao")).SetAsFloat(id);
    insere.ParamByName(QStringLiteral("sequencial_pedido")).SetAsFloat(f_.vSequencialPedido);
    insere.ExecSQL();
}

// Sends the client's type as a reference group, named by its description. Q_ValidaClienteRavex
// must be open on the current client. The other sending methods follow the same pattern: fill the
// OperacaoRecurso, give it a callback that stores the id, and let executaRecurso make the call.
bool IntegracaoRavex::enviarGrupoReferencia(double AIdAPI, const QString& ARecurso) {
    OperacaoRecurso op;
    op.passo = QStringLiteral("Enviando Tipo de Cliente...");
    op.rotulo = QStringLiteral("enviarGrupoReferencia");
    op.corpo["nome"] = j(Q_ValidaClienteRavex.campoTexto("descricao_tipo_cliente"));
    op.campoRetorno = QStringLiteral("data");
    // Copied into the callback, so the UPDATE keeps the key this request was built for whatever
    // happens to the form's field later.
    const double tipo = f_.vSequencialTipoCliente;
    op.armazena = [tipo](const QString& id) {
        grava(QStringLiteral("UPDATE KAVRO_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = :id_integracao_ravex\n"
                             "WHERE CODIGO_TIPO_CLIENTE = :chave"),
              id, rtl::Variant(tipo));
    };
    op.textoSucesso = QStringLiteral("Tipo de Cliente enviado com sucesso...");
    op.identificador = QStringLiteral("Confirmação de Envio do Grupo de Referência Concluído");
    op.chave = Q_ValidaClienteRavex.campoTexto("tipo_cliente_integracao_ravex");  // as read before the send
    op.identificadorPendente = QStringLiteral("Envio de Grupo de Referência Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - ");
    return f_.executaRecurso(AIdAPI, ARecurso, op);
}

// The state and city ids go onto the record the address comes from.
void IntegracaoRavex::armazenaLocalizacao(const char* coluna, const QString& id) {
    // Must agree with the condition behind identificaUF in the constructor. The id has to land on
    // the record whose state and city were looked up, because openQuerys reads it back from that
    // record; stored on the other one, it would still look missing.
    const bool local = Q_Pedido.campoTexto("identificaUF") == QLatin1String("localEntrega") &&
                       !Q_Pedido.campoNuloOuVazio("sequencial_local_entrega");
    const QString sql = local ? QStringLiteral("UPDATE KAVRO_FIN.LOCAL_ENTREGA SET %1 = :id_integracao_ravex "
                                               "WHERE SEQUENCIAL_LOCAL_ENTREGA = :chave")
                              : QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET %1 = :id_integracao_ravex "
                                               "WHERE CODIGO_CLIENTE = :chave");
    // The column name goes into the SQL as text, since a column cannot be bound as a parameter. It
    // must be a fixed name that exists in both tables, as the two callers' literals are.
    grava(sql.arg(QLatin1String(coluna)), id,
          Q_Pedido.FieldByName(local ? QStringLiteral("sequencial_local_entrega") : QStringLiteral("codigo_cliente"))
              .AsVariant());
}

// Looks up the Ravex id of the state and stores it through armazenaLocalizacao. The state is
// Q_Pedido's UF, from the delivery place or the client, and the country is fixed.
bool IntegracaoRavex::ObterEstado(double AIdAPI, const QString& ARecurso) {
    OperacaoRecurso op;
    op.passo = QStringLiteral("Buscando Estado...");
    op.rotulo = QStringLiteral("ObterEstado");
    op.metodo = "GET";
    op.substituicoes = {{QStringLiteral(":sigla"), Q_Pedido.campoTexto("UF")},
                        {QStringLiteral(":pais"), QStringLiteral("Brasil")}};
    op.armazena = [this](const QString& id) { armazenaLocalizacao("ID_UF_RAVEX", id); };
    op.textoSucesso = QStringLiteral("Estado encontrado com sucesso...");
    op.identificador = QStringLiteral("ObterEstado");
    op.chave = Q_Pedido.campoTexto("sequencial_pedido");
    op.identificadorPendente = QStringLiteral("Localiza ObterEstado Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no ObterEstado - ");
    // With the abort flags turned off, a false result is dealt with below: vErro is set and the
    // caller ends the run.
    op.abortaNaFalha = false;
    op.abortaSemRecurso = false;
    op.recusada = [this] {
        f_.linha(QStringLiteral("Estado não encontrada"), CorLog::destaque);
        return true;
    };
    if (f_.executaRecurso(AIdAPI, ARecurso, op)) return true;
    f_.vErro = true;
    return false;
}

// Looks the city up by name within a state, so Q_Pedido must already show id_uf_ravex; the caller
// reopens it after ObterEstado for that reason. Name and state id come from the same record.
bool IntegracaoRavex::ObterCidade(double AIdAPI, const QString& ARecurso) {
    OperacaoRecurso op;
    op.passo = QStringLiteral("Buscando Cidade...");
    op.passoAposVerificacao = true;
    op.rotulo = QStringLiteral("ObterCidade");
    op.metodo = "GET";
    op.substituicoes = {{QStringLiteral(":estadoId"), Q_Pedido.campoTexto("id_uf_ravex")},
                        {QStringLiteral(":nome"), Q_Pedido.campoTexto("cidade")}};
    op.armazena = [this](const QString& id) { armazenaLocalizacao("ID_CIDADE_RAVEX", id); };
    op.textoSucesso = QStringLiteral("Cidade encontrado com sucesso...");
    op.identificador = QStringLiteral("ObterCidade");
    op.chave = Q_Pedido.campoTexto("sequencial_pedido");
    op.identificadorPendente = QStringLiteral("Localiza Entrega Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Localiza Entrega - ");
    op.abortaNaFalha = false;
    op.abortaSemRecurso = false;
    op.recusada = [this] {
        f_.linha(QStringLiteral("Cidade não encontrada"), CorLog::destaque);
        return true;
    };
    if (f_.executaRecurso(AIdAPI, ARecurso, op)) return true;
    f_.vErro = true;
    return false;
}

namespace {

// The reference point's fields, in Ravex's order, from the order's row.
rede::Json corpoPontoReferencia(const bd::TQuery& q) {
    // Shared by the create and the update request. The city is not part of it;
    // enviarPontoReferencia adds cidadeId itself.
    rede::Json corpo = rede::Json::object();
    corpo["codigo"] = j(numero(q, "codigo_cliente"));
    corpo["tipoPessoa"] = "F";
    corpo["cnPjCpf"] = j(q.campoTexto("cgc"));
    corpo["numeroIdentificacao"] = j(q.campoTexto("inscricao_estadual"));
    corpo["nome"] = j(q.campoTexto("razao_social"));
    corpo["telefone"] = j(q.campoTexto("TELEFONE"));
    corpo["email"] = j(q.campoTexto("e_mail"));
    corpo["contato"] = j(q.campoTexto("contato"));
    corpo["endereco"] = j(q.campoTexto("ENDERECO"));
    corpo["complemento"] = "";
    corpo["bairro"] = j(q.campoTexto("BAIRRO"));
    corpo["cep"] = j(q.campoTexto("CEP"));
    // numero gives coordinates held as text a decimal point, so "-23,55" goes out as "-23.55".
    // When neither the place nor the client has a coordinate, the SELECT supplies '0'.
    corpo["latitude"] = j(numero(q, "latitude"));
    corpo["longitude"] = j(numero(q, "longitude"));
    corpo["grupoReferenciaId"] = j(q.campoTexto("grupoReferenciaId"));
    return corpo;
}

}  // namespace

bool IntegracaoRavex::enviarPontoReferencia(double AIdAPI, const QString& ARecurso) {
    const QString passo = QStringLiteral("Enviando Ponto de Referencia...");
    // The request needs cidadeId, so a client whose city has no Ravex id cannot be sent.
    if (Q_Pedido.campoNuloOuVazio("id_cidade_Ravex")) {
        // Stopped before any call, with a failure state of its own.
        f_.linha(passo, CorLog::preto);
        f_.vStatusCode = 999;
        f_.vRecurso = QStringLiteral("enviarPontoReferencia");
        // Emptied so that the JSON of the previous call is not kept alongside this failure.
        f_.vJsonEnvio.clear();
        f_.vIdentificador = QStringLiteral("Envio de Ponto de Referência Pendente");
        f_.linha(QStringLiteral("cidadeId não encontrada, verifique se a cidade informada do cliente possui cadastro na "
                                "plataforma Ravex e envie novamente."),
                 CorLog::vermelho);
        // Abort has to leave the method here, or the code below would go on to send an empty
        // cidadeId.
        rtl::Abort();
    }
    OperacaoRecurso op;
    op.passo = passo;
    op.rotulo = QStringLiteral("enviarPontoReferencia");
    op.corpo = corpoPontoReferencia(Q_Pedido);
    op.corpo["cidadeId"] = j(Q_Pedido.campoTexto("id_cidade_Ravex"));
    op.campoRetorno = QStringLiteral("data");
    // openQuerys took this code from the client row that Q_Pedido points to, so the id is stored
    // on the client whose data is in the body.
    const double cliente = f_.vCodigoCliente;
    op.armazena = [cliente](const QString& id) {
        grava(QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = :id_integracao_ravex "
                             "WHERE CODIGO_CLIENTE = :chave"),
              id, rtl::Variant(cliente));
    };
    op.textoSucesso = QStringLiteral("Ponto de Referência enviado com sucesso...");
    op.identificador = QStringLiteral("Envio de Ponto de Referência Concluído");
    // Set in place of op.chave, which is left unfilled here, in alterarPontoReferencia and in
    // enviarPedido.
    op.chaveRetornada = true;
    op.identificadorPendente = QStringLiteral("Envio de Ponto de Referência Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Ponto de Referência - ");
    return f_.executaRecurso(AIdAPI, ARecurso, op);
}

// Updates an existing reference point: the Ravex id from Q_Pedido goes after the resource, so the
// row must be open and already hold one. The id received is written to the client again through
// the same UPDATE as on creation.
bool IntegracaoRavex::alterarPontoReferencia(double AIdAPI, const QString& ARecurso) {
    OperacaoRecurso op;
    op.passo = QStringLiteral("Alterando Ponto de Referência...");
    op.rotulo = QStringLiteral("AlterarPontoReferencia");
    op.metodo = "PUT";
    op.sufixos = {Q_Pedido.campoTexto("pontoReferenciaId")};
    op.corpo = corpoPontoReferencia(Q_Pedido);
    const double cliente = f_.vCodigoCliente;
    op.armazena = [cliente](const QString& id) {
        grava(QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = :id_integracao_ravex "
                             "WHERE CODIGO_CLIENTE = :chave"),
              id, rtl::Variant(cliente));
    };
    op.textoSucesso = QStringLiteral("Ponto de Referência alterado com sucesso...");
    op.identificador = QStringLiteral("Update de Ponto de Referência Concluído");
    op.chaveRetornada = true;
    op.identificadorPendente = f_.chaveRomaneio();
    op.textoFalha = QStringLiteral("Atenção! Falha na Alteração do Ponto de Referência - ");
    // Drops the advice text, where enviarPedido puts one of its own.
    op.conselho.clear();
    return f_.executaRecurso(AIdAPI, ARecurso, op);
}

// Sends the product of the current Q_ItemPedido row. It runs inside the caller's loop over that
// query, so it must not move the cursor or reopen it.
bool IntegracaoRavex::enviarProdutos(double AIdAPI, const QString& ARecurso) {
    const QString produto = rtl::FloatToStr(f_.vSequencialProduto);
    OperacaoRecurso op;
    op.passo = QStringLiteral("Enviando Produto: ") + produto;
    op.rotulo = QStringLiteral("enviarProdutos");
    // Ravex receives codigo_produto as the code, while the returned id is stored by
    // SEQUENCIAL_PRODUTO. The two keys are not interchangeable.
    op.corpo["codigo"] = j(Q_ItemPedido.campoTexto("codigo_produto"));
    op.corpo["descricao"] = j(Q_ItemPedido.campoTexto("descricao"));
    op.corpo["unidade"] = j(Q_ItemPedido.campoTexto("unidade_medida_indea"));
    op.corpo["pesoLiquido"] = j(numero(Q_ItemPedido, "peso_liquido"));
    op.corpo["pesoBruto"] = j(numero(Q_ItemPedido, "peso_bruto"));
    op.campoRetorno = QStringLiteral("data");
    const double sequencial = f_.vSequencialProduto;
    op.armazena = [sequencial](const QString& id) {
        grava(QStringLiteral("UPDATE KAVRO_VEN.PRODUTO SET ID_INTEGRACAO_RAVEX = :id_integracao_ravex "
                             "WHERE SEQUENCIAL_PRODUTO = :chave"),
              id, rtl::Variant(sequencial));
    };
    op.textoSucesso = QStringLiteral("Produto: ") + produto + QStringLiteral(" enviado com sucesso!");
    op.identificador = QStringLiteral("Envio de Produto Concluído");
    op.chave = produto;
    op.identificadorPendente = QStringLiteral("Envio de Produto Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Produto - ");
    // A failure comes back as false for the caller to stop on, as in the order and item sends.
    op.abortaNaFalha = false;
    return f_.executaRecurso(AIdAPI, ARecurso, op);
}

bool IntegracaoRavex::enviarPedido(double AIdAPI, const QString& ARecurso) {
    // The order's weight is the sum of its products' weights.
    Q_Peso.Close();
    Q_Peso.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
    Q_Peso.ParamByName(QStringLiteral("sequencial_pedido")).SetAsFloat(f_.vSequencialPedido);
    Q_Peso.Open();
    double peso = 0;
    // peso_bruto arrives as text that PRINTF has formatted with two decimals, hence the C locale
    // to parse it; unreadable text adds 0. Rounding happens per product before the sum: two
    // products of 1.004 come in as 1.00 each and give 2.00, not the 2.01 that rounding 2.008 would
    // give.
    for (Q_Peso.First(); !Q_Peso.Eof(); Q_Peso.Next())
        peso += QLocale::c().toDouble(Q_Peso.FieldByName(QStringLiteral("peso_bruto")).AsString());
    // Always two decimals, so 20.5 is sent as "20.50" and an order with no items as "0.00". The
    // one figure fills both weight fields below.
    const QString pesoTexto = QLocale::c().toString(peso, 'f', 2);

    OperacaoRecurso op;
    op.passo = QStringLiteral("Enviando Pedido");
    op.rotulo = QStringLiteral("enviarPedido");
    op.corpo["numero"] = j(numero(Q_Pedido, "sequencial_pedido"));
    // FieldByName needs a row to read from, so an empty query yields empty text instead.
    op.corpo["estimativaEntrega"] = j(Q_Pedido.IsEmpty() ? QString() : dataRavex(Q_Pedido.FieldByName(QStringLiteral("data_entrega"))));
    op.corpo["dataPedido"] = j(Q_Pedido.IsEmpty() ? QString() : dataRavex(Q_Pedido.FieldByName(QStringLiteral("data_emissao"))));
    op.corpo["pesoBruto"] = j(pesoTexto);
    op.corpo["pesoLiquido"] = j(pesoTexto);
    op.corpo["valorPedido"] = j(numero(Q_Pedido, "valor"));
    op.corpo["observacoes"] = j(Q_Pedido.campoTexto("observacao"));
    // Comes from the form's parameter query, not from the order, so that query must still be on
    // its row at this point.
    op.corpo["unidadeId"] = j(f_.Q_Parametros.campoTexto("ID_EMPRESA_RAVEX"));
    op.corpo["pontoReferenciaId"] = j(Q_Pedido.campoTexto("pontoReferenciaId"));
    op.campoRetorno = QStringLiteral("data");
    const double pedido = f_.vSequencialPedido;
    op.armazena = [pedido](const QString& id) {
        grava(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = :id_integracao_ravex "
                             "WHERE SEQUENCIAL_PEDIDO = :chave"),
              id, rtl::Variant(pedido));
    };
    // No success text is set here: OperacaoEnviaPedido writes the success line once the items have
    // gone through too.
    op.identificador = QStringLiteral("Confirmação de Envio do Pedido Concluído");
    op.chaveRetornada = true;
    op.identificadorPendente = QStringLiteral("Envio de Pedido Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Pedido - ");
    op.conselho = QStringLiteral(", verique no console de integração");
    op.abortaNaFalha = false;
    return f_.executaRecurso(AIdAPI, ARecurso, op);
}

// Sends the current Q_ItemPedido row as an item of an order Ravex already knows.
// vSequencialItemPedido must belong to that same row, since it is the key the returned id is
// stored under.
bool IntegracaoRavex::enviarItensPedido(double AIdAPI, const QString& ARecurso) {
    const QString item = rtl::FloatToStr(f_.vSequencialItemPedido);
    OperacaoRecurso op;
    op.passo = QStringLiteral("Enviando Item: ") + item;
    op.rotulo = QStringLiteral("enviarItensPedido");
    // This is the order's Ravex id, not its ERP number, and it is present only if the items were
    // reopened after enviarPedido.
    op.substituicoes = {{QStringLiteral(":id_pedido"), Q_ItemPedido.campoTexto("ped_integracao_ravex")}};
    op.corpo["quantidade"] = j(numero(Q_ItemPedido, "quantidade"));
    op.corpo["valorUnitario"] = j(numero(Q_ItemPedido, "valor_unitario"));
    op.corpo["produtoId"] = j(Q_ItemPedido.campoTexto("prod_integracao_ravex"));
    op.campoRetorno = QStringLiteral("data");
    const double sequencial = f_.vSequencialItemPedido;
    op.armazena = [sequencial](const QString& id) {
        grava(QStringLiteral("UPDATE KAVRO_VEN.ITEM_PEDIDO SET ID_INTEGRACAO_RAVEX = :id_integracao_ravex "
                             "WHERE SEQUENCIAL_ITEM_PEDIDO = :chave"),
              id, rtl::Variant(sequencial));
    };
    op.textoSucesso = QStringLiteral("Itens do Pedido: ") + item + QStringLiteral(" enviado com sucesso...");
    op.identificador = QStringLiteral("Confirmação de Envio de Itens do Pedido Concluído");
    op.chave = item;
    op.identificadorPendente = QStringLiteral("Envio de Itens do Pedido Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - ");
    op.abortaNaFalha = false;
    return f_.executaRecurso(AIdAPI, ARecurso, op);
}

// ---------------------------------------------------------------------------
// Vehicle sending

void IntegracaoRavex::btnEnviaCargaClick() {
    // The vehicle is chosen by codigoVeiculo, which must be set before this runs.
    f_.executaEntrada(Entrada::EnviaCarga, [this](double AIdAPI, const QString& AIntegracao) {
        OperacaoEnviaCarga(AIdAPI, AIntegracao);
        return true;
    });
}

// Sends the fleet type if it has no id, then looks for the owner as a carrier, then sends the
// vehicle if the conditions at the end allow it. A false result from the type or the carrier step
// ends the run.
QString IntegracaoRavex::OperacaoEnviaCarga(double AIdAPI, const QString& AIntegracao) {
    if (!f_.ValidaParametrizacao(AIdAPI, AIntegracao)) return {};
    if (!f_.Autenticacao(AIdAPI, QStringLiteral("Authenticate"))) return {};

    // Both queries select by the same vehicle, so the key is bound to the two of them before
    // either is opened.
    for (bd::TQuery* q : {&Q_TipoVeiculo, &Q_Veiculo})
        q->ParamByName(QStringLiteral("codigo_equipamento")).SetAsLargeInt(codigoVeiculo);
    Q_TipoVeiculo.Close();
    Q_TipoVeiculo.Open();
    if (Q_TipoVeiculo.campoNuloOuVazio("tipoVeiculoId") &&
        !enviarTipoVeiculo(AIdAPI, QStringLiteral("enviarTipoVeiculo")))
        return {};

    // Opened after the type was sent, so that tipoVeiculoId already holds an id stored a moment
    // ago.
    Q_Veiculo.Close();
    Q_Veiculo.Open();
    // Cleared first, since the lookup may be skipped for an owner with no CNPJ_CPF and the flag
    // would then keep its value from an earlier run.
    f_.vExisteTransportadora = false;
    if (!Q_Veiculo.campoNuloOuVazio("CNPJ_CPF")) {
        if (!localizarTransportadora(AIdAPI, QStringLiteral("localizarTransportadora"))) return {};
        if (!f_.vExisteTransportadora) f_.linha(QStringLiteral("Transportadora não localizada"), CorLog::destaque);
    }
    // The vehicle goes out only when no carrier was found and it has no Ravex id yet; with a
    // carrier found, this method sends nothing more. The result is not tested because no step
    // follows.
    if (!f_.vExisteTransportadora && Q_Veiculo.campoNuloOuVazio("equipamentoId"))
        enviarVeiculoRavex(AIdAPI, QStringLiteral("enviarVeiculo"));
    return {};
}

bool IntegracaoRavex::enviarTipoVeiculo(double AIdAPI, const QString& ARecurso) {
    OperacaoRecurso op;
    op.passo = QStringLiteral("Enviando Tipo Veículo...");
    op.rotulo = QStringLiteral("enviarTipoVeiculo");
    op.corpo["nome"] = j(Q_TipoVeiculo.campoTexto("nome"));
    op.corpo["peso"] = j(numero(Q_TipoVeiculo, "peso"));
    op.corpo["cubagem"] = j(numero(Q_TipoVeiculo, "cubagem"));
    // This is the largest TARA_KG among the vehicles of the type: vehicles of 7200 and 7500 give
    // the type 7500.
    op.corpo["tara"] = j(numero(Q_TipoVeiculo, "tara"));
    op.corpo["descricao"] = "";
    op.corpo["ehCavalo"] = false;
    op.campoRetorno = QStringLiteral("data");
    // Read now and copied into the callback, so storing the id does not depend on the query's
    // later position. With no row the key is null and the UPDATE matches nothing.
    const rtl::Variant tipo = Q_TipoVeiculo.IsEmpty() ? rtl::Variant::Null()
                                                      : Q_TipoVeiculo.FieldByName(QStringLiteral("codigo_tipo")).AsVariant();
    op.armazena = [tipo](const QString& id) {
        grava(QStringLiteral("UPDATE KAVRO_FRO.TIPO_FROTA SET ID_INTEGRACAO_RAVEX = :id_integracao_ravex "
                             "WHERE CODIGO_TIPO = :chave"),
              id, tipo);
    };
    op.textoSucesso = QStringLiteral("Tipo Veículo enviado com sucesso...");
    op.identificador = QStringLiteral("Envio de Tipo Veículo Concluído");
    op.chave = Q_TipoVeiculo.campoTexto("codigo_tipo");
    op.identificadorPendente = QStringLiteral("Envio de Tipo Veículo Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Tipo Veículo - ");
    return f_.executaRecurso(AIdAPI, ARecurso, op);
}

// Looks the vehicle's owner up by CNPJ_CPF, added after the resource. The answer reaches
// OperacaoEnviaCarga through vExisteTransportadora; the return value only says whether the run may
// go on.
bool IntegracaoRavex::localizarTransportadora(double AIdAPI, const QString& ARecurso) {
    OperacaoRecurso op;
    op.passo = QStringLiteral("Localizando Transportadora...");
    op.rotulo = QStringLiteral("localizarTransportadora");
    op.metodo = "GET";
    op.sufixos = {Q_Veiculo.campoTexto("CNPJ_CPF")};
    const rtl::Variant dono = Q_Veiculo.IsEmpty()
                                  ? rtl::Variant::Null()
                                  : Q_Veiculo.FieldByName(QStringLiteral("codigo_proprietario")).AsVariant();
    // Having an id to store is what counts as found, so the flag is raised here, together with the
    // write to the owner's row.
    op.armazena = [this, dono](const QString& id) {
        f_.vExisteTransportadora = true;
        grava(QStringLiteral("UPDATE KAVRO_FRO.PROPRIETARIO SET ID_INTEGRACAO_RAVEX = :id_integracao_ravex "
                             "WHERE CODIGO_PROPRIETARIO = :chave"),
              id, dono);
    };
    op.textoSucesso = QStringLiteral("Atualização Transportadora enviado com sucesso...");
    op.chave = Q_Veiculo.campoTexto("codigo_proprietario");
    op.identificadorPendente = QStringLiteral("Consulta de Transportadora Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Consulta da Transportadora - ");
    // Not found is no failure: the vehicle then goes with no carrier.
    op.recusada = [this] {
        f_.vExisteTransportadora = false;
        return true;
    };
    return f_.executaRecurso(AIdAPI, ARecurso, op);
}

// Creates the vehicle from the open Q_Veiculo row and stores the id under codigoVeiculo, the same
// key that selected the row.
bool IntegracaoRavex::enviarVeiculoRavex(double AIdAPI, const QString& ARecurso) {
    OperacaoRecurso op;
    op.passo = QStringLiteral("Enviando Veículo");
    op.rotulo = QStringLiteral("enviarVeiculo");
    op.corpo["transportadoraId"] = j(Q_Veiculo.campoTexto("transportadorid"));
    op.corpo["tipoVeiculoId"] = j(Q_Veiculo.campoTexto("tipoVeiculoId"));
    op.corpo["frota"] = j(Q_Veiculo.campoTexto("frota"));
    op.corpo["placa"] = j(Q_Veiculo.campoTexto("placa"));
    op.corpo["peso"] = j(numero(Q_Veiculo, "peso"));
    op.corpo["cubagem"] = j(numero(Q_Veiculo, "cubagem"));
    op.corpo["tara"] = j(numero(Q_Veiculo, "tara"));
    // Carries the 2 or 3 worked out by the CASE in Q_Veiculo, not the TIPO_RODADO code itself.
    op.corpo["eixos"] = j(Q_Veiculo.campoTexto("tipo_rodado"));
    op.corpo["spot"] = false;
    op.corpo["estrangeiro"] = false;
    op.campoRetorno = QStringLiteral("data");
    const qint64 veiculo = codigoVeiculo;
    op.armazena = [veiculo](const QString& id) {
        grava(QStringLiteral("UPDATE KAVRO_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = :id_integracao_ravex "
                             "WHERE CODIGO_EQUIPAMENTO = :chave"),
              id, rtl::Variant(veiculo));
    };
    op.textoSucesso = QStringLiteral("Veículo enviado com sucesso...");
    op.chave = Q_Veiculo.campoTexto("codigo_equipamento");
    op.identificadorPendente = QStringLiteral("Envio de Veículo Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha no Envio do Veículo - ");
    return f_.executaRecurso(AIdAPI, ARecurso, op);
}

// Sends a smaller body than enviarVeiculoRavex: plate, carrier, axles and the foreign flag are
// left out, and spot is true here where creation sends false. Q_Veiculo must be open on the
// vehicle.
bool IntegracaoRavex::alterarVeiculoRavex(double AIdAPI, const QString& ARecurso) {
    OperacaoRecurso op;
    op.passo = QStringLiteral("Enviando Atualização Veículo...");
    op.rotulo = QStringLiteral("alterarVeiculo");
    op.metodo = "PUT";
    op.sufixos = {Q_Veiculo.campoTexto("transportadorid")};
    // The field is named after the fleet type, and carries the type's id.
    op.corpo["tipoVeiculoId"] = j(Q_Veiculo.campoTexto("tipoVeiculoId"));
    op.corpo["frota"] = j(Q_Veiculo.campoTexto("frota"));
    op.corpo["peso"] = j(numero(Q_Veiculo, "peso"));
    op.corpo["cubagem"] = j(numero(Q_Veiculo, "cubagem"));
    op.corpo["tara"] = j(numero(Q_Veiculo, "tara"));
    op.corpo["spot"] = true;
    op.campoRetorno = QStringLiteral("data");
    // The key comes from the open row rather than from codigoVeiculo, so the id is stored on the
    // vehicle whose data was sent. An empty query gives a null key, which updates no row.
    const rtl::Variant veiculo = Q_Veiculo.IsEmpty()
                                     ? rtl::Variant::Null()
                                     : Q_Veiculo.FieldByName(QStringLiteral("codigo_equipamento")).AsVariant();
    op.armazena = [veiculo](const QString& id) {
        grava(QStringLiteral("UPDATE KAVRO_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = :id_integracao_ravex "
                             "WHERE CODIGO_EQUIPAMENTO = :chave"),
              id, veiculo);
    };
    op.textoSucesso = QStringLiteral("Veículo enviado com sucesso...");
    op.chave = Q_Veiculo.campoTexto("codigo_equipamento");
    op.identificadorPendente = QStringLiteral("Atualização de Veículo Pendente");
    op.textoFalha = QStringLiteral("Atenção! Falha na Atualização do Veículo - ");
    return f_.executaRecurso(AIdAPI, ARecurso, op);
}

}  // namespace monitoramento
