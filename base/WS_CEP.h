#pragma once
// The postal-code service IQVBCep: RPC style with SOAP encoding, namespace
// "urn:U_QVB-IQVBCep", its records in "urn:ActionWebService". A code is
// answered with its street, district, municipality and state; an address
// search with up to `limit` of them.
#include <QString>
#include <memory>
#include <vector>

#include "plataforma/rede/ContratoSoap.h"
#include "plataforma/rede/Soap.h"

namespace cep {

class CepStruct : public rede::soap::ObjetoSoap {
public:
    CepStruct() : ObjetoSoap(descritorClasse()) {}
    static const rede::soap::DescritorContrato& descritorClasse();
    KAVRO_SOAP_TEXTO(cod_munic)
    KAVRO_SOAP_TEXTO(cep)
    KAVRO_SOAP_TEXTO(endereco)
    KAVRO_SOAP_TEXTO(uf)
    KAVRO_SOAP_TEXTO(nome_munic)
    KAVRO_SOAP_TEXTO(bairro)
};

using CepStructArray = std::vector<std::shared_ptr<CepStruct>>;

// A transport error, an HTTP error or a fault raises rede::soap::ErroSoap.
class IQVBCep {
public:
    virtual ~IQVBCep();
    virtual CepStructArray ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo) = 0;
    virtual CepStructArray ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                            const QString& nome_munic, const QString& uf, qint32 limit,
                                            const QString& pInfo) = 0;
};

// The service also publishes the generic data-provider operations; this
// module never calls them, so they have no method here.
inline constexpr const char* operacoesProvedorCep[] = {"AS_ApplyUpdates",     "AS_GetRecords", "AS_DataRequest",
                                                       "AS_GetProviderNames", "AS_GetParams",  "AS_RowRequest",
                                                       "AS_Execute"};

// The deployment's settings of the service ([cep] group of the settings
// file): its endpoint and WSDL, the longest wait for an answer, and the values
// agreed with the service for the access proof (the digest's 2-character
// prefix and 7-character suffix, the 1-character service code). Secrets:
// never logged or shown.
struct ConfiguracaoCep {
    QString endereco;           // [cep] endereco
    QString wsdl;               // [cep] wsdl
    int tempoLimiteMs = 30000;  // [cep] tempo_limite_ms
    QString prefixoHash;        // [cep] prefixo_hash
    QString sufixoHash;         // [cep] sufixo_hash
    QString codigoServico;      // [cep] codigo_servico

    static ConfiguracaoCep le();  // missing file or keys: empty values
};

// The service's client. An empty Addr is the configured one (settings file,
// [cep] endereco, or [cep] wsdl when UseWSDL, whose service "IQVBCepservice",
// port "IQVBCepPort" gives the endpoint). Addresses must use HTTPS. Without
// an HTTPRIO a SOAP client of its own is made.
std::shared_ptr<IQVBCep> GetIQVBCep(bool UseWSDL = false, const QString& Addr = QString(),
                                    std::shared_ptr<rede::soap::ClienteSoap> HTTPRIO = {});

const rede::soap::Contrato& contratoCep();
QString acaoCep(const QString& operacao);  // "urn:U_QVB-IQVBCep#" + operation

// Builds the tables once; the module's load step calls it.
void registraContratoCep();

}  // namespace cep
