#include "roteirizacao/CamposRemessa.h"

#include <algorithm>

#include "base/U_RotinasTexto.h"
#include "plataforma/bd/TQuery.h"

namespace {

// FormataCampo's field appended to `destino` in one step: trimmed of blanks
// and control characters at both ends (as the router files want it), line
// breaks and tabs inside it as blanks, then cut or filled to its width.
// These fields are written by the hundred thousand in a run.
void acrescentaCampo(QString& destino, QStringView texto, QChar tipo, int tamanho, bool corta) {
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= u' ') ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= u' ') --fim;
    const qsizetype largura = tamanho < 0 ? 0 : tamanho;
    const qsizetype copiados = corta ? std::min(fim - inicio, largura) : fim - inicio;
    const qsizetype falta = std::max<qsizetype>(largura - copiados, 0);
    const bool numerico = tipo == u'N';
    const qsizetype antes = destino.size();
    destino.resize(antes + falta + copiados);
    QChar* d = destino.data() + antes;
    if (numerico) d = std::fill_n(d, falta, QChar(u'0'));
    for (const QChar c : texto.sliced(inicio, copiados))
        *d++ = c == u'\r' || c == u'\n' || c == u'\t' ? QChar(u' ') : c;
    if (!numerico) std::fill_n(d, falta, QChar(u' '));
}

}  // namespace

QString FormataCampo(const QString& Texto, QChar Tipo, int Tamanho, bool Corta) {
    QString campo;
    acrescentaCampo(campo, Texto, Tipo, Tamanho, Corta);
    return campo;
}

namespace roteirizacao {

QString semQuebras(const QString& texto) {
    QString r = texto;
    for (QChar& c : r)
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    return r;
}

QString campoDelimitado(const QString& texto) {
    QString r = texto;
    for (QChar& c : r)
        if (c == u';' || c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
    return r;
}

QString linhaDelimitada(const QStringList& campos) {
    QStringList limpos;
    limpos.reserve(campos.size());
    for (const QString& c : campos) limpos << campoDelimitado(c);
    return limpos.join(u';');
}

QString Campo(const bd::TQuery& consulta, const char* coluna, QChar tipo, int tamanho, bool limpa) {
    const QString texto = consulta.FieldByName(QString::fromLatin1(coluna)).AsString();
    return FormataCampo(limpa ? RemoveAcentos(texto, true) : texto, tipo, tamanho, true);
}

QString Preenchimento(QChar tipo, int tamanho) { return FormataCampo(QString(), tipo, tamanho, true); }

RegistroFixo::RegistroFixo(const bd::TQuery& consulta, qsizetype tamanho) : consulta_(consulta) {
    linha_.reserve(tamanho);
}

RegistroFixo& RegistroFixo::campo(const QString& coluna, QChar tipo, int tamanho) {
    acrescentaCampo(linha_, consulta_.FieldByName(coluna).AsString(), tipo, tamanho, true);
    return *this;
}

RegistroFixo& RegistroFixo::preenchimento(QChar tipo, int tamanho) {
    acrescentaCampo(linha_, QStringView(), tipo, tamanho, true);
    return *this;
}

}  // namespace roteirizacao
