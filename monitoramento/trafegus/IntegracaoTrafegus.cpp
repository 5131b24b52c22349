/*
 * Sends a load record to Trafegus as a trip and later puts the trip into effect or cancels it.
 * Each call is a row of a constant table, copied, completed with keys, texts and hooks by a
 * method, and run by the console's common frame. Sending goes vehicle, driver, helper, carrier,
 * trip, effect: every search that finds nothing leads to the matching registration, and the
 * console's error flag stops the chain between steps. Progress lives in the load record's
 * monitoring status, which is 1 once the trip is inserted, 2 once it is in effect and 3 once
 * cancelled. The load record and its helper must be opened by abreRomaneio before any step reads
 * them.
 */
#include "monitoramento/trafegus/IntegracaoTrafegus.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <functional>

#include "monitoramento/ConsoleIntegracao.h"
#include "monitoramento/trafegus/ConsultasTrafegus.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace monitoramento {

namespace {

const QString FALHA = QStringLiteral("Falha");
// The putting into effect and the cancellation: the bodies as the service
// has always received them, a blank first.
const QByteArray EFETIVA = " {\"status_viagem\": {\"id_novo_status\": 1}}";
// The number is the one the service expects, not the load record's own status: cancelling sends 2
// and stores 3, putting into effect sends 1 and stores 2.
const QByteArray CANCELA = " {\"status_viagem\": {\"id_novo_status\": 2}}";

// A decimal value as the service reads it: with a point.
QString comPonto(const bd::TQuery& q, const char* nome) {
    // Replaces the first comma only, so "1234,56" becomes "1234.56" and a text that already has a
    // point is left as it is. The field's text must therefore come without thousands separators.
    QString t = q.campoTexto(nome);
    const qsizetype virgula = t.indexOf(u',');
    if (virgula >= 0) t[virgula] = u'.';
    return t;
}

// Local date and time in ISO 8601 with milliseconds and the local offset.
QString isoComFuso(const QDateTime& local) {
    // The sign is written separately and the arithmetic uses the absolute value, so negative
    // offsets keep their two padded digits: -10800 seconds give 180 minutes and "-03:00", while
    // 19800 give 330 and "+05:30".
    const int segundos = local.offsetFromUtc();
    const int minutos = qAbs(segundos) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (segundos < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutos / 60, 2, 10, QLatin1Char('0'))
               .arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// A search finds the record by its document or plate; when the service does
// not know it, its registration follows. What a search leaves on failure is
// its own, whatever the registration said. A registration whose answer was
// not stored is settled by the next run's search, which finds it.
constexpr NaFalha FALHA_BUSCA{
    .status = NaFalha::Status::sempre, .detalhe = NaFalha::Detalhe::somenteResposta, .fim = NaFalha::Fim::repassa};
// The same as the plain search failure with the return message added; the helper's search is the
// one that uses the version without it.
constexpr NaFalha FALHA_BUSCA_MENSAGEM{.status = NaFalha::Status::sempre,
                                       .mensagem = true,
                                       .detalhe = NaFalha::Detalhe::somenteResposta,
                                       .fim = NaFalha::Fim::repassa};
// Unlike the searches, it names neither the detail nor the ending, so a registration's failure
// takes the defaults for both.
constexpr NaFalha FALHA_REGISTRO{.status = NaFalha::Status::sempre, .mensagem = true};
// Used by the three updates; like the searches it shows only the answer as detail, but it leaves
// the ending at its default.
constexpr NaFalha FALHA_ATUALIZACAO{.status = NaFalha::Status::sempre, .detalhe = NaFalha::Detalhe::somenteResposta};

// Table, column that receives the Trafegus id, and column that selects the row. The value a method
// puts in chaveDestino must belong to that last column: the vehicle code here, the entity id for
// staff.
constexpr Destino VEICULO{"KAVRO_FRO.EQUIPAMENTO", "ID_INTEGRACAO_TRAFEGUS", "CODIGO_EQUIPAMENTO"};
// Every staff row of the entity.
constexpr Destino FUNCIONARIO{"KAVRO_RH.FUNCIONARIO", "ID_MOTORISTA_TRAFEGUS", "ID_ENTIDADE"};

// Success when the answer's field `campo` is not empty.
RegraSucesso porCampo(const char* campo) { return {.tipo = Sucesso::campo, .campo = QString::fromLatin1(campo)}; }

// The shape of the searches and registrations: the return message cleared
// before and "Sucesso" after, the answer an object, success when `campo` is
// in it (the code kept, unless `idDoCampo` is false), the status left as it
// was. The row gives the rest.
Operacao comCodigo(Operacao op, const char* campo, bool idDoCampo = true) {
    // These assignments come after the row's literal has been built, so they overwrite whatever
    // the row wrote in the same fields. The status stays untouched because it tells how far the
    // trip has got, and registering a vehicle or a person does not advance it.
    op.limpaMensagem = true;
    op.respostaObjeto = true;
    op.sucesso = porCampo(campo);
    if (idDoCampo) op.campoRetorno = QString::fromLatin1(campo);
    op.defineStatus = false;
    op.mensagemSucesso = true;
    return op;
}

// A search by the address (GET): its entry a lookup that keeps the address,
// its failure the one of the searches.
Operacao busca(Operacao op, const char* campo, bool idDoCampo = true) {
    // comCodigo runs first and the search's own settings go on top. A naFalha or registro written
    // in a row passed here would be replaced, so a search that needs others, like the helper's,
    // has to be written out in full.
    op = comCodigo(std::move(op), campo, idDoCampo);
    op.metodo = "GET";
    op.registro = {.tipo = TipoRegistro::consulta, .envio = Operacao::Envio::endereco};
    op.naFalha = FALHA_BUSCA_MENSAGEM;
    op.envioFalha = Operacao::Envio::texto;
    return op;
}

// The Trafegus calls, one row each.
struct Tabela {
    // Not finding the vehicle is an expected outcome, so its line is black and announces the
    // registration. The member function busca prints that line and then starts the registration.
    Operacao buscaVeiculo = busca(
        {
            .passo = QStringLiteral("Buscando veículo"),
            .rotulo = QStringLiteral("BuscarVeiculo"),
            .destino = VEICULO,
            .textoSucesso = QStringLiteral("Veículo encontrado, iniciando atualização do veículo"),
            .digitosId = 40,
            .textoRecusa = QStringLiteral("Veículo não encontrado, iniciando inclusão do veículo"),
            .corRecusa = CorLog::preto,
            .textoFalha = QStringLiteral("Atenção! Falha na Busca de Veículo - "),
        },
        "codigo");
    // The row holds only the constant part; BuscarMotorista adds the document to search by, the
    // entity as the key and the registration that a hit settles.
    Operacao buscaMotorista = busca(
        {
            .passo = QStringLiteral("Buscando motorista"),
            .rotulo = QStringLiteral("BuscarMotorista"),
            .destino = FUNCIONARIO,
            .textoSucesso = QStringLiteral("Motorista encontrado, iniciando atualização do motorista"),
            .digitosId = 15,
            .textoRecusa = QStringLiteral("Motorista não encontrado, iniciando inclusão do motorista"),
            .corRecusa = CorLog::preto,
            .textoFalha = QStringLiteral("Atenção! Falha na Busca de Motorista - "),
        },
        "codigo");
    // Logged right after the status check, found or not; the code is the
    // answer's own, at the top.
    Operacao buscaAjudante{
        .passo = QStringLiteral("Buscando Ajudante"),
        .rotulo = QStringLiteral("BuscarAjudante"),
        .metodo = "GET",
        .respostaObjeto = true,
        .sucesso = porCampo("codigo"),
        .campoRetorno = QStringLiteral("codigo"),
        .idNoTopo = true,
        .defineStatus = false,
        .destino = FUNCIONARIO,
        .textoSucesso = QStringLiteral("Ajudante encontrado, iniciando atualização do ajudante"),
        .registro = {.grava = false},
        .digitosId = 15,
        .textoRecusa = QStringLiteral("Ajudante não encontrado, iniciando inclusão do ajudante"),
        .corRecusa = CorLog::verde,
        .textoFalha = QStringLiteral("Atenção! Falha na Busca do Ajudante - "),
        .naFalha = FALHA_BUSCA,
        .envioFalha = Operacao::Envio::texto,
        .textoEnvio = QStringLiteral("{}"),
    };
    // No destination is given and the code is not kept (the false below): the code in the answer
    // only proves that the carrier exists, and nothing is stored for it.
    Operacao buscaTransportador = busca(
        {
            .passo = QStringLiteral("Buscando Transportador"),
            .rotulo = QStringLiteral("BuscarTransportador"),
            .textoSucesso = QStringLiteral("Transportador encontrado"),
            .textoRecusa = QStringLiteral("Transportador não encontrado, iniciando inclusão do transportador"),
            .corRecusa = CorLog::verde,
            .textoFalha = QStringLiteral("Atenção! Falha na Busca do Transportador - "),
            .textoEnvio = QStringLiteral("{}"),
        },
        "codigo", false);
    // The registration answers with its own field name, "codigo_veiculo", where the search reads
    // "codigo". The label does double duty: it also names the intent recorded before sending, and
    // the search refers to it through this row to settle that intent.
    Operacao registraVeiculo = comCodigo(
        {
            .passo = QStringLiteral("Enviando veículo"),
            .rotulo = QStringLiteral("EnviarVeiculo"),
            .destino = VEICULO,
            .textoSucesso = QStringLiteral("Veículo enviado com sucesso!"),
            .digitosId = 40,
            .textoFalha = QStringLiteral("Atenção! Falha no Envio de Veículo - "),
            .naFalha = FALHA_REGISTRO,
        },
        "codigo_veiculo");
    // The code goes to the same staff column as the one from the search, so whichever of the two
    // succeeds leaves the driver's id in the same place.
    Operacao registraMotorista = comCodigo(
        {
            .passo = QStringLiteral("Enviando Motorista"),
            .rotulo = QStringLiteral("EnviarMotorista"),
            .destino = FUNCIONARIO,
            .textoSucesso = QStringLiteral("Motorista enviado com sucesso!"),
            .digitosId = 15,
            .textoFalha = QStringLiteral("Atenção! Falha no Envio do Motorista - "),
            .naFalha = FALHA_REGISTRO,
        },
        "codigo_motorista");
    // Its entry comes right after the call; a soft failure does not stop the run.
    Operacao registraAjudante{
        .passo = QStringLiteral("Enviando ajudante"),
        .rotulo = QStringLiteral("EnviarAjudante"),
        .respostaObjeto = true,
        .sucesso = porCampo("codigo_embarcador"),
        .campoRetorno = QStringLiteral("codigo_embarcador"),
        .defineStatus = false,
        .destino = FUNCIONARIO,
        .textoSucesso = QStringLiteral("Ajudante enviado com sucesso!"),
        .registro = {.grava = false},
        .digitosId = 15,
        .textoFalha = QStringLiteral("Atenção! Falha no Envio do Ajudante - "),
        .naFalha = FALHA_REGISTRO,
    };
    // Has no destination, like the carrier's search; the field is there to tell success from a
    // refusal.
    Operacao registraTransportador = comCodigo(
        {
            .passo = QStringLiteral("Enviando Transportador"),
            .rotulo = QStringLiteral("EnviarTransportador"),
            .textoSucesso = QStringLiteral("Transportador enviado com sucesso!"),
            .textoFalha = QStringLiteral("Atenção! Falha no Envio do Transportador - "),
            .naFalha = FALHA_REGISTRO,
        },
        "codigo_transportador");
    // The updates, called by nothing: an answer other than 200 changes nothing.
    Operacao atualizaVeiculo{
        .passo = QStringLiteral("Atualizando veículo"),
        .rotulo = QStringLiteral("AtualizarVeiculo"),
        .metodo = "PUT",
        .respostaObjeto = true,
        .sucesso = {.tipo = Sucesso::status},
        .campoRetorno = QStringLiteral("codigo"),
        .exigeId = true,
        .defineStatus = false,
        .destino = VEICULO,
        .textoSucesso = QStringLiteral("Atualizando veículo"),
        .registro = {.tipo = TipoRegistro::alteracao},
        .digitosId = 40,
        .recusa = Recusa::nada,
        .textoFalha = QStringLiteral("Atenção! Falha na Busca de Veículo - "),
        .naFalha = FALHA_ATUALIZACAO,
    };
    // The HTTP status alone decides success here. Recusa::nada leaves any other status without a
    // refusal, so the stored id remains as it was.
    Operacao atualizaMotorista{
        .passo = QStringLiteral("Atualizando motorista"),
        .rotulo = QStringLiteral("AtualizarMotorista"),
        .metodo = "PUT",
        .respostaObjeto = true,
        .sucesso = {.tipo = Sucesso::status},
        .campoRetorno = QStringLiteral("codigo"),
        .idNoTopo = true,
        .defineStatus = false,
        .destino = FUNCIONARIO,
        .textoSucesso = QStringLiteral("Atualizando motorista"),
        .registro = {.tipo = TipoRegistro::alteracao},
        .digitosId = 15,
        .recusa = Recusa::nada,
        .textoFalha = QStringLiteral("Atenção! Falha na Atualização do Motorista - "),
        .naFalha = FALHA_ATUALIZACAO,
    };
    // Reads the field that the helper's registration reads, "codigo_embarcador", not the "codigo"
    // of its search.
    Operacao atualizaAjudante{
        .passo = QStringLiteral("Atualizando judante"),
        .rotulo = QStringLiteral("AtualizarAjudante"),
        .metodo = "PUT",
        .respostaObjeto = true,
        .sucesso = {.tipo = Sucesso::status},
        .campoRetorno = QStringLiteral("codigo_embarcador"),
        .idNoTopo = true,
        .defineStatus = false,
        .destino = FUNCIONARIO,
        .textoSucesso = QStringLiteral("Atualizando judante"),
        .registro = {.tipo = TipoRegistro::alteracao},
        .digitosId = 15,
        .recusa = Recusa::nada,
        .textoFalha = QStringLiteral("Atenção! Falha na Atualização do Ajudante - "),
        .naFalha = FALHA_ATUALIZACAO,
    };
    // Has no destination row: the trip's code and the status are written together by marcaViagem,
    // which InserirViagem sets as the storing step. The label also identifies the intent that
    // liquidaViagem settles on a later run.
    Operacao insereViagem{
        .passo = QStringLiteral("Enviando Viagem"),
        .rotulo = QStringLiteral("InserirViagem"),
        .limpaMensagem = true,
        .respostaObjeto = true,
        .sucesso = porCampo("cod_viagem"),
        .campoRetorno = QStringLiteral("cod_viagem"),
        .textoSucesso = QStringLiteral("Viagem enviado com sucesso!"),
        .mensagemSucesso = true,
        .digitosId = 15,
        .textoFalha = QStringLiteral("Atenção! Falha no Envio de Viagem - "),
        .naFalha = {.status = NaFalha::Status::sempre, .mensagem = true, .fim = NaFalha::Fim::repassa},
    };
    // The trips the service holds for the load record (its external code),
    // asked when an insertion's answer was not stored: the first one found
    // is the trip inserted.
    Operacao consultaViagem{
        .passo = QStringLiteral("Consultando viagem do romaneio no Trafegus"),
        .rotulo = QStringLiteral("ConsultarViagem"),
        .abortaSemRecurso = false,
        .metodo = "GET",
        .respostaObjeto = true,
        .sucesso = porCampo("cod_viagem"),
        .campoRetorno = QStringLiteral("cod_viagem"),
        .textoSucesso = QStringLiteral("Viagem já recebida pelo Trafegus, código guardado no romaneio"),
        .mensagemSucesso = true,
        .registro = {.tipo = TipoRegistro::consulta, .envio = Operacao::Envio::endereco},
        .digitosId = 15,
        .textoFalha = QStringLiteral("Atenção! Falha na Consulta da Viagem - "),
        .naFalha = {.status = NaFalha::Status::sempre,
                    .mensagem = true,
                    .erro = true,
                    .detalhe = NaFalha::Detalhe::somenteResposta,
                    .fim = NaFalha::Fim::falso},
        .envioFalha = Operacao::Envio::texto,
        .textoEnvio = QStringLiteral("{}"),
    };
    // Success is status 201, whatever the body says. mensagemSucesso has a second role:
    // mudaStatusViagem reads it to tell this row from the cancellation when the service refuses.
    Operacao efetivaViagem{
        .passo = QStringLiteral("Efetivando Viagem"),
        .rotulo = QStringLiteral("AtualizarViagem"),
        .metodo = "PUT",
        .respostaObjeto = true,
        .sucesso = {.tipo = Sucesso::status, .status = 201},
        .textoSucesso = QStringLiteral("Viagem Efetivada com sucesso!"),
        .mensagemSucesso = true,
        .registro = {.identificador = QStringLiteral("Efetivando viagem"), .envio = Operacao::Envio::texto},
        .identificadorPendente = QStringLiteral("Efetivando viagem Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na efetivação da viagem - "),
        .naFalha = {.status = NaFalha::Status::sempre, .mensagem = true, .detalhe = NaFalha::Detalhe::somenteResposta},
        .corpo = EFETIVA,
        .envioFalha = Operacao::Envio::texto,
        .textoEnvio = QStringLiteral("{}"),
    };
    // A failure ends only the cancellation: no failure entry.
    Operacao cancelaViagem{
        .passo = QStringLiteral("CancelarViagem"),
        .rotulo = QStringLiteral("CancelarViagem"),
        .metodo = "PUT",
        .respostaObjeto = true,
        .sucesso = {.tipo = Sucesso::status, .status = 201},
        .textoSucesso = QStringLiteral("Viagem Cancelada com sucesso!"),
        .registro = {.identificador = QStringLiteral("Cancelamento viagem"), .envio = Operacao::Envio::texto},
        .textoFalha = QStringLiteral("Atenção! Falha no cancelamento da viagem - "),
        .conselho = VERIQUE_CONSOLE,
        .naFalha = {.status = NaFalha::Status::sempre,
                    .recurso = false,
                    .envio = false,
                    .identificador = false,
                    .detalhe = NaFalha::Detalhe::somenteResposta,
                    .fim = NaFalha::Fim::falso},
        .corpo = CANCELA,
        .textoEnvio = QStringLiteral("{}"),
    };
};

// Built at the first call and constant from then on. Callers must copy a row before filling it in,
// since the keys, hooks and identifiers they add belong to one call only.
const Tabela& tabela() {
    static const Tabela t;
    return t;
}

// The member "error" of a registration's answer, as each shows it.
QString erroDe(const Resposta& r, IntegracaoTrafegus::ErroRegistro tipo) {
    using Erro = IntegracaoTrafegus::ErroRegistro;
    // The text form is taken from the raw answer. The other two look in the parsed answer, where a
    // missing member gives an empty string and a present one is shown as JSON, so a plain string
    // appears with its quotes.
    if (tipo == Erro::texto) return ConsoleIntegracao::campoJson(r.texto, QStringLiteral("error"));
    const auto it = r.json.find("error");
    if (it == r.json.end()) return QString();
    // Anything but a list, null included, throws from the answer's hook, so the case does not end
    // as a soft failure with a message.
    if (tipo == Erro::lista && !it->is_array())
        throw rtl::Exception(QStringLiteral("Campo \"error\" da resposta não é uma lista"));
    return QString::fromStdString(it->dump());
}

}  // namespace

// Only the texts are attached here. Parameters are set at each opening, because the load record in
// the console's context can differ from one run to the next.
IntegracaoTrafegus::IntegracaoTrafegus(ConsoleIntegracao& console) : ServicoMonitoramento(console, "T") {
    bd::consultaNoModulo(Q_BuscaAjudanteRomaneio, sqlBuscaAjudanteRomaneio());
    bd::consultaNoModulo(Q_InserirViagemTrafegus, sqlInserirViagemTrafegus());
    bd::consultaNoModulo(Q_VeiculoTrafegus, sqlVeiculoTrafegus());
    bd::consultaNoModulo(Q_MotoristaTrafegus, sqlMotoristaTrafegus());
    bd::consultaNoModulo(Q_OrigemEmpresaTrafegus, sqlOrigemEmpresaTrafegus());
    bd::consultaNoModulo(Q_LocalEntregaTrafegus, sqlLocalEntregaTrafegus());
    bd::consultaNoModulo(Q_ClienteUltimaEntregaTrafegus, sqlClienteUltimaEntregaTrafegus());
    bd::consultaNoModulo(Q_ConhecimentosTrafegus, sqlConhecimentosTrafegus());
    bd::consultaNoModulo(Q_NFeConhecimentosTrafegus, sqlNFeConhecimentosTrafegus());
    bd::consultaNoModulo(Q_ConhecimentoUltimaEntregaTrafegus, sqlConhecimentoUltimaEntregaTrafegus());
}

// Reads the three-digit code from the configuration file anew at each call. A missing path, file
// or key and a malformed value all give an empty string, which prontoParaChamar treats as not
// configured.
QString IntegracaoTrafegus::codigoAplicacao() {
    const QString arquivo = bd::Configuracao::caminhoArquivo();
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) return QString();
    const QString codigo = QSettings(arquivo, QSettings::IniFormat)
                               .value(QStringLiteral("trafegus/codigo_aplicacao"))
                               .toString()
                               .trimmed();
    // Leading zeros count: "042" is accepted, "42" and "A42" are not. The $ would also match
    // before a final line break, which trimmed() has already taken off.
    static const QRegularExpression tresDigitos(QStringLiteral("^[0-9]{3}$"));
    return tresDigitos.match(codigo).hasMatch() ? codigo : QString();
}

