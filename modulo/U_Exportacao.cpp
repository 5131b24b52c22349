// The module's three exports, and what runs when the host loads and unloads it.
#include <cstdint>

#include "boleto/UDeDadosParaJSON.h"
#include "boleto/cbRegistro.h"
#include "boleto/janelas/cbSaidaJanelas.h"
#include "modulo/U_Biblioteca.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"

#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

// The field lists of the slip-registration service fill themselves at load;
// this reference keeps their unit in the module.
[[gnu::used]] auto* const listasDeCampos = &boleto::CamposTituloJSON;

__attribute__((constructor)) void carregaModulo() {
    // The slip component's bank classes are registered from load on, and
    // its slips go to the screen and the printers.
    (void)boleto::classesBancoRegistradas();
    boleto::instalaSaidaJanelas();
    InicializaBiblioteca();
}

__attribute__((destructor)) void descarregaModulo() { finalizaBiblioteca(); }

}  // namespace

// The host calls these on its user-interface thread; they catch nothing, so a
// failure reaches the host.
EXPORTA void DBSync(int32_t, int32_t handle, int32_t) { sincronizaBanco(handle); }

EXPORTA void Ex_F_IntegracaoPedidosRoteirizacao(int32_t, uint8_t modal) {
    garanteInicializada();
    F_IntegracaoPedidosRoteirizacao = new TF_IntegracaoPedidosRoteirizacao();
    ExibeFormularioRoteirizacao(F_IntegracaoPedidosRoteirizacao, modal != 0);
}

EXPORTA void LibExit() { liberaBiblioteca(); }
