#pragma once
// The core's messages shown in the dialog service's boxes.
#include "roteirizacao/Mensagem.h"

namespace roteirizacao {

void MostraMensagem(const Mensagem& mensagem);

}  // namespace roteirizacao
