/*
 * Fills a caller's title with one fixed set of values, so that rows of a table differ only in the
 * bank code and in what the caller changes afterwards; NossoNumero is left for the caller to set.
 */
#pragma once
#include "boleto/cbTitulo.h"

// The title the bank tables start from: one account, beneficiary and slip,
// due 2025-03-01 (factor 1007), R$ 123,45.
inline void preencheTituloExemplo(boleto::TcbTitulo& t, const QString& banco) {
    auto& conta = *t.Cedente->ContaBancaria;
    conta.Banco.setCodigo(banco);
    conta.CodigoAgencia = "1234";
    conta.DigitoAgencia = "5";
    conta.NumeroConta = "67890";
    conta.DigitoConta = "1";
    conta.PostoAgencia = "02";
    conta.CodigoAgenciaCorrespondente = "12";
    conta.TipoConta = "2";
    conta.TipoContrato = "3";
    conta.NumeroContrato = "456";
    conta.DigitoContrato = "2";
    conta.UsoBanco = " 12 ";
    conta.ImprimirDigitoBoleto = 1;
    t.Cedente->CodigoCedente = "123456";
    t.Cedente->DigitoCodigoCedente = "7";
    t.Cedente->CodigoConvenio = "1234567";
    t.Cedente->CodigoEmpresaBanco = "999";
    t.Carteira = "09";
    t.DataJuliana = "0605";
    t.EspecieDocumento = boleto::edDuplicataMercantialIndicacao;
    t.DataDocumento = rtl::TDateTime::EncodeDate(2024, 11, 20);
    // Factor 1000 falls on 2025-02-22, so seven days later it is 1007.
    t.DataVencimento = rtl::TDateTime::EncodeDate(2025, 3, 1);
    t.ValorDocumento = rtl::Currency::deCentavos(12345);
}
