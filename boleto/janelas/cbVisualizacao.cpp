// The slip in the report preview window, and on the default printer.
#include "boleto/cbLayoutBoleto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/Impressao.h"

namespace boleto {

void TcbTitulo::Visualizar() {
    // The layout is freed once its pages are laid out; the preview draws those.
    ui::PreviaRelatorio previa(boletoPreenchido()->prepara());
    ui::dialogos().mostraPrevia(previa);
    previa.relancaErro();
}

void TcbTitulo::Imprimir() { ui::imprime(boletoPreenchido()->prepara()); }

}  // namespace boleto
