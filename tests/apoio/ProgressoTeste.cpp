/*
 * Passes a writer's messages and questions on to the dialog service with a matching icon, and
 * returns the service's answer to the writer. Kinds other than error and warning get the
 * information icon.
 */
#include "tests/apoio/ProgressoTeste.h"

#include "plataforma/ui/Dialogos.h"

namespace apoio {

namespace {

ui::Icone icone(roteirizacao::TipoMensagem tipo) {
    using roteirizacao::TipoMensagem;
    return tipo == TipoMensagem::Erro    ? ui::Icone::Erro
           : tipo == TipoMensagem::Aviso ? ui::Icone::Aviso
                                         : ui::Icone::Informacao;
}

}  // namespace

void ProgressoGravado::mensagem(roteirizacao::TipoMensagem tipo, const QString& texto) {
    ui::dialogos().mensagem(icone(tipo), texto);
}

bool ProgressoGravado::pergunta(roteirizacao::TipoMensagem tipo, const QString& texto) {
    return ui::dialogos().simNao(icone(tipo), texto);
}

}  // namespace apoio
