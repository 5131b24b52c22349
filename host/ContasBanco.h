#pragma once
// The server's accounts: who may log in with which password. A login names a
// user and a password; the embedded engine's stand-in keeps only a salted
// digest of each password (PBKDF2-HMAC-SHA256) and a locked flag, in the main
// database; on a server an account is a database role, member of the ERP's
// users' role, which the server itself checks.
#include <QString>

namespace bd {
class Conexao;
}

namespace host {

// The role every account of the ERP belongs to on a server: its rights on
// the schemas (BancoHost).
inline constexpr const char* PAPEL_USUARIOS = "KAVRO_USUARIOS";

// Creates or replaces the account of `usuario` (upper-cased, as the server
// keeps unquoted names).
void defineConta(bd::Conexao& conexao, const QString& usuario, const QString& senha, bool bloqueada = false);

// The embedded engine's check of a login on a new connection: an unknown
// user or a wrong password refuse with ORA-01017, a locked account with
// ORA-28000. Records a "LOGIN" call with the user only.
void verificaLogin(bd::Conexao& conexao, const QString& usuario, const QString& senha);

}  // namespace host
