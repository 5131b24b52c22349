#pragma once
// The work behind the postal-code form: the access proof sent with every
// call, the look-up of one code (copying its municipality and code into the
// ERP's tables when missing) and the address search. Widget-free.
#include <QString>
#include <vector>

#include "base/WS_CEP.h"

// The looked-up address.
struct TDadosCEP {
    double IDCidade = 0;
    QString CodigoMunicipio;
    QString CEP;
    QString Endereco;
    QString UF;
    QString Municipio;
    QString Bairro;
};

// MD5, as 32 upper-case hexadecimal digits, of the agreed prefix, Texto and
// the agreed suffix, each character as one byte (Windows-1252).
QString HashAutenticacao(const QString& Texto);
// The upper-cased database name and the digits of the current company's
// CNPJ; empty when the company has no row.
QString IdentificacaoBase();
// "SR:" server " CL:" client " DB:" database " U:" OS user " UC:" session user.
QString InfoSessao();
// HashAutenticacao(IdentificacaoBase + the service code): pHashAut.
QString provaAcessoCep();

// "12345678" -> "12345-678": the dash before the sixth character.
QString cepComTraco(const QString& digitos);

// One row of an address search, as the grid shows it.
struct LinhaCep {
    QString Cep, Endereco, Bairro, Municipio, Uf;
};

class BuscaCep {
public:
    TDadosCEP Dados;

    void Inicializa();
    // 0 found, -1 not found (also for a code that is not "99999-999" in
    // shape, without a call), 9 failed (network, fault, database). Never raises.
    int Consulta(const QString& pCEP);
    // The municipality and the code into KAVRO_FIN.CIDADE and KAVRO_FIN.CEP
    // when missing, both or neither.
    void SincronizaTabelas();
    // The address search; raises the service's or the network's error.
    std::vector<LinhaCep> localizaEnderecos(const QString& endereco, const QString& bairro, const QString& municipio,
                                            const QString& uf, int limite);
};
