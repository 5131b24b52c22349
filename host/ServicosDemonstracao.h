#pragma once
// The outside services of the demonstration: the stand-in peers started on
// ephemeral 127.0.0.1 ports over HTTPS, with a certificate authority of the
// demonstration's own kept in its private folder, and answering from what the
// module sent them. Starting them points the deployment's settings and the
// database's rows (integration console, NF-e parameters) at this run's ports.
// A service that cannot start is left out and said so; the others still run.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace apoio {
class ApisulLogTeste;
class RavexTeste;
class GerenteNFeTeste;
class TrafegusTeste;
class PathFindApiTeste;
class PspPixTeste;
}  // namespace apoio

namespace host {

class ServicosDemonstracao {
public:
    // `raiz`: the demonstration's private folder (the authority goes into
    // "autoridade/" below it); `empresa`: the session's company.
    ServicosDemonstracao(const QString& pastaBanco, const QString& raiz, int empresa);
    ~ServicosDemonstracao();
    ServicosDemonstracao(const ServicosDemonstracao&) = delete;
    ServicosDemonstracao& operator=(const ServicosDemonstracao&) = delete;

    struct Servico {
        QString nome, endereco;
    };
    QList<Servico> servicos() const;  // those that run
    QStringList falhas() const;       // one text per service that could not start

    // The stand-ins themselves, for a look at what they were sent (nullptr
    // when the service did not start).
    apoio::RavexTeste* ravex() const;
    apoio::GerenteNFeTeste* gerenteNFe() const;
    apoio::TrafegusTeste* trafegus() const;
    apoio::PathFindApiTeste* pathFind() const;
    apoio::PspPixTeste* psp() const;
    apoio::ApisulLogTeste* apisulLog() const;
    QString arquivoAutoridade() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace host
