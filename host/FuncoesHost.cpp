#include "host/FuncoesHost.h"

#include <QSysInfo>

#include <sqlite3.h>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "host/BancoHost.h"
#include "host/InconsistenciaContabil.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/rtl/TDateTime.h"

namespace host {

EstadoHost& EstadoHost::instancia() {
    static EstadoHost estado;
    return estado;
}

void EstadoHost::defineDeslocamentoRelogio(qint64 segundos) {
    {
        std::lock_guard l(mutex_);
        deslocamento_ = segundos;
    }
    // A server's sessions keep the clock with them: the open ones get it now.
    for (const auto& c : bd::Sessao::Default().conexoes()) aplicaRelogio(*c);
}

void EstadoHost::defineRelogioFixo(const QDateTime& instante) {
    {
        std::lock_guard l(mutex_);
        relogioFixo_ = instante;
    }
    for (const auto& c : bd::Sessao::Default().conexoes()) aplicaRelogio(*c);
}

void EstadoHost::aplicaRelogio(bd::Conexao& c) const {
    if (!c.aberta() || c.motor() != bd::Motor::PostgreSQL) return;
    QString fixo;
    qint64 segundos;
    {
        std::lock_guard l(mutex_);
        segundos = deslocamento_;
        if (relogioFixo_.isValid()) fixo = relogioFixo_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    try {
        bd::executa(
            c,
            QStringLiteral("SELECT set_config('kavro.deslocamento_relogio', ?1, false), "
                           "set_config('kavro.relogio_fixo', ?2, false)"),
            {rtl::Variant(QString::number(segundos)), rtl::Variant(fixo.isEmpty() ? QStringLiteral(" ") : fixo)});
    } catch (const std::exception& e) {
        qWarning("Relógio da sessão não ajustado: %s", e.what());
    }
}

qint64 EstadoHost::deslocamentoRelogio() const {
    std::lock_guard l(mutex_);
    return deslocamento_;
}
void EstadoHost::defineSenhaPapel(const QString& senha) {
    std::lock_guard l(mutex_);
    senhaPapel_ = senha;
}
bool EstadoHost::senhaPapelConfere(const QString& senha) const {
    std::lock_guard l(mutex_);
    return !senhaPapel_.isEmpty() && senha == senhaPapel_;
}
void EstadoHost::defineUsuario(const QString& nome, int uid) {
    std::lock_guard l(mutex_);
    usuario_ = nome;
    uid_ = uid;
}
QString EstadoHost::usuario() const {
    std::lock_guard l(mutex_);
    return usuario_;
}
void EstadoHost::defineNomeBanco(const QString& nome) {
    std::lock_guard l(mutex_);
    nomeBanco_ = nome;
}
QString EstadoHost::nomeBanco() const {
    std::lock_guard l(mutex_);
    return nomeBanco_;
}
int EstadoHost::uid() const {
    std::lock_guard l(mutex_);
    return uid_;
}

void EstadoHost::falhaEm(const QString& funcao, const QString& mensagem, int vezes) {
    std::lock_guard l(mutex_);
    falhas_[funcao.toUpper()] = Falha{mensagem, vezes};
}
void EstadoHost::limpaFalhas() {
    std::lock_guard l(mutex_);
    falhas_.clear();
}

std::vector<ChamadaHost> EstadoHost::chamadas() const {
    std::lock_guard l(mutex_);
    return {chamadas_.begin(), chamadas_.end()};
}
std::vector<ChamadaHost> EstadoHost::chamadasDe(const QString& funcao) const {
    std::lock_guard l(mutex_);
    std::vector<ChamadaHost> r;
    const QString nome = funcao.toUpper();
    for (const auto& c : chamadas_)
        if (c.funcao == nome) r.push_back(c);
    return r;
}
void EstadoHost::limpaChamadas() {
    std::lock_guard l(mutex_);
    chamadas_.clear();
}
bool EstadoHost::registraChamada(ChamadaHost chamada, QString& falha) {
    // A host that runs for long keeps only the latest calls.
    constexpr size_t LIMITE_CHAMADAS = 100000;
    std::lock_guard l(mutex_);
    auto it = falhas_.empty() ? falhas_.end() : falhas_.find(chamada.funcao);
    if (chamadas_.size() >= LIMITE_CHAMADAS) chamadas_.pop_front();
    chamadas_.push_back(std::move(chamada));
    if (it == falhas_.end()) return false;
    falha = it->second.mensagem;
    if (it->second.vezes > 0 && --it->second.vezes == 0) falhas_.erase(it);
    return true;
}

QString mensagemErroUsuario(const QString& mensagem) {
    const QString primeira = mensagem.section(QLatin1Char('\n'), 0, 0).trimmed();
    // Application errors carry their own text for the user.
    static const QRegularExpression aplicacao(QStringLiteral("^ORA-20\\d{3}:\\s*(.*)$"));
    if (auto m = aplicacao.match(primeira); m.hasMatch()) return m.captured(1);
    if (primeira.contains(QLatin1String("ORA-00001")) || primeira.contains(QLatin1String("UNIQUE constraint failed")))
        return QStringLiteral("Registro já cadastrado. Verifique os dados informados.");
    if (primeira.contains(QLatin1String("ORA-02292")) ||
        primeira.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return QStringLiteral("O registro possui dependências e não pode ser alterado ou excluído.");
    static const QRegularExpression naoNulo(QStringLiteral("NOT NULL constraint failed: ([\\w.]+)"));
    if (auto m = naoNulo.match(primeira); m.hasMatch())
        return QStringLiteral("Campo obrigatório não informado: %1.").arg(m.captured(1));
    if (primeira.contains(QLatin1String("ORA-03113")) || primeira.contains(QLatin1String("ORA-03114")))
        return QStringLiteral("A conexão com o banco de dados foi perdida.");
    return primeira;
}

namespace {

// What one database session keeps: Oracle keeps these per session.
struct EstadoSessao {
    sqlite3* db = nullptr;
    bd::ConexaoSqlite* conexao = nullptr;  // its statement cache serves the functions' own statements
    bool temEmpresa = false;
    qint64 empresa = 0;
    bool papelAtivo = false;
    bool nlsDefinido = false;
};

QString textoDe(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultadoTexto(sqlite3_context* ctx, const QString& texto) {
    const QByteArray u = texto.toUtf8();
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

// An argument's text for the call record. A statement that calls a function
// once per row passes the same text again and again (a sequence's name):
// the last one is kept and handed out again without converting it anew.
QString textoRegistrado(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return QString();
    thread_local QByteArray ultimoUtf8;
    thread_local QString ultimoTexto;
    const QByteArrayView utf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    if (utf8 != QByteArrayView(ultimoUtf8) || ultimoTexto.isNull()) {
        ultimoUtf8 = utf8.toByteArray();
        ultimoTexto = QString::fromUtf8(utf8);
    }
    return ultimoTexto;
}

// Records the call and applies a scripted failure; false when the call must stop.
bool entra(sqlite3_context* ctx, const char* nome, int argc, sqlite3_value** argv, int argumentoSecreto = -1) {
    // Some run once per row of a statement: each name is made a text once.
    thread_local QHash<const char*, QString> nomes;
    auto it = nomes.constFind(nome);
    if (it == nomes.cend()) it = nomes.insert(nome, QString::fromLatin1(nome));
    const QString& funcao = *it;
    const auto texto = [&](int i) { return i == argumentoSecreto ? QStringLiteral("****") : textoRegistrado(argv[i]); };
    // ... with the same arguments: the record shares the last call's list
    // when every text agrees, instead of building its own.
    thread_local QStringList ultimos;
    ChamadaHost c{funcao, {}};
    bool iguais = ultimos.size() == argc;
    for (int i = 0; iguais && i < argc; ++i) iguais = ultimos[i] == texto(i);
    if (iguais) {
        c.argumentos = ultimos;
    } else {
        c.argumentos.reserve(argc);
        for (int i = 0; i < argc; ++i) c.argumentos << texto(i);
        ultimos = c.argumentos;
    }
    QString mensagem;
    if (EstadoHost::instancia().registraChamada(std::move(c), mensagem)) {
        const QByteArray u = mensagem.toUtf8();
        sqlite3_result_error(ctx, u.constData(), u.size());
        return false;
    }
    return true;
}

EstadoSessao* sessao(sqlite3_context* ctx) { return static_cast<EstadoSessao*>(sqlite3_user_data(ctx)); }

// A statement of the function's own on the session's connection, from its
// cache: the functions run once per row of the statements that call them.
// Empty when it cannot be prepared, with the engine's message in `erro`, or
// set on the call without one.
bd::Comando preparado(sqlite3_context* ctx, const char* sql, QString* erro = nullptr) {
    try {
        // The texts are the functions' own literals: each converted once.
        thread_local QHash<const char*, QString> textos;
        auto it = textos.constFind(sql);
        if (it == textos.cend()) it = textos.insert(sql, QString::fromUtf8(sql));
        return sessao(ctx)->conexao->prepara(*it);
    } catch (const std::exception& e) {
        if (erro)
            *erro = QString::fromUtf8(e.what());
        else
            sqlite3_result_error(ctx, e.what(), -1);
        return {};
    }
}

void fnSysdate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "SYSDATE", argc, argv)) return;
    // The text only changes with the second: a statement that writes many
    // rows would otherwise pay the time-zone conversions once per row.
    struct Segundo {
        qint64 segundo = -1, deslocamento = 0;
        QByteArray texto;
    };
    thread_local Segundo ultimo;
    const rtl::TDateTime agora = rtl::TDateTime::Now();
    const qint64 segundo = static_cast<qint64>(std::floor(agora.dias() * 86400.0 + 0.0005));
    const qint64 deslocamento = EstadoHost::instancia().deslocamentoRelogio();
    if (segundo != ultimo.segundo || deslocamento != ultimo.deslocamento) {
        ultimo.texto =
            agora.paraQDateTime().addSecs(deslocamento).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        ultimo.segundo = segundo;
        ultimo.deslocamento = deslocamento;
    }
    sqlite3_result_text(ctx, ultimo.texto.constData(), ultimo.texto.size(), SQLITE_TRANSIENT);
}

void fnUser(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "USER", argc, argv)) return;
    resultadoTexto(ctx, EstadoHost::instancia().usuario());
}

void fnUid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "UID", argc, argv)) return;
    sqlite3_result_int(ctx, EstadoHost::instancia().uid());
}

