#include "roteirizacao/CamposRemessa.h"

#include <algorithm>
#include <type_traits>

#include "base/U_RotinasTexto.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/ArquivoTexto.h"

namespace {

// FormataCampo's field appended to `destino` in one step: trimmed of blanks
// and control characters at both ends (as the router files want it), line
// breaks and tabs inside it as blanks, then cut or filled to its width.
// These fields are written by the hundred thousand in a run. One rule for
// both kinds of text it meets: UTF-16 into a QString, and plain ASCII bytes
// (the same characters, one byte each) into a file's bytes.
template <class Destino, class Unidade>
void acrescentaCampo(Destino& destino, const Unidade* texto, qsizetype tamanhoTexto, QChar tipo, int tamanho,
                     bool corta) {
    const auto branco = [](Unidade c) { return static_cast<std::make_unsigned_t<Unidade>>(c) <= u' '; };
    qsizetype inicio = 0, fim = tamanhoTexto;
    while (inicio < fim && branco(texto[inicio])) ++inicio;
    while (fim > inicio && branco(texto[fim - 1])) --fim;
    const qsizetype largura = tamanho < 0 ? 0 : tamanho;
    const qsizetype copiados = corta ? std::min(fim - inicio, largura) : fim - inicio;
    const qsizetype falta = std::max<qsizetype>(largura - copiados, 0);
    const bool numerico = tipo == u'N';
    const qsizetype antes = destino.size();
    destino.resize(antes + falta + copiados);
    auto* d = destino.data() + antes;
    if (numerico) d = std::fill_n(d, falta, Unidade('0'));
    for (qsizetype i = inicio; i < inicio + copiados; ++i) {
        const Unidade c = texto[i];
        *d++ = c == Unidade('\r') || c == Unidade('\n') || c == Unidade('\t') ? Unidade(' ') : c;
    }
    if (!numerico) std::fill_n(d, falta, Unidade(' '));
}

void acrescentaCampo(QString& destino, QStringView texto, QChar tipo, int tamanho, bool corta) {
    acrescentaCampo(destino, texto.utf16(), texto.size(), tipo, tamanho, corta);
}

// Every byte below 0x80: its UTF-8 is its Windows-1252, one byte a character.
bool soAscii(QByteArrayView bytes) {
    unsigned char bits = 0;
    for (const char b : bytes) bits |= static_cast<unsigned char>(b);
    return bits < 0x80;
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

RegistroFixo::RegistroFixo(const bd::TQuery& consulta) : consulta_(&consulta) {}

RegistroFixo& RegistroFixo::campo(const QString& coluna, QChar tipo, int tamanho) {
    partes_.push_back({&consulta_->FieldByName(coluna), tipo, tamanho});
    return *this;
}

RegistroFixo& RegistroFixo::preenchimento(QChar tipo, int tamanho) {
    partes_.push_back({nullptr, tipo, tamanho});
    return *this;
}

void RegistroFixo::acrescenta(QByteArray& destino) const {
    for (const Parte& p : partes_) {
        if (!p.campo) {
            acrescentaCampo(destino, "", 0, p.tipo, p.tamanho, true);
            continue;
        }
        bd::TField::AreaDigitos area;
        const std::optional<QByteArrayView> bytes = p.campo->textoUtf8(area);
        if (bytes && soAscii(*bytes))
            acrescentaCampo(destino, bytes->data(), bytes->size(), p.tipo, p.tamanho, true);
        else
            rtl::acrescentaWindows1252(destino, FormataCampo(p.campo->AsString(), p.tipo, p.tamanho));
    }
}

}  // namespace roteirizacao
