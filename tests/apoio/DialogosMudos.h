#pragma once
// A dialog service that shows nothing and answers yes: for programs that run
// the module's flows with nobody at the screen (benchmarks, console helpers).
#include "plataforma/ui/Dialogos.h"

namespace apoio {

class DialogosMudos : public ui::Dialogos {
public:
    void mostraPrevia(QDialog&) override {}
    bool abreComProgramaAssociado(const QString&) override { return false; }

protected:
    void mostraMensagem(ui::Icone, const QString&, const QString&) override {}
    bool perguntaSimNao(ui::Icone, const QString&, const QString&) override { return true; }
    bool perguntaOkCancela(ui::Icone, const QString&, const QString&) override { return true; }
    EscolhaArquivo escolheArquivo(ModoArquivo, const QString&, const QList<ui::FiltroArquivo>&,
                                  const QString&) override {
        return {};
    }
};

}  // namespace apoio
