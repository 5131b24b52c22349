#pragma once
// Stand-ins of the taxpayer-registry services: the answers of the state
// registry's registration query (retConsCad) built from a few fields, the
// NF-e manager's HTTP query and the state registry's SOAP 1.2 web service
// (HTTPS that requires a client certificate of the test run's CA).
#include <QByteArray>
#include <QList>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ParLocal.h"

namespace apoio {

struct EnderecoCadastro {
    QString xLgr, nro, xCpl, xBairro, cMun, xMun, CEP;
};

// One infCad block, its elements in the layout's order.
struct BlocoCadastro {
    QString IE, CNPJ, UF, cSit = QStringLiteral("1"), xNome, xFant, xRegApur, CNAE;
    std::optional<EnderecoCadastro> ender;
};

// A retConsCad as the registry writes it (text values XML-escaped, so an
// "&" of a name travels as "&amp;").
QByteArray retConsCad(const QString& cStat, const QString& xMotivo, const QString& uf, const QString& cnpj,
                      const std::vector<BlocoCadastro>& blocos);

// The NF-e manager: GET /ManagerAPIWeb/nfe/conscad answered from a script,
// or from the registrations it was told of.
class GerenteNFeTeste {
public:
    static constexpr const char* caminho = "/ManagerAPIWeb/nfe/conscad";
    static constexpr qint64 LIMITE_CORPO = 16 * 1024;  // the query is a GET without a body

    GerenteNFeTeste();                                            // plain HTTP
    explicit GerenteNFeTeste(const AutoridadeTeste& autoridade);  // HTTPS
    void responde(const QList<RespostaRoteiro>& respostas) { par_.responde("GET", caminho, respostas); }

    // The manager's own answers, before any script: the registration of the
    // CNPJ asked about (its digits) as the registry gives it, "259" (not a
    // taxpayer in the state) for one it does not know.
    void conhece(const QString& cnpj, const BlocoCadastro& bloco);
    // The groups it is configured with, each with its login or none. Once it
    // has any, a query of another group, or of none, is refused (400), and
    // one of a group with a login without it or with another one (401), as
    // the manager does, before anything else.
    void conheceGrupo(const QString& grupo);
    void exigeCredenciais(const QString& grupo, const QString& usuario, const QString& senha);
    std::vector<RequisicaoRecebida> recebidas() const { return par_.recebidas(); }
    void limpa() { par_.limpa(); }
    QString endereco() const { return par_.endereco(); }  // scheme://127.0.0.1:port
    quint16 porta() const { return par_.porta(); }

private:
    void atendePorCnpj();
    void verificaGrupos();

    ParLocal par_;
    // Read by the peer's thread: filled before the module asks.
    std::map<QString, BlocoCadastro> cadastros_;
    std::map<QString, QByteArray> credenciais_;  // group -> the Authorization header it expects, or none
    bool atende_ = false, verifica_ = false;
};

// The state registry's CadConsultaCadastro4 service over SOAP 1.2.
class CadastroEstadualTeste {
public:
    static constexpr const char* caminho = "/ws/cadconsultacadastro4.asmx";
    static constexpr qint64 LIMITE_CORPO = 64 * 1024;  // one consCad envelope
    static const QString acao;                         // the operation's action, as the Content-Type carries it

    // Requires a client certificate of the authority unless told otherwise.
    explicit CadastroEstadualTeste(const AutoridadeTeste& autoridade, const ParChaves* certificado = nullptr,
                                   bool exigeCertificadoCliente = true);
    // The retConsCad in a SOAP 1.2 envelope; a fault with its reason.
    static RespostaRoteiro resposta(const QByteArray& retConsCad);
    static RespostaRoteiro falha(const QString& motivo);
    void responde(const QList<RespostaRoteiro>& respostas) { par_.responde("POST", caminho, respostas); }
    std::vector<RequisicaoRecebida> recebidas() const { return par_.recebidas(); }
    QString enderecoServico() const { return par_.endereco() + QLatin1String(caminho); }

private:
    ParLocal par_;
};

}  // namespace apoio
