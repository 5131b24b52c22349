#include "boleto/cbBancos.h"

namespace boleto {

std::vector<TcbClasseBanco> ClassesBancosDoModulo() {
    return {
        ClasseBanco707(), ClasseBanco237(), ClasseBanco001(), ClasseBanco004(), ClasseBanco275(),
        ClasseBanco356(), ClasseBanco033(), ClasseBanco341(), ClasseBanco453(), ClasseBanco422(),
        ClasseBanco399(), ClasseBanco479(), ClasseBanco409(), ClasseBanco347(), ClasseBanco653(),
        ClasseBanco745(), ClasseBanco748(), ClasseBanco756(), ClasseBanco104(), ClasseBanco246(),
        ClasseBanco212(), ClasseBanco643(), ClasseBanco224(), ClasseBanco021(), ClasseBanco604(),
        ClasseBanco329(), ClasseBanco457(), ClasseBanco094(), ClasseBanco274(), ClasseBanco594(),
        ClasseBanco133(),
    };
}

}  // namespace boleto
