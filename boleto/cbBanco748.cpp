/*
 * Builds the slip data of bank 748: the nosso número digit, the 25-digit free field of the barcode
 * and the printed texts. The functions are static and keep no state; they read the title, and
 * classeBanco748 wraps them in the description the registry takes. The nosso número digit goes
 * into the free field, which then closes with a check digit of its own.
 */
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

class TcbBanco748 {
public:
    static constexpr char Codigo[] = "748";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::RespondeNao;

    static QString GetNomeBanco() { return QStringLiteral("SICREDI"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        return DigitoModulo11Base9(agencia(t, 4) + N(Conta(t).PostoAgencia, 2) + beneficiario(t) + NN(t, 8));
    }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // The widths 1 + 1 + 9 + 4 + 2 + 5 + 2 make 24, and the closing digit brings the 25 that
        // CodigoBarra insists on.
        const QString campo = (t.CobrancaRegistrada == 1 ? "1" : "3") + Carteira(t, 1) +
                              N(t.NossoNumero + CalcularDigitoNossoNumero(t), 9) + agencia(t, 4) +
                              N(Conta(t).PostoAgencia, 2) + beneficiario(t) + "10";
        return campo + DigitoModulo11Base9(campo);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'.' + Conta(t).PostoAgencia + u'.' + Cedente(t, 5);
        // Eight digits split as two and six: "24212345" prints as "24/212345-" and the digit.
        ANossoNumero =
            N(t.NossoNumero.left(2), 2) + u'/' + N(t.NossoNumero.mid(2, 6), 6) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        usoBancoSePreenchido(t, 7, AUsoBanco);
    }

private:
    // The beneficiary code, or the account when there is none.
    static QString beneficiario(const TcbTitulo& t) {
        // A code of five zeros counts as none. The digit and the free field both come through
        // here, so they cover the same number.
        const QString codigo = Cedente(t, 5);
        return codigo == "00000" ? N(Conta(t).NumeroConta, 5) : codigo;
    }
};

}  // namespace

TcbClasseBanco classeBanco748() { return regras::descreveClasseBanco<TcbBanco748>(); }

}  // namespace boleto
