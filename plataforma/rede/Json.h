#pragma once
// JSON for the outside services: nlohmann's JSON over an insertion-ordered
// map keeps the members in the order the service wrote them and integers
// exactly (Qt's JSON objects sort keys and turn every number into a double),
// and reads an object in time linear in its members.
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "plataforma/rede/MapaOrdenado.h"

// A QString goes into a JSON value as its UTF-8 text: `corpo["nome"] = nome`.
template <>
struct nlohmann::adl_serializer<QString> {
    template <typename BasicJson>
    static void to_json(BasicJson& j, const QString& texto) {
        j = texto.toStdString();
    }
};

namespace rede {

using Json = nlohmann::basic_json<MapaOrdenado>;

// The answer parsed; rtl::Exception "Resposta JSON inválida: ..." otherwise,
// also for objects and lists nested more than 512 deep.
Json leJson(const QByteArray& texto);
Json leJson(const QString& texto);

// The compact text of a value, as sent in a request body (UTF-8).
QByteArray textoJson(const Json& valor);

// The member `nome` of an object; null when `objeto` is not an object or has
// no such member.
const Json& membroJson(const Json& objeto, const std::string& nome);

// Whether a boolean reads as text ("true" / "false") or as none, where the
// field holds a text or a number only.
enum class Booleano { semTexto, comoTexto };

// A plain value as text: a string as it is, a number as JSON writes it back
// (an integer exactly), a boolean as Booleano says; none for null, an object
// or an array.
std::optional<QString> textoDe(const Json& valor, Booleano booleano = Booleano::semTexto);

// The text of the member `nome` of an object; empty when it has none.
QString textoDoMembro(const Json& objeto, const std::string& nome, Booleano booleano = Booleano::semTexto);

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
