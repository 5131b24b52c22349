#pragma once
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>

// Every event handler of the module runs through executaHandler: no exception
// may cross Qt's event loop. A silent abort (rtl::EAbort) ends the handler
// without a word; any other error goes to the application object's exception
// handler, or, without one, to a plain error box of the dialog service.
namespace ui {

void executaHandler(const std::function<void()>& handler) noexcept;

// For the Qt virtuals that answer Qt rather than a user's act (painting, a
// model's data, filtering and sorting), where no message may open in their
// midst and no exception may leave: an error ends the work with `padrao` and
// goes to the log.
void registraErroIgnorado(const char* onde) noexcept;  // inside a catch block
template <class Funcao, class Resultado = std::invoke_result_t<Funcao&>>
Resultado semExcecao(const char* onde, Funcao funcao, Resultado padrao = {}) noexcept {
    try {
        return funcao();
    } catch (...) {
        registraErroIgnorado(onde);
        return padrao;
    }
}

// The text of an error as the user sees it (rtl::Exception's message, else
// what() as UTF-8).
QString textoDaExcecao(const std::exception& e);

// Connects a signal to a handler member of the receiver, through the guard.
// The handler may take the signal's leading arguments or none of them.
template <class Emissor, class Sinal, class Receptor, class Classe, class... Args>
QMetaObject::Connection conecta(Emissor* emissor, Sinal sinal, Receptor* receptor, void (Classe::*handler)(Args...)) {
    Classe* alvo = receptor;
    return QObject::connect(emissor, sinal, receptor,
                            [alvo, handler](Args... args) { executaHandler([&] { (alvo->*handler)(args...); }); });
}

namespace detalhe {
// Calls `funcao` with the arguments it accepts: all of them, or none. A
// function of its own, so the branch not taken is never compiled (clang
// checks a discarded branch of a nested lambda when it depends on nothing
// of that lambda).
template <class Funcao, class... Args>
void chamaComOuSemArgumentos(const Funcao& funcao, Args&... args) {
    if constexpr (std::is_invocable_v<const Funcao&, Args&...>)
        funcao(args...);
    else
        funcao();
}
}  // namespace detalhe

// The same for any callable, called with all of the signal's arguments or
// with none.
template <class Emissor, class Sinal, class Funcao>
requires(!std::is_member_function_pointer_v<Funcao>) QMetaObject::Connection
    conecta(Emissor* emissor, Sinal sinal, const QObject* contexto, Funcao funcao) {
    return QObject::connect(emissor, sinal, contexto, [funcao](auto&&... args) -> void {
        executaHandler([&] { detalhe::chamaComOuSemArgumentos(funcao, args...); });
    });
}

}  // namespace ui
