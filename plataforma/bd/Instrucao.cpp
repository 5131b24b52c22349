/*
 * Runs SQL with positional values through a cursor opened on a connection. An Instrucao keeps its
 * cursor for repeated use: bind, then run with executa or step with proxima, reading columns while
 * a row is current. The free functions open a cursor for one call, bind the whole list and let the
 * cursor go on return.
 */
#include "plataforma/bd/Instrucao.h"

#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TParam.h"

namespace bd {

// The cursor is opened through the member because the parameter has already been moved from; this
// relies on conexao_ being declared before cursor_.
Instrucao::Instrucao(std::shared_ptr<Conexao> conexao, const QString& sql)
    : conexao_(std::move(conexao)), cursor_(conexao_->abreCursor(sql)) {}

Instrucao::Instrucao(const QString& nomeBanco, const QString& sql)
    : Instrucao(Sessao::Default().bancoParaComando(nomeBanco).conexaoAtual(), sql) {}

Instrucao& Instrucao::liga(int posicao, const rtl::Variant& valor) {
    detalhe::ligaValorNoCursor(*cursor_, posicao, valor, QString::number(posicao), sql());
    return *this;
}

Instrucao& Instrucao::ligaInteiro(int posicao, qint64 valor) {
    cursor_->ligaInteiro(posicao, valor);
    return *this;
}

Instrucao& Instrucao::ligaReal(int posicao, double valor) {
    cursor_->ligaReal(posicao, valor);
    return *this;
}

Instrucao& Instrucao::ligaTexto(int posicao, const QString& valor) {
    detalhe::ligaTextoNoCursor(*cursor_, posicao, valor);
    return *this;
}

// Goes straight to the cursor, unlike ligaTexto, so an empty array is bound as an empty text and
// not as NULL.
Instrucao& Instrucao::ligaTextoUtf8(int posicao, const QByteArray& valor) {
    cursor_->ligaTexto(posicao, valor.constData(), valor.size());
    return *this;
}

Instrucao& Instrucao::ligaNulo(int posicao) {
    cursor_->ligaNulo(posicao);
    return *this;
}

Instrucao& Instrucao::ligaBlob(int posicao, const QByteArray& valor) {
    cursor_->ligaBlob(posicao, valor.constData(), valor.size());
    return *this;
}

// Do not pass a temporary here unless the statement also runs within the same expression, since
// the cursor keeps no copy of the bytes.
Instrucao& Instrucao::ligaBlobEmprestado(int posicao, const QByteArray& valor) {
    cursor_->ligaBlobEmprestado(posicao, valor);
    return *this;
}

Instrucao& Instrucao::ligaLinhas(int posicao, const LinhasMemoria& linhas) {
    cursor_->ligaLinhas(posicao, linhas);
    return *this;
}

int Instrucao::executa() { return cursor_->executa(); }
bool Instrucao::proxima() { return cursor_->proxima(); }
void Instrucao::reinicia() { cursor_->reinicia(); }

bool Instrucao::nulo(int coluna) const { return cursor_->nulo(coluna); }
qint64 Instrucao::inteiro(int coluna) const { return cursor_->inteiro(coluna); }
double Instrucao::real(int coluna) const { return cursor_->real(coluna); }
QString Instrucao::texto(int coluna) const { return cursor_->texto(coluna); }
QByteArray Instrucao::bytes(int coluna) const { return cursor_->bytes(coluna); }
rtl::Variant Instrucao::valor(int coluna) const { return cursor_->valor(coluna); }

namespace {
std::unique_ptr<detalhe::Cursor> cursorLigado(Conexao& conexao, const QString& sql,
                                              const std::vector<rtl::Variant>& valores) {
    auto cursor = conexao.abreCursor(sql);
    // Positions start at 1, so valores[0] goes to ?1 and valores[1] to ?2.
    for (size_t i = 0; i < valores.size(); ++i)
        detalhe::ligaValorNoCursor(*cursor, static_cast<int>(i + 1), valores[i], QString::number(i + 1), sql);
    return cursor;
}
}  // namespace

int executa(Conexao& conexao, const QString& sql, const std::vector<rtl::Variant>& valores) {
    return cursorLigado(conexao, sql, valores)->executa();
}

// Null comes back both when there is no row and when the first column of the first row is Null, so
// callers cannot tell the two apart.
rtl::Variant Valor(Conexao& conexao, const QString& sql, const std::vector<rtl::Variant>& valores) {
    auto cursor = cursorLigado(conexao, sql, valores);
    if (!cursor->proxima()) return rtl::Variant::Null();
    // Read before reinicia, which leaves the current row. The reset is needed because later rows
    // may remain unread; when proxima returns false the cursor is already ready to run again.
    rtl::Variant v = cursor->valor(0);
    cursor->reinicia();
    return v;
}

}  // namespace bd
