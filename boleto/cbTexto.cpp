#include "boleto/cbTexto.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "plataforma/rtl/CampoFixo.h"
#include "plataforma/rtl/FormatSettings.h"

namespace boleto {

namespace {

constexpr bool digitoOuLetraAscii(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Printable ASCII stays (but '?'); accented Latin-1 capitals fold to their
// letter; everything else becomes a blank.
constexpr QChar caractereDeCampo(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 32 && u <= 126) return u == '?' ? QChar(u' ') : c;
    if (u >= 192 && u <= 196) return u'A';
    if (u == 199) return u'C';
    if (u >= 200 && u <= 203) return u'E';
    if (u >= 204 && u <= 207) return u'I';
    if (u == 209) return u'N';
    if (u >= 210 && u <= 214) return u'O';
    if (u >= 217 && u <= 220) return u'U';
    return u' ';
}

QString semBrancosNasPontas(const QString& s) {
    int ini = 0, fim = s.size();
    while (ini < fim && s[ini].unicode() <= ' ') ++ini;
    while (fim > ini && s[fim - 1].unicode() <= ' ') --fim;
    return s.mid(ini, fim - ini);
}

}  // namespace

namespace {

// A character of the field when the text is Latin-1 without 'ß' (the one
// whose capital is two letters): its capital through caractereDeCampo. -1
// for any other character, which takes the general path.
constexpr int campoLatin1(char16_t u) {
    if (u >= 'a' && u <= 'z') return u - 32;
    if (u < 0x80) return caractereDeCampo(QChar(u)).unicode();
    if (u > 0xFF || u == 0xDF) return -1;
    const char16_t capital = u >= 0xE0 && u != 0xF7 && u != 0xFF ? char16_t(u - 0x20) : u;
    return caractereDeCampo(QChar(capital)).unicode();
}

struct TabelaLatin1 {
    int16_t v[256];
    constexpr TabelaLatin1() : v() {
        for (int c = 0; c < 256; ++c) v[c] = static_cast<int16_t>(campoLatin1(char16_t(c)));
    }
};
constexpr TabelaLatin1 LATIN1;

// The general path: any capital, however many letters it has.
void ajustaGeral(QStringView Texto, int Tamanho, bool AlinharEsquerda, QChar Preenchimento, QChar* destino) {
    QString texto = semBrancosNasPontas(Texto.toString().toUpper());
    for (QChar& c : texto) c = caractereDeCampo(c);
    // Left-aligned fields keep their start, right-aligned ones their end.
    const QString campo =
        rtl::campoFixo(texto, Tamanho, AlinharEsquerda ? rtl::Alinhamento::Esquerda : rtl::Alinhamento::Direita,
                       Preenchimento, AlinharEsquerda ? rtl::Corte::Fim : rtl::Corte::Inicio)
            .toUpper();
    std::copy_n(campo.constData(), Tamanho, destino);
}

}  // namespace

void ajustaTextoEm(QStringView Texto, int Tamanho, bool AlinharEsquerda, QChar Preenchimento, QChar* destino) {
    if (Tamanho <= 0) return;
    if (!digitoOuLetraAscii(Preenchimento)) Preenchimento = u' ';
    Preenchimento = Preenchimento.toUpper();
    const char16_t* c = reinterpret_cast<const char16_t*>(Texto.data());
    qsizetype ini = 0, fim = Texto.size();
    for (qsizetype i = 0; i < fim; ++i)
        if (c[i] > 0xFF || LATIN1.v[c[i]] < 0)
            return ajustaGeral(Texto, Tamanho, AlinharEsquerda, Preenchimento, destino);
    // Capitals of Latin-1 keep which characters are blanks or controls, so
    // the ends are trimmed before the change.
    while (ini < fim && c[ini] <= ' ') ++ini;
    while (fim > ini && c[fim - 1] <= ' ') --fim;
    const qsizetype tamanho = fim - ini;
    qsizetype falta = Tamanho - tamanho;
    if (falta < 0) {
        if (!AlinharEsquerda) ini -= falta;  // the end is kept
        falta = 0;
    }
    if (!AlinharEsquerda) destino = std::fill_n(destino, falta, Preenchimento);
    for (qsizetype i = ini, n = std::min<qsizetype>(tamanho, Tamanho); n > 0; ++i, --n)
        *destino++ = QChar(char16_t(LATIN1.v[c[i]]));
    if (AlinharEsquerda) std::fill_n(destino, falta, Preenchimento);
}

QString AjustaTexto(const QString& Texto, int Tamanho, bool AlinharEsquerda, QChar Preenchimento) {
    if (Tamanho <= 0) return {};
    QString campo(Tamanho, Qt::Uninitialized);
    ajustaTextoEm(Texto, Tamanho, AlinharEsquerda, Preenchimento, campo.data());
    return campo;
}

namespace {

enum class Caixa { Nenhuma, Alta, Baixa };

struct PosicaoMascara {
    bool entrada = false;
    bool opcional = false;
    QChar literal;
    Caixa caixa = Caixa::Nenhuma;
};

// Input positions; the lower-case ones, '9' and '#' may stay empty.
bool posicaoDeEntrada(QChar c, bool& opcional) {
    switch (c.unicode()) {
        case '0':
        case 'L':
        case 'A':
        case 'C': opcional = false; return true;
        case '9':
        case '#':
        case 'l':
        case 'a':
        case 'c': opcional = true; return true;
        default: return false;
    }
}

// Splits "body;save;blank" at the separators that are not quoted by '\'.
QStringList camposDaMascara(const QString& mascara) {
    QStringList campos{QString()};
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        if (c == u'\\' && i + 1 < mascara.size()) {
            campos.last() += c;
            campos.last() += mascara[++i];
        } else if (c == u';' && campos.size() < 3) {
            campos.append(QString());
        } else {
            campos.last() += c;
        }
    }
    return campos;
}

}  // namespace

