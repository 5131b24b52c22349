/*
 * Sends a billed load record to Ravex as a trip with its deliveries, invoices and invoice items,
 * and cancels that trip. The datasets are opened for the console's current load record and
 * company, and the row each stands on feeds the JSON builders and the addresses. enviaViagem sets
 * the order: trip, deliveries, then each invoice with its items. A later step's address needs ids
 * stored by an earlier one, so the datasets are reopened in between. Deliveries, invoices and
 * items that already have an id are not sent again, which lets a repeated run continue.
 */
#include "monitoramento/ravex/ViagemFaturadaRavex.h"

#include <vector>

#include "base/U_RotinasBD.h"
#include "monitoramento/ConsoleIntegracao.h"
#include "monitoramento/ravex/ConsultasRavex.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace monitoramento {

namespace {

// Has no zone mark; the places that use it append the "Z" themselves.
const QString ISO = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// toStdString gives UTF-8, the encoding JSON text requires, so accented names pass unchanged.
std::string texto(const bd::TQuery& q, const char* nome) { return q.campoTexto(nome).toStdString(); }

// Weights, values and quantities: the field's text with a decimal point.
std::string ponto(const bd::TQuery& q, const char* nome) {
    // "1520,75" becomes "1520.75"; a text without a comma, or an empty one, is returned as it is.
    // Just the first comma is replaced and points are left alone, so the field's text must come
    // without thousands separators.
    QString t = q.campoTexto(nome);
    const qsizetype virgula = t.indexOf(u',');
    if (virgula >= 0) t[virgula] = u'.';
    return t.toStdString();
}

}  // namespace

// Gives each dataset its statement; the parameters are set when it is opened. Q_NotasFiscais
// alternates between two statements, the list of the load record and a single invoice, so both
// texts are kept as members.
ViagemFaturadaRavex::ViagemFaturadaRavex(ConsoleIntegracao& console) : ServicoMonitoramento(console, "X") {
    const QString viagem = sqlViagemFaturadaRavex();
    bd::consultaNoModulo(Q_ViagemFaturada, viagem);
    bd::consultaNoModulo(qryVerificaRomaneio, viagem);
    bd::consultaNoModulo(Q_Entregas, sqlEntregasRavex());
    sqlNotas_ = sqlNotasFiscaisRavex();
    sqlNota_ = sqlNotaFiscalRavex();
    bd::consultaNoModulo(Q_NotasFiscais, sqlNotas_);
    bd::consultaNoModulo(Q_ItensNotasFiscais, sqlItensNotasFiscaisRavex());
}

// Rereads the trip row of the current load record. It is called again after any step that may have
// stored or cleared the trip's id, since an open dataset would still show the old one.
void ViagemFaturadaRavex::abreViagem() {
    Q_ViagemFaturada.Close();
    Q_ViagemFaturada.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
    Q_ViagemFaturada.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
    Q_ViagemFaturada.Open();
}

void ViagemFaturadaRavex::openQuerys(const QString& AGrupo) {
    // Any other group name is ignored, leaving the datasets as they are.
    if (AGrupo != QLatin1String("MonitoramentoRavex")) return;
    abreViagem();
    // abreNota may have left the single-invoice statement in this dataset. Without putting the
    // list back, the loop below would open it without its id_nota_fiscal being set for this
    // purpose, and callers would not get the whole list.
    Q_NotasFiscais.SQL().SetText(sqlNotas_);
    for (bd::TQuery* q : {&Q_Entregas, &Q_NotasFiscais}) {
        q->Close();
        q->ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
        q->ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
        q->Open();
    }
}

// Turns Q_NotasFiscais from the list into one invoice, freshly read. A loop over the list cannot
// go on after this call; openQuerys brings the list back. False means the invoice is not found
// under the current load record and company.
bool ViagemFaturadaRavex::abreNota(double idNotaFiscal) {
    Q_NotasFiscais.Close();
    // The statement is replaced before the parameters are set, because they belong to the new
    // text: id_nota_fiscal is set here and not in openQuerys.
    Q_NotasFiscais.SQL().SetText(sqlNota_);
    Q_NotasFiscais.ParamByName(QStringLiteral("id_nota_fiscal")).SetAsFloat(idNotaFiscal);
    Q_NotasFiscais.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
    Q_NotasFiscais.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
    Q_NotasFiscais.Open();
    return !Q_NotasFiscais.IsEmpty();
}

