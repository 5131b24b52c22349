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

// The text's bytes from `destino` on, one per character (a surrogate pair
// is one character); where they end.
char* codifica(QStringView texto, char* destino) {
    const char16_t* c = texto.utf16();
    const char16_t* const fim = c + texto.size();
    for (; c != fim; ++c) {
        const char16_t u = *c;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *destino++ = static_cast<char>(u);
        } else if (QChar::isHighSurrogate(u) && c + 1 != fim && QChar::isLowSurrogate(c[1])) {
            *destino++ = '?';  // outside the code page
            ++c;
        } else {
            *destino++ = QChar::isSurrogate(u) ? '?' : byteDe(u);
        }
    }
    return destino;
}

}  // namespace

QByteArray paraWindows1252(const QString& texto) {
    QByteArray r(texto.size(), Qt::Uninitialized);
    r.truncate(codifica(texto, r.data()) - r.constData());
    return r;
}

void acrescentaWindows1252(QByteArray& destino, QStringView texto) {
    const qsizetype antes = destino.size();
    destino.resize(antes + texto.size());
    destino.truncate(codifica(texto, destino.data() + antes) - destino.constData());
}

QString deWindows1252(QByteArrayView bytes) {
    // Outside 0x80-0x9F the code page is Latin-1: the library's fast
    // conversion, then only that range mended.
    QString r = QString::fromLatin1(bytes);
    // Most files have no byte in that range: one pass the compiler turns
    // into vector code tells, before the slower mending walk.
    unsigned char algum = 0;
    for (const char b : bytes) algum |= static_cast<unsigned char>(static_cast<unsigned char>(b) - 0x80u < 0x20u);
    if (!algum) return r;
    char16_t* c = reinterpret_cast<char16_t*>(r.data());
    for (char16_t* fim = c + r.size(); c != fim; ++c)
        if (*c >= 0x80 && *c < 0xA0 && FAIXA_80[*c - 0x80] != 0) *c = FAIXA_80[*c - 0x80];
    return r;
}

namespace {

template <class Vista, class Caractere>
QList<Vista> divide(Vista texto, Caractere cr, Caractere lf) {
    QList<Vista> r;
    // The next CR and the next LF, each found by the library's fast search
    // and looked for again only once passed.
    qsizetype proximoCr = texto.indexOf(cr), proximoLf = texto.indexOf(lf);
    qsizetype inicio = 0;
    while (proximoCr >= 0 || proximoLf >= 0) {
        qsizetype fim = proximoCr < 0 ? proximoLf : (proximoLf < 0 ? proximoCr : std::min(proximoCr, proximoLf));
        r << texto.sliced(inicio, fim - inicio);
        if (fim == proximoCr && fim + 1 == proximoLf) ++fim;  // CR LF ends one line
        inicio = fim + 1;
        if (proximoCr >= 0 && proximoCr < inicio) proximoCr = texto.indexOf(cr, inicio);
        if (proximoLf >= 0 && proximoLf < inicio) proximoLf = texto.indexOf(lf, inicio);
    }
    if (inicio < texto.size()) r << texto.sliced(inicio);
    return r;
}

}  // namespace

QStringList divideLinhas(const QString& texto) {
    QStringList r;
    for (QStringView linha : divide(QStringView(texto), QChar(u'\r'), QChar(u'\n'))) r << linha.toString();
    return r;
}

QList<QByteArrayView> divideLinhasBytes(QByteArrayView bytes) { return divide(bytes, '\r', '\n'); }

ArquivoTextoSaida::ArquivoTextoSaida(QString caminho) : caminho_(std::move(caminho)) {}

void ArquivoTextoSaida::grava() const { gravaArquivoTexto(caminho_, linhas_); }

void gravaArquivoTexto(const QString& caminho, const QStringList& linhas) {
    GravadorLinhas arquivo(caminho);
    for (const QString& linha : linhas) arquivo.adiciona(linha);
    arquivo.confirma();
}

namespace {
// Bytes of file gathered before each write.
constexpr qsizetype PEDACO = 256 * 1024;
}  // namespace

GravadorLinhas::GravadorLinhas(QString caminho) : caminho_(std::move(caminho)), pedaco_(PEDACO, Qt::Uninitialized) {}

GravadorLinhas::~GravadorLinhas() = default;

void GravadorLinhas::adiciona(QStringView linha) {
    ++linhas_;
    if (linha.size() + 2 > PEDACO - usado_) {
        esvazia();
        if (linha.size() + 2 > PEDACO) {  // a line longer than the piece goes alone
            const QByteArray longa = paraWindows1252(linha.toString()) + "\r\n";
            escreveNoArquivo(arquivo_->dispositivo(), longa.constData(), longa.size(), caminho_);
            return;
        }
    }
    char* livre = codifica(linha, pedaco_.data() + usado_);
    *livre++ = '\r';
    *livre++ = '\n';
    usado_ = livre - pedaco_.constData();
}

void GravadorLinhas::esvazia() {
    if (!arquivo_) arquivo_ = std::make_unique<SubstituicaoAtomica>(caminho_);
    escreveNoArquivo(arquivo_->dispositivo(), pedaco_.constData(), usado_, caminho_);
    usado_ = 0;
}

void GravadorLinhas::confirma() {
    esvazia();
    arquivo_->confirma();
}

QStringList leArquivoTexto(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                            .arg(QDir::toNativeSeparators(caminho), motivoDoArquivo(arquivo)));
    const QByteArray bytes = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                            .arg(QDir::toNativeSeparators(caminho), motivoDoArquivo(arquivo)));
    return divideLinhas(deWindows1252(bytes));
}

}  // namespace rtl
