#pragma once
// The slip's output on this machine's screen and printers: the preview
// through the dialog service, the printers of Qt Print Support.
namespace boleto {

// Puts it in place as the slips' output (boleto/cbSaida.h); calling it again
// changes nothing.
void instalaSaidaJanelas();

}  // namespace boleto
