#pragma once
// A trip-monitoring service as the rest of the wing sees it: one description
// row (the settings row's letter and API-id column, its name, how a run logs
// in) and the small interface its class implements (the panel's three
// buttons, its part of the settings check, the driver field). The console,
// the panel and the host's window look the row up by the letter and never
// name a service; a new one is its folder, its row and its build line.
#include <QString>
#include <span>

namespace monitoramento {

class ConsoleIntegracao;
class VerificacaoParametrizacao;

// How a run logs in to the service.
enum class Login {
    nenhum,      // the console's login resource checked, nothing sent
    basica,      // basic authentication with the resource's user and password on every call
    tokenJson,   // a token from the JSON login (operation, user, uuid), reused while it is valid
    tokenSenha,  // a token from a password grant, reused while it is valid
};

struct DescricaoServico {
    const char* letra = nullptr;      // LAYOUT_INTEGRACAO of the company's settings row
    const char* colunaApi = nullptr;  // the settings row's column with the service's API id
    const char* nome = nullptr;       // in the form's caption and the window's list
    Login login = Login::nenhum;
    const char* campoToken = nullptr;           // the login answer's member with the token
    const char* recursoLogin = "Authenticate";  // the console resource a panel run logs in with
    bool parametrizacaoNoPainel = true;         // the panel's runs check the settings first
    // The call log's return message is the call's own ("Sucesso", "Falha"),
    // not the answer.
    bool mensagemNoRegistro = false;
    // Where the window's list says a load record stands: by its monitoring
    // status (the texts of 0 to 3), or, with colunaId, by the service's id
    // in that column of the load record (semId, or comId with the id).
    const char* situacoes[4] = {};
    const char* colunaId = nullptr;
    const char* semId = nullptr;
    const char* comId = nullptr;
};

// Every service's row.
std::span<const DescricaoServico> servicosMonitoramento();
// The row of a letter; none for a letter no service has.
const DescricaoServico* descricaoServico(const QString& letra);
// Where a load record stands with its service, for the window's list.
QString situacaoRomaneio(const DescricaoServico& servico, int status, const QString& id);

class ServicoMonitoramento {
public:
    // Registered with the console as the service of its row's letter.
    ServicoMonitoramento(ConsoleIntegracao& console, const char* letra);
    virtual ~ServicoMonitoramento();
    ServicoMonitoramento(const ServicoMonitoramento&) = delete;
    ServicoMonitoramento& operator=(const ServicoMonitoramento&) = delete;

    const DescricaoServico& descricao() const { return descricao_; }

    // The panel's buttons, after the checks and the login; `status` is the
    // load record's monitoring status as the checks read it.
    virtual void aoEnviar(qint64 idApi) = 0;
    virtual void aoResolver(qint64 idApi, int status);
    virtual void aoCancelar(qint64 idApi, int status);

    // The load record as a run starts on it: the console's rows, and the
    // service's own where it reads more.
    virtual void abreRomaneio();
    // What the service needs before any call of a run, the checks and the
    // login passed; False, after saying why, stops the run. `envioOuCancelamento`:
    // the run of "Envia" or "Cancela".
    virtual bool prontoParaChamar(bool envioOuCancelamento);
    // The service's part of the settings check; by default only the load
    // record's status against the action.
    virtual void verificaParametrizacao(VerificacaoParametrizacao& verificacao);
    // The load-record field the panel's driver code shows.
    virtual QString campoMotorista() const;

protected:
    ConsoleIntegracao& console_;

private:
    const DescricaoServico& descricao_;
};

}  // namespace monitoramento
