#pragma once
// What the demonstration needs outside its database: each company's export
// folder and, for the orders still without a load record, an answer of its
// planner to bring back (PathFind classic, PathFind 14.6, Roadnet).
#include <QString>
#include <QStringList>

namespace host {

struct ArquivosDemonstracao {
    QString pastaExportacao;  // one folder per company below it
    QString pastaRetornos;
    QStringList retornos;  // the answer files written
};

// Under `raiz` (the demonstration's folder in the user's data folder):
// creates "exportacao/<company>" for every company whose settings name an
// export folder and points the settings at it, and writes "retornos/" anew
// from the orders as they stand. Run after semeiaDemonstracao, on the
// database's folder or server address.
ArquivosDemonstracao preparaDemonstracao(const QString& enderecoBanco, const QString& raiz);

}  // namespace host
