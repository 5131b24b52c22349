/*
 * Stops exceptions at the edge of the event loop. executaHandler runs a handler and sorts what
 * escapes from it: an abort is dropped, a std::exception goes through entregaAoTratador to the
 * application's handler, and mostraErroSimples serves when there is none or when that one fails
 * too. registraErroIgnorado is the separate, silent path that only writes to the log.
 */
#include "plataforma/ui/Guarda.h"

#include <QtGlobal>
#include <cstdio>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Aplicacao.h"
#include "plataforma/ui/Dialogos.h"

namespace ui {

namespace {

const QString textoErroDesconhecido = QStringLiteral("Erro desconhecido.");

// The last resort: a plain error box. Even the dialog may fail; then the
// text goes to standard error, since nothing may leave the event loop.
void mostraErroSimples(const QString& texto) noexcept {
    try {
        dialogos().erro(texto);
    } catch (...) {
        std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    }
}

void entregaAoTratador(const std::exception& e) noexcept {
    const Aplicacao* app = Aplicacao::atual();
    if (!app || !app->tratadorExcecoes()) {
        mostraErroSimples(textoDaExcecao(e));
        return;
    }
    // The application's handler may throw in its turn; an exception leaving this noexcept function
    // would end the program.
    try {
        app->tratadorExcecoes()(e);
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& outro) {
        mostraErroSimples(textoDaExcecao(outro));
    } catch (...) {
        mostraErroSimples(textoErroDesconhecido);
    }
}

}  // namespace

QString textoDaExcecao(const std::exception& e) {
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return QString::fromUtf8(e.what());
}

void registraErroIgnorado(const char* onde) noexcept {
    try {
        // Rethrows the exception being handled to learn its type; with none in flight this
        // terminates the program.
        throw;
    } catch (const std::exception& e) {
        qWarning("%s: %s", onde, qUtf8Printable(textoDaExcecao(e)));
    } catch (...) {
        qWarning("%s: %s", onde, qUtf8Printable(textoErroDesconhecido));
    }
}

void executaHandler(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
        entregaAoTratador(e);
    } catch (...) {
        // The application's handler takes a std::exception, so anything else can only get the
        // plain box.
        mostraErroSimples(textoErroDesconhecido);
    }
}

}  // namespace ui
