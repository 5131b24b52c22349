#pragma once
#include <QByteArray>
#include <QString>

namespace planilha {

// A compound file (version 3, 512-byte sectors) holding one stream under the
// root storage: the container of an Excel 97 workbook.
QByteArray arquivoComposto(const QString& nomeFluxo, const QByteArray& fluxo);

}  // namespace planilha
