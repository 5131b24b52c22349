#include "plataforma/bd/Instrucao.h"

#include <sqlite3.h>

#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TParam.h"

namespace bd {

Instrucao::Instrucao(std::shared_ptr<Conexao> conexao, const QString& sql)
    : conexao_(std::move(conexao)), comando_(conexao_->Prepara(sql)) {}

Instrucao::Instrucao(const QString& nomeBanco, const QString& sql)
    : Instrucao(Sessao::Default().BancoParaComando(nomeBanco).ConexaoAtual(), sql) {}

Instrucao& Instrucao::liga(int posicao, const rtl::Variant& valor) {
    detalhe::LigaValor(comando_.stmt(), posicao, valor, QString::number(posicao), sql());
    return *this;
}

Instrucao& Instrucao::ligaInteiro(int posicao, qint64 valor) {
    sqlite3_bind_int64(comando_.stmt(), posicao, valor);
    return *this;
}

Instrucao& Instrucao::ligaReal(int posicao, double valor) {
    sqlite3_bind_double(comando_.stmt(), posicao, valor);
    return *this;
}

Instrucao& Instrucao::ligaTexto(int posicao, const QString& valor) {
    if (const int rc = detalhe::LigaTexto(comando_.stmt(), posicao, valor); rc != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errstr(rc)), rc, sql());
    return *this;
}

Instrucao& Instrucao::ligaTextoUtf8(int posicao, const QByteArray& valor) {
    sqlite3_bind_text(comando_.stmt(), posicao, valor.constData(), static_cast<int>(valor.size()), SQLITE_TRANSIENT);
    return *this;
}

Instrucao& Instrucao::ligaNulo(int posicao) {
    sqlite3_bind_null(comando_.stmt(), posicao);
    return *this;
}

Instrucao& Instrucao::ligaBlob(int posicao, const QByteArray& valor) {
    sqlite3_bind_blob(comando_.stmt(), posicao, valor.constData(), static_cast<int>(valor.size()), SQLITE_TRANSIENT);
    return *this;
}

Instrucao& Instrucao::ligaBlobEmprestado(int posicao, const QByteArray& valor) {
    sqlite3_bind_blob(comando_.stmt(), posicao, valor.constData(), static_cast<int>(valor.size()), SQLITE_STATIC);
    return *this;
}

Instrucao& Instrucao::ligaLinhas(int posicao, const LinhasMemoria& linhas) {
    sqlite3_bind_pointer(comando_.stmt(), posicao, const_cast<LinhasMemoria*>(&linhas), detalhe::TIPO_LINHAS_MEMORIA,
                         nullptr);
    return *this;
}

void Instrucao::falha() {
    sqlite3* db = conexao_->Nativo();
    EDatabaseError erro(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db), sql());
    sqlite3_reset(comando_.stmt());
    throw erro;
}

int Instrucao::executa() {
    sqlite3_stmt* st = comando_.stmt();
    sqlite3_reset(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) falha();
    const int alteradas = sqlite3_stmt_readonly(st) ? 0 : static_cast<int>(sqlite3_changes64(conexao_->Nativo()));
    sqlite3_reset(st);
    return alteradas;
}

bool Instrucao::proxima() {
    const int rc = sqlite3_step(comando_.stmt());
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) falha();
    sqlite3_reset(comando_.stmt());
    return false;
}

void Instrucao::reinicia() { sqlite3_reset(comando_.stmt()); }

bool Instrucao::nulo(int coluna) const { return sqlite3_column_type(comando_.stmt(), coluna) == SQLITE_NULL; }
qint64 Instrucao::inteiro(int coluna) const { return sqlite3_column_int64(comando_.stmt(), coluna); }
double Instrucao::real(int coluna) const { return sqlite3_column_double(comando_.stmt(), coluna); }

QString Instrucao::texto(int coluna) const {
    sqlite3_stmt* st = comando_.stmt();
    const auto* dados = reinterpret_cast<const char*>(sqlite3_column_text(st, coluna));
    return dados ? QString::fromUtf8(dados, sqlite3_column_bytes(st, coluna)) : QString();
}

QByteArray Instrucao::bytes(int coluna) const {
    sqlite3_stmt* st = comando_.stmt();
    const auto* dados = static_cast<const char*>(sqlite3_column_blob(st, coluna));
    return dados ? QByteArray(dados, sqlite3_column_bytes(st, coluna)) : QByteArray();
}

rtl::Variant Instrucao::valor(int coluna) const {
    switch (sqlite3_column_type(comando_.stmt(), coluna)) {
        case SQLITE_NULL: return rtl::Variant::Null();
        case SQLITE_INTEGER: return rtl::Variant(static_cast<qint64>(inteiro(coluna)));
        case SQLITE_FLOAT: return rtl::Variant(real(coluna));
        default: return rtl::Variant(texto(coluna));
    }
}

}  // namespace bd
