#pragma once
// The ApisulLog risk manager's trip requests (SMP) on a loopback peer: SOAP
// 1.1, document/literal, at the service's path. As the real service, it
// refuses a call whose SOAPAction does not name the operation in the body (a
// dispatcher fault) and one whose token is not the account's (a refusal with
// its reason). It keeps every request it accepted: an insertion gets the
// next number of the year, a query answers the request with its state, a
// cancellation cancels it once. The test's scripts on the same path answer
// after the checks and before the service.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "ParLocal.h"

namespace apoio {

class ApisulLogTeste {
public:
    static constexpr const char* CAMINHO = "/ApisulLog.Integracao.SMP.svc";
    static constexpr const char* ACAO = "http://tempuri.org/ISMP/";  // the operation's name follows
    static constexpr const char* EM_ANALISE = "Em análise";
    static constexpr qint64 LIMITE_CORPO = 256 * 1024;  // one trip request with its vehicles and people

    ApisulLogTeste(ParLocal& par, int token);

    struct Solicitacao {
        qint32 numero = 0;
        qint16 ano = 0;
        QString status;
        QString cnpjEmbarcador, cnpjTransportadora, dataInicioViagem, observacao;
        QStringList placas, motoristas, pontos;  // plates, drivers' names, points' identifiers, in order
    };
    std::vector<Solicitacao> solicitacoes() const;
    std::optional<Solicitacao> solicitacao(qint32 numero, qint16 ano) const;
    // The risk manager's analysis: the state a later query answers.
    void defineStatus(qint32 numero, qint16 ano, const QString& status);

    // Answers as the service writes them: an operation's response element
    // around its result's content; a list of messages; the outcome.
    static QByteArray resposta(const char* operacao, const QByteArray& conteudo);
    static QByteArray mensagens(const char* lista, std::initializer_list<std::pair<int, const char*>> itens);
    static QByteArray transacaoOk(bool valor);

private:
    std::optional<RespostaRoteiro> verifica(const RequisicaoRecebida& r) const;
    RespostaRoteiro atende(const RequisicaoRecebida& r);

    int token_;
    mutable std::mutex trava_;
    std::vector<Solicitacao> solicitacoes_;
    qint32 proximo_ = 1000;
};

}  // namespace apoio
