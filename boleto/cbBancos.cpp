/*
 * Collects the descriptions of the module's banks into one list by calling each bank's function. A
 * new bank needs its call here as well as its declaration in the header, or the list goes out
 * without it.
 */
#include "boleto/cbBancos.h"

namespace boleto {

std::vector<TcbClasseBanco> classesBancosDoModulo() {
    return {
        classeBanco707(), classeBanco237(), classeBanco001(), classeBanco004(), classeBanco275(), classeBanco356(),
        classeBanco033(), classeBanco341(), classeBanco453(), classeBanco422(), classeBanco399(), classeBanco479(),
        classeBanco409(), classeBanco347(), classeBanco653(), classeBanco745(), classeBanco748(), classeBanco756(),
        classeBanco104(), classeBanco246(), classeBanco212(), classeBanco643(), classeBanco224(), classeBanco021(),
        classeBanco604(), classeBanco329(), classeBanco457(), classeBanco094(), classeBanco274(), classeBanco594(),
        classeBanco133(),
    };
}

}  // namespace boleto
