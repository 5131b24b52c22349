#pragma once
// The integration console every trip-monitoring service calls through: one
// REST client with the token in use, the console's resource rows and their
// checks, the one frame of a resource call (an Operacao says what the call
// sends, when it succeeded, where the id it returned goes and what a failure
// leaves), the call log, and the call state a failure leaves for the entry
// handler's call-log entry. It also holds what every service reads of the
// form: the company, its settings row and the load record the form works on,
// with the settings check. Lines for the log window go out through SaidaLog.
//
// Everything that leaves a run (call-log columns, log lines, the call state)
// has its credentials masked; the token itself still reaches the service and
// INTEGRACAO_API.TOKEN.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "plataforma/bd/TQuery.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/Json.h"
#include "plataforma/rede/TextoServico.h"
#include "plataforma/rtl/Variant.h"

namespace bd {
class TDatabase;
}

namespace monitoramento {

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

// The credentials' mask and the cut of a service's texts, the network layer's.
using rede::MASCARA;
using rede::mascaraSegredos;
using rede::textoDoServico;

// Outcome of a call by its status: the call log's situacao and
// resolve_integracao.
struct Situacao {
    QString texto;
    int resolve;
};
Situacao situacaoDoStatus(int statusCode);

// The first `n` characters (code points) of a text.
QString primeirosCaracteres(const QString& texto, int n);

// What the last call left: its status, and for a failure the resource label,
// the text sent, the answer or error text, the identifier; and the return
// message of the Trafegus calls.
struct EstadoChamada {
    int status = 0;
    QString recurso{}, envio{}, retorno{}, identificador{}, mensagem{};
};

// A change of the call state: what is given changes, the rest stays.
struct MudancaEstado {
    std::optional<int> status{};
    std::optional<QString> recurso{}, envio{}, retorno{}, identificador{}, mensagem{};
    bool erro = false;  // a failure that also sets the error flag
};

// What the wing's one catch ladder caught: the silent abort, an error of
// ours or of the standard library, each with the text a user reads.
struct ErroCapturado {
    bool aborto = false;
    QString texto{};  // "Operation aborted" for the silent abort
    std::exception_ptr excecao{};
    [[noreturn]] void repassa() const { std::rethrow_exception(excecao); }
};
// Runs `corpo`; what it raised, or nothing. Whoever catches through here
// lets the silent abort go on after its own bookkeeping.
std::optional<ErroCapturado> capturaErro(const std::function<void()>& corpo);

// One answer of a console call, whatever came.
struct Resposta {
    QString endereco{}, enviado{};  // the address called and the body sent
    int status = 0;                 // 0 without an answer
    QString texto{};                // the answer as the service sent it
    QString erro{};                 // why there was no (usable) answer
    rede::Json json{};              // the answer as a JSON object, when the operation asks for one
};

// The ERP row an id the service returned goes to:
// UPDATE tabela SET coluna = :id WHERE chave = the call's key.
struct Destino {
    const char* tabela = nullptr;
    const char* coluna = nullptr;
    const char* chave = nullptr;
};

// A call that creates something at a service (a trip, a registration, a
// request), by its operation (the creating resource) and what it creates for
// (the load record, a vehicle, an entity, a document).
struct Intencao {
    QString operacao{};
    QString chave{};
    bool vazia() const { return operacao.isEmpty(); }
};

// How a call's success is told.
enum class Sucesso {
    sucessoVerdadeiro,  // The status is 200 and "success" reads exactly "true".
    status,             // The status is the rule's.
    campo,              // The rule's field, at any depth, is not empty.
    membro,             // The rule's top-level member reads its value; without the member the call fails.
};

// When a call succeeded.
struct RegraSucesso {
    Sucesso tipo = Sucesso::sucessoVerdadeiro;
    int status = 200;
    QString campo{}, valor{};
};

// What an answer that is no success does, unless the call gives aoRecusar.
// Every way but the first ends the call with true.
enum class Recusa {
    falha,            // The call takes the failure path.
    aviso,            // The notice textoRecusa is shown in corRecusa.
    resposta,         // The answer is shown in red.
    respostaComErro,  // The answer is shown in red and the error flag is set.
    respostaFalsa,    // The answer is shown in red when its "success" reads "false".
    nada,             // Nothing is shown.
};

// What the failure path leaves in the call state and how the call ends.
struct NaFalha {
    // The status is kept when an answer came; always, 0 without an answer;
    // or when an answer came and the failure is no silent abort.
    enum class Status { seVeio, sempre, mantidoNoAborto } status = Status::seVeio;
    bool recurso = true;        // The label (or recursoFalha) is kept as the failing resource.
    bool envio = true;          // What was sent (or envioFalha) is kept.
    bool identificador = true;  // identificadorPendente is kept as the identifier.
    bool mensagem = false;      // The return message becomes "Falha".
    bool erro = false;          // The error flag is set.
    // What follows textoFalha in the red line: the answer, or without one
    // the error's text; the answer only; nothing. detalheFalha, when the
    // call gives one, says it instead.
    enum class Detalhe { resposta, somenteResposta, nenhum } detalhe = Detalhe::resposta;
    // The call ends in the silent abort, returns false, or passes the error
    // on as it came. A silent abort caught on the way always goes on as one.
    enum class Fim { aborta, falso, repassa } fim = Fim::aborta;
};

// The kind of a call-log entry, the word its identifier ends with.
enum class TipoRegistro { inclusao, alteracao, consulta, exclusao, patch };

// What the success entry and the failure state keep as sent: the body, the
// address called (in the failure state after textoEnvio) or textoEnvio.
enum class EnvioGuardado { corpo, endereco, texto };

// The call-log entry of a success.
struct RegistroSucesso {
    bool grava = true;
    TipoRegistro tipo = TipoRegistro::inclusao;
    QString identificador{};      // empty: the returned id
    bool chaveRetornada = false;  // the entry's key is the returned id, else the call's key
    EnvioGuardado envio = EnvioGuardado::corpo;
};

// One console call: a row of a service's operation table (the step, label,
// texts, flags, where a returned id goes), completed per call with what only
// the call knows (the body, the values of the address, the keys, hooks).
struct Operacao {
    // The step and the resource checks.
    QString passo{};                    // black line announcing the step; none when empty
    bool passoAposVerificacao = false;  // shown only once the resource checks passed
    QString rotulo{};                   // the failing resource of a check (and of a failure)
    QString recursoFalha{};             // the failing resource after the checks, when not rotulo
    // A failed check ends in the silent abort, else sets the error flag and returns false.
    bool abortaSemRecurso = true;

