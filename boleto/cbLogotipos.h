#pragma once
#include <QImage>
#include <QString>

// The pictures in the bank-logo boxes of the slip layouts. They are our own
// drawings (the bank's code on a coloured tile and its short name), not the
// banks' artwork; one picture per bank, the same in every band.
namespace boleto {

// Size of a logo box on the layouts, in pixels at 96 dpi.
inline constexpr int LarguraLogotipo = 132;
inline constexpr int AlturaLogotipo = 32;

// The picture of the bank with that three-digit code; a null image for a
// code the layouts have no logo for. Drawn once per bank, then shared.
QImage logotipoBanco(const QString& codigo);

}  // namespace boleto
