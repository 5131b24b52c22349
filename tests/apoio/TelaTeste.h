#pragma once
// With KAVRO_TELAS naming a folder, the walk tests leave there a picture of
// each window they show, for a person to look at.
#include <QDir>
#include <QString>
#include <QWidget>

namespace apoio {

inline void retrata(QWidget& w, const char* nome) {
    const QString pasta = qEnvironmentVariable("KAVRO_TELAS");
    if (!pasta.isEmpty()) w.grab().save(QDir(pasta).filePath(QString::fromLatin1(nome) + QStringLiteral(".png")));
}

}  // namespace apoio
