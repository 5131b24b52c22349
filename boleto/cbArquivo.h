#pragma once
#include <QString>
#include <QStringBuilder>
#include <QStringList>
#include <algorithm>
#include <cstdint>

#include "boleto/cbTexto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Currency.h"
#include "plataforma/rtl/TDateTime.h"

// Fixed-width records of the remittance and return files: the field rules
// the bank writers and readers share, and the bank operations that the
// registry publishes for the banks with files.
namespace boleto::arquivo {

// ---- writing

// Fields that a `%` chain (QStringBuilder) writes straight into its record:
// a record of fifty fields costs one text, not fifty. A field refers to the
// text it was given, so it lives only within the expression that builds the
// record; a text made of it (QString) is a copy.
namespace campos {

// AjustaTexto of the text.
struct Texto {
    QStringView texto;
    int largura;
    bool esquerda;
    QChar preenchimento;
    operator QString() const;
};
// A whole number right-aligned in zeros, as N(QString::number(valor)).
struct Numero {
    qint64 valor;
    int largura;
    operator QString() const;
};
// The same character `vezes` times.
struct Repete {
    int vezes;
    QChar caractere;
    operator QString() const { return QString(vezes, caractere); }
};
// A date as FormatDateTime writes it with "ddmmyy" or "ddmmyyyy".
class Data {
public:
    Data(rtl::TDateTime data, bool anoComQuatro);
    qsizetype size() const { return outro_.isNull() ? tamanho_ : outro_.size(); }
    void escreve(QChar*& destino) const;
    operator QString() const;

private:
    char16_t digitos_[8];
    int tamanho_ = 0;
    QString outro_;  // a year the eight digits do not hold
};

// A numeric field: right-aligned, zeros on the left, cut from the left.
inline Texto N(QStringView s, int largura) { return {s, largura, false, u'0'}; }
// A text field: left-aligned, blanks on the right.
inline Texto E(QStringView s, int largura) { return {s, largura, true, u' '}; }
inline Repete brancos(int n) { return {n, u' '}; }
inline Repete zeros(int n) { return {n, u'0'}; }

}  // namespace campos

// "ddmmyy" and "ddmmyyyy"; a date that is not set gives day 0 (30/12/1899).
campos::Data dataDDMMAA(rtl::TDateTime Data);
campos::Data dataDDMMAAAA(rtl::TDateTime Data);
// Whole cents, zeros on the left, in `Largura` characters.
campos::Numero campoCentavos(rtl::Currency Valor, int Largura);
// "01" pessoa física, "02" pessoa jurídica, "03" other.
QString tipoInscricao400(TTipoInscricao Tipo);
// The payer's street, number and complement as one text.
QString enderecoSacado(const TcbTitulo& ATitulo);
// The postal code left-aligned in 8 characters, zeros on the right.
campos::Texto cepSacado(const TcbTitulo& ATitulo);
// The state right-aligned in 2 characters, blanks on the left.
campos::Texto estadoSacado(const TcbTitulo& ATitulo);
// The title's bank code as three digits.
campos::Texto codigoBancoTitulo(const TcbTitulo& ATitulo);

// "Ocorrência inválida em remessa - ..." for the title.
[[noreturn]] void erroOcorrenciaRemessa(const TcbTitulo& ATitulo);
// A registration must carry its due date: the bank would read day 0 as a
// real date.
void verificaVencimentoRegistro(const TcbTitulo& ATitulo);

// ---- reading

// Characters `De` to `Ate` (1-based, inclusive) of a record; the part of the
// field past the end of a short line reads as blanks.
QString Campo(const QString& Linha, int De, int Ate);
// The field as an integer (the platform's conversion error otherwise).
int inteiroDoCampo(const QString& Texto);
// Digits of whole cents as an amount.
rtl::Currency Valor(const QString& Texto);
// Day, month and two-digit year: above 69 is 19xx, else 20xx.
rtl::TDateTime leDataDDMMAA(const QString& Texto);
rtl::TDateTime leDataDDMMAAAA(const QString& Texto);
// A credit date: a field of zeros or blanks is "not set".
rtl::TDateTime leDataCredito(const QString& Texto, rtl::TDateTime (*Le)(const QString&));

[[noreturn]] void erroRetornoVazio();
[[noreturn]] void erroRetornoDeOutroBanco(const QString& Codigo, const QString& Nome);

// ---- the banks' file operations

// Bank 341's CNAB400 files, which bank 653 shares under its own code and name.
bool gerarRemessaLayout341(TcbCobranca& ACobranca, rtl::GravadorLinhas& Remessa, const QString& CodigoBanco,
                           const QString& NomeBanco);
bool lerRetornoLayout341(TcbCobranca& ACobranca, const QStringList& Retorno, const QString& CodigoBanco,
                         const QString& NomeBanco);

// Bank 104: CNAB240 or CNAB400 by the collection's layout when writing and by
// the first line's length when reading.
bool gerarRemessa104(TcbCobranca& ACobranca, rtl::GravadorLinhas& Remessa);
bool lerRetorno104(TcbCobranca& ACobranca, const QStringList& Retorno);

}  // namespace boleto::arquivo

template <>
struct QConcatenable<boleto::arquivo::campos::Texto> {
    using type = boleto::arquivo::campos::Texto;
    using ConvertTo = QString;
    enum { ExactSize = true };
    static qsizetype size(const type& c) { return c.largura > 0 ? c.largura : 0; }
    static void appendTo(const type& c, QChar*& out) {
        boleto::ajustaTextoEm(c.texto, c.largura, c.esquerda, c.preenchimento, out);
        out += size(c);
    }
};

template <>
struct QConcatenable<boleto::arquivo::campos::Numero> {
    using type = boleto::arquivo::campos::Numero;
    using ConvertTo = QString;
    enum { ExactSize = true };
    static qsizetype size(const type& c) { return c.largura > 0 ? c.largura : 0; }
    static void appendTo(const type& c, QChar*& out);
};

template <>
struct QConcatenable<boleto::arquivo::campos::Repete> {
    using type = boleto::arquivo::campos::Repete;
    using ConvertTo = QString;
    enum { ExactSize = true };
    static qsizetype size(const type& c) { return c.vezes > 0 ? c.vezes : 0; }
    static void appendTo(const type& c, QChar*& out) { out = std::fill_n(out, size(c), c.caractere); }
};

template <>
struct QConcatenable<boleto::arquivo::campos::Data> {
    using type = boleto::arquivo::campos::Data;
    using ConvertTo = QString;
    enum { ExactSize = true };
    static qsizetype size(const type& c) { return c.size(); }
    static void appendTo(const type& c, QChar*& out) { c.escreve(out); }
};
