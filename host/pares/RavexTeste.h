#pragma once
// The routing and tracking service (Ravex) on loopback, over a ParLocal: the
// integration console's resources under "/ravex/", each answered as the
// service does. The password login of the console's user gives a bearer
// token (other credentials get OAuth's 400 "invalid_grant"), and every other
// call must carry a token the login gave (else 401, before its body is
// read); a body past what the module sends is refused; what is sent gets a
// new id in "data"; the state and city lookups answer an id; the carrier
// search finds nobody unless scripted; there are no routes unless scripted
// or the service plans them (planeja), and cancellations succeed; the billed
// trips are kept by their part (faturadas). A test scripts a resource's next
// answers; every request is recorded with the resource it reached.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ParLocal.h"
#include "RavexFaturadaTeste.h"

namespace apoio {

class RavexTeste {
public:
    struct Recurso {
        const char* nome;  // NOME_RECURSO of the console row
        const char* metodo;
        const char* caminho;  // STORED_PROCEDURE: ":x" marks a value, a final "/" an appended one
    };
    static const std::vector<Recurso>& recursos();
    static constexpr const char* TOKEN = "tok-ravex-7f3a";
    // The largest body read: the module's largest request is some kilobytes.
    static constexpr qint64 LIMITE_CORPO = 256 * 1024;

    // The login takes the user and the password of the console's row.
    RavexTeste(ParLocal& par, QString usuario, QString senha);
    ~RavexTeste();
    RavexTeste(const RavexTeste&) = delete;
    RavexTeste& operator=(const RavexTeste&) = delete;

    // The next `vezes` requests of the resource get these answers in turn
    // (the last one repeats); vezes < 0: every later request.
    void responde(const QString& recurso, const QList<RespostaRoteiro>& respostas, int vezes = -1);
    void responde(const QString& recurso, const RespostaRoteiro& resposta, int vezes = -1);
    // The items of one route (by its id in the path); the others have none.
    void respondeItensRota(const QString& idRota, const RespostaRoteiro& resposta);
    // Back to the service's own answers.
    void restaura(const QString& recurso);

    // The service plans routes as the real one does for a shipper: the orders
    // it received and that no route holds yet go, `porRota` to a route, on the
    // plates given and those of the vehicles it received, in turn. A route is
    // planned at the next route fetch and answered until its items have been
    // fetched; its items are its orders in loading order. A cancelled route
    // is forgotten with its orders, a cancelled order (by its id or number)
    // on its own.
    void planeja(const QStringList& placas, int porRota = 3);
    // An order the service holds from an earlier run (its id and number).
    void conhecePedido(const QString& id, qint64 numero);
    struct RotaPlanejada {
        QString id, placa;
        QList<qint64> pedidos;  // the ERP's order numbers, in loading order
        bool itensBuscados = false;
    };
    std::vector<RotaPlanejada> rotas() const;
    int pedidosRecebidos() const;

    struct Chamada {
        QString recurso;  // empty when no resource matched
        RequisicaoRecebida requisicao;
    };
    std::vector<Chamada> chamadas() const;
    QStringList recursosChamados() const;
    std::vector<RequisicaoRecebida> doRecurso(const QString& recurso) const;
    // The body and the path of the resource's i-th request; "<nenhum>" when there is none.
    QString corpo(const QString& recurso, size_t i = 0) const;
    QString caminho(const QString& recurso, size_t i = 0) const;
    void limpa();

    // The billed trips the service keeps.
    RavexFaturadaTeste& faturadas() { return faturadas_; }

    // Answers the service writes.
    static RespostaRoteiro sucesso(const QByteArray& campo, const QString& id);
    static RespostaRoteiro recusa(int status, const QString& mensagem);

private:
    const Recurso* recursoDe(const RequisicaoRecebida& r) const;
    std::optional<RespostaRoteiro> verificaToken(const RequisicaoRecebida& r);
    std::optional<RespostaRoteiro> atende(const RequisicaoRecebida& r);
    bool loginValido(const RequisicaoRecebida& r) const;
    std::optional<RespostaRoteiro> proximaRoteirizada(const QString& recurso);  // under the lock
    static RespostaRoteiro login();
    std::optional<RespostaRoteiro> planejado(const QString& recurso, const RequisicaoRecebida& r,
                                             const QStringList& partes);
    void recebe(const QString& recurso, const RequisicaoRecebida& r, const RespostaRoteiro& resposta);

    struct Roteiro {
        QList<RespostaRoteiro> respostas;
        int restantes;
        int dadas = 0;
    };
    ParLocal& par_;
    const QString usuario_, senha_;
    RavexFaturadaTeste faturadas_{"/ravex/"};
    mutable std::mutex trava_;
    QStringList tokens_{QString::fromLatin1(TOKEN)};  // those the login gave
    std::map<QString, Roteiro> roteiros_;
    std::map<QString, int> contadores_;
    std::map<QString, RespostaRoteiro> itensRota_;
    std::vector<Chamada> chamadas_;

    bool planeja_ = false;
    int porRota_ = 3;
    QStringList placas_;
    std::vector<std::pair<QString, qint64>> pedidos_;  // Ravex id, order number, as received
    std::vector<RotaPlanejada> rotas_;
    int proximaRota_ = 0;
};

}  // namespace apoio
