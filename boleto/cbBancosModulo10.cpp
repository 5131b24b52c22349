/*
 * Builds slip data for seven banks that share one digit rule and one free field, both written once
 * in TcbBanco246. The other classes derive from it and redefine the code, the name and, where the
 * slip differs, the printed texts. Nothing is virtual: a name declared in a derived class hides
 * the inherited one, and descreveClasseBanco is instantiated with the derived class. A change to
 * the digit or the free field of 246 therefore reaches all seven banks.
 */
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

// Banks whose nosso-número digit is modulo 10 over agency, carteira and
// nosso número, and whose free field carries the agreement.
namespace boleto {

namespace {
using namespace regras;

// Serves both as bank 246 and as the base of the other classes here, so its members are the
// defaults they fall back on.
class TcbBanco246 {
public:
    static constexpr char Codigo[] = "246";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("ABC do Brasil"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        // The digit covers 4 + 3 + 10 = 17 digits. The same three parts, at the same widths, go
        // into the free field, which keeps the digit verifiable from the barcode alone.
        return DigitoModulo10(agencia(t, 4) + Carteira(t, 3) + NN(t, 10));
    }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // Widths 4 + 3 + 7 + 10 + 1 make 25. The digit call is bound to this class at compile
        // time, so a derived class that brings its own digit rule must redefine this function too.
        return agencia(t, 4) + Carteira(t, 3) + N(t.Cedente->CodigoConvenio, 7) + NN(t, 10) +
               CalcularDigitoNossoNumero(t);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        // The agency takes five places here but four in the nosso número below, where its own
        // check digit follows it.
        AAgenciaCodigoCedente = agencia(t, 5) + u'/' + Cedente(t, 8) + t.Cedente->DigitoCodigoCedente;
        ANossoNumero = agencia(t, 4) + N(Conta(t).DigitoAgencia, 1) + u'/' + Carteira(t, 3) + u'/' + NN(t, 10) + u'-' +
                       t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }
};

// Takes the digit, free field and slip texts of 246 unchanged; the code and the name are what
// differ.
class TcbBanco212 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "212";
    static QString GetNomeBanco() { return QStringLiteral(" Banco Original S/A"); }
};

// Keeps the barcode rules of 246 but has its own file setting and slip texts.
class TcbBanco707 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "707";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::RespondeNao;

    static QString GetNomeBanco() { return QStringLiteral("DAYCOVAL"); }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        // Hyphens set off both check digits, as in "0001-9/1234567-0"; the agency digit and the
        // beneficiary digit are taken as stored, without being brought to a width.
        AAgenciaCodigoCedente = agencia(t, 4) + u'-' + Conta(t).DigitoAgencia + u'/' + Cedente(t, 7) + u'-' +
                                t.Cedente->DigitoCodigoCedente;
        ANossoNumero = agencia(t, 4) + Conta(t).DigitoAgencia + u'/' + Carteira(t, 3) + u'/' + NN(t, 10) + u'-' +
                       t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco;
    }
};

// Redefines the slip texts alone, besides code and name; the file setting stays that of 246.
class TcbBanco643 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "643";

    static QString GetNomeBanco() { return QStringLiteral("Banco Pine S/A"); }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'/' + Cedente(t, 7);
        // The check digit follows the ten digits directly, with no hyphen, so the last group
        // prints as eleven digits. The agency and beneficiary digits are left out of both texts.
        ANossoNumero = agencia(t, 4) + u'/' + Carteira(t, 3) + u'/' + NN(t, 10) + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco;
    }
};

// Has its own file setting and slip texts; digit and free field come from 246.
class TcbBanco224 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "224";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::RespondeNao;

    static QString GetNomeBanco() { return QStringLiteral("BANCO FIBRA"); }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        // The beneficiary takes nine places, with its digit right after it and no separator.
        AAgenciaCodigoCedente = agencia(t, 4) + u'/' + Cedente(t, 9) + t.Cedente->DigitoCodigoCedente;
        ANossoNumero = agencia(t, 4) + u'/' + Carteira(t, 3) + u'/' + NN(t, 10) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco;
    }
};

// Differs from 246 on the slip in the first text alone; the other four are put together the same
// way.
class TcbBanco604 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "604";

    static QString GetNomeBanco() { return QStringLiteral("BANCO INDUSTRIAL DO BRASIL"); }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        // Both check digits are brought to one place with N, and each joins its number without a
        // hyphen.
        AAgenciaCodigoCedente =
            agencia(t, 4) + N(Conta(t).DigitoAgencia, 1) + u'/' + Cedente(t, 8) + N(t.Cedente->DigitoCodigoCedente, 1);
        ANossoNumero = agencia(t, 4) + N(Conta(t).DigitoAgencia, 1) + u'/' + Carteira(t, 3) + u'/' + NN(t, 10) + u'-' +
                       t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }
};

class TcbBanco594 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "594";

    static QString GetNomeBanco() { return QStringLiteral("ASA SCD."); }

    // A static pointer hides the inherited function of the same name and is called with the same
    // syntax, so the template can use either form. The shared function must keep the parameter
    // list of the other FormatarBoleto functions.
    static constexpr auto FormatarBoleto = &textosBoletoNossoNumeroOnze;
};

}  // namespace

// The bank classes sit in an unnamed namespace, so these functions are the way other units reach
// them.
TcbClasseBanco classeBanco707() { return regras::descreveClasseBanco<TcbBanco707>(); }
TcbClasseBanco classeBanco246() { return regras::descreveClasseBanco<TcbBanco246>(); }
TcbClasseBanco classeBanco212() { return regras::descreveClasseBanco<TcbBanco212>(); }
TcbClasseBanco classeBanco643() { return regras::descreveClasseBanco<TcbBanco643>(); }
TcbClasseBanco classeBanco224() { return regras::descreveClasseBanco<TcbBanco224>(); }
TcbClasseBanco classeBanco604() { return regras::descreveClasseBanco<TcbBanco604>(); }
TcbClasseBanco classeBanco594() { return regras::descreveClasseBanco<TcbBanco594>(); }

}  // namespace boleto
