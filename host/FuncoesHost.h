#pragma once
// The host's database objects that the module calls (packages, functions,
// sequences, the server clock, the session's user), registered as SQL
// functions on every connection under their dotted names. Each records its
// calls and can be made to fail, so tests see what the module asked for.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

struct sqlite3;

namespace bd {
class Conexao;
}

namespace host {

struct ChamadaHost {
    QString funcao;          // upper-case dotted name, as registered
    QStringList argumentos;  // texts of the arguments; secrets are masked
};

// Process-wide state of the stand-in server.
class EstadoHost {
public:
    static EstadoHost& instancia();

    // Server clock = the local clock (rtl::TDateTime::Now) + this offset in
    // seconds; tests move it. On a server, its own clock + the offset, which
    // each of the process's sessions gets.
    void defineDeslocamentoRelogio(qint64 segundos);
    qint64 deslocamentoRelogio() const;
    // A server's clock stopped at a test's instant (the embedded engine's
    // already reads the test's local clock); an invalid one lets it run.
    void defineRelogioFixo(const QDateTime& instante);
    // The clock of this process on a server session (nothing on SQLite).
    void aplicaRelogio(bd::Conexao& conexao) const;

    // The application role's password, from the deployment's configuration.
    void defineSenhaPapel(const QString& senha);
    bool senhaPapelConfere(const QString& senha) const;

    // The user a new session logs in as.
    void defineUsuario(const QString& nome, int uid);
    QString usuario() const;
    int uid() const;

    // The database's name (SYS_CONTEXT('USERENV', 'DB_NAME')).
    void defineNomeBanco(const QString& nome);
    QString nomeBanco() const;

    // The next call of `funcao` (upper-case dotted name) raises `mensagem`;
    // `vezes` < 0 fails every call until cleared.
    void falhaEm(const QString& funcao, const QString& mensagem, int vezes = 1);
    void limpaFalhas();

    std::vector<ChamadaHost> chamadas() const;
    std::vector<ChamadaHost> chamadasDe(const QString& funcao) const;
    void limpaChamadas();

    // Used by the registered functions: records the call and tells whether
    // it must fail, with the scripted message.
    bool registraChamada(ChamadaHost chamada, QString& falha);

private:
    EstadoHost() = default;
    mutable std::mutex mutex_;
    qint64 deslocamento_ = 0;
    QDateTime relogioFixo_;
    QString senhaPapel_;
    QString usuario_ = QStringLiteral("KAVRO");
    int uid_ = 101;
    QString nomeBanco_ = QStringLiteral("kavro");
    struct Falha {
        QString mensagem;
        int vezes;
    };
    std::map<QString, Falha> falhas_;
    std::deque<ChamadaHost> chamadas_;  // the latest LIMITE_CHAMADAS
};

// Registers every host function on a new connection of the embedded engine.
// The session's own state (current company, role, language settings) lives
// with the connection. On a server they are the server's own functions,
// installed with the schema (BancoHost).
void registraFuncoesHost(bd::Conexao& conexao);

// The user-facing text the host's error package gives for an error message.
QString mensagemErroUsuario(const QString& mensagem);

}  // namespace host
