#pragma once
// The taxpayer-registry query: whether a company (CNPJ and state) is enabled
// as a taxpayer with the state tax authority. The question goes to the
// company's NF-e manager over HTTP(S), or straight to the state registry
// through ComponenteNFe; answers are cached for 24 hours in
// KAVRO.CACHE_CADASTRO. Widget-free: the window shows progress and the
// registry's name and address through ConsultaCadastro::Aviso.
#include <QString>
#include <QStringList>
#include <memory>

#include "plataforma/rede/ClienteHttp.h"

class ComponenteNFe;

// A registry answer, the 16 texts in this order.
struct TXMLCadastro {
    QString XML;
    QString SituacaoRetorno;   // cStat
    QString MotivoRetorno;     // xMotivo, or the error's text
    QString SituacaoCadastro;  // cSit; "1" means enabled
    QString Nome;
    QString Fantasia;
    QString CNPJ;
    QString IE;
    QString Endereco;
    QString Numero;
    QString Bairro;
    QString Cidade;
    QString CEP;
    QString UF;
    QString RegimeApuracao;
    QString CNAE;

    QStringList textos() const;  // the 16, in order
};

enum TTipoDocumentoConsulta { tdCNPJ, tdIE, tdCPF };

// Whether sSubString occurs in sString, case-sensitive.
bool FindString(const QString& sSubString, const QString& sString);
// The text between the first "<sTag>" and the first "</sTag>" when both
// occur; empty otherwise. A plain text search: tags with attributes are not
// recognised.
QString GetValueTag(const QString& sTag, const QString& sXML);
// HTML character references and the named entities of HTML 4 decoded; an
// unknown name stays as written.
QString decodificaEntidadesHtml(const QString& texto);
// The postal code's digits, with "-" before the sixth when there are eight.
QString formataCep(const QString& cep);

class ConsultaCadastro {
public:
    // What the window shows while the query runs.
    class Aviso {
    public:
        virtual ~Aviso();
        virtual void progresso(const QString& texto) = 0;
        virtual void mostraCadastro(const QString& nome, const QString& endereco, const QString& cep) = 0;
    };

    static constexpr int tempoLimitePadraoMs = 12000;

    explicit ConsultaCadastro(Aviso* aviso = nullptr);
    ~ConsultaCadastro();
    ConsultaCadastro(const ConsultaCadastro&) = delete;
    ConsultaCadastro& operator=(const ConsultaCadastro&) = delete;

    TXMLCadastro XMLCadastro;

    // 0 enabled, 1 not enabled, 9 no answer obtained, -1 any other answer;
    // the answer stays in XMLCadastro. The NF-e parameters are those of the
    // session's current company, whatever CodigoEmpresa says.
    int ConsultaCNPJ(double CodigoEmpresa, const QString& CNPJ, const QString& UF);
    void Inicializa();  // clears the 16 texts

    // The query itself: never raises for a failure of the manager or the
    // registry (empty status, the reason in MotivoRetorno); database errors
    // of the parameter and cache reads do.
    TXMLCadastro ConsultaCadastroSefaz(const QString& CNPJ, const QString& UF);

    // Where "nfeConfig.ini" is looked for: the host program's folder unless set.
    void definePastaPrograma(const QString& pasta) { pastaPrograma_ = pasta; }
    void defineTempoLimite(int ms) { tempoLimiteMs_ = ms; }

private:
    struct Parametros;
    void ConfiguraComponenteNFe(ComponenteNFe& componente, const Parametros& p);
    void avisa(const QString& texto);
    void mostraRotulos();  // name, registry address and CEP of XMLCadastro
    QString consultaGerente(const Parametros& p, const QString& CNPJ, const QString& UF);
    void gravaCache(const QString& CNPJ, const QString& UF, const QString& xml);
    // The fields of one infCad block; with ender, also the address.
    void leBloco(const QString& bloco, TXMLCadastro& destino, bool endereco, bool cidadeTolerante);

    Aviso* aviso_;
    rede::ClienteHttp http_;  // kept between questions: its cookies too
    QString pastaPrograma_;
    int tempoLimiteMs_ = tempoLimitePadraoMs;
};
