#include "roteirizacao/janelas/Mensagens.h"

#include "plataforma/ui/Dialogos.h"

namespace roteirizacao {

void MostraMensagem(const Mensagem& m) {
    switch (m.tipo) {
        case TipoMensagem::Informacao: ui::dialogos().informacao(m.texto); break;
        case TipoMensagem::Aviso: ui::dialogos().aviso(m.texto); break;
        case TipoMensagem::Erro: ui::dialogos().erro(m.texto); break;
    }
}

}  // namespace roteirizacao
