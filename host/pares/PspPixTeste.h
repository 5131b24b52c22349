#pragma once
// A payment service provider of the PIX API on loopback: HTTPS with a
// certificate of the test run's CA and the client's certificate required,
// an OAuth2 token end point that checks the client's credentials, the cob and
// cobv end points answering from the charges it holds and from what the test
// scripts for the next creation or revision. A charge's copy-and-paste text
// is the BR Code of its location, with the name and city the PSP holds for
// the receiver's account. Every request is recorded.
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

class AutoridadeTeste;

class PspPixTeste {
public:
    static constexpr const char* caminhoToken = "/oauth/token";
    static constexpr const char* caminhoApi = "/pix/v2";
    static constexpr qint64 LIMITE_CORPO = 64 * 1024;  // one charge

    struct Cobranca {
        QString status = QStringLiteral("ATIVA");
        QString valor;  // valor.original as the PSP writes it
        QString chave;
        QString location;
        QString pixCopiaECola;  // empty: the answer carries none
    };

    enum class Criacao {
        cria,               // 201 with the copy-and-paste text (blanks around it)
        criaSemCopiaECola,  // 201 with the location only
        recusa,             // 400 with a problem object
        erroServidor,       // 500
    };
    enum class Revisao { aceita, recusa, erroServidor };

    PspPixTeste(const AutoridadeTeste& autoridade, QString clientId, QString clientSecret);
    ~PspPixTeste();

    QString enderecoApi() const;
    QString enderecoToken() const;

    // The account holder as the PSP registered it: the payload's name and city.
    void defineRecebedor(const QString& nome, const QString& cidade);
    void defineCriacao(Criacao c);
    void defineRevisao(Revisao r);
    void defineValidadeToken(int segundos);                 // expires_in of the tokens it issues
    void defineValidadeTokenJson(const QByteArray& valor);  // the same as JSON text: "1e300", "\"12\""
    // Every problem it answers repeats in its detail what it got: the token
    // request's body, then the API request's Authorization and body.
    void ecoaPedidos(bool ecoa);
    void recusaTokens(bool recusa);  // the API refuses even the tokens it issued

    // tipo: "cob" or "cobv"
    void registraCobranca(const QString& tipo, const QString& txid, const Cobranca& cobranca);
    std::optional<Cobranca> cobranca(const QString& tipo, const QString& txid) const;

    std::vector<RequisicaoRecebida> recebidas() const { return par_.recebidas(); }
    std::vector<RequisicaoRecebida> recebidas(const QByteArray& metodo, const QByteArray& prefixo) const;
    void limpa() { par_.limpa(); }
    // Back to how it started: no charges, tokens or records, scripts reset.
    void reinicia();
    QStringList tokensEmitidos() const;

private:
    RespostaRoteiro atende(const RequisicaoRecebida& r);
    RespostaRoteiro token(const RequisicaoRecebida& r);

    QString clientId_, clientSecret_;
    QString nomeRecebedor_ = QStringLiteral("Recebedor de Teste Ltda"), cidadeRecebedor_ = QStringLiteral("SAO PAULO");
    mutable std::mutex trava_;
    Criacao criacao_ = Criacao::cria;
    Revisao revisao_ = Revisao::aceita;
    QByteArray validadeToken_ = "300";
    bool recusaTokens_ = false;
    bool ecoa_ = false;
    QByteArray pedidoToken_;
    QStringList tokens_;
    std::map<std::pair<QString, QString>, Cobranca> cobrancas_;
    int proximaLoc_ = 1;
    ParLocal par_;
};

}  // namespace apoio
