#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QApplication;

namespace ui {

// What the application object calls for an error that escaped an event
// handler (the error dialog's Translate, once the module is attached).
using TratadorExcecoes = std::function<void(const std::exception&)>;

// The module's application object. Inside a host it reuses the host's
// QApplication; alone it creates one that never quits when its last window
// closes. Its hidden anchor window plays the module's application window:
// module windows are created as its children with Qt::Window, so they go
// with it. It owns the module-wide instances and frees them in the order they
// were created. One exists at a time; Aplicacao::atual() finds it.
class Aplicacao {
public:
    Aplicacao();
    ~Aplicacao();
    Aplicacao(const Aplicacao&) = delete;
    Aplicacao& operator=(const Aplicacao&) = delete;

    // The application object alive now, or null.
    static Aplicacao* atual();

    // True when this object created the QApplication (no host had one).
    bool criouQApplication() const { return proprio_ != nullptr; }

    // The hidden window every module window hangs from.
    QWidget* janelaOculta() const { return janela_; }

    void defineTratadorExcecoes(TratadorExcecoes tratador) { tratador_ = std::move(tratador); }
    const TratadorExcecoes& tratadorExcecoes() const { return tratador_; }

    // Creates a module-wide instance, keeps it in `referencia` and owns it
    // until liberaInstancias(). Widgets are created hidden.
    template <class T, class... Args>
    T* criaInstancia(T*& referencia, Args&&... args) {
        T* objeto = new T(std::forward<Args>(args)...);
        referencia = objeto;
        T** onde = &referencia;
        instancias_.push_back([onde] {
            T* o = *onde;
            *onde = nullptr;  // the reference is cleared before its object goes
            delete o;
        });
        return objeto;
    }

    // Frees the owned instances in creation order.
    void liberaInstancias();

    // Closes and frees every module window still open (the modeless ones):
    // children of the anchor that are windows and visible.
    void fechaJanelasAbertas();

private:
    std::unique_ptr<QApplication> proprio_;
    QPointer<QWidget> janela_;
    TratadorExcecoes tratador_;
    std::vector<std::function<void()>> instancias_;
};

// The anchor of the current application object, or null without one: the
// parent for a module window created with no owner of its own.
QWidget* janelaDoModulo();

}  // namespace ui
