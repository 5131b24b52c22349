#pragma once
// The copy-and-paste payload of a PIX charge (BR Code): EMV merchant-presented
// QR data objects, each an id, a two-digit length and the value, closed by
// the CRC-16/CCITT-FALSE of everything before it, "6304" included.
#include <QByteArray>
#include <QString>

namespace boleto {

// An amount as the PIX API and the payload write it: two decimals, a point.
// rtl::Exception when the text would pass the field's 13 characters.
QString textoValorPix(double valor);

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, no reflection, no
// final XOR ("123456789" gives 0x29B1).
quint16 crc16CcittFalse(const QByteArray& dados);

// The payload of a dynamic charge whose data the payer's app reads from the
// location (the PSP's address of the charge, with or without "https://"):
// one use only, merchant account "br.gov.bcb.pix" with the location, no
// amount when 0, the receiver's name and city in the standard's character
// set and lengths, "***" as reference label. rtl::Exception when the
// location, name or city is empty, the location too long, or the amount
// negative or past its field.
QString payloadCobrancaDinamica(const QString& location, const QString& nomeRecebedor, const QString& cidadeRecebedor,
                                double valor = 0);

}  // namespace boleto
