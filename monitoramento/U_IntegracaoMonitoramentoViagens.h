#pragma once
// The trip-monitoring form without its window: the names its creators, its
// window and the routing window's hand-offs reach (its fields, queries,
// entry handlers and routines), as a face over the integration console and
// one object per outside service, which do the work. Every service hangs
// here the same way: made over the console, reached by its accessor.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "monitoramento/ConsoleIntegracao.h"
#include "monitoramento/PainelOperacoes.h"
#include "monitoramento/apisul/SolicitacaoSmp.h"
#include "monitoramento/pathfind/LiberacaoPathFind.h"
#include "monitoramento/ravex/IntegracaoRavex.h"
#include "monitoramento/ravex/RetornoRavex.h"
#include "monitoramento/ravex/ViagemFaturadaRavex.h"
#include "monitoramento/trafegus/IntegracaoTrafegus.h"

namespace monitoramento {

// A key the console keeps as an integer, as the form's double field: what
// the form's creators write is converted here, once.
class CampoChave {
public:
    explicit CampoChave(qint64& chave) : chave_(chave) {}
    CampoChave& operator=(double valor) {
        chave_ = qint64(valor);
        return *this;
    }
    operator double() const { return double(chave_); }

private:
    qint64& chave_;
};

// The four entry handlers of the window.
enum class Entrada { EnviaPedidos, ProcessaRetorno, EnviaCarga, CancelaRota };

class IntegracaoMonitoramentoViagens {
    ConsoleIntegracao console_;
    IntegracaoRavex ravex_;
    RetornoRavex retornoRavex_;
    ViagemFaturadaRavex viagemFaturada_;
    IntegracaoTrafegus trafegus_;
    LiberacaoPathFind pathfind_;
    SolicitacaoSmp apisul_;
    PainelOperacoes painel_;

public:
    explicit IntegracaoMonitoramentoViagens(SaidaLog& saida);
    ~IntegracaoMonitoramentoViagens();
    IntegracaoMonitoramentoViagens(const IntegracaoMonitoramentoViagens&) = delete;
    IntegracaoMonitoramentoViagens& operator=(const IntegracaoMonitoramentoViagens&) = delete;

    ConsoleIntegracao& console() { return console_; }
    IntegracaoRavex& ravex() { return ravex_; }
    RetornoRavex& retornoRavex() { return retornoRavex_; }
    ViagemFaturadaRavex& viagemFaturada() { return viagemFaturada_; }
    IntegracaoTrafegus& trafegus() { return trafegus_; }
    LiberacaoPathFind& pathfind() { return pathfind_; }
    SolicitacaoSmp& apisul() { return apisul_; }
    PainelOperacoes& painel() { return painel_; }

    // Fields of the form (all start at 0, empty or False): what its creator
    // and its runs set, and the call state, which only the console changes.
    int& token;
    int& vCodigoEmpresa;
    const qint64& vIdApi;
    const int& vStatusCode;
    CampoChave vSequencialRomaneio;
    double &vCodigoCliente, &vSequencialTipoCliente, &vSequencialPedido, &vSequencialProduto, &vSequencialItemPedido;
    double& vidRetornoRoteirizador;
    double &vSequencialNota, &vSequencialItemNota;
    const QString &accessToken, &vRecurso, &vJsonEnvio, &vJsonRetorno, &vIdentificador, &vMsgRetorno;
    QString& actionButton;
    QString& vIdRota;
    bool& vExisteTransportadora;
    const bool& vErro;

    bd::TQuery &Q_Parametros, &Q_Romaneio, &Q_ValidaStatusRomaneio, &Q_ValidaRotaIdRomaneio,
        &Q_ValidaRotaMonitoramentoPOI;
    const bd::TQuery &Q_ParametrosIntegracao, &Q_ValidaToken;
    QString& ultimaRequisicao;  // the hidden memo's text
    std::shared_ptr<rede::soap::ClienteSoap>& HTTPRIO;
    rede::ClienteHttp& restClient() { return console_.cliente(); }

    // What showing the form reads: the settings row, the API id of the
    // company's layout, the caption, the load-record panel. The caption is
    // empty when the layout letter is no service's.
    QString abreParametros() { return console_.abreParametros(); }
    QString layoutIntegracao() const { return console_.layout(); }
    void CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio);
    // The field dbCodTransportador shows: the driver's code for the PathFind
    // API, the driver's entity otherwise.
    QString campoCodTransportador() const { return console_.campoCodTransportador(); }
    QString chaveRomaneio() const { return console_.chaveRomaneio(); }

    bool ValidaParametrizacao(double AIdAPI, const QString& AIntegracao);
    double Sequence(const QString& ANome_Sequence) { return double(console_.sequencia(ANome_Sequence)); }
    bool Autenticacao(double AIdAPI, const QString& ARecurso) { return console_.autentica(qint64(AIdAPI), ARecurso); }
    static QString getCamposJsonString(const QString& json, const QString& value) {
        return ConsoleIntegracao::campoJson(json, value);
    }
    void GravaLogIntegracao(const QString& Recurso, int Operacao, double IdApi, int StatusCode, const QString& Chave,
                            const QString& JsonEnvio, const QString& JsonRetorno, const QString& Identificador);

    // The common frame of the entry handlers around one run.
    using Execucao = std::function<bool(double AIdAPI, const QString& AIntegracao)>;
    void executaEntrada(Entrada entrada, const Execucao& execucao);

    // The entry handlers: the Ravex runs the routing window hands over, and
    // the router cancellation.
    void btnEnviaPedidosClick();
    void btnProcessaRetornoClick();
    void btnEnviaCargaClick();
    void btnCancelaRotaClick();

    // The ApisulLog handlers (layout "A").
    void btnApisulEnviaClick() { apisul_.insere(); }
    void btnApisulBuscaClick() { apisul_.busca(); }
    void btnApisulCancelaClick() { apisul_.cancela(); }
    void HTTPRIOBeforeExecute(const QString& MethodName, const QByteArray& SOAPRequest) {
        apisul_.copiaRequisicao(MethodName, SOAPRequest);
    }
};

}  // namespace monitoramento
