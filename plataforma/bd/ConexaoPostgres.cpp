#include "plataforma/bd/ConexaoPostgres.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/SqlPostgres.h"
#include "plataforma/bd/TabelaSessao.h"

// The script is compiled into the library; Q_INIT_RESOURCE must stand outside any namespace.
static QByteArray scriptDoMotor() {
    Q_INIT_RESOURCE(motor_servidor);
    QFile f(QStringLiteral(":/bd/motor_servidor.sql"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace bd {

namespace {

using detalhe::Celula;
using detalhe::ColunaCursor;
using detalhe::LeituraColuna;
using detalhe::TipoCelula;

// Statements kept prepared per connection (the server keeps them too).
constexpr int LIMITE_PREPARADOS = 256;

// The server's type ids the layer reads (pg_type.h).
enum : Oid {
    BOOL = 16,
    BYTEA = 17,
    NAME = 19,
    INT8 = 20,
    INT2 = 21,
    INT4 = 23,
    TEXTO = 25,
    OID_ = 26,
    FLOAT4 = 700,
    FLOAT8 = 701,
    UNKNOWN = 705,
    BPCHAR = 1042,
    VARCHAR = 1043,
    DATA = 1082,
    TIMESTAMP = 1114,
    TIMESTAMPTZ = 1184,
    NUMERIC = 1700
};

// The SQLite result code of the same kind of failure as the server's
// SQLSTATE, so that what the layer's users ask of an error (did storage
// fail? was a key refused?) reads alike on both engines.
int codigoDoEstado(const char* estado) {
    if (!estado || std::strlen(estado) != 5) return SQLITE_IOERR;  // the client's own: the connection
    const QByteArray e(estado);
    if (e == "23505") return SQLITE_CONSTRAINT_UNIQUE;
    if (e == "23503") return SQLITE_CONSTRAINT_FOREIGNKEY;
    if (e == "23502") return SQLITE_CONSTRAINT_NOTNULL;
    if (e.startsWith("23")) return SQLITE_CONSTRAINT;
    if (e == "40P01" || e == "55P03" || e == "57014" || e == "40001") return SQLITE_BUSY;
    if (e == "53100") return SQLITE_FULL;
    if (e.startsWith("53")) return SQLITE_NOMEM;
    if (e.startsWith("08") || e.startsWith("58") || e.startsWith("57P")) return SQLITE_IOERR;
    if (e == "XX001" || e == "XX002") return SQLITE_CORRUPT;
    if (e == "25006") return SQLITE_READONLY;
    if (e.startsWith("28")) return SQLITE_AUTH;
    if (e == "42501") return SQLITE_PERM;
    return SQLITE_ERROR;
}

void semAvisos(void*, const char*) {}

// A statement's result that is no failure.
bool aceito(const PGresult* r) {
    const ExecStatusType s = PQresultStatus(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

QByteArray numeroReal(double v) {
    char texto[32];
    const auto [fim, erro] = std::to_chars(texto, texto + sizeof texto, v);
    return erro == std::errc() ? QByteArray(texto, fim - texto) : QByteArray("NaN");
}

bool ehInteiro(Oid t) { return t == INT8 || t == INT4 || t == INT2 || t == OID_; }
bool ehTexto(Oid t) { return t == TEXTO || t == VARCHAR || t == BPCHAR || t == NAME || t == UNKNOWN; }
bool ehData(Oid t) { return t == TIMESTAMP || t == TIMESTAMPTZ || t == DATA; }

// "YYYY-MM-DD[ HH:MM:SS[.ffffff][+zz]]": the day and whole seconds.
bool leDataDoServidor(const char* texto, int tamanho, rtl::TDateTime& data) {
    return leDataSql(texto, tamanho >= 19 ? 19 : (tamanho >= 10 ? 10 : tamanho), data);
}

// The server writes numbers with a point, whatever the process's locale.
double realDoTexto(const char* texto, int tamanho) {
    double valor = 0;
    const auto [fim, erro] = std::from_chars(texto, texto + tamanho, valor);
    if (erro == std::errc()) return valor;
    if (tamanho >= 3 && (texto[0] == 'N' || texto[0] == 'n')) return std::nan("");
    return texto[0] == '-' ? -HUGE_VAL : HUGE_VAL;  // "Infinity", or beyond a double
}

// A numeric's text as the embedded engine keeps a number: whole (with no
// fraction, or only zeros after the point) as an integer, else a real.
void leNumero(const char* texto, int tamanho, Celula& celula) {
    const char* ponto = static_cast<const char*>(std::memchr(texto, '.', static_cast<size_t>(tamanho)));
    bool inteiro = !std::memchr(texto, 'e', static_cast<size_t>(tamanho)) &&
                   !std::memchr(texto, 'N', static_cast<size_t>(tamanho));  // NaN
    if (inteiro && ponto)
        for (const char* p = ponto + 1; p < texto + tamanho; ++p)
            if (*p != '0') inteiro = false;
    if (inteiro) {
        int64_t valor = 0;
        const auto [fim, erro] = std::from_chars(texto, ponto ? ponto : texto + tamanho, valor);
        if (erro == std::errc() && fim == (ponto ? ponto : texto + tamanho)) {
            celula.tipo = TipoCelula::Inteiro;
            celula.i = valor;
            return;
        }
    }
    celula.tipo = TipoCelula::Real;
    celula.d = realDoTexto(texto, tamanho);
}

int hexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// A bytea's text ("\x0a1b...") as its bytes.
QByteArray bytesDoBytea(const char* texto, int tamanho) {
    if (tamanho < 2 || texto[0] != '\\' || texto[1] != 'x') return QByteArray(texto, tamanho);
    QByteArray r((tamanho - 2) / 2, Qt::Uninitialized);
    for (int i = 0; i < r.size(); ++i) r[i] = char(hexa(texto[2 + 2 * i]) << 4 | hexa(texto[3 + 2 * i]));
    return r;
}

// The names of the result as the statement spells them: the server folds
// unquoted names to lower case, the embedded engine keeps them as written.
// A name the text does not spell (a table's column through "*") is the
// schema's, in upper case.
QString nomeComoEscrito(const QString& nome, const QHash<QString, QString>& grafias) {
    if (nome != nome.toLower()) return nome;  // quoted: the server kept it
    const auto it = grafias.constFind(nome);
    if (it != grafias.cend()) return *it;
    return nome.toUpper();
}

QHash<QString, QString> grafiasDoTexto(const QString& sql) {
    QHash<QString, QString> grafias, aliases;
    const qsizetype n = sql.size();
    bool depoisDeAs = false;
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = sql.indexOf(c, i + 1);
            i = j < 0 ? n : j + 1;
            depoisDeAs = false;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_')) ++j;
            const QString palavra = sql.mid(i, j - i);
            const QString chave = palavra.toLower();
            // A name given with AS is the column's; else its first spelling.
            if (depoisDeAs && !aliases.contains(chave)) aliases.insert(chave, palavra);
            if (!grafias.contains(chave)) grafias.insert(chave, palavra);
            depoisDeAs = chave == QLatin1String("as");
            i = j;
        } else {
            if (!c.isSpace()) depoisDeAs = false;
            ++i;
        }
    }
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) grafias.insert(it.key(), it.value());
    return grafias;
}

// A connection the server refused, in the system's words, the server's
// own text after them. The server writes its text in its own language; an
// English one tells which refusal it was.
EDatabaseError erroDeConexao(const QString& servidor, const QString& papel, const QString& endereco) {
    struct Caso {
        const char* trecho;
        int codigo;
        const char* frase;
    };
    static const Caso casos[] = {
        {"Peer authentication failed", SQLITE_AUTH,
         "O servidor recusou o login de %1 pelo método peer do socket local, que só aceita o usuário do sistema de "
         "mesmo nome: o DBA põe no pg_hba.conf uma linha scram-sha-256 para este banco antes da linha peer"},
        {"password authentication failed", SQLITE_AUTH, "O servidor recusou a senha do usuário %1"},
        {"no password supplied", SQLITE_AUTH,
         "O servidor pede uma senha para o usuário %1: informe-a em [banco] senha do arquivo de configuração ou em "
         "~/.pgpass"},
        {"not permitted to log in", SQLITE_AUTH, "O papel %1 não pode fazer login no servidor"},
        {"no pg_hba.conf entry", SQLITE_AUTH,
         "O servidor não aceita o login de %1 por este caminho: falta a linha do banco no pg_hba.conf"},
        {"permission denied for database", SQLITE_AUTH, "O papel %1 não tem permissão para conectar a este banco"},
        {"role \"", SQLITE_AUTH, "O papel %1 não existe no servidor"},
        {"database \"", SQLITE_CANTOPEN, "O banco de dados de %2 não existe no servidor"},
    };
    QString texto = servidor;
    texto.replace(u'\n', u' ');
    texto = texto.simplified();
    const Caso* caso = nullptr;
    for (const Caso& c : casos)
        if (texto.contains(QLatin1String(c.trecho))) {
            caso = &c;
            break;
        }
    const QString frase = caso ? QString::fromUtf8(caso->frase)
                               : QStringLiteral("Não foi possível conectar ao servidor de banco de dados de %2");
    const QString mensagem = QString(frase).replace(QLatin1String("%1"), papel).replace(QLatin1String("%2"), endereco) +
                             (texto.isEmpty() ? QString() : QStringLiteral(" (servidor: %1)").arg(texto));
    return EDatabaseError(mensagem, caso ? caso->codigo : SQLITE_CANTOPEN, endereco);
}

// An address is shown and passed on (the command line, the windows' titles):
// a password in it would be seen by every local account.
void recusaSenhaNoEndereco(const QByteArray& uri) {
    char* erro = nullptr;
    PQconninfoOption* opcoes = PQconninfoParse(uri.constData(), &erro);
    PQfreemem(erro);
    bool temSenha = false;
    for (PQconninfoOption* o = opcoes; o && o->keyword; ++o)
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) temSenha = true;
    PQconninfoFree(opcoes);
    if (temSenha)
        throw EDatabaseError(QStringLiteral("O endereço do banco de dados traz uma senha, que ficaria à vista na linha "
                                            "de comando e na lista de processos: tire-a do endereço e ponha-a em "
                                            "[banco] senha do arquivo de configuração (chmod 600) ou em ~/.pgpass."),
                             SQLITE_MISUSE);
}

TFieldType tipoDoCampo(Oid t) {
    if (ehInteiro(t) || t == BOOL) return TFieldType::ftInteger;
    if (t == NUMERIC || t == FLOAT8 || t == FLOAT4) return TFieldType::ftFloat;
    if (ehData(t)) return TFieldType::ftDateTime;
    if (t == BYTEA) return TFieldType::ftBlob;
    return TFieldType::ftString;
}

}  // namespace

// ---- ConexaoPostgres ----

ConexaoPostgres::ConexaoPostgres(const QString& endereco, const Login* login) : endereco_(endereco) {
    // The session's settings travel with the connection request itself.
    const QByteArray opcoes = QStringLiteral(
                                  "-c search_path=public -c lock_timeout=%1 -c datestyle=ISO,YMD "
                                  "-c client_min_messages=warning")
                                  .arg(ESPERA_BLOQUEIO_MS)
                                  .toUtf8();
    const QByteArray uri = endereco.toUtf8();
    recusaSenhaNoEndereco(uri);
    QByteArray usuario, senha;
    // The login's password, else the settings' for their user, else libpq's password file.
    const Configuracao config = Configuracao::le();
    if (login) {
        usuario = login->usuario.toUtf8();
        senha = login->senha.toUtf8();
        if (senha.isEmpty() && login->usuario.compare(config.usuario, Qt::CaseInsensitive) == 0)
            senha = config.senhaBanco.toUtf8();
    } else {
        senha = config.senhaBanco.toUtf8();
    }
    std::vector<const char*> chaves{"dbname", "options", "client_encoding", "application_name", "connect_timeout"};
    std::vector<const char*> valores{uri.constData(), opcoes.constData(), "UTF8", "kavro", "10"};
    if (!usuario.isEmpty()) {
        chaves.push_back("user");
        valores.push_back(usuario.constData());
    }
    if (!senha.isEmpty()) {
        chaves.push_back("password");
        valores.push_back(senha.constData());
    }
    chaves.push_back(nullptr);
    valores.push_back(nullptr);
    pg_ = PQconnectdbParams(chaves.data(), valores.data(), 1);
    if (!pg_ || PQstatus(pg_) != CONNECTION_OK) {
        const QString servidor = pg_ ? QString::fromUtf8(PQerrorMessage(pg_)).trimmed() : QString();
        const QString papel = pg_ ? QString::fromUtf8(PQuser(pg_)) : QString::fromUtf8(usuario);
        PQfinish(pg_);
        pg_ = nullptr;
        throw erroDeConexao(servidor, papel, enderecoVisivel(endereco));
    }
    PQsetNoticeProcessor(pg_, semAvisos, nullptr);
    registraSessao();
}

void ConexaoPostgres::registraSessao() {
    // The session's id is the server's (motor_servidor.sql). A database
    // without the layer's objects yet (one being installed) has no
    // session-private tables either: the connection goes on without one.
    PGresult* r = PQexec(pg_, "SELECT public.KAVRO_ABRE_SESSAO()");
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        defineSessaoId(std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10));
        PQclear(r);
        return;
    }
    const char* estado = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    if (estado && std::strcmp(estado, "42883") == 0) {  // undefined_function
        defineSessaoId(0);
        PQclear(r);
        return;
    }
    EDatabaseError erro = Erro(r, QStringLiteral("KAVRO_ABRE_SESSAO"));
    PQclear(r);
    PQfinish(pg_);
    pg_ = nullptr;
    throw erro;
}