// The searches return true even when the registration that followed was refused, so the error flag
// is what really stops the chain; checking only the results would send a trip whose vehicle or
// driver the service does not have. The helper's registration is the exception: its refusal leaves
// the flag alone and the run goes on.
void IntegracaoTrafegus::aoEnviar(qint64 idApi) {
    if (!BuscarVeiculoTrafegus(idApi, QStringLiteral("BuscarVeiculo")) || console_.erro()) return;
    if (!BuscarMotorista(idApi, QStringLiteral("BuscarMotorista")) || console_.erro()) return;
    // The flag is also 1 when only the second helper is filled; the document is then empty and the
    // run just shows the line below and continues. This reads the row abreRomaneio opened.
    if (Q_BuscaAjudanteRomaneio.FieldByName(QStringLiteral("possui_entregador")).AsInteger() == 1) {
        // Only the first assistant is searched: without a document there is
        // nothing to search by.
        if (Q_BuscaAjudanteRomaneio.FieldByName(QStringLiteral("cpf_cnpj_entregador")).AsString().isEmpty())
            console_.linha(QStringLiteral("Ajudante sem documento, busca não realizada"), CorLog::destaque);
        else if (!BuscarAjudante(idApi, QStringLiteral("BuscarAjudante")) || console_.erro())
            return;
    }
    if (!BuscarTransportador(idApi, QStringLiteral("BuscarTransportador")) || console_.erro()) return;
    // A trip adopted from an earlier run returns true as well, so it goes on to be put into effect
    // just like a new one.
    if (!InserirViagem(idApi, QStringLiteral("InserirViagem")) || console_.erro()) return;
    AtualizarViagem(idApi, QStringLiteral("AtualizarViagem"));
}

