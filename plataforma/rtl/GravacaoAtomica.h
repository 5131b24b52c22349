#pragma once
#include <QFileDevice>
#include <QString>
#include <functional>

#include "Exporta.h"

class QIODevice;

// Every file the module hands over is written whole or not at all: into a
// temporary file beside the target, which takes the target's name only once
// complete. A failed or interrupted write leaves the previous file (or
// nothing) in place.
namespace rtl {

enum class Substituicao {
    Substitui,       // a file of that name is replaced
    NuncaSubstitui,  // a file of that name, even one that appears meanwhile, stays
};

// Writes the content onto the device it is given; may throw.
using EscritorArquivo = std::function<void(QIODevice&)>;

// Returns false, having written nothing, when the name is taken under
// NuncaSubstitui; failures raise rtl::Exception "Não foi possível gravar o
// arquivo ...". Without `permissoes`, a new file gets the user's default
// (and a replaced one keeps its own).
KAVRO_API bool GravaAtomico(const QString& caminho, const EscritorArquivo& escreve, Substituicao substituicao,
                            QFileDevice::Permissions permissoes = {});
KAVRO_API bool GravaAtomico(const QString& caminho, const QByteArray& conteudo, Substituicao substituicao,
                            QFileDevice::Permissions permissoes = {});

}  // namespace rtl