// SYS_CONTEXT('USERENV', parameter): the session's context as the server
// tells it; an unknown parameter fails as Oracle does.
void fnSysContext(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "SYS_CONTEXT", argc, argv)) return;
    const QString espaco = textoDe(argv[0]).toUpper(), parametro = textoDe(argv[1]).toUpper();
    const QString maquina = QSysInfo::machineHostName();
    QString valor;
    if (espaco != QLatin1String("USERENV"))
        return sqlite3_result_error(ctx, "ORA-02003: parâmetro USERENV inválido", -1);
    if (parametro == QLatin1String("DB_NAME"))
        valor = EstadoHost::instancia().nomeBanco();
    else if (parametro == QLatin1String("SERVER_HOST") || parametro == QLatin1String("HOST"))
        valor = maquina;
    else if (parametro == QLatin1String("OS_USER"))
        valor = qEnvironmentVariable("USER");
    else if (parametro == QLatin1String("SESSION_USER"))
        valor = EstadoHost::instancia().usuario().toUpper();
    else
        return sqlite3_result_error(ctx, "ORA-02003: parâmetro USERENV inválido", -1);
    resultadoTexto(ctx, valor);
}

void fnGetEmpresa(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO.PKG_KAVRO.GET_EMPRESA", argc, argv)) return;
    auto* s = sessao(ctx);
    if (s->temEmpresa)
        sqlite3_result_int64(ctx, s->empresa);
    else
        sqlite3_result_null(ctx);
}