ConexaoPostgres::~ConexaoPostgres() { fecha(); }

void ConexaoPostgres::fecha() noexcept {
    if (!pg_) return;
    if (PQstatus(pg_) == CONNECTION_OK) {
        if (InTransaction()) PQclear(PQexec(pg_, "ROLLBACK"));
        try {
            limpaLinhasDaSessao();
        } catch (const std::exception& e) {
            // The rows stay behind, but no later session can see them.
            qWarning("Linhas da sessão não removidas ao fechar: %s", e.what());
        }
    }
    PQfinish(pg_);
    pg_ = nullptr;
    preparados_.clear();
}

// The base table is the owner's alone: clients reach it only through the
// view, whose rows are the session's by the server's id (computed once per
// statement). Its inserts take the id the session's setting holds (no call
// per row) and the view's check refuses any other. The cleanup of closing
// and dead sessions walks the tables named here.
QString ConexaoPostgres::ddlTabelaSessaoDoMotor(const QString& esquema, const QString& nome,
                                                const QList<ColunaSessao>& colunas) const {
    QStringList declaradas, nomes;
    for (const ColunaSessao& c : colunas) {
        declaradas << c.nome + u' ' + c.tipo;
        nomes << c.nome;
    }
    const QString base = tabelaBaseDaSessao(nome);
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1.%2 (SESSAO_ID INTEGER NOT NULL, %3);\n"
               "ALTER TABLE %1.%2 ALTER COLUMN SESSAO_ID "
               "SET DEFAULT NULLIF(current_setting('kavro.sessao_id', true), '')::bigint;\n"
               "CREATE INDEX IF NOT EXISTS %1.%2_IX ON %2 (SESSAO_ID, %4);\n"
               "REVOKE ALL ON %1.%2 FROM PUBLIC;\n"
               "CREATE OR REPLACE VIEW %1.%5 WITH (security_barrier) AS SELECT %4 FROM %1.%2 "
               "WHERE SESSAO_ID = (SELECT public.KAVRO_SESSAO_ID()) WITH CHECK OPTION;\n"
               "INSERT INTO public.KAVRO_TABELAS_SESSAO (ESQUEMA, TABELA) VALUES ('%6', '%7') "
               "ON CONFLICT DO NOTHING;\n")
        .arg(esquema, base, declaradas.join(QStringLiteral(", ")), nomes.join(QStringLiteral(", ")), nome,
             esquema.toLower(), base.toLower());
}

