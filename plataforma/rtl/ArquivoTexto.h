#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "Exporta.h"
// The private folder was declared here first; its callers keep this include.
#include "plataforma/rtl/PastaPrivada.h"

// Text files as the routers and banks exchange them: Windows-1252, one record
// a line.
namespace rtl {

// A character outside Windows-1252 becomes "?".
KAVRO_API QByteArray paraWindows1252(const QString& texto);
// The same bytes appended to `destino`, without a text of their own.
KAVRO_API void acrescentaWindows1252(QByteArray& destino, QStringView texto);
KAVRO_API QString deWindows1252(QByteArrayView bytes);

// Lines split on CR LF, LF or CR; a final line break ends the last line and
// opens no empty one.
KAVRO_API QStringList divideLinhas(const QString& texto);
// The lines of a file's bytes, by the same rule, seen in place: a reader
// decodes each when it needs it instead of holding the whole text.
KAVRO_API QList<QByteArrayView> divideLinhasBytes(QByteArrayView bytes);

// Builds the whole text in memory and writes it at once, replacing a file of
// that name (gravaAtomico). Every line ends with CR LF. Failures raise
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

KAVRO_API void gravaArquivoTexto(const QString& caminho, const QStringList& linhas);

class SubstituicaoAtomica;

// A text file written line by line as the lines are made, for files too
// large to hold whole: each line is encoded at once into a piece of the
// file. The file is opened when the first piece is full (or at Confirma)
// and takes its name only at Confirma; a writer destroyed before leaves the
// earlier file, or none, as it was. Failures raise rtl::Exception with the
// system's reason.
class KAVRO_API GravadorLinhas {
public:
    explicit GravadorLinhas(QString caminho);
    ~GravadorLinhas();
    GravadorLinhas(const GravadorLinhas&) = delete;
    GravadorLinhas& operator=(const GravadorLinhas&) = delete;

    void adiciona(QStringView linha);
    GravadorLinhas& operator<<(const QString& linha) {
        adiciona(linha);
        return *this;
    }
    // Lines added so far.
    qsizetype size() const { return linhas_; }
    void confirma();

private:
    void esvazia();

    QString caminho_;
    QByteArray pedaco_;
    qsizetype usado_ = 0;
    qsizetype linhas_ = 0;
    std::unique_ptr<SubstituicaoAtomica> arquivo_;
};
// The whole file decoded from Windows-1252 and split into lines; rtl::Exception
// when it cannot be read.
KAVRO_API QStringList leArquivoTexto(const QString& caminho);

}  // namespace rtl