// Uses its own dataset, so the position in Q_NotasFiscais is kept. An invoice without items leaves
// it empty, and the loops over it then do nothing.
void ViagemFaturadaRavex::abreItens(double idNotaFiscal) {
    Q_ItensNotasFiscais.Close();
    Q_ItensNotasFiscais.ParamByName(QStringLiteral("id_nota_fiscal")).SetAsFloat(idNotaFiscal);
    Q_ItensNotasFiscais.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
    Q_ItensNotasFiscais.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
    Q_ItensNotasFiscais.Open();
}

// Goes through an integer, so the text has no decimals or separators and can serve as a key.
// enviaViagem tests it for "0" when it words its message.
QString ViagemFaturadaRavex::pedidoDaEntrega() const {
    return QString::number(Q_Entregas.FieldByName(QStringLiteral("sequencial_pedido")).AsLargeInt());
}

// Reads the row as last opened. After a send has stored the id, abreViagem or openQuerys must run
// before this returns it.
QString ViagemFaturadaRavex::idViagem() const { return Q_ViagemFaturada.campoTexto("id_monitoramento"); }

// ---------------------------------------------------------------------------
// Documents

rede::Json ViagemFaturadaRavex::documentoViagem() const {
    const bd::TQuery& q = Q_ViagemFaturada;
    // Read once, so that start and end derive from the same instant, and from the server, so the
    // workstation's clock plays no part.
    const rtl::TDateTime agora = DataHoraServidor();
    rede::Json d = rede::Json::object();
    d["identificador"] = texto(q, "identificador");
    d["estimativaInicio"] = (agora.paraQDateTime().toString(ISO) + u'Z').toStdString();
    // A TDateTime counts in days, so adding 1.0 puts the estimated end exactly 24 hours after the
    // start.
    d["estimativaFim"] = ((agora + 1.0).paraQDateTime().toString(ISO) + u'Z').toStdString();
    d["temperaturaMinima"] = texto(q, "temperaturaminima");
    d["temperaturaMaxima"] = texto(q, "temperaturamaxima");
    d["produto"] = "";
    d["observacoes"] = "";
    d["tipo"] = texto(q, "tipo");
    // Weights and values go through ponto, because a decimal comma in the text would not read as a
    // number at the receiver. They are still sent as JSON text, not as JSON numbers.
    d["pesoBrutoTotal"] = ponto(q, "pesobrutototal");
    d["pesoLiquidoTotal"] = ponto(q, "pesoliquidototal");
    d["valor"] = ponto(q, "valor");
    d["numeroOrdemCarregamento"] = "";
    d["kmEstimado"] = texto(q, "kmestimado");
    d["quantidadeCaixas"] = texto(q, "quantidadecaixas");
    d["possuiOrdemEspecial"] = false;
    d["divisaoEmpresarial"] = texto(q, "divisaoempresarial");
    d["computarIndicador"] = true;
    d["origemId"] = texto(q, "origemid");
    d["destinoId"] = texto(q, "destinoid");
    d["tabelaFreteId"] = texto(q, "tabelafreteid");
    d["motoristaId"] = texto(q, "motoristaid");
    d["embarcadorId"] = texto(q, "id_embarcador_ravex");
    d["unidadeId"] = texto(q, "unidadeid");
    d["cooperativaId"] = texto(q, "cooperativaid");
    d["transportadoraId"] = texto(q, "transportadoraid");
    d["veiculoId"] = texto(q, "veiculoid");
    d["viagemPlanejadaId"] = texto(q, "viagemplanejadaid");
    d["projetoId"] = texto(q, "projetoid");
    return d;
}

// Describes the delivery row the walk stands on. Nothing is moved or reopened here, so the caller
// decides which delivery is sent.
rede::Json ViagemFaturadaRavex::documentoEntrega() const {
    const bd::TQuery& q = Q_Entregas;
    rede::Json d = rede::Json::object();
    d["sequencia"] = texto(q, "sequencia");
    d["quantidadeEstimadaNotasFiscais"] = texto(q, "quantidadeestimadanotasfiscais");
    d["latitude"] = texto(q, "latitude");
    d["longitude"] = texto(q, "longitude");
    // nullptr writes a JSON null: the member is present in the document but has no value.
    d["dataEstimadaInicioEntrega"] = nullptr;
    d["dataEstimadaFimEntrega"] = nullptr;
    d["pesoBruto"] = ponto(q, "peso_bruto");
    d["pesoLiquido"] = ponto(q, "peso_liquido");
    d["cubagem"] = 0;
    d["tipoCliente"] = texto(q, "tipocliente");
    d["cidade"] = texto(q, "cidade");
    d["bairro"] = texto(q, "bairro");
    d["pontoReferenciaId"] = texto(q, "pontoreferenciaid");
    d["agendamentoDataHora"] = nullptr;
    return d;
}

