#pragma once
// A stand-in peer on 127.0.0.1 with an ephemeral port, plain HTTP or HTTPS
// with a certificate of the test run's CA (optionally requiring a client
// certificate). Per method and path it answers from a script; it records
// every request as received. Records keep credentials for assertions, but
// whatever prints them (descricaoMascarada, PrintTo) masks them.
// As a server that others may reach it keeps its bounds: a request body is
// read only after the checks a stand-in makes of the request line and the
// headers, only when its length is announced and within the peer's limit
// (else 401/403..., 411 or 413, and the connection closed unread); workers
// are started as clients come, up to many; and over HTTPS a client that
// sends its request slowly is cut off at the peer's deadline for a request.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace apoio {

class AutoridadeTeste;
struct ParChaves;

using CabecalhosPar = QList<QPair<QByteArray, QByteArray>>;

struct RespostaRoteiro {
    enum class Modo {
        normal,
        nuncaResponde,   // holds the request until the peer stops
        derrubaConexao,  // sends the status line and part of the body, then closes
        corpoDeBytes,    // a body of `bytes` bytes, with its length announced
        corpoEmPedacos,  // the same body, chunked, its length not announced
        gotejamento,     // the headers, then `corpo` chunked a byte at a time, intervaloMs apart
    };
    int status = 200;
    QByteArray corpo;
    QByteArray tipo = "application/json";
    CabecalhosPar cabecalhos;
    int atrasoMs = 0;
    Modo modo = Modo::normal;
    qint64 bytes = 0;
    int intervaloMs = 0;

    static RespostaRoteiro texto(int status, const QByteArray& corpo, const QByteArray& tipo = "application/json");
    // A SOAP 1.1 envelope around the Body's content; a fault with its text.
    static RespostaRoteiro soap(int status, const QByteArray& corpo);
    static RespostaRoteiro falhaSoap(const QString& texto, int status = 500);
};

struct RequisicaoRecebida {
    QByteArray metodo;
    QByteArray caminho;   // as sent, still percent-encoded
    QByteArray consulta;  // raw query, without "?"
    CabecalhosPar cabecalhos;
    QByteArray corpo;

    QByteArray cabecalho(const QByteArray& nome) const;  // empty when absent
    bool temCabecalho(const QByteArray& nome) const;
    QString descricaoMascarada() const;
};
void PrintTo(const RequisicaoRecebida& r, std::ostream* os);

// Masks the values of credentials in a text: Authorization headers and the
// values of password, senha, token, secret and uuid fields in JSON, form and
// XML bodies.
QString mascaraSegredos(const QString& texto);

class ParLocal {
public:
    struct Opcoes {
        const AutoridadeTeste* autoridade = nullptr;  // HTTPS with its server certificate when set
        const ParChaves* certificado = nullptr;       // another certificate than the CA's server one
        bool exigeCertificadoCliente = false;         // of the same CA
        // Answers compressed when the client accepts it, as a real server may.
        // The benchmarks turn it off: the time spent compressing is the peer's.
        bool comprime = true;
        // From the connection (or the end of the last answer) to the
        // request's last byte, over HTTPS.
        int prazoRequisicaoMs = 10000;
        int trabalhadores = 64;  // connections served at once
    };
    static constexpr qint64 limiteCorpoPadrao = qint64(16) * 1024 * 1024;

    ParLocal();  // plain HTTP
    explicit ParLocal(const Opcoes& opcoes);
    ~ParLocal();
    ParLocal(const ParLocal&) = delete;
    ParLocal& operator=(const ParLocal&) = delete;

    quint16 porta() const;
    QString endereco() const;  // "http://127.0.0.1:<port>" or https

    // The answers of method + path (path as sent, without the query), given in
    // turn; the last one repeats. An unscripted path answers 404.
    void responde(const QByteArray& metodo, const QByteArray& caminho, const QList<RespostaRoteiro>& respostas);
    void responde(const QByteArray& metodo, const QByteArray& caminho, const RespostaRoteiro& resposta);
    // A SOAP service on one path: the answers of a POST per SOAPAction.
    void respondeSoap(const QByteArray& caminho, const QString& acao, const QList<RespostaRoteiro>& respostas);

    // The largest request body read; a stand-in sets it near the largest
    // request the module sends it.
    void limitaCorpo(qint64 bytes);

    // A peer that answers from what it received, computed on the peer's own
    // thread: for paths that carry ids a test cannot know in advance, or
    // answers that depend on the request. One hook sees the request line and
    // the headers alone, before the body is read (the credentials a stand-in
    // checks there: its answer goes out and the body is never read); one is
    // asked first for every whole request (checks a stand-in makes of every
    // call), one only for what no script answers (a stand-in whose tests
    // script some answers over it); no answer (nullopt) goes on to the
    // scripts, the last hook, then 404.
    using Tratador = std::function<std::optional<RespostaRoteiro>(const RequisicaoRecebida&)>;
    enum class Vez { antesDoCorpo, antesDosRoteiros, depoisDosRoteiros };
    void trata(Tratador tratador, Vez vez = Vez::antesDosRoteiros);

    std::vector<RequisicaoRecebida> recebidas() const;
    void limpa();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace apoio
