#include "base/janelas/C_Filter.h"

#include <QKeyEvent>
#include <QToolButton>

#include "base/janelas/C_Global_Form5.h"
#include "plataforma/ui/Aplicacao.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/TeclasFormulario.h"
#include "ui_C_Filter.h"

TFilter::TFilter(QWidget* dono) : QDialog(dono ? dono : ui::janelaDoModulo()), ui_(std::make_unique<Ui::TFilter>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Panel_ToolBar = ui_->Panel_ToolBar;
    ToolBar1 = ui_->ToolBar1;
    B_OK = ui_->B_OK;
    B_Cancela = ui_->B_Cancela;
    Panel_Conteudo = ui_->Panel_Conteudo;

    ui::conecta(B_OK, &QToolButton::clicked, this, &TFilter::B_OKClick);
    ui::conecta(B_Cancela, &QToolButton::clicked, this, &TFilter::B_CancelaClick);
    new ui::PreviaTeclas(this, [this](QWidget* focado, QKeyEvent* tecla) { return FormKeyPress(focado, tecla); });
}

TFilter::~TFilter() = default;

void TFilter::colocaNoConteudo(QWidget* conteudo) { preencheArea(Panel_Conteudo, conteudo); }

void TFilter::B_OKClick() { close(); }

void TFilter::B_CancelaClick() { close(); }

// Without the grid-view exception: Enter in a grid view moves on too.
bool TFilter::FormKeyPress(QWidget* focado, QKeyEvent* tecla) { return ui::aplicaRegraEnter(focado, tecla, false); }

void TFilter::showEvent(QShowEvent* evento) {
    if (!jaMostrado_) {
        jaMostrado_ = true;
        setFixedSize(size());
        centraNaTela(this);
    }
    QDialog::showEvent(evento);
}

void TFilter::keyPressEvent(QKeyEvent* evento) { QWidget::keyPressEvent(evento); }