// Describes the current row of Q_NotasFiscais, in the list or after abreNota. Field names must
// match the aliases of both statements, including the spelling "remetendeId".
rede::Json ViagemFaturadaRavex::documentoNotaFiscal() const {
    const bd::TQuery& q = Q_NotasFiscais;
    rede::Json d = rede::Json::object();
    d["sequencia"] = texto(q, "Sequencia");
    d["numero"] = texto(q, "numero");
    d["serie"] = texto(q, "serie");
    d["tipoOperacao"] = texto(q, "tipoOcorrencia");
    d["estimativaInicio"] = nullptr;
    d["estimativaFim"] = nullptr;
    d["pesoBruto"] = ponto(q, "pesoBruto");
    d["pesoLiquido"] = ponto(q, "pesoLiquido");
    d["cubagem"] = 0;
    d["valor"] = ponto(q, "valor");
    d["quantidadeCaixas"] = ponto(q, "quantidadeCaixas");
    d["observacoes"] = nullptr;
    d["numeroOrdem"] = nullptr;
    d["ordemEspecial"] = false;
    // Without a CT-e number the three members are left out altogether, not sent as null, and the
    // issue date is not converted.
    if (!q.campoNuloOuVazio("numeroCte")) {
        d["numeroCte"] = texto(q, "numeroCte");
        d["dataEmissaoCte"] =
            (q.FieldByName(QStringLiteral("dataEmissaoCte")).AsDateTime().paraQDateTime().toString(ISO) + u'Z')
                .toStdString();
        d["valorCte"] = ponto(q, "valorCte");
    }
    d["remetenteId"] = texto(q, "remetendeId");
    d["quantidadeEstimadaItens"] = ponto(q, "quantidadeEstimadaItens");
    d["gerenteId"] = 0;
    d["supervisorId"] = 0;
    d["vendedorId"] = 0;
    // This same field also fills the delivery id in the addresses of the invoice and its items, so
    // a change to its alias or content affects those calls too.
    d["numeroPedido"] = texto(q, "numeroPedido");
    return d;
}

// Describes the current row of Q_ItensNotasFiscais; abreItens must have opened the invoice and the
// caller must stand on the item.
rede::Json ViagemFaturadaRavex::documentoItem() const {
    const bd::TQuery& q = Q_ItensNotasFiscais;
    rede::Json d = rede::Json::object();
    d["sequencia"] = texto(q, "sequencia");
    d["referenciaItem"] = texto(q, "referenciaitem");
    d["descricaoItem"] = texto(q, "descricaoitem");
    d["unidade"] = texto(q, "unidade");
    d["valorUnitario"] = ponto(q, "valorunitario");
    d["quantidade"] = ponto(q, "quantidade");
    d["pesoBruto"] = ponto(q, "pesobruto");
    d["pesoLiquido"] = ponto(q, "pesoliquido");
    d["prioridade"] = texto(q, "prioridade");
    d["validoAte"] = nullptr;
    d["dataFabricacao"] = nullptr;
    d["produtoId"] = texto(q, "produtoId");
    return d;
}

// ---------------------------------------------------------------------------
// The billed-trip calls

