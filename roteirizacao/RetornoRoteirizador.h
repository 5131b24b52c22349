#pragma once
// The work on a route return behind the "Roteirizados" list's buttons:
// undoing an imported return and writing its stored answer for viewing.
#include <QString>
#include <optional>

#include "plataforma/rtl/Variant.h"

namespace roteirizacao {

// Runs the host's undo of the return in one transaction. The procedure's
// refusal raises nothing: whether the return is still there tells.
void desfazRetornoImportado(const rtl::Variant& idRetorno);

// The name the viewed answer gets in the private folder: the stored name
// without any folder part.
QString nomeArquivoVisualizado(const QString& nomeArmazenado);
// The answer stored with the return (Windows-1252, as the router wrote it),
// written in UTF-8 into the user's private folder under
// nomeArquivoVisualizado; the file's path, none when the return has no
// stored answer.
std::optional<QString> gravaArquivoVisualizado(qint64 idRetorno, const QString& nomeArmazenado);

}  // namespace roteirizacao