// Status 1 means that the trip was inserted but not yet put into effect, so resolving repeats that
// last step alone. Running the whole sending again would insert the trip a second time.
void IntegracaoTrafegus::aoResolver(qint64 idApi, int status) {
    if (status == 1) AtualizarViagem(idApi, QStringLiteral("AtualizarViagem"));
}

// There is a trip to cancel only between its insertion (1) and its cancellation (3), which leaves
// statuses 1 and 2.
void IntegracaoTrafegus::aoCancelar(qint64 idApi, int status) {
    if (status == 1 || status == 2) CancelarViagem(idApi, QStringLiteral("cancelarViagem"));
}

// The same condition holds for sending and cancelling, so the argument is ignored. executa puts
// the code in the header without testing it again, which makes this the only check.
bool IntegracaoTrafegus::prontoParaChamar(bool) {
    if (!codigoAplicacao().isEmpty()) return true;
    console_.linha(QStringLiteral("Atenção, código de aplicação Trafegus não configurado."), CorLog::vermelho);
    console_.marcaErro();
    return false;
}

// The default PGR code is required only when the API is in use, since it goes into the trip as
// viag_pgpg_codigo. The status rules keep one trip per load record: with status 1 a new sending is
// refused and the user is pointed to the resolve option, and a cancelled trip (3) is not cancelled
// twice.
void IntegracaoTrafegus::verificaParametrizacao(VerificacaoParametrizacao& v) {
    if (v.exigeApi() && console_.parametros().campoNuloOuVazio("CODIGO_PGR_PADRAO"))
        v.reprova(QStringLiteral("Parametrização"), QStringLiteral("Código PGR Padrão não encontrada"),
                  QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
                                 "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"));
    const QString rotulo = QStringLiteral("Validação Romaneio Trafegus");
    if (v.status == 1 && v.acao == QLatin1String("Envia"))
        v.reprova(rotulo, v.romaneio, QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"));
    if (v.status == 3 && v.acao == QLatin1String("Cancela"))
        v.reprova(rotulo, v.romaneio, QStringLiteral("Atenção, Viagem Cancelada"));
    v.verificaSituacao(rotulo, QStringLiteral("Atenção Viagem Cancelada"), QStringLiteral("Atenção Viagem Enviada!"));
}

