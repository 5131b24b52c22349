#pragma once
// Where a slip goes besides its PDF file: the preview window and the
// printers. They belong to the windows (boleto/janelas), which put their
// output here when a program that shows slips starts (the module's load
// step, the host's window); the core only lays the pages out.
#include <QString>
#include <QStringList>

namespace relatorio {
struct Documento;
}

namespace boleto {

class SaidaBoleto {
public:
    virtual ~SaidaBoleto() = default;
    // The pages in the preview window; returns when it is closed, raising
    // what drawing them raised.
    virtual void visualiza(relatorio::Documento paginas) = 0;
    // One copy without a dialog, on the printer named or on the system's
    // default one.
    virtual void imprime(const relatorio::Documento& paginas, const QString& impressora) = 0;
    // The names of the printers installed.
    virtual QStringList impressoras() const = 0;
};

// The output put in place. Until one is, no printer is known, and a preview
// or a print raises an error for the user.
SaidaBoleto& saidaBoleto();
// Puts an output in place (null puts the one without windows back); returns
// the previous one (null for that one).
SaidaBoleto* defineSaidaBoleto(SaidaBoleto* saida);

}  // namespace boleto
