#pragma once
#include <QString>
#include <QStringList>
#include <ostream>

// Qt texts in test failures as text, not as lists of bytes.
inline void PrintTo(const QString& texto, std::ostream* saida) { *saida << '"' << texto.toStdString() << '"'; }
inline void PrintTo(const QStringList& textos, std::ostream* saida) {
    *saida << '{';
    for (qsizetype i = 0; i < textos.size(); ++i) *saida << (i ? ", \"" : "\"") << textos[i].toStdString() << '"';
    *saida << '}';
}
