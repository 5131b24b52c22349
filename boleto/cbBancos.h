#pragma once
#include <vector>

#include "boleto/cbRegistro.h"

// The module's 31 bank classes: a bank with rules of its own in its own unit
// (cbBanco<number>.cpp), banks that share a check-digit rule in one unit of
// that rule (cbBancosModulo*.cpp).
namespace boleto {

TcbClasseBanco classeBanco001();
TcbClasseBanco classeBanco004();
TcbClasseBanco classeBanco021();
TcbClasseBanco classeBanco033();
TcbClasseBanco classeBanco094();
TcbClasseBanco classeBanco104();
TcbClasseBanco classeBanco133();
TcbClasseBanco classeBanco212();
TcbClasseBanco classeBanco224();
TcbClasseBanco classeBanco237();
TcbClasseBanco classeBanco246();
TcbClasseBanco classeBanco274();
TcbClasseBanco classeBanco275();
TcbClasseBanco classeBanco329();
TcbClasseBanco classeBanco341();
TcbClasseBanco classeBanco347();
TcbClasseBanco classeBanco356();
TcbClasseBanco classeBanco399();
TcbClasseBanco classeBanco409();
TcbClasseBanco classeBanco422();
TcbClasseBanco classeBanco453();
TcbClasseBanco classeBanco457();
TcbClasseBanco classeBanco479();
TcbClasseBanco classeBanco594();
TcbClasseBanco classeBanco604();
TcbClasseBanco classeBanco643();
TcbClasseBanco classeBanco653();
TcbClasseBanco classeBanco707();
TcbClasseBanco classeBanco745();
TcbClasseBanco classeBanco748();
TcbClasseBanco classeBanco756();

// All of them in the order the registry takes them at load.
std::vector<TcbClasseBanco> classesBancosDoModulo();

}  // namespace boleto