namespace {

// A failure after the call was built: its status, its red line, False; the
// lookups and the trip and delivery sends also stop the walk.
constexpr NaFalha FALHA_FATURADA{.status = NaFalha::Status::sempre,
                                 .recurso = false,
                                 .envio = false,
                                 .identificador = false,
                                 .detalhe = NaFalha::Detalhe::somenteResposta,
                                 .fim = NaFalha::Fim::falso};
// Differs from FALHA_FATURADA in erro alone. The two trip rows and the two delivery rows use it;
// the invoice, item and cancellation rows use the other.
constexpr NaFalha FALHA_FATURADA_ERRO{.status = NaFalha::Status::sempre,
                                      .recurso = false,
                                      .envio = false,
                                      .identificador = false,
                                      .erro = true,
                                      .detalhe = NaFalha::Detalhe::somenteResposta,
                                      .fim = NaFalha::Fim::falso};

// Holds what is fixed for each call; the methods add the address parts, the body and the keys to a
// copy. Designated initializers must follow the order in which Operacao declares its members, so a
// new setting has to go in its proper place.
struct Tabela {
    // Not finding the trip is a warning, as it is the normal case for a first send. The row has no
    // destination for an id; the method adds one when an earlier send was left open.
    Operacao localizaViagem{
        .passo = QStringLiteral("Localizando Viagem Faturada"),
        .rotulo = QStringLiteral("localizarViagemFaturadaIdentificador"),
        .abortaSemRecurso = false,
        .metodo = "GET",
        .respostaObjeto = true,
        .textoSucesso = QStringLiteral("Viagem Faturada encontrada"),
        .registro = {.identificador = QStringLiteral("Localiza Viagem Faturada")},
        .recusa = Recusa::aviso,
        .textoRecusa = QStringLiteral("Viagem Faturada não encontrada"),
        .textoFalha = QStringLiteral("Atenção! Falha no Localiza Viagem Faturada - "),
        .conselho = VERIFIQUE_CONSOLE,
        .naFalha = FALHA_FATURADA_ERRO,
    };
    // The destination names the table, the id column and the key column.
    // localizarViagemFaturadaIdentificador borrows both this destination and the label, so
    // changing either changes how an unfinished send is picked up.
    Operacao viagem{
        .passo = QStringLiteral("Enviando Viagem Faturada"),
        .rotulo = QStringLiteral("enviarViagemFaturada"),
        .abortaSemRecurso = false,
        .respostaObjeto = true,
        .campoRetorno = QStringLiteral("data"),
        .destino = {"KAVRO_VEN.ROMANEIO", "ID_VIAGEM_MONITORAMENTO", "SEQUENCIAL_ROMANEIO"},
        .textoSucesso = QStringLiteral("Viagem Faturada enviada com sucesso"),
        .registro = {.identificador = QStringLiteral("Confirmação de Envio de Viagem Faturada Concluído")},
        .recusa = Recusa::respostaComErro,
        .textoFalha = QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - "),
        .conselho = VERIQUE_CONSOLE,
        .naFalha = FALHA_FATURADA_ERRO,
    };
    // Has no step text, because enviaViagem writes its own line with the order number before the
    // call. An absent delivery is again a warning.
    Operacao localizaEntrega{
        .rotulo = QStringLiteral("localizarEntrega"),
        .abortaSemRecurso = false,
        .metodo = "GET",
        .respostaObjeto = true,
        .textoSucesso = QStringLiteral("Entrega encontrada"),
        .registro = {.identificador = QStringLiteral("Localiza Entrega")},
        .recusa = Recusa::aviso,
        .textoRecusa = QStringLiteral("Entrega não encontrada"),
        .textoFalha = QStringLiteral("Atenção! Falha no Localiza Entrega - "),
        .conselho = VERIFIQUE_CONSOLE,
        .naFalha = FALHA_FATURADA_ERRO,
    };
    // The returned "data" is kept on the order row, the same column that cancelarViagemFaturada
    // sets to NULL.
    Operacao entrega{
        .rotulo = QStringLiteral("enviarEntregas"),
        .abortaSemRecurso = false,
        .respostaObjeto = true,
        .campoRetorno = QStringLiteral("data"),
        .destino = {"KAVRO_VEN.PEDIDO", "ID_ENTREGA_MONITORAMENTO", "SEQUENCIAL_PEDIDO"},
        .textoSucesso = QStringLiteral("Entrega enviada com sucesso"),
        .registro = {.identificador = QStringLiteral("Confirmação de Envio de Entrega Concluído")},
        .recusa = Recusa::respostaComErro,
        .textoFalha = QStringLiteral("Atenção! Falha no Envio de Entrega - "),
        .conselho = VERIQUE_CONSOLE,
        .naFalha = FALHA_FATURADA_ERRO,
    };
    // Unlike the trip and delivery rows, this one leaves abortaSemRecurso and recusa at their
    // defaults.
    Operacao notaFiscal{
        .rotulo = QStringLiteral("enviarNotasFiscais"),
        .respostaObjeto = true,
        .campoRetorno = QStringLiteral("data"),
        .destino = {"KAVRO_NFE.NOTA_FISCAL", "ID_INTEGRACAO_MONITORAMENTO", "ID_NOTA_FISCAL"},
        .textoSucesso = QStringLiteral("Nota Fiscal enviada com sucesso"),
        .registro = {.identificador = QStringLiteral("Confirmação de Envio de Nota Fiscal Concluído")},
        .textoFalha = QStringLiteral("Atenção! Falha no Envio de Notas Fiscais - "),
        .conselho = VERIQUE_CONSOLE,
        .naFalha = FALHA_FATURADA,
    };
    // Keeps the returned id on the item row. Both item loops read it back as
    // id_integracao_monitoramento to tell which items are still to be sent.
    Operacao itemNota{
        .rotulo = QStringLiteral("enviarItensNotasFiscais"),
        .respostaObjeto = true,
        .campoRetorno = QStringLiteral("data"),
        .destino = {"KAVRO_NFE.ITEM_NOTA", "ID_INTEGRACAO_MONITORAMENTO", "ID_ITEM_NOTA"},
        .textoSucesso = QStringLiteral("Itens da Nota Fiscal enviado com sucesso..."),
        .registro = {.identificador = QStringLiteral("Envio Itens da Nota Fiscal Concluído")},
        .recusa = Recusa::resposta,
        .textoFalha = QStringLiteral("Atenção! Falha no Envio de Itens da Nota Fiscal - "),
        .conselho = VERIQUE_CONSOLE,
        .naFalha = FALHA_FATURADA,
    };
    // Names no destination, since a cancellation brings no id to keep; the method supplies its own
    // storing step, which clears the ids.
    Operacao cancelamento{
        .passo = QStringLiteral("Cancelando Viagem Faturada"),
        .rotulo = QStringLiteral("cancelarViagemFaturada"),
        .metodo = "PUT",
        .respostaObjeto = true,
        .campoRetorno = QStringLiteral("data"),
        .textoSucesso = QStringLiteral("Viagem Faturada cancelada com sucesso"),
        .registro = {.identificador = QStringLiteral("Cancelamento Viagem Faturada Concluído")},
        .recusa = Recusa::respostaFalsa,
        .textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Viagem Faturada - "),
        .conselho = VERIQUE_CONSOLE,
        .naFalha = FALHA_FATURADA,
    };
};

const Tabela& tabela() {
    static const Tabela t;
    return t;
}

// Forgets the id of one row.
void limpaId(const char* tabela, const char* coluna, const char* chave, const QString& valor) {
    // Table and column names cannot be bound as parameters, so they are put into the text and must
    // be literals from this code. The key's value is bound. Inside this function "tabela" is the
    // parameter and hides the function of that name.
    bd::ConsultaModulo q(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 = :chave")
                             .arg(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(chave)));
    q.ParamByName(QStringLiteral("chave")).SetAsString(valor);
    q.ExecSQL();
}

}  // namespace

