/*
 * Builds sample titles and collections for the boleto tests, with helpers to catch error messages,
 * read test files and fix number and date formats. preencheCedente completes a basic title with
 * its beneficiary, and preencheTitulosExemplo starts from it to fill a collection with three
 * titles plus file data. Dates, amounts and the file number are constants, so the output can be
 * compared with stored results.
 */
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

#include "TituloExemplo.h"
#include "boleto/cbTitulo.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"

// Collections the remittance, return and report tests start from: three
// titles of one beneficiary with the fields every layout carries.
inline rtl::TDateTime dataDe(int ano, int mes, int dia) { return rtl::TDateTime::EncodeDate(ano, mes, dia); }

inline void preencheCedente(boleto::TcbTitulo& t, const QString& banco) {
    // Must come first: the lines below write through Cedente and ContaBancaria and replace some of
    // the values it set.
    preencheTituloExemplo(t, banco);
    t.Cedente->TipoInscricao = boleto::tiPessoaJuridica;
    t.Cedente->NumeroCPFCGC = "12345678000195";
    t.Cedente->Nome = "Distribuidora Ação Ltda";
    t.Cedente->ContaBancaria->DigitoConta = "3";
}

// Registration with every amount, a discount date and a payer in São Paulo;
// a write-off of a promissory note accepted by a company; a due-date change
// for a payer of another kind with a short postal code.
inline void preencheTitulosExemplo(boleto::TcbCobranca& c, const QString& banco) {
    using namespace boleto;
    // One title is changed step by step and added three times. Whatever a block does not set
    // carries over from the one before, so a new field in the first block also reaches the other
    // two unless it is reset there.
    TcbTitulo t;
    preencheCedente(t, banco);
    t.SeuNumero = "NF-1001/1";
    t.NossoNumero = "12345";
    t.NumeroDocumento = "1001";
    // Amounts are given in cents: 12 is 0.12.
    t.ValorMoraJuros = rtl::Currency::deCentavos(12);
    t.DataMoraJuros = dataDe(2025, 3, 2);
    t.ValorDesconto = rtl::Currency::deCentavos(500);
    t.DataDesconto = dataDe(2025, 2, 20);
    t.ValorIOF = rtl::Currency::deCentavos(1);
    t.ValorAbatimento = rtl::Currency::deCentavos(250);
    t.Sacado.TipoInscricao = tiPessoaFisica;
    t.Sacado.NumeroCPFCGC = "12345678909";
    t.Sacado.Nome = "José da Conceição";
    t.Sacado.Endereco.Rua = "Rua das Acácias";
    t.Sacado.Endereco.Numero = "120";
    t.Sacado.Endereco.Complemento = "ap 3";
    t.Sacado.Endereco.Bairro = "Vila Mariana";
    t.Sacado.Endereco.Cidade = "São Paulo";
    t.Sacado.Endereco.Estado = "SP";
    t.Sacado.Endereco.CEP = "04101300";
    t.Instrucoes = QStringList{"Não receber após 30 dias", "Multa de 2%"};
    t.DataProtesto = dataDe(2025, 3, 11);
    t.DataBaixa = dataDe(2025, 3, 31);
    c.Titulos.Add(t);

    t.TipoOcorrencia = toRemessaBaixar;
    t.SeuNumero = "NF-1002/1";
    t.NossoNumero = "12346";
    t.NumeroDocumento = "1002";
    t.EspecieDocumento = edNotaPromissoria;
    t.AceiteDocumento = adSim;
    t.EmissaoBoleto = ebBancoEmite;
    t.ValorDocumento = rtl::Currency::deCentavos(9876543);
    t.ValorMoraJuros = rtl::Currency::deCentavos(99);
    // Empty braces clear what the first title set, so the second goes out without these dates and
    // amounts.
    t.DataMoraJuros = {};
    t.ValorDesconto = {};
    t.DataDesconto = {};
    t.ValorIOF = {};
    t.ValorAbatimento = {};
    // Protest on the due date itself: a gap of zero days.
    t.DataProtesto = t.DataVencimento;
    t.DataBaixa = {};
    t.Sacado.TipoInscricao = tiPessoaJuridica;
    t.Sacado.NumeroCPFCGC = "98765432000110";
    t.Sacado.Nome = "Mercado Irmãos Souza S/A";
    t.Sacado.Endereco.Rua = "Av. Brasil";
    t.Sacado.Endereco.Numero = "4500";
    t.Sacado.Endereco.Complemento = "";
    t.Sacado.Endereco.Bairro = "Centro";
    t.Sacado.Endereco.Cidade = "Rio de Janeiro";
    t.Sacado.Endereco.Estado = "RJ";
    t.Sacado.Endereco.CEP = "20071001";
    t.Instrucoes.clear();
    c.Titulos.Add(t);

    t.TipoOcorrencia = toRemessaAlterarVencimento;
    t.SeuNumero = "NF-1003/2";
    t.NossoNumero = "12347";
    t.NumeroDocumento = "1003";
    t.EspecieDocumento = edOutros;
    t.AceiteDocumento = adNao;
    t.EmissaoBoleto = ebClienteEmite;
    t.DataVencimento = dataDe(2025, 4, 15);
    t.ValorDocumento = rtl::Currency::deCentavos(100);
    t.ValorMoraJuros = {};
    t.DataProtesto = {};
    t.Sacado.TipoInscricao = tiOutro;
    // Letters in the document number, a one-letter state and a four-digit postal code give the
    // layouts values shorter than, or unlike, the usual ones.
    t.Sacado.NumeroCPFCGC = "ABC123";
    t.Sacado.Nome = "Cooperativa Rural";
    t.Sacado.Endereco.Rua = "Estrada Velha";
    t.Sacado.Endereco.Numero = "s/n";
    t.Sacado.Endereco.Bairro = "Zona Rural";
    t.Sacado.Endereco.Cidade = "Itu";
    t.Sacado.Endereco.Estado = "S";
    t.Sacado.Endereco.CEP = "1330";
    c.Titulos.Add(t);

    c.DataArquivo = rtl::TDateTime::EncodeDateTime(2025, 2, 10, 14, 35, 7);
    c.NumeroArquivo = 42;
}