void fnSetEmpresa(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO.PKG_KAVRO.SET_EMPRESA", argc, argv)) return;
    auto* s = sessao(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_error(ctx, "ORA-20001: Empresa não informada.", -1);
        return;
    }
    s->empresa = static_cast<qint64>(sqlite3_value_double(argv[0]));
    s->temEmpresa = true;
    sqlite3_result_null(ctx);
}

void fnSetNls(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO.SET_NLS_PARAMETERS", argc, argv)) return;
    sessao(ctx)->nlsDefinido = true;
    sqlite3_result_null(ctx);
}

// SET ROLE <papel> IDENTIFIED BY <senha>; the password never reaches a record or a text.
void fnSetRole(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO.SET_ROLE", argc, argv, 1)) return;
    const QString papel = textoDe(argv[0]).toUpper();
    if (papel != QLatin1String("KAVRO_USER")) {
        sqlite3_result_error(ctx, "ORA-01919: a função não existe", -1);
        return;
    }
    if (!EstadoHost::instancia().senhaPapelConfere(textoDe(argv[1]))) {
        sqlite3_result_error(ctx, "ORA-01979: senha inválida ou ausente para a função KAVRO_USER", -1);
        return;
    }
    sessao(ctx)->papelAtivo = true;
    sqlite3_result_null(ctx);
}

