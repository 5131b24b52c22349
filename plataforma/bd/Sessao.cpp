/*
 * Keeps the open connections under integer handles and the TDatabase components under normalised
 * names. Both ways of opening end in abre(), which runs the hooks and any login check before
 * giving out a handle, so a connection that fails them is never listed. Connections are shared
 * with whoever asked for them, while databases are plain pointers the session does not own, so
 * each has to be removed before it is destroyed.
 */
#include "plataforma/bd/Sessao.h"

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/TDatabase.h"

namespace bd {

namespace {
// Kept outside the object so that it can still be read after the session is destroyed.
bool sessaoViva = false;
QString chaveNome(const QString& nome) { return nome.trimmed().toUpper(); }
}  // namespace

Sessao::Sessao() { sessaoViva = true; }

Sessao::~Sessao() {
    // Cleared first, so whatever runs while the connections close already sees the session as
    // gone.
    sessaoViva = false;
    for (auto& [handle, conexao] : conexoes_) conexao->fecha();
}

// Components that outlive the session at process exit must not reach it.
bool Sessao::viva() { return sessaoViva; }

Sessao& Sessao::Default() {
    static Sessao sessao;
    return sessao;
}

int Sessao::adicionaAoConectar(AoConectar gancho) {
    const int id = proximoGancho_++;
    ganchos_.emplace_back(id, std::move(gancho));
    return id;
}

void Sessao::removeAoConectar(int id) {
    std::erase_if(ganchos_, [id](const auto& g) { return g.first == id; });
}

int Sessao::abreConexao(const QString& endereco) { return abre(Conexao::abre(endereco), nullptr); }

int Sessao::abre(std::shared_ptr<Conexao> conexao, const AoConectar& verifica) {
    const auto ganchos = ganchos_;                              // a hook may add or remove hooks
    for (const auto& [id, gancho] : ganchos) gancho(*conexao);  // on failure the connection closes with it
    if (verifica) verifica(*conexao);
    const int handle = proximoHandle_++;
    conexoes_.emplace(handle, std::move(conexao));
    return handle;
}

void Sessao::defineVerificacaoLogin(VerificaLogin verifica) { verificaLogin_ = std::move(verifica); }

int Sessao::abreConexaoComo(const QString& endereco, const QString& usuario, const QString& senha) {
    if (Conexao::enderecoDeServidor(endereco)) {
        // The server checks the login while connecting, so no further check is passed on.
        const Login login{usuario, senha};
        return abre(Conexao::abre(endereco, &login), nullptr);
    }
    // Refused before anything is opened.
    if (!verificaLogin_)
        throw EDatabaseError(QStringLiteral("O servidor não verifica logins: usuário %1 recusado").arg(usuario));
    return abre(Conexao::abre(endereco), [&](Conexao& c) { verificaLogin_(c, usuario, senha); });
}

std::shared_ptr<Conexao> Sessao::conexaoDoHandle(int handle) const {
    const auto it = conexoes_.find(handle);
    if (it == conexoes_.end()) throw EDatabaseError(QStringLiteral("Handle de conexão inválido: %1").arg(handle));
    return it->second;
}

bool Sessao::handleValido(int handle) const { return conexoes_.count(handle) != 0; }

std::vector<std::shared_ptr<Conexao>> Sessao::conexoes() const {
    std::vector<std::shared_ptr<Conexao>> r;
    for (const auto& [handle, conexao] : conexoes_) r.push_back(conexao);
    return r;
}

void Sessao::fechaConexao(int handle) {
    // This copy keeps the connection alive after the erase. The handle goes first, so it is
    // forgotten even if fecha() throws.
    const auto conexao = conexaoDoHandle(handle);
    conexoes_.erase(handle);
    conexao->fecha();
}

TDatabase* Sessao::FindDatabase(const QString& nome) const {
    const auto it = databases_.find(chaveNome(nome));
    return it == databases_.end() ? nullptr : it->second;
}

TDatabase& Sessao::bancoParaComando(const QString& nome) {
    if (nome.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("Banco de dados não informado"));
    TDatabase* banco = FindDatabase(nome);
    if (!banco) throw EDatabaseError(QStringLiteral("Banco de dados não encontrado: %1").arg(nome));
    if (!banco->Connected()) banco->Open();
    return *banco;
}

void Sessao::registraDatabase(TDatabase& database, const QString& nome) {
    const QString chave = chaveNome(nome);
    const auto it = databases_.find(chave);
    // Registering a component again under its own name passes. The check precedes the removal, so
    // a refused rename leaves the old name working.
    if (it != databases_.end() && it->second != &database)
        throw EDatabaseError(QStringLiteral("Nome de banco de dados duplicado: %1").arg(nome));
    removeDatabase(database);  // the name it had before
    databases_[chave] = &database;
}

void Sessao::removeDatabase(TDatabase& database) {
    // Searches by address, since the name may have changed; a component that was not registered
    // changes nothing.
    std::erase_if(databases_, [&database](const auto& d) { return d.second == &database; });
}

}  // namespace bd
