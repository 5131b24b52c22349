#pragma once
// The host's side of a test: a database built from the host's schema, in a
// temporary folder or on the run's PostgreSQL server (ServidorTeste.h), the
// host's functions installed, the deployment's configuration (role password,
// database) in a private file, and the host's own logged-in session, whose
// handle the module adopts. On the server the session user is KAVRO, as on
// the embedded engine, a clerk there with a clerk's rights only: what a test
// sets up it writes as the database's owner (conexaoDono).
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

#include "plataforma/bd/Conexao.h"
#include "plataforma/rtl/Variant.h"

namespace bd {
class Conexao;
}

namespace apoio {

class BancoServidorTeste;

class HostTeste {
public:
    static const QString SENHA_PAPEL;

    // On a server the session user is KAVRO, or a role of the test's own
    // (`usuario`, created with a password and dropped at the end) that a test
    // of logins may give a password of its choosing.
    explicit HostTeste(int empresa = 1, bd::Motor motor = bd::Motor::SQLite, const QString& usuario = {});
    ~HostTeste();  // closes the session, puts the host's state back
    HostTeste(const HostTeste&) = delete;
    HostTeste& operator=(const HostTeste&) = delete;

    bd::Motor Motor() const { return motor_; }
    // The database folder, or the server's address for the session user.
    const QString& pasta() const { return pasta_; }
    const QString& Endereco() const { return pasta_; }
    // A private folder of the test for its files (answers, exports), on either engine.
    QString pastaTrabalho() const { return dir_.path(); }
    int Handle() const { return handle_; }
    std::shared_ptr<bd::Conexao> Conexao() const;
    // The session user's name, as the server tells it.
    QString Usuario();
    // A connection that may create accounts: the session's own on SQLite,
    // the server's administrator's on a server.
    std::shared_ptr<bd::Conexao> conexaoAdministrador() const;
    // A connection that may write every table, for what a test sets up: the
    // session's own on SQLite, the database owner's on a server.
    std::shared_ptr<bd::Conexao> conexaoDono() const;
    QString enderecoDono() const;
    // The server's address for another of its roles (a second clerk).
    QString enderecoDe(const QString& usuario) const;
    void executaComoDono(const QString& sql, const std::vector<rtl::Variant>& valores = {});
    // A sequence's last value handed out, on either engine (the owner's to set and read on a server).
    void defineSequencia(const QString& nome, qint64 ultimo);
    qint64 ultimoDaSequencia(const QString& nome);

    // Statements on the host's session; named values bound as ?1, ?2...
    void executa(const QString& sql, const std::vector<rtl::Variant>& valores = {});
    // The first column of the first row (Null when there is none).
    rtl::Variant Valor(const QString& sql, const std::vector<rtl::Variant>& valores = {});
    // The hand-over rows as the host writes them before DBSync.
    void escreveParametros(const std::vector<std::pair<QString, QString>>& parametros);

private:
    bd::Motor motor_;
    QTemporaryDir dir_;
    std::unique_ptr<BancoServidorTeste> servidor_;
    QString pasta_;
    QString usuarioProprio_;
    mutable std::shared_ptr<bd::Conexao> dono_;
    QByteArray configAnterior_;
    int handle_ = 0;
};

}  // namespace apoio
