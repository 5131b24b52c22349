#pragma once
#include <QByteArray>
#include <QString>

#include "plataforma/rtl/GravacaoAtomica.h"

// Files for the user's eyes (an answer viewed, a slip PDF) go into a folder
// only the user can enter: "kavro-<uid>" under the runtime folder
// (XDG_RUNTIME_DIR) or the temporary folder, created 0700. A folder that is a
// link, is not a folder or belongs to someone else is refused with
// rtl::Exception.
namespace rtl {

KAVRO_API QString pastaPrivada();

// Writes the file `nome` (a bare name) of the private folder as a 0600 file,
// whole or not at all, and returns its path. An earlier regular file of that
// name is replaced; a link or anything else planted under the name is refused
// and never followed.
KAVRO_API QString gravaArquivoPrivado(const QString& nome, const QByteArray& conteudo);
KAVRO_API QString gravaArquivoPrivado(const QString& nome, const EscritorArquivo& escreve);

}  // namespace rtl
