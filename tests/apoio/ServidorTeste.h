#pragma once
// A PostgreSQL server of the tests' own: a throwaway cluster in a private
// folder, listening only on a Unix socket there, started by initdb and
// pg_ctl from Debian's packages and stopped at the end. Run as root (CI), the
// server runs as an unprivileged account (kavro-pg, made by the install
// step; postgres or nobody otherwise) that owns the folder.
//
// CTest starts one for the whole run (the fixture program
// kavro_servidor_teste, in the build's KAVRO_PASTA_SERVIDOR_TESTE); a test
// program run by itself starts its own on first use and stops it when it
// exits.
// Every test gets a database of its own on it (BancoServidorTeste).
#include <QString>
#include <memory>

namespace apoio {

class ServidorTeste {
public:
    // Creates and starts a cluster in `pasta` (which must not exist).
    // rtl::Exception with the server's log when it cannot.
    static void inicia(const QString& pasta);
    // Stops the cluster of `pasta` and removes the folder. Never throws.
    static void Para(const QString& pasta) noexcept;

    // The folder of the run's server, starting one for this process if none runs.
    static QString pasta();

    // The roles of the cluster, as a company's DBA sets them up: the server's
    // own administrator (the DBA, a superuser); the owner of every test
    // database, who installs it and may neither create roles nor bypass any
    // check; and the clerk every test's host session logs in as (the session
    // user of the fixtures, as on the embedded engine): a login of the
    // clerks' group and nothing else; and a second clerk, of another
    // workstation. The owner and the clerks log in without a password (only
    // this folder's owner reaches the socket); every other role with its own.
    static constexpr const char* ADMINISTRADOR = "kavro_admin";
    static constexpr const char* DONO = "KAVRO_DONO";
    static constexpr const char* USUARIO = "KAVRO";
    static constexpr const char* OUTRO_USUARIO = "KAVRO_B";
    // Drops a role a test created (cluster-wide, unlike its database). Never throws.
    static void removePapel(const QString& nome) noexcept;
    // An address on the run's server, as the given role (without a password).
    static QString Endereco(const QString& base, const QString& usuario = QString::fromLatin1(ADMINISTRADOR));
};

// A database of its own on the run's server for one test, dropped at the end,
// owned by ServidorTeste::DONO: empty (the layer's objects only), or with the
// host's schema as the install step leaves it, copied from a model the first
// test builds.
class BancoServidorTeste {
public:
    enum class Conteudo { Vazio, EsquemaHost };
    explicit BancoServidorTeste(Conteudo conteudo = Conteudo::Vazio);
    ~BancoServidorTeste();
    BancoServidorTeste(const BancoServidorTeste&) = delete;
    BancoServidorTeste& operator=(const BancoServidorTeste&) = delete;

    const QString& Nome() const { return nome_; }
    // The address for the owner, or for another role (the fixtures' clerk, ServidorTeste::USUARIO).
    QString Endereco(const QString& usuario = QString::fromLatin1(ServidorTeste::DONO)) const;
    QString enderecoAdministrador() const;

private:
    QString nome_;
};

}  // namespace apoio
