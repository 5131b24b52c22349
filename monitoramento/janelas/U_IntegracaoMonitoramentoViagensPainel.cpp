// The operations panel's handlers of the trip-monitoring window.
#include <QPushButton>

#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/Guarda.h"
#include "ui_U_IntegracaoMonitoramentoViagens.h"

using monitoramento::BotaoPainel;

// Called once, at the end of the constructor.
void TF_IntegracaoMonitoramentoViagens::conectaPainel() {
    ui::conecta(ui_->btn_Envia, &QPushButton::clicked, this, &TF_IntegracaoMonitoramentoViagens::btn_EnviaClick);
    ui::conecta(ui_->btnCorrige, &QPushButton::clicked, this, &TF_IntegracaoMonitoramentoViagens::btnCorrigeClick);
    ui::conecta(ui_->btnCancela, &QPushButton::clicked, this, &TF_IntegracaoMonitoramentoViagens::btnCancelaClick);
}

// The run must come first, because the copy is read from the core afterwards.
void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick() {
    painel().executaBotao(BotaoPainel::Envia);
    // An ApisulLog run leaves its request's copy behind.
    ui_->mmRequest->setPlainText(nucleo_->ultimaRequisicao);
}

void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick() { painel().executaBotao(BotaoPainel::Resolve); }

// A refusal returns before the core is reached, so nothing is cancelled. Of the window's cancel
// handlers only this one asks; btnApisulCancelaClick and btnCancelaRotaClick call the core
// directly, so code using them gets no question from the window.
void TF_IntegracaoMonitoramentoViagens::btnCancelaClick() {
    if (!ui::dialogos().confirma(QStringLiteral("Atenção! Confirma o cancelamento?!"))) return;
    painel().executaBotao(BotaoPainel::Cancela);
}
