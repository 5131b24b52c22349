#include "plataforma/rtl/ArquivoTexto.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "plataforma/rtl/TextosSistema.h"

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/GravacaoAtomica.h"

namespace rtl {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; 0 where the code page leaves a hole
// (those bytes stand for the control characters of the same number).
constexpr char16_t FAIXA_80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char byteDe(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (FAIXA_80[i] == c || (FAIXA_80[i] == 0 && c == char32_t(0x80 + i))) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

QByteArray paraWindows1252(const QString& texto) {
    QByteArray r;
    r.reserve(texto.size());
    for (char32_t c : texto.toUcs4()) r += byteDe(c);
    return r;
}

QString deWindows1252(const QByteArray& bytes) {
    // Outside 0x80-0x9F the code page is Latin-1: the library's fast
    // conversion, then only that range mended.
    QString r = QString::fromLatin1(bytes);
    char16_t* c = reinterpret_cast<char16_t*>(r.data());
    for (char16_t* fim = c + r.size(); c != fim; ++c)
        if (*c >= 0x80 && *c < 0xA0 && FAIXA_80[*c - 0x80] != 0) *c = FAIXA_80[*c - 0x80];
    return r;
}

QStringList divideLinhas(const QString& texto) {
    QStringList r;
    // The next CR and the next LF, each found by the library's fast search
    // and looked for again only once passed.
    qsizetype cr = texto.indexOf(u'\r'), lf = texto.indexOf(u'\n');
    qsizetype inicio = 0;
    while (cr >= 0 || lf >= 0) {
        qsizetype fim = cr < 0 ? lf : (lf < 0 ? cr : std::min(cr, lf));
        r << texto.mid(inicio, fim - inicio);
        if (fim == cr && fim + 1 == lf) ++fim;  // CR LF ends one line
        inicio = fim + 1;
        if (cr >= 0 && cr < inicio) cr = texto.indexOf(u'\r', inicio);
        if (lf >= 0 && lf < inicio) lf = texto.indexOf(u'\n', inicio);
    }
    if (inicio < texto.size()) r << texto.mid(inicio);
    return r;
}

ArquivoTextoSaida::ArquivoTextoSaida(QString caminho) : caminho_(std::move(caminho)) {}

void ArquivoTextoSaida::grava() const { GravaArquivoTexto(caminho_, linhas_); }

void GravaArquivoTexto(const QString& caminho, const QStringList& linhas) {
    QByteArray conteudo;
    for (const QString& linha : linhas) conteudo += paraWindows1252(linha) + "\r\n";
    GravaAtomico(caminho, conteudo, Substituicao::Substitui);
}

QStringList LeArquivoTexto(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                            .arg(QDir::toNativeSeparators(caminho), MotivoDoArquivo(arquivo)));
    const QByteArray bytes = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                            .arg(QDir::toNativeSeparators(caminho), MotivoDoArquivo(arquivo)));
    return divideLinhas(deWindows1252(bytes));
}

}  // namespace rtl
