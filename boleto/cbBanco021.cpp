#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

// Banestes: a two-digit nosso-número digit and the ASBACE key as free field.
class TcbBanco021 {
public:
    static constexpr char Codigo[] = "021";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("BANESTES"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        const QString nn = NN(t, 8);
        const QString d1 = DigitoModulo11Base9(nn);
        return d1 + DigitoModulo11(nn + d1, 10, false);
    }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        const QString contaComDigito = (Conta(t).NumeroConta + Conta(t).DigitoConta).left(11);
        const QString chave = NN(t, 8) + N(contaComDigito, 11) + u'4' + QLatin1String(Codigo);
        return chave + DigitosAsbace(chave);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'/' + Cedente(t, 11) + u'-' + t.Cedente->DigitoCodigoCedente;
        ANossoNumero = NN(t, 8) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 2);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }

    // Luhn digit of the key: weights 2, 1, ... from the right, a product
    // above 9 counting as the product minus 9.
    static int DigitoAsbace1(const QString& chave) {
        int soma = 0, peso = 2;
        for (int i = chave.size() - 1; i >= 0; --i) {
            int produto = valorDigito(chave[i]) * peso;
            if (produto > 9) produto -= 9;
            soma += produto;
            peso = peso == 2 ? 1 : 2;
        }
        const int resto = soma % 10;
        return resto == 0 ? 0 : 10 - resto;
    }

    // Modulo 11 (weights up to 7) of the key and the first digit. A remainder
    // of 1 raises the first digit by one, and the second is taken again.
    static QString DigitosAsbace(const QString& chave) {
        int d1 = DigitoAsbace1(chave);
        int r = restoModulo11(chave + QString::number(d1), 7);
        if (r == 1) {
            d1 = (d1 + 1) % 10;
            r = restoModulo11(chave + QString::number(d1), 7);
        }
        const int d2 = r == 0 ? 0 : 11 - r;
        return QString::number(d1) + QString::number(d2);
    }
};

}  // namespace

TcbClasseBanco classeBanco021() { return regras::descreveClasseBanco<TcbBanco021>(); }

}  // namespace boleto
