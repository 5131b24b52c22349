/*
 * Builds the console and the service objects over it, and binds the form's public names to the
 * fields those objects own, so that a write through either side is seen by the other. The form's
 * routines pass their work to the console. The four entry handlers share one path: each gives
 * executaEntrada a lambda with its Ravex operation, and executaEntrada has the console run it
 * inside its common frame with the current API id and layout.
 */
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"

namespace monitoramento {

// Members are built in the order the class declares them, whatever the order written here. The
// console has to stay declared first, since the services take it, and the services before the
// references, which bind to their fields.
IntegracaoMonitoramentoViagens::IntegracaoMonitoramentoViagens(SaidaLog& saida)
    : console_(saida),
      ravex_(console_),
      retornoRavex_(console_),
      viagemFaturada_(console_),
      trafegus_(console_),
      pathfind_(console_),
      apisul_(console_),
      painel_(console_),
      token(apisul_.token),
      vCodigoEmpresa(console_.contexto.codigoEmpresa),
      vIdApi(console_.contexto.idApi),
      vStatusCode(console_.estado().status),
      vSequencialRomaneio(console_.contexto.romaneio),
      vCodigoCliente(ravex_.codigoCliente),
      vSequencialTipoCliente(ravex_.sequencialTipoCliente),
      vSequencialPedido(ravex_.sequencialPedido),
      vSequencialProduto(ravex_.sequencialProduto),
      vSequencialItemPedido(ravex_.sequencialItemPedido),
      vidRetornoRoteirizador(retornoRavex_.idRetornoRoteirizador),
      vSequencialNota(viagemFaturada_.sequencialNota),
      vSequencialItemNota(viagemFaturada_.sequencialItemNota),
      accessToken(console_.tokenAcesso()),
      vRecurso(console_.estado().recurso),
      vJsonEnvio(console_.estado().envio),
      vJsonRetorno(console_.estado().retorno),
      vIdentificador(console_.estado().identificador),
      vMsgRetorno(console_.estado().mensagem),
      actionButton(console_.contexto.acao),
      vIdRota(retornoRavex_.idRota),
      vExisteTransportadora(ravex_.existeTransportadora),
      vErro(console_.erro()),
      Q_Parametros(console_.parametros()),
      Q_Romaneio(console_.romaneio()),
      Q_ValidaStatusRomaneio(console_.statusRomaneio()),
      Q_ValidaRotaIdRomaneio(console_.rotasSemId()),
      Q_ValidaRotaMonitoramentoPOI(console_.pontosRota()),
      Q_ParametrosIntegracao(console_.recursoAtual()),
      Q_ValidaToken(console_.validadeToken()),
      ultimaRequisicao(apisul_.requisicao),
      HTTPRIO(apisul_.clienteSoap) {}

IntegracaoMonitoramentoViagens::~IntegracaoMonitoramentoViagens() = default;

void IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(double, double) { console_.carregaRomaneio(); }

// Only the integration letter is passed on; the API id the caller gives is not used.
bool IntegracaoMonitoramentoViagens::ValidaParametrizacao(double, const QString& AIntegracao) {
    return console_.validaParametrizacao(AIntegracao);
}

// The kind is clamped to the range of TipoRegistro before the cast: -1 becomes 0, and a number
// above patch becomes patch. The API id loses its fraction on the way to an integer.
void IntegracaoMonitoramentoViagens::GravaLogIntegracao(const QString& Recurso, int Operacao, double IdApi,
                                                        int StatusCode, const QString& Chave, const QString& JsonEnvio,
                                                        const QString& JsonRetorno, const QString& Identificador) {
    // A kind outside the five is the nearest one.
    console_.gravaLog(Recurso, TipoRegistro(qBound(0, Operacao, int(TipoRegistro::patch))), qint64(IdApi), StatusCode,
                      Chave, JsonEnvio, JsonRetorno, Identificador);
}

// The action's text is picked by the number of the entry, so the array must keep the order of the
// Entrada enum: EnviaCarga is 2 and takes "Envia Carga".
void IntegracaoMonitoramentoViagens::executaEntrada(Entrada entrada, const Execucao& execucao) {
    static const char* const acoes[] = {"Envia Pedido", "Processa Retorno", "Envia Carga", "Cancela Rota"};
    // "Cancela Rota" keeps the call state of before; "Envia Carga" shows its
    // failure in red, by the status of the last call.
    ConsoleIntegracao::Tratador t{.acao = QString::fromUtf8(acoes[int(entrada)]),
                                  .limpaEstado = entrada != Entrada::CancelaRota};
    if (entrada == Entrada::EnviaCarga) t.textos = ConsoleIntegracao::Tratador::Textos::doEstado;
    // The API id and the layout are read when the console calls the lambda, not when it is made.
    // Its captures are references to this call's arguments, so it must not be kept after
    // executaTratador returns. The bool of execucao is dropped here; the handlers return true only
    // to fit its signature.
    console_.executaTratador(t, [&] { execucao(vIdApi, layoutIntegracao()); });
}

void IntegracaoMonitoramentoViagens::btnEnviaPedidosClick() {
    executaEntrada(Entrada::EnviaPedidos, [this](double AIdAPI, const QString& AIntegracao) {
        ravex_.OperacaoEnviaPedido(AIdAPI, AIntegracao);
        return true;
    });
}

void IntegracaoMonitoramentoViagens::btnProcessaRetornoClick() {
    executaEntrada(Entrada::ProcessaRetorno, [this](double AIdAPI, const QString& AIntegracao) {
        retornoRavex_.OperacaoRoteirizadorRetorno(AIdAPI, AIntegracao);
        return true;
    });
}

void IntegracaoMonitoramentoViagens::btnEnviaCargaClick() {
    executaEntrada(Entrada::EnviaCarga, [this](double AIdAPI, const QString& AIntegracao) {
        ravex_.OperacaoEnviaCarga(AIdAPI, AIntegracao);
        return true;
    });
}

void IntegracaoMonitoramentoViagens::btnCancelaRotaClick() {
    executaEntrada(Entrada::CancelaRota, [this](double AIdAPI, const QString& AIntegracao) {
        retornoRavex_.OperacaoRoteirizadorCancelaRotas(AIdAPI, AIntegracao);
        return true;
    });
}

}  // namespace monitoramento
