/*
 * Builds slip data for three banks whose free field rests on the agency, the account or
 * beneficiary code, and a nosso número of 13 digits. TcbBanco356 derives from TcbBanco275 and
 * keeps its nosso número digit, while TcbBanco347 stands alone. Two of them also compute a check
 * digit inside the free field and print one beside the account. The functions are static and work
 * from the title alone.
 */
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

// Banks whose digits are modulo 10 over the nosso número followed by the
// agency and the account (or the beneficiary code).
namespace boleto {

namespace {
using namespace regras;

class TcbBanco275 {
public:
    static constexpr char Codigo[] = "275";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("Banco Real S.A."); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        // Fifteen digits of nosso número are covered here and printed on the slip, while the free
        // field below carries thirteen.
        return DigitoModulo10(NN(t, 15) + agencia(t, 4) + N(Conta(t).NumeroConta, 7));
    }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // Widths 4 + 7 + 1 + 13 make 25. The single digit is the account's stored one; the nosso
        // número digit is not part of the field.
        return agencia(t, 4) + N(Conta(t).NumeroConta, 7) + N(Conta(t).DigitoConta, 1) + NN(t, 13);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'/' + N(Conta(t).NumeroConta, 7) + u'-' + Conta(t).DigitoConta;
        ANossoNumero = NN(t, 15) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 1);
        // The output parameters belong to the caller, so the text is emptied explicitly; otherwise
        // an earlier value would stay on the slip.
        AEspecieDocumento.clear();
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }
};

// Inherits the digit rule and the file setting of 275, and replaces the free field and the slip
// texts.
class TcbBanco356 : public TcbBanco275 {
public:
    static constexpr char Codigo[] = "356";

    static QString GetNomeBanco() { return QStringLiteral("Banco Real ABN AMRO"); }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        const QString agenciaConta = agencia(t, 4) + N(Conta(t).NumeroConta, 7);
        // The digit stands where 275 has the account's stored digit, but is computed over the
        // nosso número followed by agency and account: 11 + 1 + 13 = 25.
        return agenciaConta + DigitoModulo10(NN(t, 13) + agenciaConta) + NN(t, 13);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        const QString agenciaConta = agencia(t, 4) + N(Conta(t).NumeroConta, 7);
        // The digit shown after the account is computed, not read from the account, and uses the
        // nosso número at seven places, the width printed below.
        AAgenciaCodigoCedente =
            agencia(t, 4) + u'/' + N(Conta(t).NumeroConta, 7) + u'-' + DigitoModulo10(NN(t, 7) + agenciaConta);
        ANossoNumero = NN(t, 7);
        ACarteira = Carteira(t, 2);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }
};

class TcbBanco347 {
public:
    static constexpr char Codigo[] = "347";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("SUDAMERIS"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        // Modulo 11 over carteira and six digits, unlike the modulo 10 of the other two banks.
        // Neither the free field nor the slip texts of this class include it.
        return DigitoModulo11Base9(Carteira(t, 2) + NN(t, 6));
    }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // Widths 4 + 7 + 1 + 13 make 25, with the computed digit between the beneficiary and the
        // nosso número.
        return agencia(t, 4) + Cedente(t, 7) + digitoDoCampo(t) + NN(t, 13);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'.' + Cedente(t, 7) + u'.' + digitoDoCampo(t);
        ANossoNumero = NN(t, 13);
        ACarteira = E(t.Carteira, 2);
        // The slip shows the kind of document as a two-digit code. Kinds without a case leave the
        // text empty, and the clear is needed because the caller's string may hold an earlier
        // value.
        switch (t.EspecieDocumento) {
            case edDuplicataMercantil:
            case edDuplicataMercantialIndicacao: AEspecieDocumento = QStringLiteral("01"); break;
            case edDuplicataServico:
            case edDuplicataServicoIndicacao: AEspecieDocumento = QStringLiteral("08"); break;
            case edNotaSeguro: AEspecieDocumento = QStringLiteral("03"); break;
            case edRecibo: AEspecieDocumento = QStringLiteral("05"); break;
            default: AEspecieDocumento.clear();
        }
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }

private:
    // Used by both the free field and the slip, so the digit printed after the beneficiary matches
    // the one in the barcode. The nosso número comes first in the input, though it stands last in
    // the field.
    static QString digitoDoCampo(const TcbTitulo& t) {
        return DigitoModulo10(NN(t, 13) + agencia(t, 4) + Cedente(t, 7));
    }
};

}  // namespace

TcbClasseBanco classeBanco275() { return regras::descreveClasseBanco<TcbBanco275>(); }
TcbClasseBanco classeBanco356() { return regras::descreveClasseBanco<TcbBanco356>(); }
TcbClasseBanco classeBanco347() { return regras::descreveClasseBanco<TcbBanco347>(); }

}  // namespace boleto
