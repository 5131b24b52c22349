/*
 * Gives a Citibank title its nosso número digit, free field and slip texts, with the trimmed
 * agreement code from convenio shared by the bar code and the slip.
 */
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

// Citibank: the bar code carries eleven digits of nosso número, the slip ten.
class TcbBanco745 {
public:
    static constexpr char Codigo[] = "745";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("CITIBANK"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return DigitoModulo11Base9(NN(t, 11)); }

    // 1 + 3 + 9 + 11 + 1 = 25 positions; the digit covers the same eleven digits that stand before
    // it.
    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        return u'3' + Carteira(t, 3) + convenio(t) + NN(t, 11) + CalcularDigitoNossoNumero(t);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'/' + convenio(t);
        ANossoNumero = NN(t, 10) + u'-' + t.CalcularDigitoNossoNumero();
        // Just these two kinds set the text; for another kind AEspecieDocumento keeps what the
        // caller passed in, as ACarteira does in every case.
        if (t.EspecieDocumento == edDuplicataMercantil)
            AEspecieDocumento = QStringLiteral("DM");
        else if (t.EspecieDocumento == edDuplicataMercantialIndicacao)
            AEspecieDocumento = QStringLiteral("DMI");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }

private:
    static QString convenio(const TcbTitulo& t) { return N(t.Cedente->CodigoConvenio.trimmed(), 9); }
};

}  // namespace

TcbClasseBanco classeBanco745() { return regras::descreveClasseBanco<TcbBanco745>(); }

}  // namespace boleto
