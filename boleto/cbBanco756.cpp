/*
 * Builds the slip data of bank 756, whose nosso número digit follows a weighting of its own
 * instead of one of the shared modulo functions. The static functions read the title and keep no
 * state; the digit is worked out first and then placed inside the free field, before the
 * instalment.
 */
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

class TcbBanco756 {
public:
    static constexpr char Codigo[] = "756";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::RespondeNao;

    static QString GetNomeBanco() { return QStringLiteral("SICOOB"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        // The weights run from the left, so these fixed widths (4 + 9 + 1 + 7 = 21) matter: a
        // shorter part would shift the weight of each digit after it.
        return DigitoSicoob(agencia(t, 4) + Cedente(t, 9) + N(t.Cedente->DigitoCodigoCedente, 1) + NN(t, 7));
    }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // Widths 1 + 4 + 2 + 6 + 1 + 7 + 1 + 3 give the 25 digits of the free field.
        return Carteira(t, 1) + agencia(t, 4) + Carteira(t, 2) + beneficiario(t) +
               N(t.Cedente->DigitoCodigoCedente, 1) + NN(t, 7) + N(CalcularDigitoNossoNumero(t), 1) +
               AjustaTexto(t.Parcela, 3, true, u'0');
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'/' + beneficiario(t) + t.Cedente->DigitoCodigoCedente;
        ANossoNumero = NN(t, 7);
        if (Conta(t).ImprimirDigitoBoleto == 1) ANossoNumero += u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 1);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }

    // Weights 3, 1, 9, 7 from the left; 11 minus the remainder, 0 for 0 and 1.
    static QString DigitoSicoob(const QString& entrada) {
        static constexpr int pesos[] = {3, 1, 9, 7};
        int soma = 0;
        for (int i = 0; i < entrada.size(); ++i) soma += valorDigito(entrada[i]) * pesos[i % 4];
        const int r = soma % 11;
        // For "1234" the sum is 3 + 2 + 27 + 28 = 60, the remainder 5 and the digit 6. Remainders
        // 0 and 1 would give 11 and 10, which do not fit in one digit.
        return QString::number(r <= 1 ? 0 : 11 - r);
    }

private:
    // Leading zeros go first so that a code stored wide still fits six places: "000123456" becomes
    // "123456".
    static QString beneficiario(const TcbTitulo& t) { return N(RemoveZerosEsquerda(t.Cedente->CodigoCedente), 6); }
};

}  // namespace

TcbClasseBanco classeBanco756() { return regras::descreveClasseBanco<TcbBanco756>(); }

}  // namespace boleto
