#pragma once
// The routing window's progress panel as the writers see it.
#include "roteirizacao/ProgressoExportacao.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace roteirizacao {

// The routing window's panel: pnlProgressBar, cxProgressBar, cxLblProgressBar;
// the writers' messages go to the dialog service.
class PainelProgresso : public ProgressoExportacao {
public:
    PainelProgresso(QWidget* painel, QProgressBar* barra, QLabel* rotulo);
    void maximo(int valor) override;
    void rotulo(const QString& texto) override;
    void posicao(int valor) override;
    void esconde() override;
    void mensagem(TipoMensagem tipo, const QString& texto) override;
    bool pergunta(TipoMensagem tipo, const QString& texto) override;

private:
    QWidget* painel_;
    QProgressBar* barra_;
    QLabel* rotulo_;
};

}  // namespace roteirizacao
