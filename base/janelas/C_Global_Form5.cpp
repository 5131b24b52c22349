#include "base/janelas/C_Global_Form5.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include "plataforma/ui/Aplicacao.h"
#include "plataforma/ui/Guarda.h"
#include "ui_C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(QWidget* dono)
    : QDialog(dono ? dono : ui::janelaDoModulo()), ui_(std::make_unique<Ui::TF_Global_Form5>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Panel_ToolBar = ui_->Panel_ToolBar;
    Panel_TopToolBar = ui_->Panel_TopToolBar;
    ToolBar1 = ui_->ToolBar1;
    Panel_Separator_1 = ui_->Panel_Separator_1;
    Bevel_Panel = ui_->Bevel_Panel;
    Panel_Conteudo = ui_->Panel_Conteudo;
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::colocaNaBarra(QWidget* controle) {
    // Before the separator and the stretch that close the bar.
    ui_->Layout_ToolBar1->insertWidget(ui_->Layout_ToolBar1->indexOf(Panel_Separator_1), controle);
}

void TF_Global_Form5::colocaNoConteudo(QWidget* conteudo) { preencheArea(Panel_Conteudo, conteudo); }

void TF_Global_Form5::showEvent(QShowEvent* evento) {
    if (!jaMostrado_) {
        jaMostrado_ = true;
        if (bordaSimples_) setFixedSize(size());
        // Moving a maximised window would take it out of its state.
        if (!(windowState() & Qt::WindowMaximized)) centraNaTela(this);
    }
    QDialog::showEvent(evento);
    ui::executaHandler([this] { FormShow(); });
}

void TF_Global_Form5::keyPressEvent(QKeyEvent* evento) { QWidget::keyPressEvent(evento); }

void centraNaTela(QWidget* janela) {
    QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela) return;
    QRect area = janela->frameGeometry();
    area.moveCenter(tela->availableGeometry().center());
    janela->move(area.topLeft());
}

void preencheArea(QWidget* area, QWidget* conteudo) {
    auto* layout = qobject_cast<QBoxLayout*>(area->layout());
    if (!layout) {
        layout = new QVBoxLayout(area);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(conteudo);
}

void forcaCaixa(QLineEdit* campo, bool maiusculas) {
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo, maiusculas](const QString& texto) {
        const QString novo = maiusculas ? texto.toUpper() : texto.toLower();
        if (novo == texto) return;
        const int cursor = campo->cursorPosition();
        campo->setText(novo);
        campo->setCursorPosition(cursor);
    });
}