// The load record comes first, then the helper and the trip, all for the record in the console's
// context. The methods that read these rows do not open them, except for the trip, which is reread
// later.
void IntegracaoTrafegus::abreRomaneio() {
    console_.carregaRomaneio();
    Q_BuscaAjudanteRomaneio.Close();
    Q_BuscaAjudanteRomaneio.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
    Q_BuscaAjudanteRomaneio.ParamByName(QStringLiteral("sequencial_romaneio"))
        .SetAsLargeInt(console_.contexto.romaneio);
    Q_BuscaAjudanteRomaneio.Open();
    abreViagem();
}

// The query is closed before its parameters change, so it can be called repeatedly;
// BuscarTransportador does so to read the trip's current data.
void IntegracaoTrafegus::abreViagem() {
    Q_InserirViagemTrafegus.Close();
    Q_InserirViagemTrafegus.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
        .SetAsLargeInt(console_.contexto.romaneio);
    Q_InserirViagemTrafegus.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(console_.contexto.codigoEmpresa);
    Q_InserirViagemTrafegus.Open();
}

// These three read the row their query stands on and open nothing, so the query must already be
// open.
QString IntegracaoTrafegus::romaneio(const char* nome) const { return console_.romaneio().campoTexto(nome); }
QString IntegracaoTrafegus::ajudante(const char* nome) const { return Q_BuscaAjudanteRomaneio.campoTexto(nome); }
QString IntegracaoTrafegus::viagem(const char* nome) const { return Q_InserirViagemTrafegus.campoTexto(nome); }