    // The request.
    QByteArray metodo = "POST";
    bool limpaMensagem = false;   // the return message cleared before the call
    bool respostaObjeto = false;  // the answer read as a JSON object; a status of 500 or more fails

    // Success and the id.
    RegraSucesso sucesso{};
    QString campoRetorno = QStringLiteral("id");  // the returned id, at any depth
    bool idNoTopo = false;                        // the top-level member campoRetorno, which must be there
    bool exigeId = false;                         // an empty id fails the call
    bool defineStatus = true;                     // a success keeps its status
    bool statusNaRecusa = false;                  // a refusal keeps its status
    Destino destino{};
    QString textoSucesso{};
    CorLog corSucesso = CorLog::verde;
    bool mensagemSucesso = false;  // the return message "Sucesso"
    RegistroSucesso registro{};
    // The returned id must be a positive integer of at most this many digits
    // (the column's), as written; 0: any text.
    int digitosId = 0;

    // A creating call: its intent is noted and committed before the call and
    // cleared with what its success stores, or when the service answered that
    // it did not create (a refusal, a status of 400 to 499). Without an answer,
    // or with one whose handling failed, it stays for the next run to settle.
    Intencao intencao{};
    // A lookup that settles an open intent: cleared with what its success stores.
    Intencao liquida{};

    // A refusal and a failure.
    Recusa recusa = Recusa::falha;
    QString textoRecusa{};
    CorLog corRecusa = CorLog::destaque;
    QString identificadorPendente{}, textoFalha{}, conselho{};
    NaFalha naFalha{};

    // Per call.
    QList<QPair<QString, QString>> substituicoes{};  // placeholders of the path, every occurrence, percent-encoded
    QStringList sufixos{};                           // appended to the path, percent-encoded
    QString complemento{};                           // the module's own text (the route window), appended as it is
    rede::Cabecalhos cabecalhos{};
    QByteArray corpo = "{}";      // JSON text, sent as "application/json"
    rtl::Variant chaveDestino{};  // the ERP row's key for `destino`
    QString chave{};              // the call-log entry's key
    using Envio = EnvioGuardado;
    Envio envioFalha = Envio::corpo;  // what the failure state keeps as sent
    QString textoEnvio{};
    // Hooks, each where the call needs more than the row says.
    std::function<void(Operacao&)> aposVerificacao{};     // reads the resource row, completes or refuses the call
    std::function<void(const Resposta&)> aposResposta{};  // before the answer is judged; may raise
    // What a success leads to before its writes; false ends the call.
    std::function<bool(const Resposta&)> aoSucesso{};
    std::function<void(const QString& id)> armazena{};  // writes of the call's own besides `destino`
    std::function<bool(const Resposta&)> aoRecusar{};   // the refusal, instead of `recusa`
    std::function<QString()> detalheFalha{};
};

// Advice closing most red lines of the console calls.
extern const QString VERIFIQUE_CONSOLE;  // ", verifique no console de integração"
extern const QString VERIQUE_CONSOLE;    // ", verique no console de integração"

class ServicoMonitoramento;
struct DescricaoServico;

class ConsoleIntegracao {
public:
    explicit ConsoleIntegracao(SaidaLog& saida);
    ~ConsoleIntegracao();
    ConsoleIntegracao(const ConsoleIntegracao&) = delete;
    ConsoleIntegracao& operator=(const ConsoleIntegracao&) = delete;

