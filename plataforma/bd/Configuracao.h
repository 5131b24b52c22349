#pragma once
// The deployment's configuration of the database, shared by the host and the
// module as the original engine shared its configuration file: where the
// database lives (for a connection the module opens by itself) and the
// application role's password. The file is an INI file at $KAVRO_CONFIG, or
// kavro/kavro.ini in the user's configuration folder; it holds a secret, so
// it is written 0600, in a folder created 0700, and its values never reach a
// log or a message.
#include <QString>

#include "plataforma/rtl/Exporta.h"

namespace bd {

struct KAVRO_API Configuracao {
    QString pastaBanco;   // [banco] pasta
    QString senhaPapel;   // [banco] senha_papel

    static QString caminhoArquivo();
    static Configuracao le();             // missing file or keys give empty values
    void grava() const;                   // rtl::Exception when it cannot write
};

}  // namespace bd