// Looks the trip up by its identifier before anything is sent, so that a trip whose id was lost is
// taken up instead of being sent twice.
bool ViagemFaturadaRavex::localizarViagemFaturadaIdentificador(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().localizaViagem;
    op.sufixos = {Q_ViagemFaturada.campoTexto("identificador")};
    op.chave = Q_ViagemFaturada.campoTexto("identificador");
    // A trip sent by an earlier run that did not store its id: the trip
    // found by the identifier is that one, and its id is kept.
    const Intencao intencao{tabela().viagem.rotulo, console_.chaveRomaneio()};
    // The intent is searched under the send's label and the load record key, the same pair
    // enviarViagemFaturada writes; the two must stay equal. With no open intent the call stores
    // nothing, even if a trip is found.
    if (console_.intencaoAberta(AIdAPI, intencao)) {
        op.liquida = intencao;
        op.destino = tabela().viagem.destino;
        op.chaveDestino = rtl::Variant(console_.chaveRomaneio());
    }
    const bool resultado = console_.executa(AIdAPI, ARecurso, op);
    // Rereads the row whatever the result, because enviaViagem tests the id next and must see one
    // stored just now.
    abreViagem();
    return resultado;
}

bool ViagemFaturadaRavex::enviarViagemFaturada(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().viagem;
    // Recorded under the send's label so that a run that stops before storing the id leaves a
    // trace for the next lookup.
    op.intencao = {op.rotulo, console_.chaveRomaneio()};
    op.corpo = rede::textoJson(documentoViagem());
    // The returned id is written to the load record with this key, the SEQUENCIAL_ROMANEIO of the
    // row's destination.
    op.chaveDestino = rtl::Variant(console_.chaveRomaneio());
    return console_.executa(AIdAPI, ARecurso, op);
}

bool ViagemFaturadaRavex::localizarEntrega(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().localizaEntrega;
    // The trip's id must already be in Q_ViagemFaturada, and Q_Entregas must stand on the delivery
    // to look for.
    op.substituicoes = {{QStringLiteral(":id_viagem_monitoramento"), idViagem()},
                        {QStringLiteral(":id_integracao_ravex_pedido"), Q_Entregas.campoTexto("pontoreferenciaid")}};
    // The call is keyed by the trip's identifier and not by the order, so the lookups of one trip
    // share a key.
    op.chave = Q_ViagemFaturada.campoTexto("identificador");
    return console_.executa(AIdAPI, ARecurso, op);
}

