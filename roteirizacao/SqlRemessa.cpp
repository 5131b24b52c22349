/*
 * Builds SQL fragments by filling text templates; with casas 2 the format becomes '%.2f', and
 * expressao appears twice in the result.
 */
#include "roteirizacao/SqlRemessa.h"

namespace roteirizacao {

QString textoDecimal(const QString& expressao, int casas) {
    return QStringLiteral("CASE WHEN (%1) IS NULL THEN NULL ELSE PRINTF('%.%2f', %1) END").arg(expressao).arg(casas);
}

QString naClausulaIn(const QString& coluna, int chave) {
    return QStringLiteral("%1 IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = %2)")
        .arg(coluna)
        .arg(chave);
}

}  // namespace roteirizacao
