#pragma once
// Where a router file writer reports how far it got and what the user is
// told.
#include <QString>

#include "roteirizacao/Mensagem.h"

namespace roteirizacao {

// The routing window's progress panel, which shows the messages in its
// boxes (a file written, the error that stopped the writer), or whatever a
// test puts in its place. No writer opens a box of its own.
class ProgressoExportacao {
public:
    virtual ~ProgressoExportacao() = default;
    // The bar's maximum and its position back at 0.
    virtual void maximo(int valor) = 0;
    virtual void rotulo(const QString& texto) = 0;
    // The position; the windows repaint.
    virtual void posicao(int valor) = 0;
    virtual void esconde() = 0;
    virtual void mensagem(TipoMensagem tipo, const QString& texto) = 0;
    // A question with "Sim" and "Não" and the kind's icon; true for "Sim".
    // With no one to ask the answer is "Não", which keeps what exists.
    virtual bool pergunta(TipoMensagem, const QString&) { return false; }
};

}  // namespace roteirizacao
