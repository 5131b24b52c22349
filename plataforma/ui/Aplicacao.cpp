#include "plataforma/ui/Aplicacao.h"

#include <QApplication>
#include <QList>

#include "plataforma/rtl/TextosSistema.h"

namespace ui {

namespace {

Aplicacao* corrente = nullptr;

// QApplication keeps references to argc and argv for its whole life.
int argcProprio = 1;
char nomePrograma[] = "kavro";
char* argvProprio[] = {nomePrograma, nullptr};

}  // namespace

Aplicacao::Aplicacao() {
    if (!QApplication::instance()) {
        proprio_ = std::make_unique<QApplication>(argcProprio, argvProprio);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // Qt's dialogs speak the users' language, in a host that did not see to it too.
    rtl::carregaTraducoesQt();
    janela_ = new QWidget(nullptr);
    janela_->setObjectName(QStringLiteral("JanelaOcultaModulo"));
    corrente = this;
}

Aplicacao::~Aplicacao() {
    fechaJanelasAbertas();
    liberaInstancias();
    delete janela_.data();
    if (corrente == this) corrente = nullptr;
    proprio_.reset();
}

Aplicacao* Aplicacao::atual() { return corrente; }

void Aplicacao::liberaInstancias() {
    auto instancias = std::move(instancias_);
    instancias_.clear();
    for (auto& libera : instancias) libera();
}

void Aplicacao::fechaJanelasAbertas() {
    if (!janela_) return;
    QList<QPointer<QWidget>> abertas;
    for (QWidget* w : janela_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isWindow() && w->isVisible()) abertas << w;
    for (const QPointer<QWidget>& w : abertas) {
        if (w) w->close();
        delete w.data();  // a close that only scheduled the deletion is completed now
    }
}

QWidget* janelaDoModulo() {
    Aplicacao* app = Aplicacao::atual();
    return app ? app->janelaOculta() : nullptr;
}

}  // namespace ui