void fnPapelAtivo(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int(ctx, sessao(ctx)->papelAtivo ? 1 : 0);
}

void fnNlsDefinido(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int(ctx, sessao(ctx)->nlsDefinido ? 1 : 0);
}

void fnMensagemErro(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO.PKG_ERRO.MENSAGEM_ERRO", argc, argv)) return;
    resultadoTexto(ctx, mensagemErroUsuario(textoDe(argv[0])));
}

// The values one statement still has of the block it took from a sequence.
struct BlocoSequencia {
    qint64 proximo = 0, incremento = 1, restantes = 0, tamanho = 0;
};

// The statements of a sequence's table, one pair per table: their texts stay
// where they are, as preparado's cache needs; the table is tabelaSequencia's.
struct InstrucoesSequencia {
    QByteArray avanca, le;
};
const InstrucoesSequencia& instrucoesSequencia(const QString& nome) {
    static const std::map<QString, InstrucoesSequencia> porTabela = [] {
        std::map<QString, InstrucoesSequencia> m;
        for (const QString& esquema : QStringList{QStringLiteral("main")} + bd::Conexao::esquemas()) {
            const QString tabela = esquema + QStringLiteral(".SEQUENCIA");
            m[tabela] = {
                QStringLiteral("UPDATE %1 SET ULTIMO = ULTIMO + INCREMENTO * ?2 WHERE NOME = ?1").arg(tabela).toUtf8(),
                QStringLiteral("SELECT ULTIMO, INCREMENTO FROM %1 WHERE NOME = ?1").arg(tabela).toUtf8()};
        }
        return m;
    }();
    return porTabela.at(tabelaSequencia(nome));
}

