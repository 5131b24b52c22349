#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

#include "boleto/cbTitulo.h"
#include "plataforma/rtl/Currency.h"
#include "plataforma/rtl/TDateTime.h"

// Fixed-width records of the remittance and return files: the field rules
// the bank writers and readers share, and the bank operations that the
// registry publishes for the banks with files.
namespace boleto::arquivo {

// ---- writing

// "ddmmyy" and "ddmmyyyy"; a date that is not set gives day 0 (30/12/1899).
QString DataDDMMAA(rtl::TDateTime Data);
QString DataDDMMAAAA(rtl::TDateTime Data);
// Whole cents, zeros on the left, in `Largura` characters.
QString Centavos(rtl::Currency Valor, int Largura);
// "01" pessoa física, "02" pessoa jurídica, "03" other.
QString TipoInscricao400(TTipoInscricao Tipo);
// The payer's street, number and complement as one text.
QString EnderecoSacado(const TcbTitulo& ATitulo);
// The postal code left-aligned in 8 characters, zeros on the right.
QString CEPSacado(const TcbTitulo& ATitulo);
// The state right-aligned in 2 characters, blanks on the left.
QString EstadoSacado(const TcbTitulo& ATitulo);
// The title's bank code as three digits.
QString CodigoBancoTitulo(const TcbTitulo& ATitulo);

// "Ocorrência inválida em remessa - ..." for the title.
[[noreturn]] void ErroOcorrenciaRemessa(const TcbTitulo& ATitulo);
// A registration must carry its due date: the bank would read day 0 as a
// real date.
void VerificaVencimentoRegistro(const TcbTitulo& ATitulo);

// ---- reading

// Characters `De` to `Ate` (1-based, inclusive) of a record; the part of the
// field past the end of a short line reads as blanks.
QString Campo(const QString& Linha, int De, int Ate);
// The field as an integer (the platform's conversion error otherwise).
int Inteiro(const QString& Texto);
// Digits of whole cents as an amount.
rtl::Currency Valor(const QString& Texto);
// Day, month and two-digit year: above 69 is 19xx, else 20xx.
rtl::TDateTime LeDataDDMMAA(const QString& Texto);
rtl::TDateTime LeDataDDMMAAAA(const QString& Texto);
// A credit date: a field of zeros or blanks is "not set".
rtl::TDateTime LeDataCredito(const QString& Texto, rtl::TDateTime (*Le)(const QString&));

[[noreturn]] void ErroRetornoVazio();
[[noreturn]] void ErroRetornoDeOutroBanco(const QString& Codigo, const QString& Nome);

// ---- the banks' file operations

// Bank 341's CNAB400 files, which bank 653 shares under its own code and name.
bool GerarRemessaLayout341(TcbCobranca& ACobranca, QStringList& Remessa, const QString& CodigoBanco,
                           const QString& NomeBanco);
bool LerRetornoLayout341(TcbCobranca& ACobranca, const QStringList& Retorno, const QString& CodigoBanco,
                         const QString& NomeBanco);

// Bank 104: CNAB240 or CNAB400 by the collection's layout when writing and by
// the first line's length when reading.
bool GerarRemessa104(TcbCobranca& ACobranca, QStringList& Remessa);
bool LerRetorno104(TcbCobranca& ACobranca, const QStringList& Retorno);

}  // namespace boleto::arquivo
