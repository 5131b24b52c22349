#pragma once
#include <vector>

#include "boleto/cbRegistro.h"

// The module's 31 bank classes: a bank with rules of its own in its own unit
// (cbBanco<number>.cpp), banks that share a check-digit rule in one unit of
// that rule (cbBancosModulo*.cpp).
namespace boleto {

TcbClasseBanco ClasseBanco001();
TcbClasseBanco ClasseBanco004();
TcbClasseBanco ClasseBanco021();
TcbClasseBanco ClasseBanco033();
TcbClasseBanco ClasseBanco094();
TcbClasseBanco ClasseBanco104();
TcbClasseBanco ClasseBanco133();
TcbClasseBanco ClasseBanco212();
TcbClasseBanco ClasseBanco224();
TcbClasseBanco ClasseBanco237();
TcbClasseBanco ClasseBanco246();
TcbClasseBanco ClasseBanco274();
TcbClasseBanco ClasseBanco275();
TcbClasseBanco ClasseBanco329();
TcbClasseBanco ClasseBanco341();
TcbClasseBanco ClasseBanco347();
TcbClasseBanco ClasseBanco356();
TcbClasseBanco ClasseBanco399();
TcbClasseBanco ClasseBanco409();
TcbClasseBanco ClasseBanco422();
TcbClasseBanco ClasseBanco453();
TcbClasseBanco ClasseBanco457();
TcbClasseBanco ClasseBanco479();
TcbClasseBanco ClasseBanco594();
TcbClasseBanco ClasseBanco604();
TcbClasseBanco ClasseBanco643();
TcbClasseBanco ClasseBanco653();
TcbClasseBanco ClasseBanco707();
TcbClasseBanco ClasseBanco745();
TcbClasseBanco ClasseBanco748();
TcbClasseBanco ClasseBanco756();

// All of them in the order the registry takes them at load.
std::vector<TcbClasseBanco> ClassesBancosDoModulo();

}  // namespace boleto
