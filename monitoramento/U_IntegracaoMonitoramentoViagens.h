#pragma once
// The work of the trip-monitoring window, without the window: its settings
// row and load-record data, the settings check, the integration-console REST
// client (resource lookup and checks, authentication with token reuse, the
// common frame of a resource operation, the call log) and the frame of the
// entry handlers. Lines for the log window go out through SaidaLog; the
// window maps the colours to its palette.
//
// Everything that leaves a run (call-log columns, log lines, the call state)
// has its credentials masked; the token itself still reaches the service and
// INTEGRACAO_API.TOKEN.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "plataforma/bd/TQuery.h"
#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/Json.h"

namespace rede::soap {
class ClienteSoap;
}

namespace monitoramento {

class IntegracaoRavex;

// The log window's colours: progress (black), failures (red), successes
// (green), notices (the system's highlight colour), route headings (blue).
enum class CorLog { preto, vermelho, verde, destaque, azul };

class SaidaLog {
public:
    virtual ~SaidaLog();
    virtual void exibirLog(const QString& texto, CorLog cor) = 0;
    // Everything the log window holds, as the user sees it.
    virtual QString textoLog() const = 0;
};

// The values of credentials in a text (JSON members and form fields named
// uuid, password, senha, access_token, token, refresh_token, id_token)
// replaced by the fixed mask.
QString mascaraSegredos(const QString& texto);
extern const QString MASCARA;

// Outcome of a call by its status: the call log's situacao and
// resolve_integracao.
struct Situacao {
    QString texto;
    int resolve;
};
Situacao situacaoDoStatus(int statusCode);

// The first `n` characters (code points) of a text.
QString primeirosCaracteres(const QString& texto, int n);

// What one resource operation fills into the common frame.
struct OperacaoRecurso {
    QString passo;     // black line announcing the step
    QString rotulo;    // vRecurso of a failure
    QByteArray metodo = "POST";
    // Placeholders of the resource's path replaced in every occurrence, and
    // values appended after it; every value is percent-encoded.
    QList<QPair<QString, QString>> substituicoes;
    QStringList sufixos;
    QList<QPair<QString, QString>> consulta;  // query string appended
    rede::Cabecalhos cabecalhos;
    rede::Json corpo = rede::Json::object();
    QString campoRetorno = QStringLiteral("id");  // "id" or "data"
    std::function<void(const QString& idRetornado)> armazena;  // into the ERP row
    QString textoSucesso;          // green line
    QString identificador;         // of the log entry; empty: the returned id
    QString chave;                 // the ERP record, as text
    QString identificadorPendente; // vIdentificador of a failure
    QString textoFalha;            // red line: this, the answer, the advice
    bool abortaNaFalha = true;     // else False
    bool abortaSemRecurso = true;  // else the error flag, and False
    // What the Ravex operations vary.
    QString conselho = QStringLiteral(", verifique no console de integração");  // after the answer in the red line
    bool passoAposVerificacao = false;  // the black line only once the resource checks passed
    bool chaveRetornada = false;        // the log entry's key is the returned id
    // An answer that is no success (a status other than 200, or "success"
    // not "true"): when set, what the operation makes of it, instead of the
    // failure. A call that got no answer still fails.
    std::function<bool()> recusada;
};

// The four entry handlers of the window.
enum class Entrada { EnviaPedidos, ProcessaRetorno, EnviaCarga, CancelaRota };

class IntegracaoMonitoramentoViagens {
public:
    explicit IntegracaoMonitoramentoViagens(SaidaLog& saida);
    ~IntegracaoMonitoramentoViagens();
    IntegracaoMonitoramentoViagens(const IntegracaoMonitoramentoViagens&) = delete;
    IntegracaoMonitoramentoViagens& operator=(const IntegracaoMonitoramentoViagens&) = delete;

    // Fields of the form (all start at 0, empty or False).
    int token = 0;
    int vCodigoEmpresa = 0;
    int vIdApi = 0;
    int vStatusCode = 0;
    double vSequencialRomaneio = 0;
    double vCodigoCliente = 0, vSequencialTipoCliente = 0, vSequencialPedido = 0, vSequencialProduto = 0,
           vSequencialItemPedido = 0;
    double vidRetornoRoteirizador = 0;
    double vSequencialNota = 0, vSequencialItemNota = 0;
    QString accessToken, vRecurso, vJsonEnvio, vJsonRetorno, vIdentificador, vMsgRetorno;
    QString actionButton;
    QString vIdRota;
    bool vExisteTransportadora = false;
    bool vErro = false;

    bd::TQuery Q_Parametros, Q_Romaneio, Q_ValidaStatusRomaneio, Q_ValidaRotaIdRomaneio,
        Q_ValidaRotaMonitoramentoPOI, Q_ParametrosIntegracao, Q_ValidaToken;
    rede::ClienteHttp& restClient();