// Sends the delivery row the walk stands on under the trip's id. The order number is both the key
// of the row that receives the returned id and the key of the call.
bool ViagemFaturadaRavex::enviarEntrega(double AIdAPI, const QString& ARecurso) {
    const QString pedido = pedidoDaEntrega();
    Operacao op = tabela().entrega;
    op.substituicoes = {{QStringLiteral(":id_viagem_monitoramento"), idViagem()}};
    op.corpo = rede::textoJson(documentoEntrega());
    op.chaveDestino = rtl::Variant(pedido);
    op.chave = pedido;
    return console_.executa(AIdAPI, ARecurso, op);
}

// Sends one invoice and then its items. The caller must have set sequencialNota and opened the
// same invoice in Q_NotasFiscais: the document and the address come from the dataset but the
// returned id is stored by the member, so a mismatch would put it on another invoice.
bool ViagemFaturadaRavex::enviarNotasFiscais(double AIdAPI, const QString& ARecurso) {
    const QString nota = rtl::FloatToStr(sequencialNota);
    Operacao op = tabela().notaFiscal;
    // Each invoice goes under its own order's delivery.
    op.substituicoes = {
        {QStringLiteral(":id_viagem_monitoramento"), Q_NotasFiscais.campoTexto("id_viagem_monitoramento")},
        {QStringLiteral(":id_entrega_monitoramento"), Q_NotasFiscais.campoTexto("numeroPedido")}};
    op.corpo = rede::textoJson(documentoNotaFiscal());
    op.chaveDestino = rtl::Variant(nota);
    op.chave = nota;
    // The items need the invoice's id in their address, so without it none is tried.
    if (!console_.executa(AIdAPI, ARecurso, op)) return false;

    // The invoice reread with its new id, for its items' address.
    abreNota(sequencialNota);
    abreItens(sequencialNota);
    console_.linha(QStringLiteral("Enviando Itens da Nota Fiscal"), CorLog::preto);
    for (Q_ItensNotasFiscais.First(); !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next()) {
        const QString item = Q_ItensNotasFiscais.campoTexto("id_item_nota");
        // An item with an id was sent before and is passed over, so sending an invoice again does
        // not repeat it.
        if (Q_ItensNotasFiscais.campoNuloOuVazio("id_integracao_monitoramento")) {
            sequencialItemNota = Q_ItensNotasFiscais.FieldByName(QStringLiteral("id_item_nota")).AsFloat();
            console_.linha(QStringLiteral("Item Nota Fiscal: ") + item, CorLog::preto);
            // The first item that fails ends the loop. It and those after it keep an empty id,
            // which is how a later run finds them.
            if (!enviarItensNotasFiscais(AIdAPI, QStringLiteral("enviarItensNotasFiscais"))) break;
        } else {
            console_.linha(QStringLiteral("Item Nota Fiscal: ") + item + QStringLiteral(" já está integrado com Ravex"),
                           CorLog::destaque);
        }
    }
    // The result speaks for the invoice, which has gone, and not for its items: enviaViagem goes
    // on to the next invoice even after an item failed.
    return true;
}

// Sends the item row the caller stands on, with sequencialItemNota already set to the same item,
// since that member keys the stored id. Q_NotasFiscais must have been reread after the invoice was
// sent, as the address takes the invoice's own id from it.
bool ViagemFaturadaRavex::enviarItensNotasFiscais(double AIdAPI, const QString& ARecurso) {
    const QString item = rtl::FloatToStr(sequencialItemNota);
    Operacao op = tabela().itemNota;
    op.substituicoes = {
        {QStringLiteral(":id_viagem_monitoramento"), Q_NotasFiscais.campoTexto("id_viagem_monitoramento")},
        {QStringLiteral(":id_entrega_monitoramento"), Q_NotasFiscais.campoTexto("numeroPedido")},
        {QStringLiteral(":id_integracao_monitoramento_nota"), Q_NotasFiscais.campoTexto("id_monitoramento_nota")}};
    op.corpo = rede::textoJson(documentoItem());
    op.chaveDestino = rtl::Variant(item);
    op.chave = item;
    return console_.executa(AIdAPI, ARecurso, op);
}

