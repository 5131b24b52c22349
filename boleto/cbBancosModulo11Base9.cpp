/*
 * Builds slip data for five unrelated bank classes that share a check-digit function but not a
 * layout. Each class takes the nosso número at its own width, computes the digit, and arranges the
 * parts into a free field and into the slip texts. Where the width depends on the title or the
 * agreement, one private helper decides it, so that digit and slip agree. CodigoBarra refuses a
 * free field that does not have 25 digits, so a change to one width must be balanced by another.
 */
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

// Banks whose nosso-número digit is modulo 11 with weights up to 9 over the
// nosso número in the bank's width.
namespace boleto {

namespace {
using namespace regras;

class TcbBanco001 {
public:
    static constexpr char Codigo[] = "001";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("Banco do Brasil SA"); }

    // The digit follows the width chosen by NossoNumero, 17 or 11, which is also the number the
    // slip prints.
    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return DigitoModulo11Base9(NossoNumero(t)); }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // With 17 digits of nosso número there is no room for agency and beneficiary: 6 + 17 + 2 =
        // 25. The other layout is 11 + 4 + 8 + 2 = 25. The digit appears in neither.
        if (convenioDeSete(t)) return "000000" + NN(t, 17) + Carteira(t, 2);
        return NN(t, 11) + agencia(t, 4) + Cedente(t, 8) + Carteira(t, 2);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'-' + Conta(t).DigitoAgencia + u'/' + Cedente(t, 8) + u'-' +
                                t.Cedente->DigitoCodigoCedente;
        ANossoNumero = NossoNumero(t);
        // The digit is printed only when the account asks for it, so the text may end with the
        // number itself.
        if (Conta(t).ImprimirDigitoBoleto == 1) ANossoNumero += u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 2);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }

private:
    // Agreements of seven digits number their titles with 17 digits.
    static bool convenioDeSete(const TcbTitulo& t) { return t.Cedente->CodigoConvenio.size() == 7; }
    // The length of the agreement is counted in characters as stored, so a seven-digit agreement
    // padded with zeros to eight falls under the 11-digit numbering.
    static QString NossoNumero(const TcbTitulo& t) { return convenioDeSete(t) ? NN(t, 17) : NN(t, 11); }
};

class TcbBanco004 {
public:
    static constexpr char Codigo[] = "004";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("BANCO DO NORDESTE"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return DigitoModulo11Base9(NN(t, 7)); }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // Widths 4 + 7 + 1 + 7 + 1 + 2 + 3 make 25; the closing zeros fill the last three places.
        return agencia(t, 4) + N(Conta(t).NumeroConta, 7) + N(Conta(t).DigitoConta, 1) + NN(t, 7) +
               N(CalcularDigitoNossoNumero(t), 1) + Carteira(t, 2) + "000";
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        // The beneficiary code and its digit identify the client on the slip, while the free field
        // above uses the account and the account's digit.
        AAgenciaCodigoCedente = agencia(t, 4) + u'-' + Conta(t).DigitoAgencia + u'/' + Cedente(t, 7) + u'-' +
                                t.Cedente->DigitoCodigoCedente;
        ANossoNumero = NN(t, 7) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 2);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }
};

class TcbBanco033 {
public:
    static constexpr char Codigo[] = "033";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("Santander"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return DigitoModulo11Base9(NossoNumero(t)); }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // Both forms fill twelve places: "1234567" becomes "000001234567", and a longer number is
        // taken at its full twelve.
        const QString numero = numeroLongo(t) ? NN(t, 12) : "00000" + NN(t, 7);
        // Widths 1 + 7 + 12 + 1 + 1 + 3 make 25, with the constant 9 in front and the constant 0
        // between digit and carteira.
        return u'9' + Cedente(t, 7) + numero + CalcularDigitoNossoNumero(t) + u'0' + Carteira(t, 3);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        // A beneficiary code of more than seven characters is printed at nine places; the barcode
        // keeps seven in both cases.
        AAgenciaCodigoCedente = agencia(t, 4) + u'/' + Cedente(t, t.Cedente->CodigoCedente.size() > 7 ? 9 : 7);
        ANossoNumero = NossoNumero(t) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }

