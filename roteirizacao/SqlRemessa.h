#pragma once
// Pieces of the remittance queries' SQL.
#include <QString>

namespace roteirizacao {

// The number `expressao` as text with `casas` decimals and a decimal point
// (Oracle's "FM9999999999999D00"); null stays null.
QString textoDecimal(const QString& expressao, int casas);

// The condition every remittance query puts on its rows: the value is one of
// the keys stored under `chave` of the IN-list table.
QString naClausulaIn(const QString& coluna, int chave);

}  // namespace roteirizacao