void ConexaoPostgres::limpaLinhasDaSessao() {
    // The server's own function walks the session-private tables it knows,
    // for this session and those that died: one round trip. A database
    // without the layer's objects has no such tables either.
    try {
        executaDireto("SELECT public.KAVRO_LIMPA_SESSAO()");
    } catch (const EDatabaseError& e) {
        if (e.Estado() != QLatin1String("42883")) throw;  // undefined_function
    }
}

PGconn* ConexaoPostgres::nativo() const {
    if (!pg_) throw EDatabaseError(QStringLiteral("A conexão com o banco de dados está fechada"));
    return pg_;
}

QString ConexaoPostgres::Usuario() const { return QString::fromUtf8(PQuser(nativo())); }

EDatabaseError ConexaoPostgres::Erro(const PGresult* r, const QString& sql) const {
    const char* estado = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* primaria = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString mensagem = primaria ? QString::fromUtf8(primaria)
                                : QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(pg_)).trimmed();
    if (mensagem.isEmpty() && pg_) mensagem = QString::fromUtf8(PQerrorMessage(pg_)).trimmed();
    if (pg_ && PQstatus(pg_) == CONNECTION_BAD)
        mensagem = QStringLiteral("A conexão com o servidor de banco de dados foi perdida: %1").arg(mensagem);
    // A lock wait past the limit, or two sessions waiting on each other.
    if (estado && (std::strcmp(estado, "55P03") == 0 || std::strcmp(estado, "40P01") == 0))
        mensagem = EDatabaseError::registrosEmUso();
    // A right the role lacks: the system's words first, the server's after.
    if (estado && std::strcmp(estado, "42501") == 0 && pg_)
        mensagem = QStringLiteral("O usuário %1 não tem permissão no banco de dados para esta operação (servidor: %2)")
                       .arg(QString::fromUtf8(PQuser(pg_)), mensagem);
    EDatabaseError erro(mensagem, codigoDoEstado(estado), sql);
    if (estado) erro.defineEstado(QString::fromLatin1(estado));
    return erro;
}

