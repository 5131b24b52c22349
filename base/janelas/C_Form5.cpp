#include "base/janelas/C_Form5.h"

#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/Progresso.h"
#include "plataforma/ui/TeclasFormulario.h"
#include "ui_C_Form5.h"

TF_Single_Form5::TF_Single_Form5(QWidget* dono) : TF_Global_Form5(dono), ui_(std::make_unique<Ui::TF_Single_Form5>()) {
    ui_->setupUi(this);
    defineBordaSimples(false);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    B_Sair = ui_->B_Sair;
    Sair1 = ui_->Sair1;
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    colocaNaBarra(B_Sair);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(Sair1);
    addAction(Sair1);  // the Esc shortcut works anywhere in the window
    setContextMenuPolicy(Qt::CustomContextMenu);
    ui::conecta(this, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& onde) { PopupMenu3->popup(mapToGlobal(onde)); });

    ui::conecta(B_Sair, &QToolButton::clicked, this, &TF_Single_Form5::B_SairClick);
    ui::conecta(Sair1, &QAction::triggered, this, &TF_Single_Form5::Sair1Click);
    new ui::PreviaTeclas(this, [this](QWidget* focado, QKeyEvent* tecla) { return FormKeyPress(focado, tecla); });
    FormCreate();
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::adicionaBotao(QToolButton* botao) {
    botao->setAutoRaise(B_Sair->autoRaise());
    botao->setFont(B_Sair->font());
    botao->setPalette(B_Sair->palette());
    botao->setCursor(B_Sair->cursor());
    botao->setFocusPolicy(B_Sair->focusPolicy());
    botao->setToolButtonStyle(B_Sair->toolButtonStyle());
    botao->setIconSize(B_Sair->iconSize());
    botao->setFixedHeight(B_Sair->height());
    if (botao->minimumWidth() == 0) botao->setMinimumWidth(B_Sair->width());
    colocaNaBarra(botao);
}

void TF_Single_Form5::FormCreate() {
    // The waiting window messages first, so the window paints before a
    // derived form builds its content.
    ui::processaEventosPendentes();
}

void TF_Single_Form5::B_SairClick() { close(); }

void TF_Single_Form5::Sair1Click() { B_Sair->click(); }

bool TF_Single_Form5::FormKeyPress(QWidget* focado, QKeyEvent* tecla) {
    return ui::aplicaRegraEnter(focado, tecla, true);
}