QString AplicaMascara(const QString& Mascara, const QString& Texto) {
    const QStringList campos = camposDaMascara(Mascara);
    const QString corpo = campos[0];
    const bool salvaLiterais = campos.size() < 2 || campos[1].trimmed() != "0";
    const QChar branco = campos.size() >= 3 && !campos[2].isEmpty() ? campos[2][0] : QChar(u'_');

    bool brancosNaFrente = false;
    Caixa caixa = Caixa::Nenhuma;
    std::vector<PosicaoMascara> posicoes;
    for (int i = 0; i < corpo.size(); ++i) {
        const QChar c = corpo[i];
        if (c == u'!' && i == 0) {
            brancosNaFrente = true;
            continue;
        }
        if (c == u'<' && i + 1 < corpo.size() && corpo[i + 1] == u'>') {
            caixa = Caixa::Nenhuma;
            ++i;
            continue;
        }
        if (c == u'>') {
            caixa = Caixa::Alta;
            continue;
        }
        if (c == u'<') {
            caixa = Caixa::Baixa;
            continue;
        }
        PosicaoMascara p;
        p.caixa = caixa;
        if (c == u'\\' && i + 1 < corpo.size())
            p.literal = corpo[++i];
        else if (posicaoDeEntrada(c, p.opcional))
            p.entrada = true;
        else if (c == u'/')
            p.literal = rtl::FormatSettings().DateSeparator;
        else if (c == u':')
            p.literal = rtl::FormatSettings().TimeSeparator;
        else if (c == u'_')
            p.literal = u' ';
        else
            p.literal = c;
        posicoes.push_back(p);
    }

    // The positions that take a character of the text: all of them when the
    // text carries the literals, the input positions otherwise. Those the
    // text does not reach stay blank: with '!' the leading optional ones
    // first, the last positions otherwise.
    auto consome = [&](const PosicaoMascara& p) { return salvaLiterais || p.entrada; };
    int vagas = 0;
    for (const auto& p : posicoes) vagas += consome(p) ? 1 : 0;
    const int n = Texto.size();
    int brancosAdiante = 0;
    if (brancosNaFrente && n < vagas) {
        int opcionais = 0;
        for (const auto& p : posicoes) opcionais += consome(p) && p.entrada && p.opcional ? 1 : 0;
        brancosAdiante = std::min(vagas - n, opcionais);
    }

    QString resultado;
    int proximo = 0;
    for (const auto& p : posicoes) {
        if (!consome(p)) {
            resultado += p.literal;
            continue;
        }
        QChar c;
        if (p.entrada && p.opcional && brancosAdiante > 0) {
            --brancosAdiante;
            c = branco;
        } else if (proximo < n) {
            c = p.entrada ? Texto[proximo] : p.literal;
            ++proximo;
        } else {
            c = p.entrada ? branco : p.literal;
        }
        if (p.entrada && p.caixa == Caixa::Alta) c = c.toUpper();
        if (p.entrada && p.caixa == Caixa::Baixa) c = c.toLower();
        resultado += c;
    }
    // What the mask has no room for follows it.
    if (proximo < n) resultado += Texto.mid(proximo);
    return resultado;
}

QString RemoveZerosEsquerda(const QString& Texto) {
    for (int i = 0; i < Texto.size(); ++i) {
        const char16_t u = Texto[i].unicode();
        if (u == '-' || (u >= '1' && u <= '9')) return Texto.mid(i);
    }
    return {};
}

}  // namespace boleto
