/*
 * Builds the nosso número digit, the free field and the slip texts of a Bradesco title. Each of
 * the three methods first looks at the account's correspondent bank and picks its variant from
 * that, so a new correspondent has to be considered in all three. For correspondent 422 they share
 * nossoNumeroSafra, which keeps the digit, the bar code and the printed number built on the same
 * eleven digits.
 */
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

// Bradesco; its titles change with the correspondent bank of the account.
class TcbBanco237 {
public:
    static constexpr char Codigo[] = "237";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::RespondeNao;

    static QString GetNomeBanco() { return QStringLiteral("BRADESCO S.A."); }

    // Each variant feeds the digit a key of 13 positions, two of Carteira and eleven more: 2 of
    // correspondent agency and 9 of nosso número for 320, the composed number for 422, and the
    // plain 11 digits otherwise.
    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        const QString& correspondente = Conta(t).BancoCorrespondente;
        if (correspondente == "320")
            return digitoModulo11P(Carteira(t, 2) + N(Conta(t).CodigoAgenciaCorrespondente, 2) + NN(t, 9));
        if (correspondente == "422") return digitoModulo11P(Carteira(t, 2) + nossoNumeroSafra(t));
        return digitoModulo11P(Carteira(t, 2) + NN(t, 11));
    }

    // Agency 4, Carteira 2, number 11, then 7 digits and a closing zero make 25. The 7 digits are
    // the account's, except with correspondents 229 and 707, where the beneficiary code takes
    // their place. Correspondent 320 differs in its check digit but has the general layout here.
    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        const QString& correspondente = Conta(t).BancoCorrespondente;
        const QString inicio = agencia(t, 4) + Carteira(t, 2);
        if (correspondente == "422") return inicio + nossoNumeroSafra(t) + N(Conta(t).NumeroConta, 7) + u'0';
        if (correspondente == "229" || correspondente == "707") return inicio + NN(t, 11) + Cedente(t, 7) + u'0';
        return inicio + NN(t, 11) + N(Conta(t).NumeroConta, 7) + u'0';
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        const QString& correspondente = Conta(t).BancoCorrespondente;
        AAgenciaCodigoCedente = agencia(t, 4) + u'-' + Conta(t).DigitoAgencia + u'/' + N7(t.Cedente->CodigoCedente) +
                                u'-' + t.Cedente->DigitoCodigoCedente;
        AEspecieDocumento = QStringLiteral("DM");
        // With no correspondent and rule 1, the number is printed in two groups, 4 and 7 digits,
        // and Carteira with three digits instead of two.
        if (correspondente.isEmpty() && Conta(t).NossoNumeroRegraPadrao == 1) {
            ANossoNumero = Carteira(t, 3) + u'/' + N(t.NossoNumero.left(4), 4) + u'/' + NN(t, 7) + u'-' +
                           t.CalcularDigitoNossoNumero();
            ACarteira = Carteira(t, 3);
            usoBancoSePreenchido(t, 7, AUsoBanco);
        } else if (correspondente == "422") {
            ANossoNumero = Carteira(t, 2) + u'/' + nossoNumeroSafra(t) + u'-' + t.CalcularDigitoNossoNumero();
            ACarteira = Carteira(t, 2);
            const QString uso = Conta(t).UsoBanco.trimmed();
            // CIP130 stands in when the account's text is empty or just spaces.
            AUsoBanco = uso.isEmpty() ? QStringLiteral("CIP130") : uso;
        } else {
            ANossoNumero = Carteira(t, 2) + u'/' + NN(t, 11) + u'-' + t.CalcularDigitoNossoNumero();
            ACarteira = Carteira(t, 2);
            AUsoBanco = Conta(t).UsoBanco;
        }
    }

private:
    // Safra's number inside Bradesco's: year, nosso número(8) and its
    // modulo-11 digit. The year is the document's, else the processing
    // date's, else today's, so a slip printed again keeps its number.
    static QString nossoNumeroSafra(const TcbTitulo& t) {
        const rtl::TDateTime data = !t.DataDocumento.vazio()       ? t.DataDocumento
                                    : !t.DataProcessamento.vazio() ? t.DataProcessamento
                                                                   : rtl::TDateTime::Now();
        int ano = 0, mes = 0, dia = 0;
        data.DecodeDate(ano, mes, dia);
        const QString nn = NN(t, 8);
        // The year keeps two digits with a leading zero, so 2005 gives 05; without the zero the
        // number would lose a position and shift the free field.
        return QStringLiteral("%1").arg(ano % 100, 2, 10, QChar(u'0')) + nn + Modulo11Pesos(nn, 9, false);
    }
};

}  // namespace

TcbClasseBanco classeBanco237() { return regras::descreveClasseBanco<TcbBanco237>(); }

}  // namespace boleto
