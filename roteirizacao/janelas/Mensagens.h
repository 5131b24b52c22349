#pragma once
// The core's messages shown in the dialog service's boxes.
#include "roteirizacao/Mensagem.h"

namespace roteirizacao {

void mostraMensagem(const Mensagem& mensagem);
// The question with "Sim" and "Não" and the icon of its kind; true for "Sim".
bool perguntaSimNao(const Mensagem& pergunta);

}  // namespace roteirizacao
