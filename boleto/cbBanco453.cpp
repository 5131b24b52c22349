/*
 * Gives a Banco Rural title its nosso número digit, free field and slip texts. The digit and the
 * free field both rest on Contrato, so the contract's type, number and digit affect the bar code
 * twice.
 */
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

class TcbBanco453 {
public:
    static constexpr char Codigo[] = "453";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("BANCO RURAL"); }

    // The complement to 10 of the weighted sum modulo 10, or 0.
    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        // A result of 3 gives digit 7; 0 stays 0, since 10 would take two positions.
        const int m = Modulo10Ponderado(agencia(t, 4) + Contrato(t) + NN(t, 7)).toInt();
        return QString::number(m == 0 ? 0 : 10 - m);
    }

    // 1 + 3 + 10 + 7 + 1 + 3 = 25 positions. The agency has three digits here but four in the
    // digit's key.
    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        return u'0' + agencia(t, 3) + Contrato(t) + NN(t, 7) + N(CalcularDigitoNossoNumero(t), 1) + "000";
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u' ' + N(Conta(t).TipoConta, 2) + u'.' + N(Conta(t).NumeroConta, 7) +
                                u'-' + Conta(t).DigitoConta;
        ANossoNumero = NN(t, 7) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = QStringLiteral("CV");
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = N(Conta(t).UsoBanco, 10);
    }

private:
    // Ten positions: type 2, number 7, digit 1.
    static QString Contrato(const TcbTitulo& t) {
        return N(Conta(t).TipoContrato, 2) + N(Conta(t).NumeroContrato, 7) + N(Conta(t).DigitoContrato, 1);
    }
};

}  // namespace

TcbClasseBanco classeBanco453() { return regras::descreveClasseBanco<TcbBanco453>(); }

}  // namespace boleto
