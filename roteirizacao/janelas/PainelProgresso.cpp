#include "roteirizacao/janelas/PainelProgresso.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "plataforma/ui/Progresso.h"
#include "roteirizacao/janelas/Mensagens.h"

namespace roteirizacao {

PainelProgresso::PainelProgresso(QWidget* painel, QProgressBar* barra, QLabel* rotulo)
    : painel_(painel), barra_(barra), rotulo_(rotulo) {}

void PainelProgresso::maximo(int valor) {
    barra_->setRange(0, valor);
    barra_->setValue(0);
}

void PainelProgresso::rotulo(const QString& texto) {
    rotulo_->setText(texto);
    ui::processaEventosPendentes();
}

void PainelProgresso::posicao(int valor) {
    barra_->setValue(valor);
    ui::processaEventosPendentes();
}

void PainelProgresso::esconde() { painel_->hide(); }

void PainelProgresso::mensagem(TipoMensagem tipo, const QString& texto) { mostraMensagem({tipo, texto}); }

bool PainelProgresso::pergunta(TipoMensagem tipo, const QString& texto) { return perguntaSimNao({tipo, texto}); }

}  // namespace roteirizacao
