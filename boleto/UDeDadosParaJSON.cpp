/*
 * Builds five ordered tables, each tying text keys to a service field name and a JSON type, and
 * publishes them through global pointers. A static object at the end fills the tables while the
 * module loads and frees them when it unloads, so users just read the pointers and search by key
 * or walk by index. Title and print entries are keyed by dataset column and carry both names; the
 * issuer, account and agreement entries are keyed by the service's own field name and carry only a
 * type. The pointers are null before the filling and after the release.
 */
#include "boleto/UDeDadosParaJSON.h"

namespace boleto {

// The null initialisers are constants, so they are in place before any constructor of a static
// object runs; an early reader sees null, not an undefined address.
TListaCamposJSON* CamposTituloJSON = nullptr;
TListaCamposJSON* CamposImpressaoJSON = nullptr;
TListaCamposJSON* CamposCedenteJSON = nullptr;
TListaCamposJSON* CamposContaJSON = nullptr;
TListaCamposJSON* CamposConvenioJSON = nullptr;

// Takes over the entry and appends it without looking for an equal key, so the order of the calls
// is the index order. Growth of the vector moves the owning pointers but not the entries, so a
// pointer got from Objects stays valid until the list is freed; a reference got from Strings may
// not survive a later Add.
void TListaCamposJSON::Add(const QString& chave, std::unique_ptr<TDeDadosParaJSON> entrada) {
    itens_.emplace_back(chave, std::move(entrada));
}

// Scans from the front, so with repeated keys the lowest index wins: "valor" finds the entry added
// as "VALOR". An empty list gives -1 as well.
int TListaCamposJSON::IndexOf(const QString& chave) const {
    for (int i = 0; i < Count(); ++i)
        if (itens_[i].first.compare(chave, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The index is tested first because Objects uses at(), which would throw for -1. The list keeps
// ownership of the entry returned, so the caller must not delete it.
TDeDadosParaJSON* TListaCamposJSON::localiza(const QString& chave) const {
    const int i = IndexOf(chave);
    return i < 0 ? nullptr : Objects(i);
}

// Takes the pointer by reference so that the caller's own variable becomes null and a second call
// returns at once. Other copies of the pointer are not cleared and must not be used afterwards.
void LiberaListaComObjetos(TListaCamposJSON*& lista) {
    if (!lista) return;
    delete lista;  // the list owns its entries
    lista = nullptr;
}

namespace {

// A title field keyed by its dataset column (empty when it has none).
void coluna(TListaCamposJSON& l, const char* colunaDataSet, const char* campoAPI, TJSONTipoCampo tipo = tpString) {
    // One string serves as key and as column name, so the two always agree. The case folding of
    // IndexOf covers the key only; the service name is kept exactly as spelled.
    const QString c = QString::fromUtf8(colunaDataSet);
    l.Add(c, std::make_unique<TDeDadosParaJSON>(c, QString::fromUtf8(campoAPI), tipo));
}

// A field keyed by its name in the service, with its type only.
void campo(TListaCamposJSON& l, const char* campoAPI, TJSONTipoCampo tipo = tpString) {
    // Both names inside the entry stay empty, so the service name of such a field is read from the
    // key with Strings, not from NomeColunaAPI.
    l.Add(QString::fromUtf8(campoAPI), std::make_unique<TDeDadosParaJSON>(QString(), QString(), tipo));
}

TListaCamposJSON* camposTitulo() {
    auto* l = new TListaCamposJSON;
    coluna(*l, "LOCAL_PAGAMENTO", "TituloLocalPagamento");
    coluna(*l, "CONTA_CORRENTE_DEFAULT", "CedenteContaNumero");
    coluna(*l, "DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV");
    coluna(*l, "ID_ESPECIE_COBRANCA", "CedenteConvenioNumero");
    coluna(*l, "CODIGO_BANCO", "CedenteContaCodigoBanco");
    coluna(*l, "CNPJ_CLIENTE", "SacadoCPFCNPJ");
    coluna(*l, "EMAIL_FINANCEIRO", "SacadoEmail");
    coluna(*l, "ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero");
    coluna(*l, "BAIRRO", "SacadoEnderecoBairro");
    coluna(*l, "CEP", "SacadoEnderecoCep");
    coluna(*l, "CIDADE", "SacadoEnderecoCidade");
    coluna(*l, "COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento");
    coluna(*l, "ENDERECO", "SacadoEnderecoLogradouro");
    // Here the key is spelled like the service field itself, so a lookup by that name succeeds
    // too.
    coluna(*l, "SacadoEnderecoPais", "SacadoEnderecoPais");
    coluna(*l, "UF", "SacadoEnderecoUf");
    coluna(*l, "NOME_CLIENTE", "SacadoNome");
    coluna(*l, "SacadoTelefone", "SacadoTelefone");
    coluna(*l, "SacadoCelular", "SacadoCelular");
    coluna(*l, "DATA_EMISSAO", "TituloDataEmissao");
    coluna(*l, "DATA_VENCIMENTO", "TituloDataVencimento");
    coluna(*l, "NUMERO_TITULO_BANCO", "TituloNossoNumero");
    coluna(*l, "NUMERO_TITULO", "TituloNumeroDocumento");
    // Amounts do not all share a type: VALOR is tpMoney, while DESCONTO and MULTA below take the
    // default tpString.
    coluna(*l, "VALOR", "TituloValor", tpMoney);
    coluna(*l, "ACEITE_COBRANCA", "TituloAceite");
    coluna(*l, "TituloDocEspecie", "TituloDocEspecie");
    // Fields without a column repeat one and the same key. A key search therefore stops at the
    // first of them, and the later ones are reached by index and told apart by NomeColunaAPI.
    coluna(*l, "", "TituloCodDesconto");
    coluna(*l, "DATA_DESCONTO", "TituloDataDesconto");
    coluna(*l, "DESCONTO", "TituloValorDescontoTaxa");
    for (const char* api : {"TituloCodDesconto2", "TituloDataDesconto2", "TituloValorDescontoTaxa2",
                            "TituloCodigoJuros", "TituloDataJuros", "TituloValorJuros"})
        coluna(*l, "", api);
    coluna(*l, "TituloCodigoMulta", "TituloCodigoMulta");
    coluna(*l, "TituloDataMulta", "TituloDataMulta");
    coluna(*l, "MULTA", "TituloValorMultaTaxa");
    coluna(*l, "CODIGO_PROTESTO", "titulocodprotesto");
    coluna(*l, "DIAS_PROTESTO", "TituloPrazoProtesto");
    for (const char* api :
         {"TituloCodBaixaDevolucao", "TituloPrazoBaixa", "TituloSacadorAvalista", "TituloSacadorAvalistaEndereco",
          "TituloSacadorAvalistaCidade", "TituloSacadorAvalistaCEP", "TituloSacadorAvalistaUF",
          "TituloInscricaoSacadorAvalista", "TituloEmissaoBoleto", "TituloCategoria", "TituloPostagemBoleto",
          "TituloCodEmissaoBloqueto", "TituloOutrosAcrescimos", "TituloInformacoesAdicionais", "TituloInstrucoes",
          "TituloParcela", "TituloVariacaoCarteira", "TituloCodigoReferencia", "TituloTipoCobranca"})
        coluna(*l, "", api);
    coluna(*l, "hibrido", "hibrido", tpBoolean);
    return l;
}

TListaCamposJSON* camposImpressao() {
    auto* l = new TListaCamposJSON;
    coluna(*l, "TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger);
    return l;
}

TListaCamposJSON* camposCedente() {
    auto* l = new TListaCamposJSON;
    for (const char* api : {"CedenteRazaoSocial", "CedenteNomeFantasia", "CedenteCPFCNPJ", "CedenteEnderecoLogradouro",
                            "CedenteEnderecoNumero", "CedenteEnderecoComplemento", "CedenteEnderecoBairro",
                            "CedenteEnderecoCEP", "CedenteEnderecoCidadeIBGE", "CedenteTelefone", "CedenteEmail"})
        campo(*l, api);
    return l;
}

TListaCamposJSON* camposConta() {
    auto* l = new TListaCamposJSON;
    for (const char* api : {"ContaCodigoBanco", "ContaAgencia", "ContaAgenciaDV", "ContaNumero", "ContaNumeroDV",
                            "ContaTipo", "ContaCodigoBeneficiario", "ContaCodigoEmpresa"})
        campo(*l, api);
    campo(*l, "ContaValidacaoAtiva", tpBoolean);
    campo(*l, "ContaImpressaoAtualizada", tpBoolean);
    return l;
}

TListaCamposJSON* camposConvenio() {
    auto* l = new TListaCamposJSON;
    for (const char* api :
         {"ConvenioNumero", "ConvenioDescricao", "ConvenioCarteira", "ConvenioEspecie", "ConvenioPadraoCNAB"})
        campo(*l, api);
    // The loops are split around the fields of another type so that the list keeps its order;
    // moving a field to a neighbouring loop would change its type.
    campo(*l, "ConvenioReiniciarDiariamente", tpBoolean);
    campo(*l, "ConvenioNumeroRemessa");
    campo(*l, "ConvenioUtilizaVan", tpBoolean);
    campo(*l, "Conta", tpInteger);
    campo(*l, "ConvenioDensidaDeRemessa", tpInteger);
    for (const char* api : {"ConvenioApiId", "ConvenioApiKey", "ConvenioApiSecret", "ConvenioEstacao"}) campo(*l, api);
    campo(*l, "ConvenioNossoNumeroBanco", tpBoolean);
    return l;
}

// Fills the lists at load and frees them, in the same order, at unload.
struct CicloDasListas {
    CicloDasListas() {
        CamposTituloJSON = camposTitulo();
        CamposImpressaoJSON = camposImpressao();
        CamposCedenteJSON = camposCedente();
        CamposContaJSON = camposConta();
        CamposConvenioJSON = camposConvenio();
    }
    // Each release also nulls its global, so code that runs later in the shutdown can still test
    // the pointer.
    ~CicloDasListas() {
        LiberaListaComObjetos(CamposTituloJSON);
        LiberaListaComObjetos(CamposImpressaoJSON);
        LiberaListaComObjetos(CamposCedenteJSON);
        LiberaListaComObjetos(CamposContaJSON);
        LiberaListaComObjetos(CamposConvenioJSON);
    }
};
// The language does not fix the order between static objects of different source files, so
// constructors and destructors of such objects elsewhere must not count on the lists being there.
const CicloDasListas cicloDasListas;

}  // namespace

}  // namespace boleto
