#pragma once
// A file's bytes as a test compares them.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace apoio {

// The whole file; one that cannot be read gives a text naming it, which
// matches no content a test expects.
inline QByteArray conteudo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return "(sem arquivo " + caminho.toUtf8() + ")";
    return f.readAll();
}

}  // namespace apoio
