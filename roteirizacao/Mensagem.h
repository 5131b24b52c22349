#pragma once
// A message the work below the windows has for the user: the window shows
// it, with the icon of its kind.
#include <QString>

namespace roteirizacao {

enum class TipoMensagem { Informacao, Aviso, Erro };

struct Mensagem {
    TipoMensagem tipo = TipoMensagem::Informacao;
    QString texto;
};

}  // namespace roteirizacao