// Covers all of 400 to 499 and lets the rest through: 404 blames the URL, 422 gets the general
// text, and 200 or 500 return normally. As a 404 throws, "not found" in a search is never told by
// that status but by an answer without the code.
void IntegracaoTrafegus::ValidaStatusRetorno(int StatusCode) {
    if (StatusCode == 400 || StatusCode == 404)
        throw rtl::Exception(QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"));
    if (StatusCode == 401)
        throw rtl::Exception(QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"));
    if (StatusCode == 403)
        throw rtl::Exception(QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"));
    if (StatusCode == 402 || (StatusCode >= 405 && StatusCode <= 499))
        throw rtl::Exception(QStringLiteral("Falha de Comunicação"));
}

// Every Trafegus call carries the application header.
bool IntegracaoTrafegus::executa(double AIdAPI, const QString& ARecurso, Operacao op) {
    // op is this call's own copy, so the header does not reach the table. The assignment replaces
    // the whole list: a header set by a caller would be lost.
    op.cabecalhos = {{"X-App-Trafegus", codigoAplicacao().toLatin1()}};
    return console_.executa(AIdAPI, ARecurso, std::move(op));
}

// ---------------------------------------------------------------------------
// Searches

bool IntegracaoTrafegus::busca(double AIdAPI, const QString& ARecurso, Operacao op, const QString& valor,
                               const std::function<void()>& registro) {
    // Common part of the searches: looks up `valor` and, when the answer has no code, runs
    // `registro`. That function is held by reference in the refusal hook, so the hook must have
    // run before this method returns.
    op.sufixos = {valor};
    op.identificadorPendente = op.registro.identificador;
    // The caller's hook is kept and run after the status check. For a 4xx the check throws first,
    // so the helper's own log entry is not written.
    const auto depois = op.aposResposta;
    op.aposResposta = [this, depois](const Resposta& r) {
        ValidaStatusRetorno(r.status);
        if (depois) depois(r);
    };
    // The text and the colour are copied into the hook because op is moved away a few lines below.
    op.aoRecusar = [this, naoAchou = op.textoRecusa, cor = op.corRecusa, &registro](const Resposta&) {
        console_.linha(naoAchou, cor);
        registro();
        return true;
    };
    // The frame's result is dropped and true returned, so callers have to look at the console's
    // error flag as well.
    executa(AIdAPI, ARecurso, std::move(op));
    return true;
}

// Searches by plate but stores the id by vehicle code, while the log entry goes under the load
// record's key. The same plate and code are read again by the registration if the search finds
// nothing.
bool IntegracaoTrafegus::BuscarVeiculoTrafegus(double AIdAPI, const QString& ARecurso) {
    const QString placa = romaneio("placa_veiculo");
    Operacao op = tabela().buscaVeiculo;
    op.chaveDestino = rtl::Variant(romaneio("codigo_veiculo"));
    // A vehicle that is found settles a registration whose answer was lost. The pair must be
    // identical to the intent EnviarVeiculoTrafegus records, label and vehicle code; if one side
    // changes alone, the intent stays open.
    op.liquida = {tabela().registraVeiculo.rotulo, romaneio("codigo_veiculo")};
    op.registro.identificador = QStringLiteral("BuscarVeiculo Placa: ") + placa;
    op.chave = console_.chaveRomaneio();
    return busca(AIdAPI, ARecurso, std::move(op), placa,
                 [&] { EnviarVeiculoTrafegus(AIdAPI, QStringLiteral("EnviarVeiculo")); });
}

// The search goes by the driver's document, but id, log and intent all use the entity id, because
// the staff table is updated by entity.
bool IntegracaoTrafegus::BuscarMotorista(double AIdAPI, const QString& ARecurso) {
    const QString entidade = romaneio("id_entidade_motorista");
    Operacao op = tabela().buscaMotorista;
    op.chaveDestino = rtl::Variant(entidade);
    op.liquida = {tabela().registraMotorista.rotulo, entidade};
    op.registro.identificador = QStringLiteral("BuscarMotorista Romaneio: ") + console_.chaveRomaneio();
    op.chave = entidade;
    return busca(AIdAPI, ARecurso, std::move(op), romaneio("cpf_cnpj_motorista"),
                 [&] { EnviarMotorista(AIdAPI, QStringLiteral("EnviarMotorista")); });
}

// Differs from the other searches in writing its own log entry and in showing "found" from a hook;
// the table row turns the frame's entry off so that the search is not logged twice.
bool IntegracaoTrafegus::BuscarAjudante(double AIdAPI, const QString& ARecurso) {
    const QString entidade = ajudante("id_entidade_entregador");
    Operacao op = tabela().buscaAjudante;
    op.chaveDestino = rtl::Variant(entidade);
    op.liquida = {tabela().registraAjudante.rotulo, entidade};
    op.registro.identificador = QStringLiteral("BuscarAjudante Romaneio:") + console_.chaveRomaneio();
    op.chave = entidade;
    // Logged found or not; "found" is shown before its code is read.
    op.aposResposta = [this, AIdAPI, ARecurso, entidade, identificador = op.registro.identificador](const Resposta& r) {
        // The address takes the place of the sent text, as a GET has no body. The identifier was
        // copied into the hook because op will have been moved by the time this runs.
        console_.gravaLog(ARecurso, TipoRegistro::consulta, AIdAPI, r.status, entidade, r.endereco, r.texto,
                          identificador);
    };
    op.aoSucesso = [this, achou = op.textoSucesso](const Resposta&) {
        console_.linha(achou, CorLog::preto);
        return true;
    };
    // The text now lives in the hook above; left in place it would be shown a second time.
    op.textoSucesso.clear();
    return busca(AIdAPI, ARecurso, std::move(op), ajudante("cpf_cnpj_entregador"),
                 [&] { EnviarAjudante(AIdAPI, QStringLiteral("EnviarAjudante")); });
}

// Carries no chaveDestino since the carrier has nowhere to keep an id; the document serves as
// search value, log key and intent key.
bool IntegracaoTrafegus::BuscarTransportador(double AIdAPI, const QString& ARecurso) {
    // Reopened so that the document searched here, and the name sent by EnviarTransportador, are
    // those of the load record as it now stands.
    abreViagem();
    const QString documento = viagem("DOCUMENTO_TRANSPORTADOR");
    Operacao op = tabela().buscaTransportador;
    op.registro.identificador = QStringLiteral("BuscarTransportador Romaneio: ") + console_.chaveRomaneio();
    op.chave = documento;
    op.liquida = {tabela().registraTransportador.rotulo, documento};
    return busca(AIdAPI, ARecurso, std::move(op), documento,
                 [&] { EnviarTransportador(AIdAPI, QStringLiteral("EnviarTransportador")); });
}

// ---------------------------------------------------------------------------
// Registrations

// The record in its wrapper. An answer without the record's code is a soft
// failure: "Falha!" with the service's error and, but for the assistant, the
// error flag that stops the run.
bool IntegracaoTrafegus::registra(double AIdAPI, const QString& ARecurso, Operacao op, const char* envoltorio,
                                  const rede::Json& objeto, ErroRegistro tipoErro, bool registraSuave) {
    // The object goes inside a one-element list under the wrapper's name, as in
    // {"veiculo":[{...}]}.
    op.corpo = QByteArray("{\"") + envoltorio + "\":[" + rede::textoJson(objeto) + "]}";
    op.identificadorPendente = op.registro.identificador;
    // False for the helper alone, whose row turns the frame's entry off. The same flag therefore
    // also means that a refusal must not raise the error flag.
    const bool completo = op.registro.grava;
    QString erro;
    const auto depois = op.aposResposta;
    // The error is taken out for every answer and kept in a local variable, as both the refusal
    // hook and the failure detail need it later. The caller's hook runs after it, so an error of
    // the wrong shape throws before that hook is reached.
    op.aposResposta = [&erro, tipoErro, depois](const Resposta& r) {
        erro = erroDe(r, tipoErro);
        if (depois) depois(r);
    };
    op.aoRecusar = [this, &erro, &op, AIdAPI, ARecurso, completo, registraSuave](const Resposta& r) {
        console_.linha(QStringLiteral("Falha! ") + textoDoServico(erro), CorLog::vermelho);
        if (completo) console_.falha({.mensagem = FALHA, .erro = true});
        // The code 999 stands in the entry where the HTTP status would be, since a refusal can
        // arrive with a status that looks like success. The vehicle passes false and gets no entry
        // here.
        if (registraSuave)
            console_.gravaLog(ARecurso, TipoRegistro::inclusao, AIdAPI, 999, op.chave, QString::fromUtf8(op.corpo),
                              r.texto, op.registro.identificador);
        return true;
    };
    op.detalheFalha = [&erro] { return erro; };
    // Passed as a copy and deliberately not moved: the refusal hook refers to this function's op
    // and reads its body, key and identifier while the frame runs. Moving it would leave those
    // empty.
    executa(AIdAPI, ARecurso, op);
    return true;
}

// Records the intent before sending, so that if the answer is lost the next run's search can
// settle it; the pair is the one BuscarVeiculoTrafegus gives in liquida. The error is shown in
// whatever JSON shape it comes.
bool IntegracaoTrafegus::EnviarVeiculoTrafegus(double AIdAPI, const QString& ARecurso) {
    const QString placa = romaneio("placa_veiculo");
    Operacao op = tabela().registraVeiculo;
    op.intencao = {op.rotulo, romaneio("codigo_veiculo")};
    op.chaveDestino = rtl::Variant(romaneio("codigo_veiculo"));
    op.registro.identificador = QStringLiteral("EnviarVeiculo Placa: ") + placa;
    op.chave = console_.chaveRomaneio();
    return registra(AIdAPI, ARecurso, std::move(op), "veiculo",
                    {{"placa", placa}, {"tipo_veiculo", romaneio("tipo_rodado")}}, ErroRegistro::qualquer, false);
}

// Runs only from the driver's search, and shares its entity key for the intent. This answer's
// "error" has to be a list; another type throws.
bool IntegracaoTrafegus::EnviarMotorista(double AIdAPI, const QString& ARecurso) {
    const QString entidade = romaneio("id_entidade_motorista");
    Operacao op = tabela().registraMotorista;
    op.intencao = {op.rotulo, entidade};
    op.chaveDestino = rtl::Variant(entidade);
    op.registro.identificador = QStringLiteral("EnviarMotorista Romaneio: ") + console_.chaveRomaneio();
    op.chave = entidade;
    return registra(AIdAPI, ARecurso, std::move(op), "motorista",
                    {{"cpf_motorista", romaneio("cpf_cnpj_motorista")}, {"nome", romaneio("nome")}},
                    ErroRegistro::lista, true);
}

// A refused helper leaves two entries: the one below with the real status, and the one from
// registra with 999. The run continues after it, because the row's registro.grava is false.
bool IntegracaoTrafegus::EnviarAjudante(double AIdAPI, const QString& ARecurso) {
    const QString entidade = ajudante("id_entidade_entregador");
    Operacao op = tabela().registraAjudante;
    op.intencao = {op.rotulo, entidade};
    op.chaveDestino = rtl::Variant(entidade);
    op.registro.identificador = QStringLiteral("EnviarAjudante Romaneio: ") + console_.chaveRomaneio();
    op.chave = entidade;
    // Its entry comes right after the call, whatever the answer.
    op.aposResposta = [this, AIdAPI, ARecurso, entidade, identificador = op.registro.identificador](const Resposta& r) {
        console_.gravaLog(ARecurso, TipoRegistro::inclusao, AIdAPI, r.status, entidade, r.enviado, r.texto,
                          identificador);
    };
    return registra(AIdAPI, ARecurso, std::move(op), "ajudante",
                    {{"cpf_ajudante", ajudante("cpf_cnpj_entregador")}, {"nome", ajudante("entregador_nome")}},
                    ErroRegistro::texto, true);
}

// Relies on the trip row that BuscarTransportador has just opened. The person type is fixed to a
// company, and the legal name fills both name fields.
bool IntegracaoTrafegus::EnviarTransportador(double AIdAPI, const QString& ARecurso) {
    const QString documento = viagem("DOCUMENTO_TRANSPORTADOR");
    Operacao op = tabela().registraTransportador;
    op.intencao = {op.rotulo, documento};
    op.registro.identificador = QStringLiteral("EnviarTransportador Romaneio: ") + console_.chaveRomaneio();
    op.chave = documento;
    return registra(AIdAPI, ARecurso, std::move(op), "transportador",
                    {{"documento_transportador", documento},
                     {"tipo_pessoa", "pjur"},
                     {"nome", viagem("RAZAO_SOCIAL")},
                     {"razao_social", viagem("RAZAO_SOCIAL")}},
                    ErroRegistro::texto, true);
}

// ---------------------------------------------------------------------------
// Updates

bool IntegracaoTrafegus::atualiza(double AIdAPI, const QString& ARecurso, Operacao op, const QString& valor,
                                  const rede::Json& objeto) {
    // Common part of the updates: the value goes at the end of the address and the object is sent
    // bare, without the list wrapper of the registrations. No status hook is set, so the row's
    // success rule alone judges the answer.
    op.sufixos = {valor};
    op.corpo = rede::textoJson(objeto);
    op.identificadorPendente = op.registro.identificador;
    // The step's line again before the code is read.
    op.aoSucesso = [this, passo = op.textoSucesso](const Resposta&) {
        console_.linha(passo, CorLog::preto);
        return true;
    };
    // Cleared because the hook above already prints it.
    op.textoSucesso.clear();
    executa(AIdAPI, ARecurso, std::move(op));
    return true;
}

// Addresses the vehicle by its plate, not by the stored Trafegus id.
bool IntegracaoTrafegus::AtualizarVeiculo(double AIdAPI, const QString& ARecurso) {
    const QString placa = romaneio("placa_veiculo");
    Operacao op = tabela().atualizaVeiculo;
    op.chaveDestino = rtl::Variant(romaneio("codigo_veiculo"));
    op.registro.identificador = placa;
    op.chave = console_.chaveRomaneio();
    return atualiza(AIdAPI, ARecurso, std::move(op), placa,
                    {{"placa", placa}, {"tipo_veiculo", romaneio("tipo_rodado")}});
}

// Addresses the driver by the Trafegus id in the load record's row, so that row must have been
// loaded after the id was stored.
bool IntegracaoTrafegus::AtualizarMotorista(double AIdAPI, const QString& ARecurso) {
    const QString entidade = romaneio("id_entidade_motorista");
    Operacao op = tabela().atualizaMotorista;
    op.chaveDestino = rtl::Variant(entidade);
    op.registro.identificador = console_.chaveRomaneio();
    op.chave = entidade;
    return atualiza(AIdAPI, ARecurso, std::move(op), romaneio("id_motorista_trafegus"),
                    {{"cpf_motorista", romaneio("cpf_cnpj_motorista")}, {"nome", romaneio("nome")}});
}

// Addresses the helper by document, as its search does, though the data comes from the helper's
// row and not from the load record's.
bool IntegracaoTrafegus::AtualizarAjudante(double AIdAPI, const QString& ARecurso) {
    const QString entidade = ajudante("id_entidade_entregador");
    Operacao op = tabela().atualizaAjudante;
    op.chaveDestino = rtl::Variant(entidade);
    op.registro.identificador = console_.chaveRomaneio();
    op.chave = entidade;
    return atualiza(AIdAPI, ARecurso, std::move(op), ajudante("cpf_cnpj_entregador"),
                    {{"cpf_ajudante", ajudante("cpf_cnpj_entregador")}, {"nome", ajudante("entregador_nome")}});
}

// ---------------------------------------------------------------------------
// Trips

QByteArray IntegracaoTrafegus::documentoViagem() {
    // Assembles the trip from fresh rows: header, vehicles, drivers, forecast, origin, stops with
    // their CT-es and invoices, then the destination. Every query is closed and reopened for the
    // load record in the context, so nothing read by an earlier step is reused.
    auto abre = [this](bd::TQuery& q) {
        q.Close();
        q.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).SetAsLargeInt(console_.contexto.romaneio);
        q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(console_.contexto.codigoEmpresa);
        q.Open();
    };
    for (bd::TQuery* q : {&Q_InserirViagemTrafegus, &Q_VeiculoTrafegus, &Q_MotoristaTrafegus, &Q_OrigemEmpresaTrafegus,
                          &Q_ClienteUltimaEntregaTrafegus})
        abre(*q);

    // Gives origin and stops the same shape although their queries name the columns differently.
    // The city member takes the city's name for the origin and the IBGE municipality code for the
    // others.
    auto lugar = [](const bd::TQuery& q, bool origem) {
        rede::Json o = rede::Json::object();
        o["vloc_descricao"] = q.campoTexto("NOME_FANTASIA");
        o["logradouro"] = q.campoTexto("ENDERECO");
        o["complemento"] = "";
        o["cep"] = q.campoTexto("CEP");
        o["numero"] = q.campoTexto("NUMERO");
        o["bairro"] = q.campoTexto("BAIRRO");
        o["cida_descricao_ibge"] = q.campoTexto(origem ? "CIDADE" : "CODIGO_MUNICIPIO_IBGE");
        o["sigla_estado"] = q.campoTexto(origem ? "UF" : "ESTADO");
        o["pais"] = "";
        o["refe_latitude"] = q.campoTexto(origem ? "refe_latitude" : "LATITUDE");
        o["refe_longitude"] = q.campoTexto(origem ? "refe_longitude" : "LONGITUDE");
        return o;
    };

    rede::Json trip = rede::Json::object();
    // The header query groups by load record, and the vehicle and driver rows are walked to the
    // end once, without rewinding. With no header row the loop is skipped and the trip stays an
    // empty object.
    for (Q_InserirViagemTrafegus.First(); !Q_InserirViagemTrafegus.Eof(); Q_InserirViagemTrafegus.Next()) {
        trip["viag_codigo_externo"] = viagem("viag_codigo_externo");
        trip["viag_ttra_codigo"] = viagem("viag_ttra_codigo");
        trip["viag_pgpg_codigo"] = viagem("viag_pgpg_codigo");
        trip["documento_transportador"] = viagem("DOCUMENTO_TRANSPORTADOR");
        // QString::number ignores the user's locale, so 1234.5 becomes "1234.50" with a point on
        // every machine.
        const double carga = Q_InserirViagemTrafegus.FieldByName(QStringLiteral("viag_valor_carga")).AsFloat();
        trip["viag_valor_carga"] = QString::number(carga, 'f', 2);
        rede::Json veiculos = rede::Json::array();
        for (; !Q_VeiculoTrafegus.Eof(); Q_VeiculoTrafegus.Next())
            veiculos.push_back({{"placa", Q_VeiculoTrafegus.campoTexto("placa")}});
        trip["veiculos"] = veiculos;
        rede::Json motoristas = rede::Json::array();
        for (; !Q_MotoristaTrafegus.Eof(); Q_MotoristaTrafegus.Next())
            motoristas.push_back({{"cpf_moto", Q_MotoristaTrafegus.campoTexto("cpf_moto")}});
        trip["motoristas"] = motoristas;
        // Taken once so that both forecasts share the same base: the start is 10 minutes from now
        // and the end 24 hours from now, not from the start. At 08:00 that gives 08:10 and 08:00
        // the next day.
        const QDateTime agora = rtl::TDateTime::Now().paraQDateTime();
        trip["viag_previsao_inicio"] = isoComFuso(agora.addSecs(600));
        trip["viag_previsao_fim"] = isoComFuso(agora.addSecs(24 * 3600));
        trip["coordenadas"] = romaneio("polyline_roteirizador");
        trip["origem"] = lugar(Q_OrigemEmpresaTrafegus, true);

        rede::Json locais = rede::Json::array();
        abre(Q_LocalEntregaTrafegus);
        // Three nested levels: each stop opens the CT-es of its client, and each CT-e opens its
        // invoices. The inner queries are reused, so each must be read to the end before the outer
        // one moves on.
        for (; !Q_LocalEntregaTrafegus.Eof(); Q_LocalEntregaTrafegus.Next()) {
            rede::Json local = lugar(Q_LocalEntregaTrafegus, false);
            Q_ConhecimentosTrafegus.Close();
            Q_ConhecimentosTrafegus.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
                .SetAsLargeInt(console_.contexto.romaneio);
            Q_ConhecimentosTrafegus.ParamByName(QStringLiteral("CODIGO_EMPRESA"))
                .SetAsInteger(console_.contexto.codigoEmpresa);
            Q_ConhecimentosTrafegus.ParamByName(QStringLiteral("CODIGO_CLIENTE"))
                .SetAsString(Q_LocalEntregaTrafegus.campoTexto("CODIGO_CLIENTE"));
            Q_ConhecimentosTrafegus.Open();
            // A stop without CT-es is sent without the member "conhecimentos", not with an empty
            // list.
            if (!Q_ConhecimentosTrafegus.IsEmpty()) {
                rede::Json conhecimentos = rede::Json::array();
                for (; !Q_ConhecimentosTrafegus.Eof(); Q_ConhecimentosTrafegus.Next()) {
                    Q_NFeConhecimentosTrafegus.Close();
                    Q_NFeConhecimentosTrafegus.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
                        .SetAsLargeInt(console_.contexto.romaneio);
                    Q_NFeConhecimentosTrafegus.ParamByName(QStringLiteral("CODIGO_EMPRESA"))
                        .SetAsInteger(console_.contexto.codigoEmpresa);
                    Q_NFeConhecimentosTrafegus.ParamByName(QStringLiteral("ID_CTE"))
                        .SetAsString(Q_ConhecimentosTrafegus.campoTexto("ID_CTE"));
                    Q_NFeConhecimentosTrafegus.Open();
                    rede::Json notas = rede::Json::array();
                    for (; !Q_NFeConhecimentosTrafegus.Eof(); Q_NFeConhecimentosTrafegus.Next())
                        notas.push_back({{"vnfi_numero", Q_NFeConhecimentosTrafegus.campoTexto("vnfi_numero")},
                                         {"vnfi_pedido", Q_NFeConhecimentosTrafegus.campoTexto("vnfi_pedido")},
                                         {"vnfi_valor", comPonto(Q_NFeConhecimentosTrafegus, "vnfi_valor")}});
                    rede::Json cte = rede::Json::object();
                    cte["vlco_numero"] = Q_ConhecimentosTrafegus.campoTexto("NUMERO_DOCUMENTO");
                    cte["vlco_valor"] = comPonto(Q_ConhecimentosTrafegus, "VALOR_PRESTACAO_SERVICO_TOTAL");
                    cte["notas_fiscais"] = notas;
                    conhecimentos.push_back(cte);
                }
                local["conhecimentos"] = conhecimentos;
            }
            locais.push_back(local);
        }
        trip["locais"] = locais;
        // This query returns the stops' column names, hence the same false as for the stops.
        trip["destino"] = lugar(Q_ClienteUltimaEntregaTrafegus, false);
    }
    rede::Json documento = rede::Json::object();
    // The trip goes inside a list even though there is always exactly one.
    documento["viagem"] = rede::Json::array({trip});
    return QByteArray::fromStdString(documento.dump(2));
}

void IntegracaoTrafegus::marcaViagem(const QString& codigo) {
    // Code and status go in one statement, so a record cannot end up with the code but without
    // status 1, or the reverse. The insertion and the adoption of an earlier trip both store
    // through here.
    bd::ConsultaModulo q(QStringLiteral(
        "UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 1, ID_VIAGEM_TRAFEGUS = :id_viagem_trafegus\n"
        "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
    q.ParamByName(QStringLiteral("id_viagem_trafegus")).SetAsString(codigo);
    q.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
    q.ExecSQL();
}

// Decides what became of an insertion whose answer was never stored, by asking the service for the
// load record's trip. "adotada" means it was there and its code is now stored, "nenhuma" that the
// caller may insert, and "parou" that the outcome is still unknown; inserting then could create a
// second trip.
IntegracaoTrafegus::Liquidacao IntegracaoTrafegus::liquidaViagem(double AIdAPI, const Intencao& intencao,
                                                                 const QString& quando) {
    const Operacao& linha = tabela().consultaViagem;
    console_.localizaRecurso(AIdAPI, linha.rotulo);
    // A resource that is not registered is recognised by the current one having another name; the
    // comparison is with the label in upper case. Without it the service cannot be asked, so the
    // matter is left pending and nothing is inserted.
    if (console_.recursoAtual().campoTexto(QStringLiteral("nome_recurso")) != linha.rotulo.toUpper()) {
        console_.pendencia(QStringLiteral("da viagem"), QStringLiteral("Trafegus"), quando, intencao.operacao,
                           intencao);
        return Liquidacao::parou;
    }
    Operacao op = linha;
    op.sufixos = {console_.chaveRomaneio()};
    op.chave = console_.chaveRomaneio();
    op.registro.identificador = QStringLiteral("ConsultarViagem Romaneio: ") + console_.chaveRomaneio();
    op.identificadorPendente = op.registro.identificador;
    op.liquida = intencao;
    // A 4xx must throw here: read as "no trip found", it would let the insertion go ahead on top
    // of an existing trip.
    op.aposResposta = [this](const Resposta& r) { ValidaStatusRetorno(r.status); };
    op.armazena = [this](const QString& codigo) { marcaViagem(codigo); };
    // Set by the hook below, because the frame's result by itself does not tell "none found" from
    // "found".
    bool nenhuma = false;
    // None there: the frame ends the intent, and the insertion goes on.
    op.aoRecusar = [this, &nenhuma](const Resposta&) {
        console_.linha(QStringLiteral("Nenhuma viagem do romaneio no Trafegus, enviando a viagem"), CorLog::preto);
        nenhuma = true;
        return true;
    };
    // The query failed, which says nothing about the trip, so the intent is reported as pending
    // again.
    if (!executa(AIdAPI, linha.rotulo, std::move(op))) {
        console_.pendencia(QStringLiteral("da viagem"), QStringLiteral("Trafegus"), quando, intencao.operacao,
                           intencao);
        return Liquidacao::parou;
    }
    // "None" is tested first because the hook reports it as handled; what remains is a trip found,
    // unless the error flag was raised meanwhile.
    if (nenhuma) return Liquidacao::nenhuma;
    return console_.erro() ? Liquidacao::parou : Liquidacao::adotada;
}

bool IntegracaoTrafegus::InserirViagem(double AIdAPI, const QString& ARecurso) {
    // Label and load record key identify the insertion across runs; the same pair is used to look
    // for an open intent, to settle it and to record the new one.
    const Intencao intencao{tabela().insereViagem.rotulo, console_.chaveRomaneio()};
    // An insertion of an earlier run whose answer was not stored goes first.
    if (const auto quando = console_.intencaoAberta(AIdAPI, intencao)) {
        const Liquidacao l = liquidaViagem(AIdAPI, intencao, *quando);
        // Only "nenhuma" goes on to insert. An adopted trip returns true as if it had just been
        // inserted, and an unsettled one returns false and ends the sending.
        if (l != Liquidacao::nenhuma) return l == Liquidacao::adotada;
    }
    Operacao op = tabela().insereViagem;
    op.intencao = intencao;
    op.registro.identificador = QStringLiteral("InserirViagem Romaneio: ") + console_.chaveRomaneio();
    op.identificadorPendente = op.registro.identificador;
    op.chave = console_.chaveRomaneio();
    // Built once the resource is known to be there.
    op.aposVerificacao = [this](Operacao& o) { o.corpo = documentoViagem(); };
    // The service's messages: "mensagem", else "error", a list either way.
    QString mensagens;
    // Runs for every answer, successful ones included, so that the messages are ready for both the
    // refusal and the failure detail. "error" is consulted only when "mensagem" is absent, and a
    // member of another type throws.
    op.aposResposta = [this, &mensagens](const Resposta& r) {
        ValidaStatusRetorno(r.status);
        const char* nome = r.json.contains("mensagem") ? "mensagem" : "error";
        if (const auto it = r.json.find(nome); it != r.json.end()) {
            if (!it->is_array())
                throw rtl::Exception(
                    QStringLiteral("Campo \"%1\" da resposta não é uma lista").arg(QLatin1String(nome)));
            mensagens = QString::fromStdString(it->dump());
        }
    };
    op.armazena = [this](const QString& codigo) { marcaViagem(codigo); };
    // Without a code: the service's messages (or, without them, its answer)
    // in red, and the run stops.
    op.aoRecusar = [this, &mensagens, &op, AIdAPI, ARecurso](const Resposta& r) {
        console_.linha(textoDoServico(mensagens.isEmpty() ? r.texto : mensagens), CorLog::vermelho);
        // Raises the error flag, which is what stops aoEnviar before the trip is put into effect,
        // since this hook itself returns true.
        console_.falha({.mensagem = FALHA, .erro = true});
        console_.gravaLog(ARecurso, TipoRegistro::inclusao, AIdAPI, 999, op.chave, r.enviado, r.texto,
                          op.registro.identificador);
        return true;
    };
    op.detalheFalha = [&mensagens] { return mensagens; };
    // Copied, not moved, for the same reason as in registra: the refusal hook still reads the key
    // and the identifier from this op.
    return executa(AIdAPI, ARecurso, op);
}

// Reads the trip's code straight from the database and throws unless it is a usable number, so a
// status change never goes out for a record without a trip.
QString IntegracaoTrafegus::codigoViagem() {
    // As the column holds it, digit by digit: never through a number's
    // text in the user's settings.
    bd::ConsultaModulo q(
        QStringLiteral("SELECT CAST(ID_VIAGEM_TRAFEGUS AS VARCHAR(20)) AS codigo FROM KAVRO_VEN.ROMANEIO\n"
                       "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
    q.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
    q.Open();
    const QString codigo = q.campoTexto(QStringLiteral("codigo"));
    // One to fifteen digits with no leading zero: "12345" passes, while "", "0", "012" and "12.0"
    // are refused. The code takes the place of :id_viagem in the call, so it must be digits alone.
    static const QRegularExpression inteiro(QStringLiteral("^[1-9][0-9]{0,14}$"));
    if (!inteiro.match(codigo).hasMatch())
        throw rtl::Exception(QStringLiteral("O romaneio %1 não tem um código de viagem Trafegus válido: '%2'")
                                 .arg(console_.chaveRomaneio(), rtl::valorCitado(codigo)));
    return codigo;
}

// Shared by the putting into effect and the cancellation: the row says what is sent, and `status`
// what the load record holds afterwards.
bool IntegracaoTrafegus::mudaStatusViagem(double AIdAPI, const QString& ARecurso, Operacao op, int status) {
    op.chave = console_.chaveRomaneio();
    // Done once the resource is known to be there. The load record is reread first, and
    // codigoViagem throws when it has no valid code, which keeps the call from being made.
    op.aposVerificacao = [this](Operacao& o) {
        console_.carregaRomaneio();
        o.substituicoes = {{QStringLiteral(":id_viagem"), codigoViagem()}};
    };
    // The argument is ignored: these answers bring no new code, and the trip's stored one stays,
    // even after a cancellation.
    op.armazena = [this, status](const QString&) {
        bd::ConsultaModulo q(
            QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :status\n"
                           "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
        q.ParamByName(QStringLiteral("status")).SetAsInteger(status);
        q.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
        q.ExecSQL();
    };
    // Another status: the answer in red; the putting into effect logs it too.
    op.aoRecusar = [this, &op, AIdAPI, ARecurso](const Resposta& r) {
        console_.linha(textoDoServico(r.texto), CorLog::vermelho);
        // Set in the row that puts the trip into effect and not in the one that cancels. The error
        // flag is not raised, as no step follows; the record keeps status 1, so aoResolver can try
        // again.
        if (op.mensagemSucesso) {
            console_.falha({.mensagem = FALHA});
            console_.gravaLog(ARecurso, TipoRegistro::inclusao, AIdAPI, r.status, op.chave, op.textoEnvio, r.texto,
                              op.registro.identificador);
        }
        return true;
    };
    // Again a copy, because the refusal hook reads this op while the frame runs.
    return executa(AIdAPI, ARecurso, op);
}

// Sends the service's status 1 and, on success, stores 2 in the load record; aoResolver comes
// straight here for a trip still at 1.
bool IntegracaoTrafegus::AtualizarViagem(double AIdAPI, const QString& ARecurso) {
    return mudaStatusViagem(AIdAPI, ARecurso, tabela().efetivaViagem, 2);
}

// Sends the service's status 2 and stores 3, after which verificaParametrizacao refuses a further
// cancellation.
bool IntegracaoTrafegus::CancelarViagem(double AIdAPI, const QString& ARecurso) {
    return mudaStatusViagem(AIdAPI, ARecurso, tabela().cancelaViagem, 3);
}

}  // namespace monitoramento
