#include "boleto/cbTexto.h"

#include <algorithm>
#include <vector>

#include "plataforma/rtl/CampoFixo.h"
#include "plataforma/rtl/FormatSettings.h"

namespace boleto {

namespace {

bool digitoOuLetraAscii(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Printable ASCII stays (but '?'); accented Latin-1 capitals fold to their
// letter; everything else becomes a blank.
QChar caractereDeCampo(QChar c) {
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

QString AjustaTexto(const QString& Texto, int Tamanho, bool AlinharEsquerda, QChar Preenchimento) {
    if (Tamanho <= 0) return {};
    if (!digitoOuLetraAscii(Preenchimento)) Preenchimento = u' ';
    QString texto = semBrancosNasPontas(Texto.toUpper());
    for (QChar& c : texto) c = caractereDeCampo(c);
    // Left-aligned fields keep their start, right-aligned ones their end.
    return rtl::campoFixo(texto, Tamanho, AlinharEsquerda ? rtl::Alinhamento::Esquerda : rtl::Alinhamento::Direita,
                          Preenchimento, AlinharEsquerda ? rtl::Corte::Fim : rtl::Corte::Inicio)
        .toUpper();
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
    case '0': case 'L': case 'A': case 'C':
        opcional = false;
        return true;
    case '9': case '#': case 'l': case 'a': case 'c':
        opcional = true;
        return true;
    default:
        return false;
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
        if (c == u'!' && i == 0) { brancosNaFrente = true; continue; }
        if (c == u'<' && i + 1 < corpo.size() && corpo[i + 1] == u'>') { caixa = Caixa::Nenhuma; ++i; continue; }
        if (c == u'>') { caixa = Caixa::Alta; continue; }
        if (c == u'<') { caixa = Caixa::Baixa; continue; }
        PosicaoMascara p;
        p.caixa = caixa;
        if (c == u'\\' && i + 1 < corpo.size()) p.literal = corpo[++i];
        else if (posicaoDeEntrada(c, p.opcional)) p.entrada = true;
        else if (c == u'/') p.literal = rtl::FormatSettings().DateSeparator;
        else if (c == u':') p.literal = rtl::FormatSettings().TimeSeparator;
        else if (c == u'_') p.literal = u' ';
        else p.literal = c;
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
        if (!consome(p)) { resultado += p.literal; continue; }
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
