#pragma once
#include <QFileDevice>
#include <QString>
#include <functional>
#include <memory>

#include "Exporta.h"

class QIODevice;
class QTemporaryFile;

// Every file the module hands over is written whole or not at all: into a
// temporary file beside the target, which takes the target's name only once
// complete. A failed or interrupted write leaves the previous file (or
// nothing) in place.
namespace rtl {

enum class Substituicao {
    Substitui,       // a file of that name is replaced (a link: the link, never its target)
    NuncaSubstitui,  // a file of that name, even one that appears meanwhile, stays
};

// Writes the content onto the device it is given; may throw.
using EscritorArquivo = std::function<void(QIODevice&)>;

// Returns false, having written nothing, when the name is taken under
// NuncaSubstitui; failures raise rtl::Exception "Não foi possível gravar o
// arquivo ...". Without `permissoes`, a new file gets the user's default
// (and a replaced one keeps its own).
KAVRO_API bool gravaAtomico(const QString& caminho, const EscritorArquivo& escreve, Substituicao substituicao,
                            QFileDevice::Permissions permissoes = {});
KAVRO_API bool gravaAtomico(const QString& caminho, const QByteArray& conteudo, Substituicao substituicao,
                            QFileDevice::Permissions permissoes = {});

// gravaAtomico's replacement for a writer that cannot be one call: the file
// is open from construction and takes its name at Confirma(); destroyed
// before that, it leaves the earlier file as it was.
class KAVRO_API SubstituicaoAtomica {
public:
    explicit SubstituicaoAtomica(const QString& caminho, QFileDevice::Permissions permissoes = {});
    ~SubstituicaoAtomica();
    SubstituicaoAtomica(const SubstituicaoAtomica&) = delete;
    SubstituicaoAtomica& operator=(const SubstituicaoAtomica&) = delete;

    QIODevice& dispositivo();
    const QString& caminho() const { return caminho_; }
    void confirma();

private:
    QString caminho_;
    QFileDevice::Permissions permissoes_;
    std::unique_ptr<QTemporaryFile> arquivo_;
};

// Writes the bytes onto a device gravaAtomico gave, raising the same failure
// for the file `caminho` when the device takes fewer.
KAVRO_API void escreveNoArquivo(QIODevice& destino, const char* dados, qint64 tamanho, const QString& caminho);

}  // namespace rtl
