#pragma once
// The core's messages shown in the dialog service's boxes.
#include "roteirizacao/Mensagem.h"

namespace roteirizacao {

void MostraMensagem(const Mensagem& mensagem);
// The question with "Sim" and "Não" and the icon of its kind; true for "Sim".
bool PerguntaSimNao(const Mensagem& pergunta);

}  // namespace roteirizacao
