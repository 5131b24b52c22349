/*
 * Builds slip data for five banks whose nosso número digit may be a letter. TcbBanco329 holds the
 * digit and free field rules, TcbBanco457 derives from it with its own slip texts, and 274 and 133
 * derive from 457; TcbBanco094 stands alone with a shorter number. Because CodigoBarra accepts
 * digits alone in the free field, neither layout here includes the nosso número digit: it is
 * printed on the slip and nowhere else in these classes.
 */
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

// Banks whose nosso-número digit is modulo 11 with weights up to 7 over
// carteira and nosso número, a remainder of 1 giving "P".
namespace boleto {

namespace {
using namespace regras;

class TcbBanco329 {
public:
    static constexpr char Codigo[] = "329";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::RespondeNao;

    static QString GetNomeBanco() { return QStringLiteral("QI SCD"); }

    // Carteira and number make 13 digits. A remainder of 1 would lead to 11 - 1 = 10, which has no
    // single digit; that is the case the letter stands for.
    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return digitoModulo11P(Carteira(t, 2) + NN(t, 11)); }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // Widths 4 + 2 + 11 + 7 + 1 make 25, the last place being a constant 0. The account goes
        // in without its check digit.
        return agencia(t, 4) + Carteira(t, 2) + NN(t, 11) + N(Conta(t).NumeroConta, 7) + u'0';
    }

    // A pointer to the shared function takes the place of a member function; the derived classes
    // below hide it by declaring a function of the same name.
    static constexpr auto FormatarBoleto = &textosBoletoNossoNumeroOnze;
};

// 457, 274 and 133 share 329's rules and print the same slip texts.
class TcbBanco457 : public TcbBanco329 {
public:
    static constexpr char Codigo[] = "457";

    static QString GetNomeBanco() { return QStringLiteral("UY3"); }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'-' + Conta(t).DigitoAgencia + u'/' + N7(t.Cedente->CodigoCedente) +
                                u'-' + t.Cedente->DigitoCodigoCedente;
        // Carteira, number and digit stand together, as in "09/00000000123-P", because the
        // carteira is part of what the digit checks.
        ANossoNumero = Carteira(t, 2) + u'/' + NN(t, 11) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 2);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco;
    }
};

// Two levels down from 329: the digit and free field come from there, the slip texts from 457. A
// change to either class shows up here and in 133.
class TcbBanco274 : public TcbBanco457 {
public:
    static constexpr char Codigo[] = "274";
    static QString GetNomeBanco() { return QStringLiteral("Banco BMP"); }
};

class TcbBanco133 : public TcbBanco457 {
public:
    static constexpr char Codigo[] = "133";
    static QString GetNomeBanco() { return QStringLiteral("CRESOL"); }
};

// Follows the same digit rule over a ten-digit number, but shares no code with 329; its free field
// is built from the beneficiary rather than agency and account.
class TcbBanco094 {
public:
    static constexpr char Codigo[] = "094";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::RespondeNao;

    static QString GetNomeBanco() { return QStringLiteral("Banco FINAXIS"); }

    // The input is 2 + 10 = 12 digits, one fewer than in 329.
    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return digitoModulo11P(Carteira(t, 2) + NN(t, 10)); }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // Widths 12 + 10 + 2 + 1 make 25, closing with the constant 3.
        return Cedente(t, 12) + NN(t, 10) + Carteira(t, 2) + u'3';
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'-' + Conta(t).DigitoAgencia + u'/' + N7(t.Cedente->CodigoCedente) +
                                u'-' + t.Cedente->DigitoCodigoCedente;
        // Takes the first ten characters before padding, so whatever follows them in a longer
        // stored number is not printed.
        ANossoNumero = N(t.NossoNumero.left(10), 10) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 2);
        AEspecieDocumento = QStringLiteral("DM");
        usoBancoSePreenchido(t, 7, AUsoBanco);
    }
};

}  // namespace

TcbClasseBanco classeBanco329() { return regras::descreveClasseBanco<TcbBanco329>(); }
TcbClasseBanco classeBanco457() { return regras::descreveClasseBanco<TcbBanco457>(); }
TcbClasseBanco classeBanco274() { return regras::descreveClasseBanco<TcbBanco274>(); }
TcbClasseBanco classeBanco133() { return regras::descreveClasseBanco<TcbBanco133>(); }
TcbClasseBanco classeBanco094() { return regras::descreveClasseBanco<TcbBanco094>(); }

}  // namespace boleto
