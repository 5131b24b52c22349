#pragma once
#include <QString>
#include <QStringList>
#include <algorithm>

#include "boleto/cbDigitos.h"
#include "boleto/cbRegistro.h"
#include "boleto/cbTexto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/rtl/Excecoes.h"

// What the bank classes share: the field notation of their rules, the
// answers of banks without files, and the description the registry keeps.
namespace boleto::regras {

// A numeric field: right-aligned, zeros on the left, cut from the left.
inline QString N(const QString& s, int largura) { return AjustaTexto(s, largura, false, u'0'); }
// A text field: left-aligned, blanks on the right.
inline QString E(const QString& s, int largura) { return AjustaTexto(s, largura, true, u' '); }
// A numeric field at least 7 wide, wider when the text is longer.
inline QString N7(const QString& s) { return N(s, std::max<int>(7, s.size())); }

inline const TcbContaBancaria& Conta(const TcbTitulo& t) { return *t.Cedente->ContaBancaria; }
inline QString agencia(const TcbTitulo& t, int largura) { return N(Conta(t).CodigoAgencia, largura); }
inline QString Cedente(const TcbTitulo& t, int largura) { return N(t.Cedente->CodigoCedente, largura); }
inline QString Carteira(const TcbTitulo& t, int largura) { return N(t.Carteira, largura); }
inline QString NN(const TcbTitulo& t, int largura) { return N(t.NossoNumero, largura); }
// Bank use when its trimmed text is not empty, else the text the caller had.
inline void usoBancoSePreenchido(const TcbTitulo& t, int largura, QString& AUsoBanco) {
    if (!Conta(t).UsoBanco.trimmed().isEmpty()) AUsoBanco = N(Conta(t).UsoBanco, largura);
}

// Modulo 11 with weights up to 7 where a remainder of 1 is the letter P.
inline QString digitoModulo11P(const QString& entrada) {
    const int r = restoModulo11(entrada, 7);
    if (r == 1) return QStringLiteral("P");
    if (r == 0) return QStringLiteral("0");
    return QString::number(11 - r);
}

// Slip texts of 329 and 594: agency / beneficiary code - digit, the first 11
// characters of the nosso número - DV, carteira(3), bank use(7) when given.
inline void textosBoletoNossoNumeroOnze(const TcbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) {
    AAgenciaCodigoCedente = agencia(t, 4) + u'/' + N7(t.Cedente->CodigoCedente) + u'-' + t.Cedente->DigitoCodigoCedente;
    ANossoNumero = N(t.NossoNumero.left(11), 11) + u'-' + t.CalcularDigitoNossoNumero();
    ACarteira = Carteira(t, 3);
    AEspecieDocumento = QStringLiteral("DM");
    usoBancoSePreenchido(t, 7, AUsoBanco);
}

// What a bank without remittance and return files answers.
enum class Arquivos {
    Proprios,     // the class writes and reads its own files
    RespondeNao,  // both operations answer false and write nothing
    Recusa,       // both operations raise "not available for this bank"
};

template <class B>
constexpr Arquivos arquivosDe() {
    if constexpr (requires { B::ArquivosDoBanco; }) return B::ArquivosDoBanco;
    return Arquivos::Proprios;
}

// The registry's view of a bank class B: its name and what it publishes.
template <class B>
TcbClasseBanco descreveClasseBanco() {
    TcbClasseBanco c;
    c.NomeClasse = QStringLiteral("TcbBanco") + QLatin1String(B::Codigo);
    // A bank may name a shared routine in place of its own (a pointer member).
    c.GetNomeBanco = B::GetNomeBanco;
    c.CalcularDigitoNossoNumero = B::CalcularDigitoNossoNumero;
    c.GetCampoLivreCodigoBarra = B::GetCampoLivreCodigoBarra;
    c.FormatarBoleto = B::FormatarBoleto;
    if constexpr (arquivosDe<B>() == Arquivos::RespondeNao) {
        c.GerarRemessa = [](TcbCobranca&, rtl::GravadorLinhas&) { return false; };
        c.LerRetorno = [](TcbCobranca&, const QStringList&) { return false; };
    } else if constexpr (arquivosDe<B>() == Arquivos::Recusa) {
        c.GerarRemessa = [](TcbCobranca&, rtl::GravadorLinhas&) -> bool {
            throw rtl::Exception(QStringLiteral("Geração de arquivo remessa não está disponível para o banco %1 - %2")
                                     .arg(QLatin1String(B::Codigo), B::GetNomeBanco()));
        };
        c.LerRetorno = [](TcbCobranca&, const QStringList&) -> bool {
            throw rtl::Exception(
                QStringLiteral("Processamento de arquivo retorno não está disponível para o banco %1 - %2")
                    .arg(QLatin1String(B::Codigo), B::GetNomeBanco()));
        };
    } else {
        if constexpr (requires { &B::GerarRemessa; }) c.GerarRemessa = &B::GerarRemessa;
        if constexpr (requires { &B::LerRetorno; }) c.LerRetorno = &B::LerRetorno;
    }
    return c;
}

}  // namespace boleto::regras
