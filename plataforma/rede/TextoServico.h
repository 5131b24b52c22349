#pragma once
// What a service sent, as it may be shown or kept: its credentials masked
// and, where a window, a log line or a message quotes it, cut. A service's
// answer or fault text can be megabytes long (or a JSON text nested a
// hundred thousand deep): only its start is read.
#include <QString>

namespace rede {

// The values of credentials in a text (JSON members and form fields named
// uuid, password, senha, access_token, token, refresh_token, id_token)
// replaced by the fixed mask.
QString mascaraSegredos(const QString& texto);
extern const QString MASCARA;

// A service's text as a line, a window or a message quotes it: its first
// 4096 characters masked, then cut to their first 60 and "…".
QString textoDoServico(const QString& texto);

}  // namespace rede
