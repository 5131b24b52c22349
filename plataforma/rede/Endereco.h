#pragma once
// Every value a caller puts into an address (a path segment, a query value,
// a form field) goes through this one routine, so a name or a document can
// never change the path or the query: RFC 3986 percent-encoding of the
// value's UTF-8 bytes, every byte outside the unreserved set encoded.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace rede {

QString codificaComponente(const QString& valor);

// scheme://host:port of an address, for messages: never its path, query or
// user information.
QString origemDe(const QUrl& url);

}  // namespace rede
