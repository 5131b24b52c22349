/*
 * Holds one process-wide pointer to the slip output; while it is null, saidaBoleto answers with
 * SemJanelas, so callers get a usable object either way.
 */
#include "boleto/cbSaida.h"

#include "plataforma/relatorio/Desenho.h"
#include "plataforma/rtl/Excecoes.h"

namespace boleto {

namespace {

class SemJanelas : public SaidaBoleto {
public:
    void visualiza(relatorio::Documento) override { recusa(); }
    void imprime(const relatorio::Documento&, const QString&) override { recusa(); }
    // An empty list instead of an error, so asking for printers is possible without windows.
    QStringList impressoras() const override { return {}; }

private:
    [[noreturn]] static void recusa() {
        throw rtl::Exception(QStringLiteral("Este programa não mostra nem imprime boletos."));
    }
};

SaidaBoleto*& instalada() {
    static SaidaBoleto* saida = nullptr;
    return saida;
}

}  // namespace

SaidaBoleto& saidaBoleto() {
    static SemJanelas semJanelas;
    return instalada() ? *instalada() : semJanelas;
}

SaidaBoleto* defineSaidaBoleto(SaidaBoleto* saida) {
    SaidaBoleto* anterior = instalada();
    // Only the pointer is kept; the object must outlive its use here.
    instalada() = saida;
    return anterior;
}

}  // namespace boleto
