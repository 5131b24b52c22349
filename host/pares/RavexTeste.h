#pragma once
// The routing and tracking service (Ravex) on loopback, over a ParLocal: the
// integration console's resources under "/ravex/", each answered as the
// service does. The password login gives a bearer token; what is sent gets a
// new id in "data"; the state and city lookups answer an id; the carrier
// search finds nobody unless scripted; there are no routes unless scripted,
// and cancellations succeed. A test scripts a resource's next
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

namespace apoio {

class RavexTeste {
public:
    struct Recurso {
        const char* nome;     // NOME_RECURSO of the console row
        const char* metodo;
        const char* caminho;  // STORED_PROCEDURE: ":x" marks a value, a final "/" an appended one
    };
    static const std::vector<Recurso>& recursos();
    static constexpr const char* TOKEN = "tok-ravex-7f3a";

    explicit RavexTeste(ParLocal& par);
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

    // Answers the service writes.
    static RespostaRoteiro sucesso(const QByteArray& campo, const QString& id);
    static RespostaRoteiro recusa(int status, const QString& mensagem);

private:
    std::optional<RespostaRoteiro> atende(const RequisicaoRecebida& r);

    struct Roteiro {
        QList<RespostaRoteiro> respostas;
        int restantes;
        int dadas = 0;
    };
    ParLocal& par_;
    mutable std::mutex trava_;
    std::map<QString, Roteiro> roteiros_;
    std::map<QString, int> contadores_;
    std::map<QString, RespostaRoteiro> itensRota_;
    std::vector<Chamada> chamadas_;
};

}  // namespace apoio
