/*
 * Fits a text to a width: a longer text is cut or kept whole, one of the exact width is returned
 * as it is, and a shorter one is padded.
 */
#include "plataforma/rtl/CampoFixo.h"

#include <algorithm>

namespace rtl {

QString campoFixo(const QString& texto, int largura, Alinhamento alinhamento, QChar preenchimento, Corte corte) {
    const qsizetype tamanho = largura < 0 ? 0 : largura;
    if (texto.size() > tamanho) {
        switch (corte) {
            case Corte::Nenhum: return texto;
            case Corte::Fim: return texto.left(tamanho);
            case Corte::Inicio: return texto.right(tamanho);
        }
    }
    // Each Corte case returns, so falta is never negative here.
    const qsizetype falta = tamanho - texto.size();
    if (falta == 0) return texto;
    // One allocation: these fields are written by the hundred thousand.
    QString campo(tamanho, Qt::Uninitialized);
    QChar* destino = campo.data();
    if (alinhamento == Alinhamento::Direita) {
        // "42" right-aligned in five places of "0" has falta 3 and gives "00042".
        std::fill_n(destino, falta, preenchimento);
        std::copy_n(texto.constData(), texto.size(), destino + falta);
    } else {
        std::copy_n(texto.constData(), texto.size(), destino);
        std::fill_n(destino + texto.size(), falta, preenchimento);
    }
    return campo;
}

}  // namespace rtl
