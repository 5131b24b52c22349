/*
 * Supplies what a Caixa title needs from its bank: the check digit of the nosso número, the free
 * field of the bar code and the texts printed on the slip. The methods are static and share no
 * state; each works from the title it receives. Remittance and return files are passed on to
 * functions in arquivo, whose result goes back unchanged. classeBanco104 hands the class to
 * descreveClasseBanco as its template argument.
 */
#include "boleto/cbArquivo.h"
#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto {

namespace {
using namespace regras;

class TcbBanco104 {
public:
    static constexpr char Codigo[] = "104";

    static QString GetNomeBanco() { return QStringLiteral("Caixa Econ. Federal"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) { return DigitoModulo11Base9(NN(t, 17)); }

    // The 25 positions are 7 of beneficiary, 17 of nosso número cut in five pieces, and a
    // modulo-11 digit over those 24. A six-digit beneficiary code is completed by its own check
    // digit, so both forms fill the same 7 positions and the pieces after them never shift.
    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        // The cuts below count on 17 digits: 14123456789012345 goes in as 123, 1, 456, 4 and
        // 789012345, which uses each digit once.
        const QString nn = NN(t, 17);
        const QString beneficiario =
            t.Cedente->Cedente7posicoes ? Cedente(t, 7) : Cedente(t, 6) + N(t.Cedente->DigitoCodigoCedente, 1);
        // The nosso número's first two digits (kind of title, who issues it)
        // go between its other pieces.
        const QString campo = beneficiario + nn.mid(2, 3) + nn.mid(0, 1) + nn.mid(5, 3) + nn.mid(1, 1) + nn.mid(8, 9);
        return campo + DigitoModulo11Base9(campo);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        // The slip shows the beneficiary's digit after the code in both forms, unlike the free
        // field, which leaves it out when the code has seven digits.
        AAgenciaCodigoCedente = agencia(t, 4) + u'/' + (t.Cedente->Cedente7posicoes ? Cedente(t, 7) : Cedente(t, 6)) +
                                u'-' + t.Cedente->DigitoCodigoCedente;
        ANossoNumero = NN(t, 17) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = E(t.Carteira, 2);
        AEspecieDocumento = textoEspecie(t.EspecieDocumento);
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }

    static bool GerarRemessa(TcbCobranca& ACobranca, rtl::GravadorLinhas& Remessa) {
        return arquivo::gerarRemessa104(ACobranca, Remessa);
    }

    static bool LerRetorno(TcbCobranca& ACobranca, const QStringList& Retorno) {
        return arquivo::lerRetorno104(ACobranca, Retorno);
    }

private:
    // A kind not listed here gives an empty text, which leaves the slip's field blank instead of
    // stopping the print.
    static QString textoEspecie(TEspecieDocumento e) {
        switch (e) {
            case edApoliceSeguro: return QStringLiteral("AP");
            case edCheque: return QStringLiteral("CH");
            case edDuplicataMercantil: return QStringLiteral("DM");
            case edDuplicataMercantialIndicacao: return QStringLiteral("DMI");
            case edDuplicataRural: return QStringLiteral("DR");
            case edDuplicataServico: return QStringLiteral("DS");
            case edDuplicataServicoIndicacao: return QStringLiteral("DSI");
            case edFatura: return QStringLiteral("FAT");
            case edLetraCambio: return QStringLiteral("LC");
            case edMensalidadeEscolar: return QStringLiteral("ME");
            case edNotaCreditoComercial: return QStringLiteral("NCC");
            case edNotaCreditoExportacao: return QStringLiteral("NCE");
            case edNotaCreditoIndustrial: return QStringLiteral("NCI");
            case edNotaCreditoRural: return QStringLiteral("NCR");
            case edNotaDebito: return QStringLiteral("ND");
            case edNotaPromissoria: return QStringLiteral("NP");
            case edNotaPromissoriaRural: return QStringLiteral("NPR");
            case edNotaSeguro: return QStringLiteral("NS");
            case edParcelaConsorcio: return QStringLiteral("PC");
            case edRecibo: return QStringLiteral("RC");
            case edTriplicataMercantil: return QStringLiteral("TM");
            case edTriplicataServico: return QStringLiteral("TS");
            default: return {};
        }
    }
};

}  // namespace

TcbClasseBanco classeBanco104() { return regras::descreveClasseBanco<TcbBanco104>(); }

}  // namespace boleto