// Cancels the trip at Ravex and hands the clearing of the ids to the call as its storing step.
// Once they are NULL, a new send treats the deliveries, invoices and items as not yet sent.
bool ViagemFaturadaRavex::cancelarViagemFaturada(double AIdAPI, const QString& ARecurso) {
    // The trip's id goes into the address once the trip is reread.
    abreViagem();
    Operacao op = tabela().cancelamento;
    op.substituicoes = {{QStringLiteral(":id_viagem_monitoramento"), idViagem()}};
    op.corpo = rede::textoJson({{"motivoId", 20020}});
    // Every id of the load record forgotten, in the call's own unit: a
    // failure leaves them all.
    op.armazena = [this](const QString&) {
        // The address was filled in before the call, so clearing the trip's id here no longer
        // affects it.
        limpaId("KAVRO_VEN.ROMANEIO", "ID_VIAGEM_MONITORAMENTO", "SEQUENCIAL_ROMANEIO", console_.chaveRomaneio());
        // Opens the deliveries and the full invoice list, which an earlier send may have replaced
        // with a single invoice.
        openQuerys(QStringLiteral("MonitoramentoRavex"));
        for (Q_Entregas.First(); !Q_Entregas.Eof(); Q_Entregas.Next()) {
            limpaId("KAVRO_VEN.PEDIDO", "ID_ENTREGA_MONITORAMENTO", "SEQUENCIAL_PEDIDO",
                    Q_Entregas.campoTexto("sequencial_pedido"));
        }
        // The list stays open through this loop because abreItens works on another dataset.
        // Calling abreNota here would replace the list and end the loop after one invoice.
        for (Q_NotasFiscais.First(); !Q_NotasFiscais.Eof(); Q_NotasFiscais.Next()) {
            sequencialNota = Q_NotasFiscais.FieldByName(QStringLiteral("id_nota_fiscal")).AsFloat();
            limpaId("KAVRO_NFE.NOTA_FISCAL", "ID_INTEGRACAO_MONITORAMENTO", "ID_NOTA_FISCAL",
                    Q_NotasFiscais.campoTexto("id_nota_fiscal"));
            // The items are read for each invoice in turn, so those of the whole load record are
            // cleared, not just those of the last one.
            abreItens(sequencialNota);
            for (Q_ItensNotasFiscais.First(); !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next())
                limpaId("KAVRO_NFE.ITEM_NOTA", "ID_INTEGRACAO_MONITORAMENTO", "ID_ITEM_NOTA",
                        Q_ItensNotasFiscais.campoTexto("id_item_nota"));
        }
    };
    return console_.executa(AIdAPI, ARecurso, op);
}

// ---------------------------------------------------------------------------
// The panel's walk

void ViagemFaturadaRavex::aoEnviar(qint64 idApi) { enviaViagem(idApi); }

void ViagemFaturadaRavex::aoCancelar(qint64 idApi, int) {
    // The second argument and the result are not used; the outcome shows in the console and the
    // log.
    cancelarViagemFaturada(idApi, QStringLiteral("cancelarViagemFaturada"));
}

// True stands for a send or a cancellation, and those need an available trip. Other calls pass
// without a query.
bool ViagemFaturadaRavex::prontoParaChamar(bool envioOuCancelamento) {
    return !envioOuCancelamento || viagemDisponivel();
}

void ViagemFaturadaRavex::verificaParametrizacao(VerificacaoParametrizacao& v) { v.exigeApi(); }

// An empty trip query is the sign that the load record does not qualify. It marks the error as
// well as returning false, so the state stays visible through console_.erro().
bool ViagemFaturadaRavex::viagemDisponivel() {
    abreViagem();
    if (!Q_ViagemFaturada.IsEmpty()) return true;
    console_.linha(QStringLiteral("Atenção! Romaneio não disponível para viagem faturada (cancelado, transbordo ou com "
                                  "devolução)."),
                   CorLog::vermelho);
    console_.marcaErro();
    return false;
}