// The next value of a sequence named SCHEMA.NAME; an unknown one fails as Oracle does.
// A statement that draws many values (one a row) takes them in growing
// blocks, kept with the call for that run of the statement only: its rows and
// its blocks are written or rolled back together, and what a block has left
// when the statement ends is lost, as a server's cached values are.
// NEXTVAL(name, n) is the same for a statement that knows it draws n values:
// its first block is n values, so nothing is lost at its end.
void fnNextval(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A value of the block the statement holds is no call to the sequence, as
    // a server's cached value is none: only the draws of blocks are recorded
    // (and can be made to fail). A statement may take a hundred thousand.
    auto* bloco = static_cast<BlocoSequencia*>(sqlite3_get_auxdata(ctx, 0));
    if (bloco && bloco->restantes > 0) {
        sqlite3_result_int64(ctx, bloco->proximo);
        bloco->proximo += bloco->incremento;
        --bloco->restantes;
        return;
    }
    if (!entra(ctx, "NEXTVAL", argc, argv)) return;
    constexpr qint64 MAIOR_BLOCO = 128;
    const qint64 anunciados = argc > 1 ? sqlite3_value_int64(argv[1]) : 1;
    const qint64 tamanho = bloco ? std::min(bloco->tamanho * 2, MAIOR_BLOCO) : std::max<qint64>(anunciados, 1);
    const QString texto = textoDe(argv[0]).trimmed().toUpper();
    const QByteArray nome = texto.toUtf8();
    // Written, then read back within the same statement's transaction (a
    // RETURNING would hold its row in a temporary table on every draw).
    const InstrucoesSequencia& sql = instrucoesSequencia(texto);
    bd::Comando avanca = preparado(ctx, sql.avanca.constData());
    bd::Comando le = preparado(ctx, sql.le.constData());
    if (!avanca.stmt() || !le.stmt()) return;
    sqlite3_bind_text(avanca.stmt(), 1, nome.constData(), nome.size(), SQLITE_STATIC);
    sqlite3_bind_int64(avanca.stmt(), 2, tamanho);
    if (sqlite3_step(avanca.stmt()) != SQLITE_DONE)
        return sqlite3_result_error(ctx, sqlite3_errmsg(sessao(ctx)->db), -1);
    if (sqlite3_changes(sessao(ctx)->db) == 0)
        return sqlite3_result_error(ctx, "ORA-02289: a sequência não existe", -1);
    sqlite3_bind_text(le.stmt(), 1, nome.constData(), nome.size(), SQLITE_STATIC);
    if (sqlite3_step(le.stmt()) != SQLITE_ROW) return sqlite3_result_error(ctx, sqlite3_errmsg(sessao(ctx)->db), -1);
    const qint64 ultimo = sqlite3_column_int64(le.stmt(), 0);
    const qint64 incremento = sqlite3_column_int64(le.stmt(), 1);
    const qint64 primeiro = ultimo - incremento * (tamanho - 1);
    sqlite3_result_int64(ctx, primeiro);
    if (!bloco) {
        bloco = new BlocoSequencia;
        sqlite3_set_auxdata(ctx, 0, bloco, [](void* p) { delete static_cast<BlocoSequencia*>(p); });
        // SQLite may refuse to keep it (and frees it at once): the next call then starts again.
        bloco = static_cast<BlocoSequencia*>(sqlite3_get_auxdata(ctx, 0));
        if (!bloco) return;
    }
    *bloco = BlocoSequencia{primeiro + incremento, incremento, tamanho - 1, tamanho};
}

// The accounting-inconsistency package (see InconsistenciaContabil.h).
void fnGravaInconsistencia(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", argc, argv)) return;
    QString erro;
    if (!gravaInconsistenciasPendentes(sessao(ctx)->db, erro)) {
        const QByteArray u = erro.toUtf8();
        sqlite3_result_error(ctx, u.constData(), u.size());
        return;
    }
    sqlite3_result_null(ctx);
}

void fnZeraInconsistencia(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", argc, argv)) return;
    zeraInconsistenciasPendentes();
    sqlite3_result_null(ctx);
}

// Runs one statement with text arguments on the session's own connection and
// hands its first column back as the function's result (NULL without a row).
void resultadoDaConsulta(sqlite3_context* ctx, const char* sql, std::initializer_list<sqlite3_value*> argumentos) {
    bd::Comando cmd = preparado(ctx, sql);
    sqlite3_stmt* st = cmd.stmt();
    if (!st) return;
    int i = 0;
    for (sqlite3_value* v : argumentos) sqlite3_bind_value(st, ++i, v);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_error(ctx, sqlite3_errmsg(sessao(ctx)->db), -1);
}

// 1 when the session's user may work with the company: a row of
// KAVRO.PERMISSAO_USUARIO_EMPRESA decides, no row allows.
void fnPermissaoEmpresa(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO.PERMISSAO_EMPRESA", argc, argv)) return;
    bd::Comando cmd = preparado(
        ctx, "SELECT PERMITE FROM KAVRO.PERMISSAO_USUARIO_EMPRESA WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2");
    sqlite3_stmt* st = cmd.stmt();
    if (!st) return;
    const QByteArray usuario = EstadoHost::instancia().usuario().toUpper().toUtf8();
    sqlite3_bind_text(st, 1, usuario.constData(), usuario.size(), SQLITE_TRANSIENT);
    sqlite3_bind_value(st, 2, argv[0]);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        sqlite3_result_int(ctx, sqlite3_column_int(st, 0) == 1 ? 1 : 0);
    else if (rc == SQLITE_DONE)
        sqlite3_result_int(ctx, 1);
    else
        sqlite3_result_error(ctx, sqlite3_errmsg(sessao(ctx)->db), -1);
}

