#include "tests/apoio/HostTeste.h"

#include <sqlite3.h>

#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/Sessao.h"

namespace apoio {

const QString HostTeste::SENHA_PAPEL = QStringLiteral("K7Q2M9X4T1B8R5N3V6C0Z2L4H7P9D");

namespace {

void liga(sqlite3_stmt* st, int i, const rtl::Variant& v) {
    if (v.isNullOrEmpty()) sqlite3_bind_null(st, i);
    else if (v.tipo() == rtl::VarType::Date) {
        const QByteArray u = v.toDateTime().paraQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(st, i, u.constData(), u.size(), SQLITE_TRANSIENT);
    } else if (v.isTexto()) {
        const QByteArray u = v.toString().toUtf8();
        sqlite3_bind_text(st, i, u.constData(), u.size(), SQLITE_TRANSIENT);
    } else if (v.tipo() == rtl::VarType::Double || v.tipo() == rtl::VarType::Single ||
               v.tipo() == rtl::VarType::Currency)
        sqlite3_bind_double(st, i, v.toDouble());
    else
        sqlite3_bind_int64(st, i, v.toInt64());
}

}  // namespace

HostTeste::HostTeste(int empresa) {
    pasta_ = dir_.filePath(QStringLiteral("banco"));
    configAnterior_ = qgetenv("KAVRO_CONFIG");
    qputenv("KAVRO_CONFIG", dir_.filePath(QStringLiteral("kavro.ini")).toLocal8Bit());
    bd::Configuracao config;
    config.pastaBanco = pasta_;
    config.senhaPapel = SENHA_PAPEL;
    config.grava();

    host::criaBanco(pasta_);
    host::EstadoHost::instancia().defineSenhaPapel(SENHA_PAPEL);
    handle_ = host::abreSessaoHost(pasta_, empresa, SENHA_PAPEL).handle;
    host::EstadoHost::instancia().limpaChamadas();
}

HostTeste::~HostTeste() {
    auto& sessao = bd::Sessao::Default();
    if (sessao.HandleValido(handle_)) sessao.FechaConexao(handle_);
    auto& estado = host::EstadoHost::instancia();
    estado.limpaFalhas();
    estado.limpaChamadas();
    estado.defineDeslocamentoRelogio(0);
    if (configAnterior_.isEmpty()) qunsetenv("KAVRO_CONFIG");
    else qputenv("KAVRO_CONFIG", configAnterior_);
}

std::shared_ptr<bd::Conexao> HostTeste::Conexao() const { return bd::Sessao::Default().ConexaoDoHandle(handle_); }

void HostTeste::Executa(const QString& sql, const std::vector<rtl::Variant>& valores) {
    auto c = Conexao();
    bd::Comando cmd = c->Prepara(sql);
    for (size_t i = 0; i < valores.size(); ++i) liga(cmd.stmt(), static_cast<int>(i + 1), valores[i]);
    int rc;
    while ((rc = sqlite3_step(cmd.stmt())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) c->Falha(sql);
}

rtl::Variant HostTeste::Valor(const QString& sql, const std::vector<rtl::Variant>& valores) {
    auto c = Conexao();
    bd::Comando cmd = c->Prepara(sql);
    for (size_t i = 0; i < valores.size(); ++i) liga(cmd.stmt(), static_cast<int>(i + 1), valores[i]);
    const int rc = sqlite3_step(cmd.stmt());
    if (rc == SQLITE_DONE) return rtl::Variant::Null();
    if (rc != SQLITE_ROW) c->Falha(sql);
    sqlite3_stmt* st = cmd.stmt();
    switch (sqlite3_column_type(st, 0)) {
    case SQLITE_INTEGER: return rtl::Variant(static_cast<int64_t>(sqlite3_column_int64(st, 0)));
    case SQLITE_FLOAT: return rtl::Variant(sqlite3_column_double(st, 0));
    case SQLITE_NULL: return rtl::Variant::Null();
    default:
        return rtl::Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                              sqlite3_column_bytes(st, 0)));
    }
}

void HostTeste::EscreveParametros(const std::vector<std::pair<QString, QString>>& parametros) {
    host::escreveParametrosSessao(handle_, parametros);
}

}  // namespace apoio