// Walks the load record from the top each time and skips what already has an id, so it can be run
// again after a stop. Most failures return at once and leave the rest for the next run; what was
// stored before stays.
void ViagemFaturadaRavex::enviaViagem(double AIdAPI) {
    abreViagem();
    if (!localizarViagemFaturadaIdentificador(AIdAPI, QStringLiteral("localizarViagemFaturadaIdentificador"))) return;
    // "0" is the mark of a trip not sent yet. The query must give that text and not an empty one,
    // because any other text counts as an integrated trip.
    if (idViagem() == QLatin1String("0")) {
        if (!enviarViagemFaturada(AIdAPI, QStringLiteral("enviarViagemFaturada"))) return;
    } else {
        console_.linha(QStringLiteral("Viagem já está integrado com Ravex"), CorLog::destaque);
    }
    // A call can return true and still have marked an error, so the flag is tested as well as the
    // result.
    if (console_.erro()) return;
    // Rereads the trip, whose id goes into each delivery's address, and opens the lists to walk.
    openQuerys(QStringLiteral("MonitoramentoRavex"));

    for (Q_Entregas.First(); !Q_Entregas.Eof(); Q_Entregas.Next()) {
        const QString pedido = pedidoDaEntrega();
        console_.linha(QStringLiteral("Localizando Entrega: ") + pedido, CorLog::preto);
        // Runs before the id is tested, so deliveries already integrated are looked up too, and a
        // failed lookup ends the walk even for those.
        if (!localizarEntrega(AIdAPI, QStringLiteral("localizarEntrega"))) return;
        console_.linha(QStringLiteral("Enviando Entrega"), CorLog::preto);
        // A stored id means this delivery went in an earlier run; sending it again would create it
        // twice.
        if (!Q_Entregas.campoNuloOuVazio("id_entrega_monitoramento")) {
            console_.linha(pedido == QLatin1String("0") ? QStringLiteral("Entrega já está integrado com Ravex")
                                                        : QStringLiteral("Entrega do pedido: ") + pedido +
                                                              QStringLiteral(" já está integrado com Ravex"),
                           CorLog::destaque);
            continue;
        }
        console_.linha(QStringLiteral("Entrega do pedido: ") + pedido, CorLog::preto);
        // A delivery that did not go ends the walk: the invoices need it.
        if (!enviarEntrega(AIdAPI, QStringLiteral("enviarEntregas")) || console_.erro()) return;
    }

    // The deliveries have just stored their ids, and the invoices' addresses take them from the
    // query, so the list must be read anew.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    console_.linha(QStringLiteral("Enviando Notas Fiscais"), CorLog::preto);
    // The invoices as listed now, each reread by id before its turn, so a
    // send that rereads the list skips none.
    std::vector<double> notas;
    // Keeps the ids and nothing else. The rows themselves would be out of date by the time their
    // turn comes.
    for (Q_NotasFiscais.First(); !Q_NotasFiscais.Eof(); Q_NotasFiscais.Next())
        notas.push_back(Q_NotasFiscais.FieldByName(QStringLiteral("id_nota_fiscal")).AsFloat());
    for (const double nota : notas) {
        // An invoice that no longer belongs to the load record since the list was read is passed
        // over without stopping the others.
        if (!abreNota(nota)) continue;
        const QString documento = QStringLiteral("Nota Fiscal Documento: ") + Q_NotasFiscais.campoTexto("numero") +
                                  QStringLiteral(" Série: ") + Q_NotasFiscais.campoTexto("serie");
        // Set for both paths below, since enviarNotasFiscais stores the returned id by this
        // member.
        sequencialNota = nota;
        if (Q_NotasFiscais.campoNuloOuVazio("id_monitoramento_nota")) {
            // Without its delivery the invoice has no place in the address. The walk ends here,
            // and the invoices after this one are not tried.
            if (Q_NotasFiscais.campoNuloOuVazio("numeroPedido")) {
                console_.linha(QStringLiteral("Atenção! Nota Fiscal Documento: ") +
                                   Q_NotasFiscais.campoTexto("numero") +
                                   QStringLiteral(" sem entrega integrada com Ravex"),
                               CorLog::vermelho);
                return;
            }
            console_.linha(documento, CorLog::preto);
            // False means the invoice itself did not go. Its items are handled inside the call, so
            // the loop moves straight on.
            if (!enviarNotasFiscais(AIdAPI, QStringLiteral("enviarNotasFiscais"))) return;
            continue;
        }
        console_.linha(documento + QStringLiteral(" já está integrado com Ravex"), CorLog::destaque);
        // Picks up items that an earlier run left behind. The invoice's id is already in the row
        // read by abreNota, so no further reread is needed for the address.
        abreItens(nota);
        console_.linha(QStringLiteral("Verificando Itens Pendentes de Nota Fiscal Integrada"), CorLog::preto);
        for (Q_ItensNotasFiscais.First(); !Q_ItensNotasFiscais.Eof(); Q_ItensNotasFiscais.Next()) {
            const QString item = Q_ItensNotasFiscais.campoTexto("id_item_nota");
            if (Q_ItensNotasFiscais.campoNuloOuVazio("id_integracao_monitoramento")) {
                sequencialItemNota = Q_ItensNotasFiscais.FieldByName(QStringLiteral("id_item_nota")).AsFloat();
                console_.linha(QStringLiteral("Item Nota Fiscal: ") + item, CorLog::preto);
                // Here a failed item ends the whole walk, whereas in enviarNotasFiscais it ends
                // that invoice's items and the next invoice follows.
                if (!enviarItensNotasFiscais(AIdAPI, QStringLiteral("enviarItensNotasFiscais"))) return;
            } else {
                console_.linha(
                    QStringLiteral("Item Nota Fiscal: ") + item + QStringLiteral(" já está integrado com Ravex"),
                    CorLog::destaque);
            }
        }
    }
    console_.linha(QStringLiteral("Notas Fiscal Concluída"), CorLog::verde);
}

}  // namespace monitoramento
