#pragma once
// The deployment's configuration of the database, shared by the host and the
// module as the original engine shared its configuration file: which engine
// and where the database lives (for a connection the module opens by
// itself), the server's login and the application role's password. The file
// is an INI file at $KAVRO_CONFIG, or kavro/kavro.ini in the user's
// configuration folder; it holds secrets, so it is written 0600, in a folder
// created 0700, and its secrets never reach a log or a message.
#include <QString>

#include "plataforma/rtl/Exporta.h"

namespace bd {

struct KAVRO_API Configuracao {
    QString motor;       // [banco] motor: sqlite (the default) or postgresql
    QString pastaBanco;  // [banco] pasta: the SQLite files' folder
    QString servidor;    // [banco] servidor: the server's host name or address, or its Unix socket folder
    int porta = 0;       // [banco] porta (the server's default when 0)
    QString base;        // [banco] base: the server's database
    QString usuario;     // [banco] usuario: the role the host logs in as
    QString senhaBanco;  // [banco] senha: its password (empty: libpq's ~/.pgpass)
    QString senhaPapel;  // [banco] senha_papel

    bool servidorPostgres() const;
    // The folder, or the server's address ("postgresql://..."), never with
    // the password.
    QString endereco() const;

    static QString caminhoArquivo();
    // Missing file or keys give empty values; a file with a password that
    // group or others may read is refused (rtl::Exception).
    static Configuracao le();
    void grava() const;  // rtl::Exception when it cannot write
};

}  // namespace bd
