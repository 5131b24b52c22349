#pragma once
// The server's accounts: who may log in with which password. A login names a
// user and a password; the server keeps only a salted digest of each
// password (PBKDF2-HMAC-SHA256) and a locked flag, in the main database.
#include <QString>

namespace bd {
class Conexao;
}

namespace host {

// Creates or replaces the account of `usuario` (upper-cased, as the server
// keeps unquoted names).
void defineConta(bd::Conexao& conexao, const QString& usuario, const QString& senha, bool bloqueada = false);

// The check of a login on a new connection: an unknown user or a wrong
// password refuse with ORA-01017, a locked account with ORA-28000. Records a
// "LOGIN" call with the user only.
void verificaLogin(bd::Conexao& conexao, const QString& usuario, const QString& senha);

}  // namespace host
