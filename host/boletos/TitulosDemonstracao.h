#pragma once
// The slips of the demonstration: titles of Serra Azul for a few clients, in
// banks 341 (two, the first with its PIX charge), 104 and 237.
#include <QString>

#include "boleto/cbTitulo.h"

namespace host {

// `pastaAutoridade`: where the demonstration's authority keeps the client
// certificate the PSP asks for.
void preencheTitulosDemonstracao(boleto::TcbTituloList& titulos, const QString& pastaAutoridade);

// A bank file of the titles of one bank, named in `pasta`.
QString arquivoRemessa(const QString& pasta, const QString& banco);

// Bank 341's return of the titles of bank 341 among `titulos`, as the bank
// would answer their remittance today: the first paid (credited tomorrow),
// the others refused. Written as "boletos_341_serra_azul.ret" into `pasta`,
// made when missing; its path.
QString gravaRetornoDemonstracao(const boleto::TcbTituloList& titulos, const QString& pasta);

}  // namespace host
