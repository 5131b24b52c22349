#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "Exporta.h"
// The private folder was declared here first; its callers keep this include.
#include "plataforma/rtl/PastaPrivada.h"

// Text files as the routers and banks exchange them: Windows-1252, one record
// a line.
namespace rtl {

// A character outside Windows-1252 becomes "?".
KAVRO_API QByteArray paraWindows1252(const QString& texto);
KAVRO_API QString deWindows1252(const QByteArray& bytes);

// Lines split on CR LF, LF or CR; a final line break ends the last line and
// opens no empty one.
KAVRO_API QStringList divideLinhas(const QString& texto);

// Builds the whole text in memory and writes it at once, replacing a file of
// that name (GravaAtomico). Every line ends with CR LF. Failures raise
// rtl::Exception with the system's reason.
class KAVRO_API ArquivoTextoSaida {
public:
    explicit ArquivoTextoSaida(QString caminho);

    void adiciona(const QString& linha) { linhas_ << linha; }
    const QStringList& linhas() const { return linhas_; }
    const QString& caminho() const { return caminho_; }
    void grava() const;

private:
    QString caminho_;
    QStringList linhas_;
};

KAVRO_API void GravaArquivoTexto(const QString& caminho, const QStringList& linhas);
// The whole file decoded from Windows-1252 and split into lines; rtl::Exception
// when it cannot be read.
KAVRO_API QStringList LeArquivoTexto(const QString& caminho);

}  // namespace rtl
