#pragma once
#include <QImage>
#include <QString>

namespace boleto {

class TcbTitulo;

// A slip's 44-digit bar code (interbank layout), its digitable line and its
// Interleaved 2 of 5 picture.
class TcbCobCodBar {
public:
    QString Codigo;

    // Five groups: 5.5, 5.6, 5.6 with their modulo-10 digits, the general
    // check digit, then factor and amount (54 characters).
    QString LinhaDigitavel() const;
    // 50 pixels high, 1 pixel a narrow element and 3 a wide one, drawn from
    // the left edge; a code that is not all digits shows the word "Erro".
    QImage Imagem() const;

    // Element widths: narrow and wide, in pixels, and the picture's height.
    static constexpr int LarguraFina = 1;
    static constexpr int LarguraLarga = 3;
    static constexpr int Altura = 50;

private:
    // "0" narrow and "1" wide elements, bars and spaces alternating, with the
    // start and stop patterns; "Erro" when the code has a non-digit.
    QString CodificaI25() const;
};

// The bank field of a title's bar code; titles of bank 229 carry 237.
QString codigoBancoDoTitulo(const TcbTitulo& ATitulo);

}  // namespace boleto
