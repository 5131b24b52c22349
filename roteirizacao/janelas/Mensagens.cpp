#include "roteirizacao/janelas/Mensagens.h"

#include "plataforma/ui/Dialogos.h"

namespace roteirizacao {

void mostraMensagem(const Mensagem& m) {
    switch (m.tipo) {
        case TipoMensagem::Informacao: ui::dialogos().informacao(m.texto); break;
        case TipoMensagem::Aviso: ui::dialogos().aviso(m.texto); break;
        case TipoMensagem::Erro: ui::dialogos().erro(m.texto); break;
    }
}

bool perguntaSimNao(const Mensagem& m) {
    const ui::Icone icone = m.tipo == TipoMensagem::Erro    ? ui::Icone::Erro
                            : m.tipo == TipoMensagem::Aviso ? ui::Icone::Aviso
                                                            : ui::Icone::Informacao;
    return ui::dialogos().simNao(icone, m.texto);
}

}  // namespace roteirizacao