// The digits of a text, in order; NULL stays NULL and a text without digits
// gives NULL (Oracle's empty text).
void fnSoNumero(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO.SO_NUMERO", argc, argv)) return;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString digitos;
    for (QChar c : textoDe(argv[0]))
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
    if (digitos.isEmpty())
        sqlite3_result_null(ctx);
    else
        resultadoTexto(ctx, digitos);
}

// TELEFONE_ENTIDADE(id_entidade, tipo): the entity's first phone as stored,
// of the given type (any type when NULL).
void fnTelefoneEntidade(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE", argc, argv)) return;
    resultadoDaConsulta(ctx,
                        "SELECT TELEFONE FROM KAVRO_VEN.ENTIDADE_TELEFONE WHERE ID_ENTIDADE = ?1 "
                        "AND (?2 IS NULL OR TIPO_TELEFONE = ?2) ORDER BY ORDEM LIMIT 1",
                        {argv[0], argv[1]});
}

// Runs one statement whose ?1 is `argumento`; false with the engine's message.
bool executaComArgumento(sqlite3_context* ctx, const char* sql, sqlite3_value* argumento, QString& erro) {
    sqlite3* db = sessao(ctx)->db;
    bd::Comando cmd = preparado(ctx, sql, &erro);
    sqlite3_stmt* st = cmd.stmt();
    if (!st) return false;
    sqlite3_bind_value(st, 1, argumento);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) erro = QString::fromUtf8(sqlite3_errmsg(db));
    return rc == SQLITE_DONE;
}

void resultadoErro(sqlite3_context* ctx, const QString& erro) {
    const QByteArray u = erro.toUtf8();
    sqlite3_result_error(ctx, u.constData(), u.size());
}

// AJUSTA_SEQUENCIA_PEDIDOS(romaneio): numbers the load record's orders 1, 2,
// ... in PEDIDO.ORDEM_CARREGAMENTO, following the loading order the last
// route import gave each one (the order's own ORDEM_CARREGAMENTO when no
// import row names it; orders with neither last), ties by order number.
void fnAjustaSequenciaPedidos(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO_VEN.PKG_ROMANEIO.AJUSTA_SEQUENCIA_PEDIDOS", argc, argv)) return;
    struct Pedido {
        qint64 numero, linha;         // the order, and its row (the server's own address of it)
        std::optional<qint64> atual;  // its loading order now, when a whole number
        int classe;                   // as the server sorts: numbers, then texts, then none
        double numeroOrdem;
        QByteArray textoOrdem;
    };
    std::vector<Pedido> pedidos;
    {
        // The orders, with their own loading order, come from the load
        // record's index alone.
        bd::Comando cmd =
            preparado(ctx,
                      "SELECT P.SEQUENCIAL_PEDIDO, COALESCE((SELECT R.ORDEM_CARREGAMENTO"
                      " FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO R WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
                      " ORDER BY R.ID_RETORNO_ROTEIRIZADOR_PEDIDO DESC LIMIT 1), P.ORDEM_CARREGAMENTO)"
                      ", P.rowid, P.ORDEM_CARREGAMENTO FROM KAVRO_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = ?1");
        sqlite3_stmt* st = cmd.stmt();
        if (!st) return;
        sqlite3_bind_value(st, 1, argv[0]);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const int tipo = sqlite3_column_type(st, 1);
            Pedido p{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 2), {}, 2, 0, {}};
            if (sqlite3_column_type(st, 3) == SQLITE_INTEGER) p.atual = sqlite3_column_int64(st, 3);
            if (tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT) {
                p.classe = 0;
                p.numeroOrdem = sqlite3_column_double(st, 1);
            } else if (tipo != SQLITE_NULL) {
                p.classe = 1;
                p.textoOrdem =
                    QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
            }
            pedidos.push_back(std::move(p));
        }
        if (rc != SQLITE_DONE) return sqlite3_result_error(ctx, sqlite3_errmsg(sessao(ctx)->db), -1);
    }
    std::sort(pedidos.begin(), pedidos.end(), [](const Pedido& a, const Pedido& b) {
        if (a.classe != b.classe) return a.classe < b.classe;
        if (a.classe == 0 && a.numeroOrdem != b.numeroOrdem) return a.numeroOrdem < b.numeroOrdem;
        if (a.classe == 1 && a.textoOrdem != b.textoOrdem) return a.textoOrdem < b.textoOrdem;
        return a.numero < b.numero;
    });
    // Only the orders whose place changes are written: an import that gave
    // the loading orders 1, 2, ... leaves nothing to rewrite.
    bd::LinhasMemoria numeracao(2);
    for (size_t i = 0; i < pedidos.size(); ++i)
        if (pedidos[i].atual != static_cast<qint64>(i + 1))
            numeracao.linha().inteiro(pedidos[i].linha).inteiro(static_cast<qint64>(i + 1));
    if (numeracao.vazia()) return sqlite3_result_null(ctx);
    bd::Comando cmd = preparado(ctx,
                                "UPDATE KAVRO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = N.C1"
                                " FROM kavro_linhas(?1) AS N WHERE PEDIDO.rowid = N.C0");
    sqlite3_stmt* st = cmd.stmt();
    if (!st) return;
    sqlite3_bind_pointer(st, 1, &numeracao, bd::detalhe::TIPO_LINHAS_MEMORIA, nullptr);
    if (sqlite3_step(st) != SQLITE_DONE) return sqlite3_result_error(ctx, sqlite3_errmsg(sessao(ctx)->db), -1);
    sqlite3_result_null(ctx);
}

