#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

// Qt texts in test failures as text, not as lists of bytes.
inline void PrintTo(const QString& texto, std::ostream* saida) { *saida << '"' << texto.toStdString() << '"'; }
inline void PrintTo(const QStringList& textos, std::ostream* saida) {
    *saida << '{';
    for (qsizetype i = 0; i < textos.size(); ++i) *saida << (i ? ", \"" : "\"") << textos[i].toStdString() << '"';
    *saida << '}';
}

namespace apoio {

// Qt texts and bytes as the standard strings GoogleTest's matchers take.
inline std::string s(const QString& t) { return t.toStdString(); }
inline std::string s(const QByteArray& t) { return t.toStdString(); }

}  // namespace apoio
