/*
 * Gives a Banco Indusval title its nosso número digit, free field and slip texts. Its files go
 * through the functions of the 341 layout, told apart from Itaú's by the code and name passed
 * along.
 */
#include "boleto/cbArquivo.h"
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

class TcbBanco653 {
public:
    static constexpr char Codigo[] = "653";

    static QString GetNomeBanco() { return QStringLiteral("Banco Indusval S. A. - Voiter"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return DigitoModulo10(NN(t, 8)); }

    // 5 + 8 + 8 + 4 = 25 positions. The company code identifies the beneficiary here, and the
    // nosso número goes in without its check digit.
    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        return "30000" + NN(t, 8) + N(t.Cedente->CodigoEmpresaBanco, 8) + "0000";
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = agencia(t, 4) + u'/' + Cedente(t, 9) + u'-' + t.Cedente->DigitoCodigoCedente;
        // Printed without the check digit, as in the free field, unlike the other banks here that
        // add it after a hyphen.
        ANossoNumero = NN(t, 8);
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

TcbClasseBanco classeBanco653() { return regras::descreveClasseBanco<TcbBanco653>(); }

}  // namespace boleto
