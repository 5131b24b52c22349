#include "boleto/cbBancos.h"
#include "boleto/cbRegrasBanco.h"

// Banks whose nosso-número digit is modulo 10 over agency, carteira and
// nosso número, and whose free field carries the agreement.
namespace boleto {

namespace {
using namespace regras;

class TcbBanco246 {
public:
    static constexpr char Codigo[] = "246";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::Recusa;

    static QString GetNomeBanco() { return QStringLiteral("ABC do Brasil"); }

    static QString CalcularDigitoNossoNumero(const TcbTitulo& t) {
        return DigitoModulo10(Agencia(t, 4) + Carteira(t, 3) + NN(t, 10));
    }

    static QString GetCampoLivreCodigoBarra(const TcbTitulo& t) {
        return Agencia(t, 4) + Carteira(t, 3) + N(t.Cedente->CodigoConvenio, 7) + NN(t, 10) +
               CalcularDigitoNossoNumero(t);
    }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = Agencia(t, 5) + u'/' + Cedente(t, 8) + t.Cedente->DigitoCodigoCedente;
        ANossoNumero = Agencia(t, 4) + N(Conta(t).DigitoAgencia, 1) + u'/' + Carteira(t, 3) + u'/' + NN(t, 10) + u'-' +
                       t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }
};

class TcbBanco212 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "212";
    static QString GetNomeBanco() { return QStringLiteral(" Banco Original S/A"); }
};

class TcbBanco707 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "707";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::RespondeNao;

    static QString GetNomeBanco() { return QStringLiteral("DAYCOVAL"); }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = Agencia(t, 4) + u'-' + Conta(t).DigitoAgencia + u'/' + Cedente(t, 7) + u'-' +
                                t.Cedente->DigitoCodigoCedente;
        ANossoNumero = Agencia(t, 4) + Conta(t).DigitoAgencia + u'/' + Carteira(t, 3) + u'/' + NN(t, 10) + u'-' +
                       t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco;
    }
};

class TcbBanco643 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "643";

    static QString GetNomeBanco() { return QStringLiteral("Banco Pine S/A"); }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = Agencia(t, 4) + u'/' + Cedente(t, 7);
        ANossoNumero = Agencia(t, 4) + u'/' + Carteira(t, 3) + u'/' + NN(t, 10) + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco;
    }
};

class TcbBanco224 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "224";
    static constexpr Arquivos ArquivosDoBanco = Arquivos::RespondeNao;

    static QString GetNomeBanco() { return QStringLiteral("BANCO FIBRA"); }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = Agencia(t, 4) + u'/' + Cedente(t, 9) + t.Cedente->DigitoCodigoCedente;
        ANossoNumero = Agencia(t, 4) + u'/' + Carteira(t, 3) + u'/' + NN(t, 10) + u'-' + t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco;
    }
};

class TcbBanco604 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "604";

    static QString GetNomeBanco() { return QStringLiteral("BANCO INDUSTRIAL DO BRASIL"); }

    static void FormatarBoleto(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                               QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
        AAgenciaCodigoCedente = Agencia(t, 4) + N(Conta(t).DigitoAgencia, 1) + u'/' + Cedente(t, 8) +
                                N(t.Cedente->DigitoCodigoCedente, 1);
        ANossoNumero = Agencia(t, 4) + N(Conta(t).DigitoAgencia, 1) + u'/' + Carteira(t, 3) + u'/' + NN(t, 10) + u'-' +
                       t.CalcularDigitoNossoNumero();
        ACarteira = Carteira(t, 3);
        AEspecieDocumento = QStringLiteral("DM");
        AUsoBanco = Conta(t).UsoBanco.trimmed();
    }
};

class TcbBanco594 : public TcbBanco246 {
public:
    static constexpr char Codigo[] = "594";

    static QString GetNomeBanco() { return QStringLiteral("ASA SCD."); }

    static constexpr auto FormatarBoleto = &TextosBoletoNossoNumeroOnze;
};

}  // namespace

TcbClasseBanco ClasseBanco707() { return regras::DescreveClasseBanco<TcbBanco707>(); }
TcbClasseBanco ClasseBanco246() { return regras::DescreveClasseBanco<TcbBanco246>(); }
TcbClasseBanco ClasseBanco212() { return regras::DescreveClasseBanco<TcbBanco212>(); }
TcbClasseBanco ClasseBanco643() { return regras::DescreveClasseBanco<TcbBanco643>(); }
TcbClasseBanco ClasseBanco224() { return regras::DescreveClasseBanco<TcbBanco224>(); }
TcbClasseBanco ClasseBanco604() { return regras::DescreveClasseBanco<TcbBanco604>(); }
TcbClasseBanco ClasseBanco594() { return regras::DescreveClasseBanco<TcbBanco594>(); }

}  // namespace boleto