    // What showing the form reads: the settings row, the API id of the
    // company's layout, the caption, the load-record panel. The caption is
    // empty when the layout letter is none of P, T, X and A.
    QString abreParametros();
    QString layoutIntegracao() const;  // of the settings row read when shown
    void CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio);
    // The field dbCodTransportador shows: the driver's code for the PathFind
    // API, the driver's entity otherwise.
    QString campoCodTransportador() const;

    bool ValidaParametrizacao(double AIdAPI, const QString& AIntegracao);
    double Sequence(const QString& ANome_Sequence);

    // Resource lookup: the shared row of the resource `recurso` of the API.
    void localizaRecurso(double AIdAPI, const QString& ARecurso);
    // The two checks after a lookup, both run; False when one failed.
    bool verificaRecurso(const QString& ARecurso, double AIdAPI, const QString& rotulo);

    bool Autenticacao(double AIdAPI, const QString& ARecurso);
    bool executaRecurso(double AIdAPI, const QString& ARecurso, const OperacaoRecurso& operacao);

    static QString getCamposJsonString(const QString& json, const QString& value);
    void GravaLogIntegracao(const QString& Recurso, int Operacao, double IdApi, int StatusCode,
                            const QString& Chave, const QString& JsonEnvio, const QString& JsonRetorno,
                            const QString& Identificador);

    // The common frame of the entry handlers around one run.
    using Execucao = std::function<bool(double AIdAPI, const QString& AIntegracao)>;
    void executaEntrada(Entrada entrada, const Execucao& execucao);

    // A route retrieval's transaction on the module's database: call-log
    // entries written while it is open are kept and written after it ends,
    // committed or rolled back, so they survive a rollback.
    class TransacaoRetorno {
    public:
        explicit TransacaoRetorno(IntegracaoMonitoramentoViagens& dono);
        ~TransacaoRetorno();  // rolls back unless committed
        TransacaoRetorno(const TransacaoRetorno&) = delete;
        TransacaoRetorno& operator=(const TransacaoRetorno&) = delete;
        void Commit();
        void Rollback();

    private:
        void termina(bool confirma);
        IntegracaoMonitoramentoViagens& dono_;
        bool aberta_ = true;
    };

    QString chaveRomaneio() const;  // the load record as decimal text

    // ---- ApisulLog (layout "A"): the load record's trip request (SMP) ----
    // Insert, query and cancel, each on the current load record; the
    // insertion goes through HTTPRIO, whose requests HTTPRIOBeforeExecute
    // copies into mmRequest with the token masked.
    bd::TQuery Q_RomaneioApisul, Q_VeiculoApisul, Q_MotoristaApisul, Q_LocalEntregaApisul;
    QString mmRequest;  // the hidden memo's text
    std::shared_ptr<rede::soap::ClienteSoap> HTTPRIO;
    void btnApisulEnviaClick();
    void btnApisulBuscaClick();
    void btnApisulCancelaClick();
    void HTTPRIOBeforeExecute(const QString& MethodName, const QByteArray& SOAPRequest);

    // The Ravex sending, retrieval and cancellation runs (IntegracaoRavex).
    IntegracaoRavex& ravex();

private:
    friend class IntegracaoRavex;
    std::unique_ptr<IntegracaoRavex> ravex_;
    void preparaConsultasApisul();
    // The load record's request number and year; False, after saying so,
    // when it has none.
    bool numeroSmp(qint32& numero, qint16& ano);
    bool leTokenSmp(const QString& identificador, const QString& envio);

    struct EntradaLog;
    void gravaLog(const QString& Recurso, int Operacao, double IdApi, int StatusCode, const QString& Chave,
                  const QString& JsonEnvio, const QString& JsonRetorno, const QString& Identificador,
                  bool tokenArmazenado);
    void escreveLog(const EntradaLog& entrada);
    void falhaValidacao(const QString& rotulo, const QString& identificador, const QString& linha);
    void falhaAntesDaChamada(const QString& rotulo, const QString& identificador, const QString& linha);
    bool tokenValido();
    // One call; the status and answer text (or why none came) stay for the log.
    rede::RespostaHttp chama(const rede::RequisicaoHttp& req, int& status, QString& resposta);
    void solicitaToken(double AIdAPI, const QString& ARecurso, const QString& layout);
    void linha(const QString& texto, CorLog cor) { saida_.exibirLog(texto, cor); }

    SaidaLog& saida_;
    std::unique_ptr<rede::ClienteHttp> cliente_;
    std::vector<EntradaLog>* pendentes_ = nullptr;  // while a route retrieval's transaction is open
    QString recursoLogin_;
};

}  // namespace monitoramento
