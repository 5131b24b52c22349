#pragma once
// JSON for the outside services: nlohmann's JSON over an insertion-ordered
// map keeps the members in the order the service wrote them and integers
// exactly (Qt's JSON objects sort keys and turn every number into a double),
// and reads an object in time linear in its members.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include "plataforma/rede/MapaOrdenado.h"

namespace rede {

using Json = nlohmann::basic_json<MapaOrdenado>;

// The answer parsed; rtl::Exception "Resposta JSON inválida: ..." otherwise,
// also for objects and lists nested more than 512 deep.
Json leJson(const QByteArray& texto);
Json leJson(const QString& texto);

// The compact text of a value, as sent in a request body (UTF-8).
QByteArray textoJson(const Json& valor);

// The text of the first field named `nome` in the JSON text: depth-first in
// the order of the text, names trimmed and compared without regard to case,
// an array searched in its first element when that is an object, a nested
// match ending the search only when it is not empty. Strings without their
// quotes, booleans "true"/"false", null "", numbers exactly as the text wrote
// them. Empty when there is no such field, the text is not JSON or its top
// level is not an object. With arrayIlegivelFalha, an array met before the
// field that is empty or whose first element is not an object makes the
// whole text unreadable (empty), as a reader that takes the first element as
// an object fails there.
QString campoJson(const QByteArray& texto, const QString& nome, bool arrayIlegivelFalha = false);
QString campoJson(const QString& texto, const QString& nome, bool arrayIlegivelFalha = false);

}  // namespace rede
