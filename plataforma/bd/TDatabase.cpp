/*
 * Ties a named database to one connection of the default session and lets it go again. Open and
 * adotaHandle set conexao_, handle_ and abertaPorSi_ together, while Close and liberaHandle clear
 * them together. abertaPorSi_ decides who ends the connection: when it is true, Close asks the
 * session to close it; otherwise the database only drops its reference. Both ways out close the
 * registered datasets first, while the connection is still attached. Transaction calls go straight
 * to the connection.
 */
#include "plataforma/bd/TDatabase.h"

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TQuery.h"

namespace bd {

TDatabase::TDatabase() = default;

// An exception leaving a destructor would end the program, so a failed close is only logged, and
// the name is still taken off the session afterwards. The session is tested first because it may
// already be gone at program exit.
TDatabase::~TDatabase() {
    try {
        Close();
    } catch (const std::exception& e) {
        qWarning("Falha ao fechar o banco de dados %s: %s", qPrintable(nome_), e.what());
    }
    if (Sessao::viva()) Sessao::Default().removeDatabase(*this);
}

// Tests the pointer, not Connected(): a connection its owner has closed still counts as attached
// until Close or liberaHandle drops it.
void TDatabase::exigeDesconectado() const {
    if (conexao_)
        throw EDatabaseError(QStringLiteral("Não é possível executar esta operação com o banco de dados aberto"));
}

// nome_ changes last, so a name the session refuses leaves the old one in place. A blank name
// takes the database off the session.
void TDatabase::SetDatabaseName(const QString& nome) {
    if (nome == nome_) return;
    exigeDesconectado();
    if (nome.trimmed().isEmpty())
        Sessao::Default().removeDatabase(*this);
    else
        Sessao::Default().registraDatabase(*this, nome);
    nome_ = nome;
}

void TDatabase::SetParams(const QStringList& linhas) {
    exigeDesconectado();
    params_ = linhas;
}

// The first matching line wins and lines without '=' are skipped. The value is all that follows
// the first '=', spaces included: "PASSWORD= a=b" gives " a=b".
QString TDatabase::Param(const QString& nome) const {
    const QString chave = nome.trimmed();
    for (const QString& linha : params_) {
        const qsizetype igual = linha.indexOf(u'=');
        if (igual >= 0 && linha.left(igual).trimmed().compare(chave, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1);
    }
    return {};
}

// The old connection goes before the new handle is looked up, so a refused handle leaves the
// database detached, with handle_ at 0.
void TDatabase::adotaHandle(int handle) {
    Close();
    if (handle == 0) return;
    conexao_ = Sessao::Default().conexaoDoHandle(handle);
    handle_ = handle;
    abertaPorSi_ = false;
}

void TDatabase::liberaHandle() {
    CloseDataSets();
    conexao_.reset();
    handle_ = 0;
    abertaPorSi_ = false;
}

void TDatabase::Open() {
    if (Connected()) return;
    if (conexao_) liberaHandle();  // attached to a connection its owner has closed
    const QString endereco = Param(QStringLiteral("SERVER NAME")).trimmed();
    if (endereco.isEmpty())
        throw EDatabaseError(QStringLiteral("Parâmetro SERVER NAME não informado para o banco de dados %1").arg(nome_));
    Sessao& sessao = Sessao::Default();
    // A user name makes it a login, which the server checks.
    const QString usuario = Param(QStringLiteral("USER NAME")).trimmed();
    const int handle = usuario.isEmpty() ? sessao.abreConexao(endereco)
                                         : sessao.abreConexaoComo(endereco, usuario, Param(QStringLiteral("PASSWORD")));
    conexao_ = sessao.conexaoDoHandle(handle);
    handle_ = handle;
    abertaPorSi_ = true;
    // An error here leaves the connection open, as the server's session would be.
    if (AfterConnect) AfterConnect(*this);
}

// The handle is checked again because the connection may already have been closed through the
// session, or the session itself may be gone.
void TDatabase::Close() {
    CloseDataSets();
    if (abertaPorSi_ && Sessao::viva() && Sessao::Default().handleValido(handle_))
        Sessao::Default().fechaConexao(handle_);
    conexao_.reset();
    handle_ = 0;
    abertaPorSi_ = false;
}

bool TDatabase::Connected() const { return conexao_ && conexao_->aberta(); }

std::shared_ptr<Conexao> TDatabase::conexaoAtual() const {
    if (!Connected())
        throw EDatabaseError(QStringLiteral("Não é possível executar esta operação com o banco de dados fechado"));
    return conexao_;
}

void TDatabase::StartTransaction() { conexaoAtual()->StartTransaction(); }
void TDatabase::Commit() { conexaoAtual()->Commit(); }
void TDatabase::Rollback() { conexaoAtual()->Rollback(); }
bool TDatabase::InTransaction() const { return Connected() && conexao_->InTransaction(); }

// Takes the last dataset afresh on each turn instead of iterating, since the list shrinks under
// the loop. One that stayed listed after its Close would keep the loop running forever.
void TDatabase::CloseDataSets() {
    // Closing a dataset takes it off the list.
    while (!datasets_.empty()) datasets_.back()->Close();
}

void TDatabase::registraDataSet(TQuery& q) {
    if (std::find(datasets_.begin(), datasets_.end(), &q) == datasets_.end()) datasets_.push_back(&q);
}

void TDatabase::removeDataSet(TQuery& q) { std::erase(datasets_, &q); }

}  // namespace bd
