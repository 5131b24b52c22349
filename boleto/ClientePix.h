#pragma once
// Our client of the central bank's PIX API: immediate charges (cob) and
// due-date charges (cobv) at a payment service provider, and the payload of
// a dynamic charge. The PSP of bank 341 authenticates with OAuth2 client
// credentials over mutual TLS; its addresses are deployment settings, one
// pair per environment number (`Ambiente`):
//   [pix341] api_<N>   = https://.../pix/v2   (the API's base address)
//            token_<N> = https://.../oauth/token
// The client secret, the token and the private key never reach an error
// text; certificates are always checked (plataforma/rede).
#include <QDate>
#include <QList>
#include <QString>
#include <memory>

namespace rede {
class ClienteHttp;
}

namespace boleto {

// Status of a charge, in the API's order; the text is the API's.
enum TStatusCobrancaPix { stcNenhum, stcAtiva, stcConcluida, stcRemovidaPeloUsuarioRecebedor, stcRemovidaPeloPsp };
QString textoStatusCobrancaPix(TStatusCobrancaPix status);

struct DevedorPix {
    QString cpf, cnpj, nome;  // no name: the charge has no debtor
};

struct DescontoDataFixaPix {
    QDate data;
    double valorPerc = 0;
};

// The charge to create, in the API's terms. The cob fields and the cobv
// fields share it; each end point sends its own.
struct CobrancaSolicitadaPix {
    QString chave;
    QString solicitacaoPagador;  // empty: not sent
    DevedorPix devedor;
    double valorOriginal = 0;
    // cob
    int expiracao = 0;  // seconds; 0 leaves the PSP's default
    bool modalidadeAlteracao = false;
    // cobv
    QDate dataDeVencimento;
    int validadeAposVencimento = 0;
    int multaModalidade = 0;  // 0: no fine
    double multaValorPerc = 0;
    int jurosModalidade = 0;  // 0: no interest
    double jurosValorPerc = 0;
    int descontoModalidade = 0;  // 0: no discount; 1 and 2 by fixed dates
    double descontoValorPerc = 0;
    QList<DescontoDataFixaPix> descontoDataFixa;

    void limpa() { *this = CobrancaSolicitadaPix(); }
};

// What the PSP answered about a charge (created or queried).
struct CobrancaGeradaPix {
    QString txid;
    int revisao = 0;
    QString status;
    QString location;
    QString pixCopiaECola;
    QString valorOriginal;  // as the PSP wrote it
    QString chave;
};

// Bank 341's PSP: the receiver's key and the client's credentials.
class PspItau {
public:
    PspItau();
    ~PspItau();
    PspItau(const PspItau&) = delete;
    PspItau& operator=(const PspItau&) = delete;

    QString ChavePIX, ClientID, ClientSecret, ArqChavePrivada, ArqCertificado;

    struct Enderecos {
        QString api, token;
    };
    // The addresses the settings give for the environment number;
    // rtl::Exception naming the missing keys otherwise.
    static Enderecos enderecos(int ambiente);

    // A bearer token for the client, asked for only when the one held has
    // expired or was issued for another token address or credentials.
    QString token(rede::ClienteHttp& http, const QString& enderecoToken, int tempoLimiteMs);

private:
    QString token_, tokenDe_;
    qint64 validoAteMs_ = 0;
};

class ClientePix {
public:
    ClientePix();
    ~ClientePix();
    ClientePix(const ClientePix&) = delete;
    ClientePix& operator=(const ClientePix&) = delete;

    // The receiver, as the payload shows it.
    QString RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
    int Ambiente = 0;
    int TimeOut = 0;  // milliseconds; 0 keeps the HTTP client's own

    void definePsp(PspItau* psp) { psp_ = psp; }  // not owned
    PspItau* psp() const { return psp_; }

    CobrancaSolicitadaPix cobrancaSolicitada;
    const CobrancaGeradaPix& cobrancaGerada() const { return gerada_; }
    // The HTTP status and the PSP's description of the last refusal (the
    // client secret and the token masked, should the PSP echo them).
    int ultimoStatus() const { return ultimoStatus_; }
    const QString& ultimoProblema() const { return ultimoProblema_; }

    // 26 to 35 letters and digits: the only txids that go into a path.
    static bool txIdValido(const QString& txid);

    // True when the PSP created the charge (its answer in cobrancaGerada),
    // false when it refused it. Communication, authentication and certificate
    // failures raise, as does a txid outside the API's pattern.
    bool CriarCobrancaImediata(const QString& TxId);
    // True when the charge was found (revision 0: the current one); a txid
    // outside the pattern is never found.
    bool ConsultarCobrancaImediata(const QString& TxId, int Revisao);
    bool CriarCobranca(const QString& TxId);
    // The revision of a due-date charge: its status only.
    TStatusCobrancaPix statusRevisado = stcNenhum;
    // Sends statusRevisado; false when refused (404 in ultimoStatus: the PSP
    // does not know the charge).
    bool RevisarCobranca(const QString& TxId);

    // The payload of a dynamic charge at Location with the receiver above
    // (the reference label of a dynamic charge is always "***", so TxID does
    // not go into it). rtl::Exception when it cannot be built.
    QString GerarQRCodeDinamico(const QString& Location, const QString& TxID, double Valor) const;

private:
    struct Resposta;
    Resposta envia(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo);
    bool leCobranca(const Resposta& r, int statusEsperado);

    PspItau* psp_ = nullptr;
    std::unique_ptr<rede::ClienteHttp> http_;
    CobrancaGeradaPix gerada_;
    int ultimoStatus_ = 0;
    QString ultimoProblema_;
};

}  // namespace boleto