void ConexaoPostgres::simples(const char* sql) {
    PGresult* r = PQexec(nativo(), sql);
    if (!aceito(r)) {
        EDatabaseError erro = Erro(r, QString::fromUtf8(sql));
        PQclear(r);
        throw erro;
    }
    PQclear(r);
}

void ConexaoPostgres::executaDireto(const char* sql, const std::vector<QByteArray>& valores) {
    std::vector<const char*> ponteiros;
    for (const QByteArray& v : valores) ponteiros.push_back(v.constData());
    PGresult* r =
        PQexecParams(nativo(), sql, static_cast<int>(valores.size()), nullptr, ponteiros.data(), nullptr, nullptr, 0);
    if (!aceito(r)) {
        EDatabaseError erro = Erro(r, QString::fromUtf8(sql));
        PQclear(r);
        throw erro;
    }
    PQclear(r);
}

namespace {

// A savepoint of the caller's, set, released or gone back to: run as it
// stands, as a savepoint of ours around it would take it away when released.
bool pontoDoChamador(const QString& sql) {
    static const QRegularExpression ponto(QStringLiteral("^\\s*(SAVEPOINT|RELEASE|ROLLBACK)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return ponto.match(sql).hasMatch();
}

}  // namespace

void ConexaoPostgres::executaScript(const QString& sql) {
    const QByteArray texto = detalhe::traduzScript(sql).toUtf8();
    if (texto.trimmed().isEmpty()) return;
    if (!InTransaction() || pontoDoChamador(sql)) return simples(texto.constData());
    // Inside a transaction the script, like a statement, fails alone.
    simples("SAVEPOINT kavro_script");
    try {
        simples(texto.constData());
    } catch (...) {
        PQclear(PQexec(pg_, "ROLLBACK TO SAVEPOINT kavro_script; RELEASE SAVEPOINT kavro_script"));
        throw;
    }
    simples("RELEASE SAVEPOINT kavro_script");
}

void ConexaoPostgres::StartTransaction() { simples("BEGIN"); }

void ConexaoPostgres::Commit() {
    PGresult* r = PQexec(nativo(), "COMMIT");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // A transaction the server had already failed answers COMMIT with ROLLBACK.
    const bool desfeita = ok && std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0;
    if (!ok) {
        EDatabaseError erro = Erro(r, QStringLiteral("COMMIT"));
        PQclear(r);
        throw erro;
    }
    PQclear(r);
    if (desfeita)
        throw EDatabaseError(QStringLiteral("A transação foi desfeita pelo servidor"), SQLITE_ABORT,
                             QStringLiteral("COMMIT"));
}

void ConexaoPostgres::Rollback() { simples("ROLLBACK"); }

bool ConexaoPostgres::InTransaction() const {
    if (!pg_) return false;
    const PGTransactionStatusType s = PQtransactionStatus(pg_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void ConexaoPostgres::descartaMenosUsado() {
    auto menos = preparados_.end();
    for (auto it = preparados_.begin(); it != preparados_.end(); ++it)
        if (!it->second->emUso && (menos == preparados_.end() || it->second->ultimoUso < menos->second->ultimoUso))
            menos = it;
    if (menos == preparados_.end()) return;
    const QByteArray sql = "DEALLOCATE " + menos->second->nome;
    PQclear(PQexec(pg_, sql.constData()));
    preparados_.erase(menos);
}

const ConexaoPostgres::Preparado& ConexaoPostgres::prepara(const QString& texto) {
    nativo();
    auto it = preparados_.find(texto);
    if (it != preparados_.end()) {
        it->second->ultimoUso = ++relogio_;
        ++it->second->emUso;
        return *it->second;
    }
    if (preparados_.size() >= LIMITE_PREPARADOS) descartaMenosUsado();
    Preparado p;
    p.nome = "kavro_" + QByteArray::number(++proximoNome_);
    const QByteArray utf8 = texto.toUtf8();
    // Prepared and described in one round trip; inside a transaction in a
    // savepoint of its own, so a statement the server refuses leaves the
    // transaction as it was.
    const bool emTransacao = InTransaction();
    PQenterPipelineMode(pg_);
    if (emTransacao) PQsendQueryParams(pg_, "SAVEPOINT kavro_comando", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQsendPrepare(pg_, p.nome.constData(), utf8.constData(), 0, nullptr);
    PQsendDescribePrepared(pg_, p.nome.constData());
    if (emTransacao)
        PQsendQueryParams(pg_, "RELEASE SAVEPOINT kavro_comando", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PGresult* descricao = terminaPipeline(emTransacao ? 4 : 2, emTransacao ? 2 : 1, emTransacao, texto);
    p.parametros = PQnparams(descricao);
    p.pontoDoChamador = pontoDoChamador(texto);
    const QHash<QString, QString> grafias = grafiasDoTexto(texto);
    for (int c = 0; c < PQnfields(descricao); ++c) {
        const Oid tipo = PQftype(descricao, c);
        ColunaCursor coluna;
        coluna.nome = nomeComoEscrito(QString::fromUtf8(PQfname(descricao, c)), grafias);
        // A table's column has its type; an expression is read by its values,
        // as the embedded engine reads one with no declared type.
        if (PQftable(descricao, c) != 0) {
            coluna.tipo = tipoDoCampo(tipo);
            coluna.leitura = ehData(tipo)    ? LeituraColuna::Data
                             : ehTexto(tipo) ? LeituraColuna::Texto
                                             : LeituraColuna::Declarada;
        }
        p.colunas.push_back(std::move(coluna));
        p.tipos.push_back(tipo);
    }
    PQclear(descricao);
    p.ultimoUso = ++relogio_;
    p.emUso = 1;
    return *preparados_.emplace(texto, std::make_unique<Preparado>(std::move(p))).first->second;
}

void ConexaoPostgres::devolve(const QString& texto) noexcept {
    auto it = preparados_.find(texto);
    if (it != preparados_.end() && it->second->emUso > 0) --it->second->emUso;
}

PGresult* ConexaoPostgres::roda(const Preparado& p, const std::vector<QByteArray>& valores,
                                const std::vector<char>& nulos, const std::vector<char>& binarios, const QString& sql) {
    nativo();
    const int n = static_cast<int>(valores.size());
    std::vector<const char*> ponteiros(static_cast<size_t>(n));
    std::vector<int> tamanhos(static_cast<size_t>(n)), formatos(static_cast<size_t>(n));
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        ponteiros[i] = nulos[i] ? nullptr : valores[i].constData();
        tamanhos[i] = static_cast<int>(valores[i].size());
        formatos[i] = binarios[i] ? 1 : 0;
    }
    if (!InTransaction() || p.pontoDoChamador) {
        PGresult* r = PQexecPrepared(pg_, p.nome.constData(), n, ponteiros.data(), tamanhos.data(), formatos.data(), 0);
        if (aceito(r)) return r;
        EDatabaseError erro = Erro(r, sql);
        PQclear(r);
        throw erro;
    }
    // In a transaction: the statement between a savepoint and its release,
    // in one round trip; when it fails only its own changes go back.
    PQenterPipelineMode(pg_);
    PQsendQueryParams(pg_, "SAVEPOINT kavro_comando", 0, nullptr, nullptr, nullptr, nullptr, 0);
    PQsendQueryPrepared(pg_, p.nome.constData(), n, ponteiros.data(), tamanhos.data(), formatos.data(), 0);
    PQsendQueryParams(pg_, "RELEASE SAVEPOINT kavro_comando", 0, nullptr, nullptr, nullptr, nullptr, 0);
    return terminaPipeline(3, 1, true, sql);
}

PGresult* ConexaoPostgres::terminaPipeline(int comandos, int alvo, bool comPonto, const QString& sql) {
    PQpipelineSync(pg_);
    PGresult* resultado = nullptr;
    PGresult* falha = nullptr;
    for (int comando = 0; comando < comandos; ++comando) {
        while (PGresult* r = PQgetResult(pg_)) {
            if (PQresultStatus(r) == PGRES_FATAL_ERROR && !falha)
                falha = r;
            else if (comando == alvo && aceito(r) && !falha && !resultado)
                resultado = r;
            else
                PQclear(r);
        }
    }
    while (PGresult* r = PQgetResult(pg_)) {  // the sync
        const bool sincronizou = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sincronizou) break;
    }
    PQexitPipelineMode(pg_);
    if (falha || !resultado) {
        EDatabaseError erro = Erro(falha, sql);
        PQclear(falha);
        PQclear(resultado);
        if (comPonto) PQclear(PQexec(pg_, "ROLLBACK TO SAVEPOINT kavro_comando; RELEASE SAVEPOINT kavro_comando"));
        throw erro;
    }
    return resultado;
}

namespace {

// The texts already translated, per thread as the connections are used.
std::shared_ptr<const detalhe::ComandoPostgres> traducao(const QString& sql, bool porOcorrencia) {
    thread_local QHash<QString, std::shared_ptr<const detalhe::ComandoPostgres>> traducoes[2];
    auto& cache = traducoes[porOcorrencia ? 1 : 0];
    auto it = cache.constFind(sql);
    if (it == cache.cend()) {
        if (cache.size() >= 512) cache.clear();
        it = cache.insert(sql,
                          std::make_shared<const detalhe::ComandoPostgres>(detalhe::traduzComando(sql, porOcorrencia)));
    }
    return *it;
}

class CursorPostgres final : public detalhe::Cursor {
public:
    CursorPostgres(ConexaoPostgres& conexao, const QString& sql)
        : Cursor(sql), conexao_(&conexao), comando_(traducao(sql, false)) {
        const size_t n = comando_->parametrosDaPosicao.size();
        valores_.resize(n);
        nulos_.assign(n, 1);  // unbound is NULL, as on the embedded engine
        binarios_.assign(n, 0);
        linhas_.assign(n, nullptr);
        if (comando_->posicoesLinhas.empty()) prepara();
    }
    ~CursorPostgres() override {
        limpa();
        if (preparado_) conexao_->devolve(texto_);
    }

    void ligaNulo(int pos) override { nulos_[posicao(pos)] = 1; }
    void ligaInteiro(int pos, qint64 valor) override { guarda(pos, QByteArray::number(valor), false); }
    void ligaReal(int pos, double valor) override { guarda(pos, numeroReal(valor), false); }
    void ligaTexto(int pos, const char* utf8, qsizetype tamanho) override {
        guarda(pos, QByteArray(utf8, tamanho), false);
    }
    void ligaBlob(int pos, const char* dados, qsizetype tamanho) override {
        guarda(pos, QByteArray(dados, tamanho), true);
    }
    // A byte array is shared, not copied.
    void ligaBlobEmprestado(int pos, const QByteArray& valor) override { guarda(pos, valor, true); }
    void ligaLinhas(int pos, const LinhasMemoria& linhas) override {
        if (pos < 1 || static_cast<size_t>(pos) >= linhas_.size() ||
            std::find(comando_->posicoesLinhas.begin(), comando_->posicoesLinhas.end(), pos) ==
                comando_->posicoesLinhas.end())
            throw EDatabaseError(QStringLiteral("column index out of range"), SQLITE_RANGE, sql());
        linhas_[static_cast<size_t>(pos)] = &linhas;
    }

    std::vector<ColunaCursor> colunas() override { return prepara().colunas; }

    int executa() override {
        limpa();
        PGresult* r = roda();
        int alteradas = 0;
        const char* comando = PQcmdStatus(r);
        // What only reads changes nothing, as the embedded engine counts.
        if (std::strncmp(comando, "SELECT", 6) != 0) alteradas = std::atoi(PQcmdTuples(r));
        PQclear(r);
        return alteradas;
    }

    bool proxima() override {
        if (!resultado_) {
            resultado_ = roda();
            linha_ = -1;
        }
        if (++linha_ < PQntuples(resultado_)) return true;
        limpa();
        return false;
    }

    void reinicia() override { limpa(); }

    bool nulo(int c) const override { return !resultado_ || PQgetisnull(resultado_, linha_, c); }
    qint64 inteiro(int c) const override {
        if (nulo(c)) return 0;
        Celula celula{};
        le(c, celula);
        switch (celula.tipo) {
            case TipoCelula::Inteiro: return celula.i;
            case TipoCelula::Real: return static_cast<qint64>(celula.d);
            default: return std::atoll(PQgetvalue(resultado_, linha_, c));
        }
    }
    double real(int c) const override {
        if (nulo(c)) return 0;
        Celula celula{};
        le(c, celula);
        switch (celula.tipo) {
            case TipoCelula::Inteiro: return static_cast<double>(celula.i);
            case TipoCelula::Real: return celula.d;
            default: return realDoTexto(PQgetvalue(resultado_, linha_, c), PQgetlength(resultado_, linha_, c));
        }
    }
    QString texto(int c) const override {
        if (nulo(c)) return QString();
        const Oid tipo = PQftype(resultado_, c);
        const char* v = PQgetvalue(resultado_, linha_, c);
        int n = PQgetlength(resultado_, linha_, c);
        if (ehData(tipo) && n > 19) n = 19;  // whole seconds, as the layer's dates
        if (tipo == BOOL) return v[0] == 't' ? QStringLiteral("1") : QStringLiteral("0");
        if (tipo == BYTEA) return QString::fromUtf8(bytesDoBytea(v, n));
        return QString::fromUtf8(v, n);
    }
    QByteArray bytes(int c) const override {
        if (nulo(c)) return {};
        const char* v = PQgetvalue(resultado_, linha_, c);
        const int n = PQgetlength(resultado_, linha_, c);
        if (PQftype(resultado_, c) == BYTEA) return bytesDoBytea(v, n);
        return texto(c).toUtf8();
    }
    rtl::Variant valor(int c) const override {
        if (nulo(c)) return rtl::Variant::Null();
        const Oid tipo = PQftype(resultado_, c);
        if (ehInteiro(tipo) || tipo == BOOL || tipo == NUMERIC || tipo == FLOAT8 || tipo == FLOAT4) {
            Celula celula{};
            le(c, celula);
            if (celula.tipo == TipoCelula::Inteiro) return rtl::Variant(static_cast<qint64>(celula.i));
            return rtl::Variant(celula.d);
        }
        return rtl::Variant(texto(c));
    }

    void leTodas(detalhe::Linhas& linhas, const std::vector<LeituraColuna>& leitura,
                 const std::vector<Celula>& extras) override {
        limpa();
        PGresult* r = roda();
        const int colunas = static_cast<int>(leitura.size());
        std::vector<Oid> tipos(static_cast<size_t>(colunas));
        for (int c = 0; c < colunas; ++c) tipos[static_cast<size_t>(c)] = PQftype(r, c);
        const int total = PQntuples(r);
        try {
            for (int l = 0; l < total; ++l) {
                Celula* linha = linhas.novaLinha();
                for (int c = 0; c < colunas; ++c) {
                    Celula& celula = linha[c];
                    if (PQgetisnull(r, l, c)) {
                        celula.tipo = TipoCelula::Nulo;
                        continue;
                    }
                    celulaDe(r, l, c, tipos[static_cast<size_t>(c)], leitura[static_cast<size_t>(c)], linhas, celula);
                }
                for (size_t e = 0; e < extras.size(); ++e) linha[colunas + e] = extras[e];
            }
        } catch (...) {
            PQclear(r);
            throw;
        }
        PQclear(r);
    }

private:
    size_t posicao(int pos) const {
        if (pos < 1 || static_cast<size_t>(pos) >= valores_.size() ||
            comando_->parametrosDaPosicao[static_cast<size_t>(pos)].empty())
            throw EDatabaseError(QStringLiteral("column index out of range"), SQLITE_RANGE, sql());
        return static_cast<size_t>(pos);
    }

    void guarda(int pos, QByteArray valor, bool binario) {
        const size_t i = posicao(pos);
        if (!binario && valor.contains('\0'))
            throw EDatabaseError(QStringLiteral("Texto com caractere nulo não pode ser gravado"), SQLITE_MISMATCH,
                                 sql());
        valores_[i] = std::move(valor);
        nulos_[i] = 0;
        binarios_[i] = binario ? 1 : 0;
    }

    void limpa() {
        PQclear(resultado_);
        resultado_ = nullptr;
        linha_ = -1;
    }

    // The statement for the rows bound now (its text depends on their
    // columns). When the server types two occurrences of one value apart,
    // each occurrence becomes a parameter of its own and it is prepared again.
    const ConexaoPostgres::Preparado& prepara() {
        for (int pos : comando_->posicoesLinhas)
            if (!linhas_[static_cast<size_t>(pos)])
                throw EDatabaseError(QStringLiteral("Lista de linhas não informada para ?%1").arg(pos), SQLITE_MISUSE,
                                     sql());
        QString texto = comando_->Texto(linhas_);
        if (preparado_ && texto == texto_) return *preparado_;
        if (preparado_) conexao_->devolve(texto_);
        preparado_ = nullptr;
        try {
            preparado_ = &conexao_->prepara(texto);
        } catch (const EDatabaseError& e) {
            if (e.Estado() != QLatin1String("42P08") || porOcorrencia_) throw;  // inconsistent types deduced
            porOcorrencia_ = true;
            comando_ = traducao(sql(), true);
            texto = comando_->Texto(linhas_);
            preparado_ = &conexao_->prepara(texto);
        }
        texto_ = std::move(texto);
        return *preparado_;
    }

    PGresult* roda() {
        const ConexaoPostgres::Preparado& p = prepara();
        std::vector<QByteArray> valores(static_cast<size_t>(comando_->parametros));
        std::vector<char> nulos(valores.size(), 1), binarios(valores.size(), 0);
        for (size_t pos = 1; pos < comando_->parametrosDaPosicao.size(); ++pos)
            for (int k : comando_->parametrosDaPosicao[pos]) {
                valores[static_cast<size_t>(k - 1)] = valores_[pos];
                nulos[static_cast<size_t>(k - 1)] = nulos_[pos];
                binarios[static_cast<size_t>(k - 1)] = binarios_[pos];
            }
        for (int pos : comando_->posicoesLinhas)
            for (QByteArray& array : detalhe::arraysDasLinhas(*linhas_[static_cast<size_t>(pos)])) {
                valores.push_back(std::move(array));
                nulos.push_back(0);
                binarios.push_back(0);
            }
        return conexao_->roda(p, valores, nulos, binarios, sql());
    }

    void le(int c, Celula& celula) const {
        const char* v = PQgetvalue(resultado_, linha_, c);
        const int n = PQgetlength(resultado_, linha_, c);
        const Oid tipo = PQftype(resultado_, c);
        if (tipo == BOOL) {
            celula.tipo = TipoCelula::Inteiro;
            celula.i = v[0] == 't' ? 1 : 0;
        } else if (ehInteiro(tipo)) {
            celula.tipo = TipoCelula::Inteiro;
            std::from_chars(v, v + n, celula.i);
        } else if (tipo == FLOAT8 || tipo == FLOAT4) {
            celula.tipo = TipoCelula::Real;
            celula.d = realDoTexto(v, n);
        } else {
            leNumero(v, n, celula);
        }
    }

    static void celulaDe(PGresult* r, int l, int c, Oid tipo, LeituraColuna leitura, detalhe::Linhas& linhas,
                         Celula& celula) {
        const char* v = PQgetvalue(r, l, c);
        const int n = PQgetlength(r, l, c);
        switch (tipo) {
            case INT8:
            case INT4:
            case INT2:
            case OID_:
                celula.tipo = TipoCelula::Inteiro;
                std::from_chars(v, v + n, celula.i);
                return;
            case BOOL:
                celula.tipo = TipoCelula::Inteiro;
                celula.i = v[0] == 't' ? 1 : 0;
                return;
            case NUMERIC: leNumero(v, n, celula); return;
            case FLOAT8:
            case FLOAT4:
                celula.tipo = TipoCelula::Real;
                celula.d = realDoTexto(v, n);
                return;
            case TIMESTAMP:
            case TIMESTAMPTZ:
            case DATA: {
                rtl::TDateTime data;
                if (leDataDoServidor(v, n, data)) {
                    celula.tipo = TipoCelula::Data;
                    celula.d = data.dias();
                    return;
                }
                break;
            }
            case BYTEA: {
                const QByteArray bytes = bytesDoBytea(v, n);
                linhas.guardaTexto(celula, bytes.constData(), static_cast<size_t>(bytes.size()));
                return;
            }
            default: break;
        }
        rtl::TDateTime data;
        if (leitura == LeituraColuna::SemTipo && leDataSql(v, n, data)) {
            celula.tipo = TipoCelula::Data;
            celula.d = data.dias();
            return;
        }
        linhas.guardaTexto(celula, v, static_cast<size_t>(n));
    }

    ConexaoPostgres* conexao_;
    std::shared_ptr<const detalhe::ComandoPostgres> comando_;
    bool porOcorrencia_ = false;
    // By position from 1, as bound.
    std::vector<QByteArray> valores_;
    std::vector<char> nulos_, binarios_;
    std::vector<const LinhasMemoria*> linhas_;
    const ConexaoPostgres::Preparado* preparado_ = nullptr;
    QString texto_;  // the server's text of preparado_
    PGresult* resultado_ = nullptr;
    int linha_ = -1;
};

}  // namespace

std::unique_ptr<detalhe::Cursor> ConexaoPostgres::abreCursor(const QString& sql) {
    return std::make_unique<CursorPostgres>(*this, sql);
}

void ConexaoPostgres::instalaObjetosDoMotor() {
    const QByteArray texto = scriptDoMotor();
    PGresult* r = PQexec(nativo(), texto.constData());
    if (!aceito(r)) {
        EDatabaseError erro = Erro(r, QStringLiteral("InstalaObjetosDoMotor"));
        PQclear(r);
        throw erro;
    }
    PQclear(r);
}

}  // namespace bd