// DESFAZER_ROTEIRIZADOS(id_retorno): takes back what the route imports wrote
// for the return: its load records (those of its orders and those that name
// the return), their trip expenses and inconsistency rows, the orders'
// assignment, the return's order rows and the return itself. A load record
// already shipped refuses the undo: the return stays and its INCONSISTENCIAS
// says why. Runs in the caller's transaction.
void fnDesfazerRoteirizados(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (!entra(ctx, "KAVRO_VEN.PKG_ROMANEIO.DESFAZER_ROTEIRIZADOS", argc, argv)) return;
#define ROMANEIOS_DO_RETORNO                                                                             \
    "SELECT P.SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.PEDIDO P JOIN KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP" \
    " ON RP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO WHERE RP.ID_RETORNO_ROTEIRIZADOR = ?1"               \
    " UNION SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO WHERE ID_RETORNO_ROTEIRIZADOR = ?1"
    static const char* recusa =
        "UPDATE KAVRO_VEN.RETORNO_ROTEIRIZADOR SET INCONSISTENCIAS ="
        " (SELECT 'Romaneio ' || MIN(SEQUENCIAL_ROMANEIO) || ' já expedido, a rota não pode ser desfeita.'"
        "  FROM KAVRO_VEN.ROMANEIO WHERE EXPEDIDO = 1 AND SEQUENCIAL_ROMANEIO IN (" ROMANEIOS_DO_RETORNO
        "))"
        " WHERE ID_RETORNO_ROTEIRIZADOR = ?1 AND EXISTS (SELECT 1 FROM KAVRO_VEN.ROMANEIO"
        "  WHERE EXPEDIDO = 1 AND SEQUENCIAL_ROMANEIO IN (" ROMANEIOS_DO_RETORNO "))";
    static const char* passos[] = {
        "DELETE FROM KAVRO_FRO.ITEM_LANCAMENTO_DESPESA WHERE SEQUENCIAL_CONTROLE IN (SELECT SEQUENCIAL_CONTROLE"
        " FROM KAVRO_FRO.LANCAMENTO_DESPESA WHERE SEQUENCIAL_ROMANEIO IN (" ROMANEIOS_DO_RETORNO "))",
        "DELETE FROM KAVRO_FRO.LANCAMENTO_DESPESA WHERE SEQUENCIAL_ROMANEIO IN (" ROMANEIOS_DO_RETORNO ")",
        "DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS WHERE SEQUENCIAL_ROMANEIO IN (" ROMANEIOS_DO_RETORNO ")",
        "DELETE FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO IN (" ROMANEIOS_DO_RETORNO ")",
        "UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, USUARIO_INCLUSAO_ROMANEIO = NULL,"
        " DATA_INCLUSAO_ROMANEIO = NULL, ORDEM_CARREGAMENTO = NULL, ORDEM_ENTREGA = NULL,"
        " ROTA_MONITORAMENTO_ID = NULL, ROTA_MONITORAMENTO_CODIGO = NULL, ROTA_MONITORAMENTO_POI = NULL"
        " WHERE SEQUENCIAL_PEDIDO IN (SELECT SEQUENCIAL_PEDIDO FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"
        "  WHERE ID_RETORNO_ROTEIRIZADOR = ?1)"
        " AND SEQUENCIAL_ROMANEIO NOT IN (SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO)",
        "DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO WHERE ID_RETORNO_ROTEIRIZADOR = ?1",
        "DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE ID_RETORNO_ROTEIRIZADOR = ?1",
    };
#undef ROMANEIOS_DO_RETORNO
    sqlite3* db = sessao(ctx)->db;
    QString erro;
    if (!executaComArgumento(ctx, recusa, argv[0], erro)) return resultadoErro(ctx, erro);
    if (sqlite3_changes(db) == 0)
        for (const char* passo : passos)
            if (!executaComArgumento(ctx, passo, argv[0], erro)) return resultadoErro(ctx, erro);
    sqlite3_result_null(ctx);
}

