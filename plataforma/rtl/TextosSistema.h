#pragma once
#include <QString>

#include "Exporta.h"

class QFileDevice;

// The system's own texts in the users' language: the reason of a failed file
// operation, and Qt's translations of its dialogs and messages.
namespace rtl {

// The reason the system gave (its strerror text) in Portuguese for the
// common cases: no such file or folder, no permission, disk full, read-only
// disk; any other text as it came.
KAVRO_API QString motivoEmPortugues(const QString& motivo);
// The error of a file that failed, so translated.
KAVRO_API QString motivoDoArquivo(const QFileDevice& arquivo);

// Installs Qt's own Brazilian Portuguese translations (the Debian package's
// qtbase_pt_BR) on the running application, once per application: buttons
// and columns of Qt's dialogs, its file errors. False when the files are
// missing; the texts then stay in English.
KAVRO_API bool carregaTraducoesQt();

}  // namespace rtl