    // What the form works on: set by its creator (company, load record), by
    // the route retrieval (load record) and by each run (the action); the API
    // id is read when the form is shown. The keys are integers; the form's
    // face converts its doubles once.
    struct Contexto {
        int codigoEmpresa = 0;
        qint64 idApi = 0;
        qint64 romaneio = 0;
        QString acao;
    } contexto;
    QString chaveRomaneio() const;  // the load record as decimal text

    // ---- The services ----
    // Each service registers itself when made, and leaves when gone.
    void registra(ServicoMonitoramento& servico);
    void retira(ServicoMonitoramento& servico);
    // The service of a layout letter, or of the company's layout; none for a
    // letter no service has.
    ServicoMonitoramento* servico(const QString& letra) const;
    ServicoMonitoramento* servico() const { return servico(layout()); }

    // ---- The form's data ----
    // The settings row, the API id of the company's layout and the
    // load-record rows; the caption, empty when the layout letter is no
    // service's.
    QString abreParametros();
    QString layout() const;
    QString parametro(const QString& coluna) const;  // of the settings row
    void carregaRomaneio();
    QString campoCodTransportador() const;  // what the panel's code shows
    bool validaParametrizacao(const QString& integracao);
    qint64 sequencia(const QString& nome);
    bd::TQuery& parametros() { return Q_Parametros; }
    bd::TQuery& romaneio() { return Q_Romaneio; }
    bd::TQuery& statusRomaneio() { return Q_ValidaStatusRomaneio; }
    bd::TQuery& rotasSemId() { return Q_ValidaRotaIdRomaneio; }
    bd::TQuery& pontosRota() { return Q_ValidaRotaMonitoramentoPOI; }

    // ---- The log window ----
    void linha(const QString& texto, CorLog cor) { saida_.exibirLog(texto, cor); }
    SaidaLog& saida() { return saida_; }

    // ---- The call state ----
    const EstadoChamada& estado() const { return estado_; }
    const bool& erro() const { return erro_; }
    const QString& tokenAcesso() const { return tokenAcesso_; }
    void falha(const MudancaEstado& mudanca);
    void sucesso(const MudancaEstado& mudanca);
    void limpaEstado();  // before a handler's run: label, sent text, answer, identifier
    void limpaErro() { erro_ = false; }
    void marcaErro() { erro_ = true; }

    // ---- Console resources and calls ----
    rede::ClienteHttp& cliente();
    // The shared row of a resource of an API, reopened.
    void localizaRecurso(qint64 idApi, const QString& recurso);
    const bd::TQuery& recursoAtual() const { return Q_ParametrosIntegracao; }
    const bd::TQuery& validadeToken() const { return Q_ValidaToken; }
    // The two checks after a lookup, both run; False when one failed.
    bool verificaRecurso(const QString& recurso, qint64 idApi, const QString& rotulo);
    bool autentica(qint64 idApi, const QString& recurso);
    // The one frame of a resource call.
    bool executa(qint64 idApi, const QString& recurso, Operacao operacao);
    // One request; the answer, also when the call raises (no answer, a
    // status of 500 or more, an answer that is not the JSON object asked for).
    void chama(const rede::RequisicaoHttp& requisicao, Resposta& resposta, bool objeto);

    static QString campoJson(const QString& json, const QString& nome);
    void gravaLog(const QString& recurso, TipoRegistro tipo, qint64 idApi, int status, const QString& chave,
                  const QString& envio, const QString& retorno, const QString& identificador);

    // ---- Intents of the creating calls ----
    // When the intent was noted (dd/mm/yyyy hh:mm:ss), or nothing when none is open.
    std::optional<QString> intencaoAberta(qint64 idApi, const Intencao& intencao);
    // Noted for the form's load record and committed, before the call.
    void anotaIntencao(qint64 idApi, const Intencao& intencao);
    // Cleared, in the caller's unit when one is open.
    void encerraIntencao(qint64 idApi, const Intencao& intencao);
    // An open intent no lookup settles: the red line that names the load
    // record and the service, the failure state and the error flag; the
    // intent stays for a person to clear (README, "Pendências de envio").
    // The red line's text is returned.
    QString pendencia(const QString& oQue, const QString& servico, const QString& quando, const QString& rotulo,
                      const Intencao& intencao);