// Oracle's built-in NVL, which the module's conditions use.
void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void liberaSessao(void* p) { delete static_cast<EstadoSessao*>(p); }

}  // namespace

void registraFuncoesHost(bd::Conexao& conexao) {
    bd::ConexaoSqlite& sqlite = bd::comoSqlite(conexao);
    sqlite3* db = sqlite.nativo();
    auto* s = new EstadoSessao;
    s->db = db;
    s->conexao = &sqlite;
    struct Funcao {
        const char* nome;
        int argc;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Funcao funcoes[] = {
        {"SYSDATE", 0, fnSysdate},
        {"USER", 0, fnUser},
        {"UID", 0, fnUid},
        {"SYS_CONTEXT", 2, fnSysContext},
        {"KAVRO.PKG_KAVRO.GET_EMPRESA", 0, fnGetEmpresa},
        {"KAVRO.PKG_KAVRO.SET_EMPRESA", 1, fnSetEmpresa},
        {"KAVRO.SET_NLS_PARAMETERS", 0, fnSetNls},
        {"KAVRO.SET_ROLE", 2, fnSetRole},
        {"KAVRO.PAPEL_ATIVO", 0, fnPapelAtivo},
        {"KAVRO.NLS_DEFINIDO", 0, fnNlsDefinido},
        {"KAVRO.PKG_ERRO.MENSAGEM_ERRO", 1, fnMensagemErro},
        {"NEXTVAL", 1, fnNextval},
        {"NEXTVAL", 2, fnNextval},
        {"NVL", 2, fnNvl},
        {"KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, fnGravaInconsistencia},
        {"KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, fnZeraInconsistencia},
        {"KAVRO.PERMISSAO_EMPRESA", 1, fnPermissaoEmpresa},
        {"KAVRO.SO_NUMERO", 1, fnSoNumero},
        {"KAVRO_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE", 2, fnTelefoneEntidade},
        {"KAVRO_VEN.PKG_ROMANEIO.AJUSTA_SEQUENCIA_PEDIDOS", 1, fnAjustaSequenciaPedidos},
        {"KAVRO_VEN.PKG_ROMANEIO.DESFAZER_ROTEIRIZADOS", 1, fnDesfazerRoteirizados},
    };
    // The session state goes with the connection: the first function owns it
    // and SQLite frees it when the connection closes.
    bool primeira = true;
    for (const auto& f : funcoes) {
        sqlite3_create_function_v2(db, f.nome, f.argc, SQLITE_UTF8, s, f.fn, nullptr, nullptr,
                                   primeira ? liberaSessao : nullptr);
        primeira = false;
    }
}

}  // namespace host
