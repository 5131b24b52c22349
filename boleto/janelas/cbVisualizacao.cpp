// The slip in the report preview window.
#include "boleto/cbLayoutBoleto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/relatorio/Saida.h"
#include "plataforma/ui/Dialogos.h"

namespace boleto {

void TcbTitulo::Visualizar() {
    // The layout is freed once its pages are laid out; the preview draws those.
    relatorio::PreviaRelatorio previa(boletoPreenchido()->prepara());
    ui::dialogos().mostraPrevia(previa);
    previa.relancaErro();
}

}  // namespace boleto
