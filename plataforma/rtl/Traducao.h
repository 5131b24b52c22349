#pragma once
// Stand-ins for the two translation components the data module holds: the
// module's language dispatcher (which of its languages is active) and the
// localizer of the grids' own texts, loaded from an INI file.
#include <QHash>
#include <QString>
#include <QStringList>

#include "plataforma/rtl/Exporta.h"

namespace rtl {

class KAVRO_API DespachanteIdiomas {
public:
    explicit DespachanteIdiomas(QStringList idiomas);
    const QStringList& idiomas() const { return idiomas_; }
    // 1-based, as the ERP numbers its languages.
    int idiomaAtivo() const { return ativo_; }
    void defineIdiomaAtivo(int idioma);  // outside 1..count keeps the first language
    QString nomeIdiomaAtivo() const;

private:
    QStringList idiomas_;
    int ativo_ = 1;
};

// The grids' texts by resource name. The file holds one section per language
// ([Portuguese (Brazil)] ... ), each with "RESOURCE=translated text" lines.
class KAVRO_API LocalizadorGrade {
public:
    // Loads `arquivo` and activates the language of index `idioma` (0-based;
    // the last one when the file has fewer). Returns false with `erro` set
    // when the file cannot be read; the localizer then stays inactive.
    bool carrega(const QString& arquivo, int idioma, QString& erro);
    bool ativo() const { return ativo_; }
    QString idioma() const { return idioma_; }
    // The translated text, or `padrao` when inactive or not translated.
    QString texto(const QString& recurso, const QString& padrao) const;

private:
    bool ativo_ = false;
    QString idioma_;
    QHash<QString, QString> textos_;
};

}  // namespace rtl
