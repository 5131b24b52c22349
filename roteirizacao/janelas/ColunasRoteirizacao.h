#pragma once
// The grid columns of the routing window's lists, named by field.
#include "plataforma/ui/ModeloGrade.h"

namespace roteirizacao::colunas {

inline ui::ColunaGrade coluna(const char* campo, const char* titulo, int largura = 0, const char* formato = "") {
    ui::ColunaGrade c;
    c.campo = QString::fromLatin1(campo);
    c.titulo = QString::fromUtf8(titulo);
    c.formato = QString::fromLatin1(formato);
    c.largura = largura;
    return c;
}

// The tick column: SELECIONADO, kept in the list's memory.
inline ui::ColunaGrade marcacao() {
    ui::ColunaGrade c;
    c.campo = QStringLiteral("SELECIONADO");
    c.marcacao = true;
    return c;
}

}  // namespace roteirizacao::colunas
