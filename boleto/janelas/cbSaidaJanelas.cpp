/*
 * Shows the slip's pages in the preview window and sends them to printers, through one SaidaBoleto
 * object registered as the slips' output.
 */
#include "boleto/janelas/cbSaidaJanelas.h"

#include <QPrinterInfo>

#include "boleto/cbSaida.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/Impressao.h"

namespace boleto {

namespace {

class SaidaJanelas : public SaidaBoleto {
public:
    void visualiza(relatorio::Documento paginas) override {
        ui::PreviaRelatorio previa(std::move(paginas));
        ui::dialogos().mostraPrevia(previa);
        previa.relancaErro();
    }
    void imprime(const relatorio::Documento& paginas, const QString& impressora) override {
        ui::imprime(paginas, impressora);
    }
    QStringList impressoras() const override { return QPrinterInfo::availablePrinterNames(); }
};

}  // namespace

void instalaSaidaJanelas() {
    // Static, so the address handed over stays valid after the return and repeated calls pass the
    // same object.
    static SaidaJanelas saida;
    defineSaidaBoleto(&saida);
}

}  // namespace boleto