// The message of the error the call raised; empty when it raised none.
inline QString mensagemDe(const std::function<void()>& f) {
    // Only rtl::Exception and its descendants are caught; others reach the test.
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return {};
}

inline QByteArray leBytes(const QString& caminho) {
    QFile f(caminho);
    // A file that cannot be opened gives an empty array, so a wrong path shows up as a difference
    // in content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// KAVRO_DADOS_TESTE must be defined by the build as a string literal, since it is joined to the
// next one at compile time.
inline QString Dados(const QString& nome) { return QStringLiteral(KAVRO_DADOS_TESTE "/boleto/") + nome; }

// The report's dates and amounts as the module shows them at load.
class FormatoDoModulo {
public:
    // The shared settings are copied before the body changes them. Keep the object in a named
    // variable: a temporary would restore them at once.
    FormatoDoModulo() : anterior_(rtl::FormatSettings()) {
        auto& fs = rtl::FormatSettings();
        fs.DecimalSeparator = u',';
        fs.ThousandSeparator = u'.';
        fs.DateSeparator = u'/';
        fs.TimeSeparator = u':';
        fs.ShortDateFormat = "dd/mm/yyyy";
        // "nn" stands for minutes, as "mm" is taken by the month.
        fs.LongTimeFormat = "hh:nn:ss";
    }
    // Runs on an early return or an exception too, so later tests get their settings back.
    ~FormatoDoModulo() { rtl::FormatSettings() = anterior_; }

private:
    // Held by value; a reference would follow the changes and leave nothing to restore.
    rtl::TFormatSettings anterior_;
};
