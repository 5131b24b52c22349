/*
 * Encodes values for use inside an address and reduces an address to its origin for messages.
 */
#include "plataforma/rede/Endereco.h"

#include <QUrl>

namespace rede {

QString codificaComponente(const QString& valor) {
    // toPercentEncoding keeps exactly ALPHA, DIGIT, "-", ".", "_" and "~".
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

QString origemDe(const QUrl& url) {
    QString origem = url.scheme() + QStringLiteral("://") + url.host();
    // QUrl gives -1 when the address names no port.
    if (url.port() != -1) origem += QLatin1Char(':') + QString::number(url.port());
    return origem;
}

}  // namespace rede
