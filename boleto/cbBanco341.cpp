/*
 * Gives an Itaú title its nosso número digit, free field and slip texts, and sends its remittance
 * and return files to the 341 layout functions in arquivo. Those functions take the bank's code
 * and name as arguments because cbBanco653.cpp calls them too, so a change in them reaches both
 * banks.
 */
#include "boleto/cbArquivo.h"
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

class TcbBanco341 {
public:
    static constexpr char Codigo[] = "341";

    static QString GetNomeBanco() { return QStringLiteral("Banco Itaú S.A."); }

    // Agency and account enter the key ahead of Carteira and the number, so the same nosso número
    // can get another digit under another account.
    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        return DigitoModulo10(agencia(t, 4) + N(Conta(t).NumeroConta, 5) + Carteira(t, 3) + NN(t, 8));
    }

    // 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25 positions; agency and account have a second modulo-10 digit
    // of their own.
    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        const QString agenciaConta = agencia(t, 4) + N(Conta(t).NumeroConta, 5);
        return Carteira(t, 3) + NN(t, 8) + CalcularDigitoNossoNumero(t) + agenciaConta + DigitoModulo10(agenciaConta) +
               "000";
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'/' + Cedente(t, 5) + u'-' + t.Cedente->DigitoCodigoCedente;
        ANossoNumero = Carteira(t, 3) + u'/' + NN(t, 8) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }

    static bool GerarRemessa(TcbCobranca& ACobranca, rtl::GravadorLinhas& Remessa) {
        return arquivo::gerarRemessaLayout341(ACobranca, Remessa, Codigo, GetNomeBanco());
    }

    static bool LerRetorno(TcbCobranca& ACobranca, const QStringList& Retorno) {
        return arquivo::lerRetornoLayout341(ACobranca, Retorno, Codigo, GetNomeBanco());
    }
};

}  // namespace

TcbClasseBanco classeBanco341() { return regras::descreveClasseBanco<TcbBanco341>(); }

}  // namespace boleto
