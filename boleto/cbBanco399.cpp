#include <QDate>

#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

// HSBC: registered slips, and unregistered ones that carry the due date in
// its Julian form (DataJuliana).
class TcbBanco399 {
public:
    static constexpr char Codigo[] = "399";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("HSBC"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        if (t.CobrancaRegistrada != 0) return DigitoModulo11(NN(t, 10), 7, false);
        return DigitoModulo11Base9(t.NossoNumero);
    }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        if (t.CobrancaRegistrada != 0)
            return NN(t, 10) + CalcularDigitoNossoNumero(t) + agencia(t, 4) + N(Conta(t).NumeroConta, larguraConta(t)) +
                   Conta(t).DigitoConta + "001";
        return Cedente(t, 7) + N(t.NossoNumero.left(std::max<int>(0, t.NossoNumero.size() - 3)), 13) +
               N(t.DataJuliana, 4) + u'2';
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AEspecieDocumento.clear();
        if (t.CobrancaRegistrada != 1) return;
        if (larguraConta(t) == 6)
            AAgenciaCodigoCedente = agencia(t, 4) + u'/' + N(Conta(t).NumeroConta, 6) + u'-' + Conta(t).DigitoConta;
        else
            AAgenciaCodigoCedente =
                agencia(t, 4) + u'/' + N(Conta(t).NumeroConta, 5) + u'-' + N(Conta(t).DigitoConta, 2);
        ANossoNumero = NN(t, 10) + u'-' + t.CalcularDigitoNossoNumero();
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }

    // The date as HSBC's Julian form: day of the year and the year's last digit.
    static int DataJuliano(rtl::TDateTime DT) {
        const QDate data = DT.paraQDate();
        return data.dayOfYear() * 10 + data.year() % 10;
    }

private:
    // Accounts with correspondent 637 and a one-character digit have six digits.
    static int larguraConta(const TcbTitulo& t) {
        return Conta(t).BancoCorrespondente == "637" && Conta(t).DigitoConta.size() == 1 ? 6 : 5;
    }
};

}  // namespace

TcbClasseBanco classeBanco399() { return regras::descreveClasseBanco<TcbBanco399>(); }

}  // namespace boleto