    // ---- Handlers ----
    // How a handler reports what its run raised.
    struct Tratador {
        QString acao{};
        bool limpaEstado = true;
        // The red texts by the status: of the call state (400, 403, 401) or
        // of the client's last answer (400 and 404, 403, 401); none: black.
        enum class Textos { nenhum, doEstado, daResposta } textos = Textos::nenhum;
        bool recursoDoEstado = false;  // the entry under the failing resource, else under the row read last
    };
    // Runs a handler's run; what it raised is shown and written as the
    // run's failure entry. False when it raised.
    bool executaTratador(const Tratador& tratador, const std::function<void()>& execucao);

    // One call's writes (the id it stored, what it marked, its call-log
    // entry) committed together: a transaction of its own, unless a route
    // retrieval's is open, whose commit then holds them.
    class UnidadeChamada {
    public:
        UnidadeChamada();
        ~UnidadeChamada();  // rolls back what it started unless confirmed
        UnidadeChamada(const UnidadeChamada&) = delete;
        UnidadeChamada& operator=(const UnidadeChamada&) = delete;
        void confirma();

        bd::TDatabase& banco_;
        bool iniciou_ = false, confirmada_ = false;
    };

    // A route retrieval's transaction on the module's database: call-log
    // entries written while it is open are held. Committed, they go in with
    // it, in its one commit; rolled back, they are written after it, at
    // once, so they survive.
    class TransacaoRetorno {
    public:
        explicit TransacaoRetorno(ConsoleIntegracao& console);
        ~TransacaoRetorno();  // rolls back unless committed
        TransacaoRetorno(const TransacaoRetorno&) = delete;
        TransacaoRetorno& operator=(const TransacaoRetorno&) = delete;
        // The held entries written into the transaction, then `confirma`
        // ends it with its commit (the guard's own when none is given).
        void Commit(const std::function<void(bd::TransacaoGuard&)>& confirma = {});
        void Rollback();

    private:
        ConsoleIntegracao& console_;
        std::optional<bd::TransacaoGuard> guarda_;
    };

private:
    struct EntradaLog;
    void aplica(const MudancaEstado& mudanca);
    void gravaLogInterno(const QString& recurso, TipoRegistro tipo, qint64 idApi, int status, const QString& chave,
                         const QString& envio, const QString& retorno, const QString& identificador,
                         bool tokenArmazenado);
    void escreveLog(const EntradaLog& entrada);
    void falhaAntesDaChamada(const QString& rotulo, const QString& identificador, const QString& linha);
    bool tokenValido();
    void solicitaToken(qint64 idApi, const QString& recurso, const DescricaoServico& servico);
    bool julga(const Operacao& op, const Resposta& r) const;
    QString idRetornado(const Operacao& op, const Resposta& r) const;
    bool concluiSucesso(qint64 idApi, const QString& recurso, const Operacao& op, const Resposta& r,
                        const QString& endereco);
    static QString enviado(const Operacao& op, Operacao::Envio modo, const QString& endereco, bool naFalha);
    bool recusa(const Operacao& op, const Resposta& r);

    SaidaLog& saida_;
    bd::TQuery Q_Parametros, Q_Romaneio, Q_ValidaStatusRomaneio, Q_ValidaRotaIdRomaneio, Q_ValidaRotaMonitoramentoPOI,
        Q_ParametrosIntegracao, Q_ValidaToken;
    std::unique_ptr<rede::ClienteHttp> cliente_;
    EstadoChamada estado_;
    bool erro_ = false;
    QString tokenAcesso_;
    QString recursoLogin_;
    std::optional<std::vector<EntradaLog>> pendentes_;  // while a route retrieval's transaction is open
    std::vector<ServicoMonitoramento*> servicos_;
};

// A settings check under way: the load record's status and the run's action
// as it read them, the service's row, and the failures it found so far.
class VerificacaoParametrizacao {
public:
    VerificacaoParametrizacao(ConsoleIntegracao& console, const DescricaoServico* servico, int status);

    ConsoleIntegracao& console;
    const int status;
    const QString acao, romaneio;
    bool resultado = true;

    // A failure: the state before a call, the red line, the error flag.
    void reprova(const QString& rotulo, const QString& identificador, const QString& texto);
    // The service's API id is in the settings row; else a failure says so.
    bool exigeApi();
    // The load record's status against the action: a trip not sent asked to
    // be resolved fails for every service; one released (or cancelled) or in
    // release fails with the service's text, when it gives one. The state of
    // a matched case is set under `rotulo` either way.
    void verificaSituacao(const QString& rotulo, const QString& textoEncerrada, const QString& textoEmCurso);

private:
    const DescricaoServico* servico_;
};

}  // namespace monitoramento
