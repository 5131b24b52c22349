#include "tests/apoio/ProgressoTeste.h"

#include "plataforma/ui/Dialogos.h"

namespace apoio {

void ProgressoGravado::mensagem(roteirizacao::TipoMensagem tipo, const QString& texto) {
    using roteirizacao::TipoMensagem;
    ui::dialogos().mensagem(tipo == TipoMensagem::Erro    ? ui::Icone::Erro
                            : tipo == TipoMensagem::Aviso ? ui::Icone::Aviso
                                                          : ui::Icone::Informacao,
                            texto);
}

}  // namespace apoio
