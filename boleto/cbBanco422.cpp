/*
 * Gives a Safra title its nosso número digit, free field and slip texts; for files it declares
 * Arquivos::Recusa and has no remittance or return method.
 */
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

class TcbBanco422 {
public:
    static constexpr char Codigo[] = "422";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("Banco Safra"); }

    // nossoNumeroSafra in cbBanco237.cpp takes its digit with the same call on eight digits, so
    // the two must change together.
    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return Modulo11Pesos(NN(t, 8), 9, false); }

    // 1 + 5 + 8 + 1 + 8 + 1 + 1 = 25 positions, opened by a fixed 7 and closed by a fixed 2.
    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        return u'7' + agencia(t, 5) + N(Conta(t).NumeroConta, 8) + N(t.Cedente->DigitoCodigoCedente, 1) + NN(t, 8) +
               N(CalcularDigitoNossoNumero(t), 1) + u'2';
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 5) + u'/' + Cedente(t, 8) + u'-' + N(t.Cedente->DigitoCodigoCedente, 1);
        ANossoNumero = NN(t, 8) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 2);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }
};

}  // namespace

TcbClasseBanco classeBanco422() { return regras::descreveClasseBanco<TcbBanco422>(); }

}  // namespace boleto
