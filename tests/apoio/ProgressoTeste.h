#pragma once
// A writer's progress as a test sees it: what the panel was told, and the
// messages shown through the dialog service as the routing window's panel
// shows them, so a test asserts their exact texts on DialogosRoteiro.
#include <QStringList>

#include "roteirizacao/ProgressoExportacao.h"

namespace apoio {

class ProgressoGravado : public roteirizacao::ProgressoExportacao {
public:
    void maximo(int valor) override { maximoAtual = valor; }
    void rotulo(const QString& texto) override { rotulos << texto; }
    void posicao(int valor) override { ultimaPosicao = valor; }
    void esconde() override { escondido = true; }
    void mensagem(roteirizacao::TipoMensagem tipo, const QString& texto) override;
    bool pergunta(roteirizacao::TipoMensagem tipo, const QString& texto) override;

    int maximoAtual = -1;
    int ultimaPosicao = -1;
    QStringList rotulos;
    bool escondido = false;
};

}  // namespace apoio
