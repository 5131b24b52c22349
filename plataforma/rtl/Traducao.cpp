/*
 * Keeps the active language of a numbered list, and separately loads one language's texts from an
 * INI file. Loading reads the whole file, gathers its sections in file order and keeps only the
 * chosen one; lookups then fall back to the caller's default text for what is absent.
 */
#include "plataforma/rtl/Traducao.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace rtl {

DespachanteIdiomas::DespachanteIdiomas(QStringList idiomas) : idiomas_(std::move(idiomas)) {}

void DespachanteIdiomas::defineIdiomaAtivo(int idioma) {
    // The number stays at 1 even with an empty list, which is why nomeIdiomaAtivo checks for
    // emptiness before it indexes.
    ativo_ = (idioma >= 1 && idioma <= idiomas_.size()) ? idioma : 1;
}

QString DespachanteIdiomas::nomeIdiomaAtivo() const { return idiomas_.isEmpty() ? QString() : idiomas_.at(ativo_ - 1); }

bool LocalizadorGrade::carrega(const QString& arquivo, int idioma, QString& erro) {
    // The old texts go before the file is opened, so a failed reload leaves lookups on their
    // defaults, not on the previous language.
    ativo_ = false;
    textos_.clear();
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        erro = f.errorString();
        return false;
    }
    const QByteArray bruto = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        erro = f.errorString();
        return false;
    }
    // The translation files are UTF-8 when they say so, else the ANSI code page.
    QString texto;
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    texto = utf8.decode(bruto);
    // The check must follow the assignment above, which is what runs the decoding. Bytes that are
    // not valid UTF-8 make the whole file be read again as Latin-1.
    if (utf8.hasError()) texto = QString::fromLatin1(bruto);

    // A list, not a hash, because the language is chosen by the position of its section.
    QList<std::pair<QString, QHash<QString, QString>>> secoes;
    for (QString linha : texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        linha = linha.trimmed();
        if (linha.isEmpty() || linha.startsWith(u';')) continue;
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            secoes.append({linha.mid(1, linha.size() - 2), {}});
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        // Skips lines without "=", with no name before it, or ahead of the first section.
        if (igual <= 0 || secoes.isEmpty()) continue;
        // Only the name is trimmed: "OK = Sim" stores " Sim" under "OK". A repeated name keeps its
        // last value.
        secoes.last().second.insert(linha.left(igual).trimmed(), linha.mid(igual + 1));
    }
    if (secoes.isEmpty()) {
        erro = QStringLiteral("arquivo sem idiomas");
        return false;
    }
    // idioma must be 0 or more, as only the upper end is limited: with 3 sections, index 5 takes
    // section 2.
    const auto& escolhida = secoes.at(std::min<qsizetype>(idioma, secoes.size() - 1));
    idioma_ = escolhida.first;
    textos_ = escolhida.second;
    ativo_ = true;
    return true;
}

QString LocalizadorGrade::texto(const QString& recurso, const QString& padrao) const {
    if (!ativo_) return padrao;
    // A name present with an empty value gives the empty text, not padrao.
    return textos_.value(recurso, padrao);
}

}  // namespace rtl
