#pragma once
#include <QString>

#include "Exporta.h"

// Fixed-width fields of the record files that routers and banks exchange.
namespace rtl {

enum class Alinhamento { Esquerda, Direita };

// Which end loses the characters beyond the width.
enum class Corte {
    Nenhum,  // a longer text stays whole
    Fim,     // the start is kept
    Inicio,  // the end is kept
};

// `texto` placed in a field of `largura` characters: aligned, the rest filled
// with `preenchimento`, a longer text cut as `corte` says. A width below one
// pads nothing and, when cutting, leaves an empty field.
KAVRO_API QString campoFixo(const QString& texto, int largura, Alinhamento alinhamento, QChar preenchimento,
                            Corte corte);

}  // namespace rtl