private:
    // Characters are counted, not value: "00000123" has eight and is treated as long, although its
    // leading zeros add nothing.
    static bool numeroLongo(const TcbTitulo& t) { return t.NossoNumero.size() > 7; }
    static QString NossoNumero(const TcbTitulo& t) { return numeroLongo(t) ? NN(t, 12) : NN(t, 7); }
};

class TcbBanco409 {
public:
    static constexpr char Codigo[] = "409";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("UNIBANCO"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return DigitoModulo11Base9(NN(t, 10)); }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // The number with its first digit is kept apart because it is used twice: as part of the
        // field and, behind a "1", as input of the second digit.
        const QString nnComDigito = NN(t, 10) + CalcularDigitoNossoNumero(t);
        // Widths 2 + 6 + 4 + 1 + 11 + 1 make 25. The due date is part of this field, so a new due
        // date changes the field as well as the general factor of the barcode.
        return "04" + anoMesDia(t.DataVencimento) + agencia(t, 4) + N(Conta(t).DigitoAgencia, 1) + nnComDigito +
               DigitoModulo11Base9(u'1' + nnComDigito);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        // The agency is filled with blanks here, not zeros as numeric fields are; this text is
        // read by people and does not reach the barcode.
        AAgenciaCodigoCedente = AjustaTexto(Conta(t).CodigoAgencia, 4, false, u' ') + u'-' +
                                N(Conta(t).DigitoAgencia, 1) + u'/' + Cedente(t, 6) + u'-' +
                                N(t.Cedente->DigitoCodigoCedente, 1);
        const QString nnComDigito = NN(t, 10) + t.CalcularDigitoNossoNumero();
        // Repeats the second digit's calculation from the free field, over the same "1" and eleven
        // digits. The two must change together or slip and barcode will disagree.
        ANossoNumero = "1/" + nnComDigito + u'/' + DigitoModulo11Base9(u'1' + nnComDigito);
        ACarteira = E(t.Carteira, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }

private:
    // Gives the date as six digits, year first: 5 March 2024 becomes "240305". Each part is padded
    // to two places, since a missing zero would shorten the free field.
    static QString anoMesDia(rtl::TDateTime data) {
        int ano = 0, mes = 0, dia = 0;
        data.DecodeDate(ano, mes, dia);
        return QStringLiteral("%1%2%3")
            .arg(ano % 100, 2, 10, QChar(u'0'))
            .arg(mes, 2, 10, QChar(u'0'))
            .arg(dia, 2, 10, QChar(u'0'));
    }
};

class TcbBanco479 {
public:
    static constexpr char Codigo[] = "479";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("Bank Boston"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return DigitoModulo11Base9(NN(t, 8)); }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // Widths 9 + 14 + 1 + 1 make 25. The field holds the nosso número at fourteen places,
        // while the digit beside it is computed at eight.
        return Cedente(t, 9) + NN(t, 14) + CalcularDigitoNossoNumero(t) + u'8';
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        // Agency and beneficiary are printed as stored, with no padding and no check digits.
        AAgenciaCodigoCedente = Conta(t).CodigoAgencia + u'/' + t.Cedente->CodigoCedente;
        ANossoNumero = AjustaTexto(t.NossoNumero, 14, false, u' ') + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = E(t.Carteira, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }
};

}  // namespace

TcbClasseBanco classeBanco001() { return regras::descreveClasseBanco<TcbBanco001>(); }
TcbClasseBanco classeBanco004() { return regras::descreveClasseBanco<TcbBanco004>(); }
TcbClasseBanco classeBanco033() { return regras::descreveClasseBanco<TcbBanco033>(); }
TcbClasseBanco classeBanco409() { return regras::descreveClasseBanco<TcbBanco409>(); }
TcbClasseBanco classeBanco479() { return regras::descreveClasseBanco<TcbBanco479>(); }

}  // namespace boleto
