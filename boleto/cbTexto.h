#pragma once
#include <QChar>
#include <QString>

// Text routines every fixed-width field of the slip component goes through:
// bar codes, slip texts and bank files.
namespace boleto {

// A field of exactly `Tamanho` characters: upper-cased, trimmed, accents
// folded to plain letters and anything outside printable ASCII (and '?') made
// a blank. Left-aligned keeps the first characters and pads on the right;
// right-aligned pads on the left and keeps the last ones. A fill character
// that is not a digit or an ASCII letter pads with blanks.
QString AjustaTexto(const QString& Texto, int Tamanho, bool AlinharEsquerda, QChar Preenchimento);
// The same field written over the `Tamanho` characters at `destino` (none
// when Tamanho is below one): bank files build their records field by field
// without a text per field.
void ajustaTextoEm(QStringView Texto, int Tamanho, bool AlinharEsquerda, QChar Preenchimento, QChar* destino);

// The text through an edit mask: "mask;save literals;blank". Input positions
// are 0 L A C (required) and 9 # l a c (optional); '\' makes the next
// character a literal; '>' and '<' switch to upper and lower case ("<>" back
// to none). Without saved literals the text carries only the input
// characters. Positions the text does not reach show the blank character: the
// last ones, or with a leading '!' the leading optional ones.
QString AplicaMascara(const QString& Mascara, const QString& Texto);

// The text from its first "-" or digit 1 to 9 on; empty when it has none.
QString RemoveZerosEsquerda(const QString& Texto);

}  // namespace boleto
