/*
 * Turns one macro table per data contract into the typed classes that carry requests and answers,
 * and declares the interface through which they travel. Expanding SMP_CONTRATOS gives every listed
 * contract a "2" class with its accessors and a plain class on top. A caller fills a request
 * object, takes an ISMP from ObterServicoSMP and passes the request along with an integer token.
 * The result of each operation derives from RetornoModelo2, so TransacaoOk and MensagensErro can
 * be read the same way whatever was called, before the fields the result adds.
 */
#pragma once
// The ApisulLog risk manager's SOAP contract ISMP: its data contracts, its
// twelve operations and ObterServicoSMP, which gives a ready client.
//
// Each data contract is one table below (field kind, name, contract of a
// nested object or of a list's items), in the contract's order: the same
// table declares the typed accessors of the "2" class and builds the
// descriptor the generic SOAP writer and reader go by. The plain-named class
// derives from its "2" class and adds nothing, so both write and read alike.
// Results come as the "2" classes the operations declare.
// Every field is optional: Nome_Specified() tells whether it was assigned
// (or came in the answer); texts, contracts, lists and the scalars of the
// kinds ending in N may be nil (setNome_Nil(), Nome_Nil()).
#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

#include "plataforma/rede/ContratoSoap.h"
#include "plataforma/rede/Soap.h"

namespace smp {

// The root of contracts without a base.
class Raiz2 : public rede::soap::ObjetoSoap {
protected:
    using rede::soap::ObjetoSoap::ObjetoSoap;
};

// The accessor macros all take the same two arguments so that one table can drive them. C matters
// only to Contrato and Lista; the other kinds drop it, which is why the tables can pass the
// placeholder _ there.
#define SMP_ACESSOR_Texto(Nome, C) KAVRO_SOAP_TEXTO(Nome)
#define SMP_ACESSOR_Curto(Nome, C) KAVRO_SOAP_INTEIRO(qint16, Nome)
// CurtoN gives the same accessor as Curto, so the N changes neither the C++ type nor the calls. It
// is kept as a kind of its own because the descriptor comes from the same table, and there it
// matters whether a field may be nil.
#define SMP_ACESSOR_CurtoN(Nome, C) KAVRO_SOAP_INTEIRO(qint16, Nome)
#define SMP_ACESSOR_Inteiro(Nome, C) KAVRO_SOAP_INTEIRO(qint32, Nome)
#define SMP_ACESSOR_InteiroN(Nome, C) KAVRO_SOAP_INTEIRO(qint32, Nome)
#define SMP_ACESSOR_Longo(Nome, C) KAVRO_SOAP_INTEIRO(qint64, Nome)
// The value is a quint8, so it holds 0 to 255. A wider number is narrowed by the caller, as
// veiculosDe does with ID_TIPO_COMUNICACAO, and a cast of 256 would give 0.
#define SMP_ACESSOR_Octeto(Nome, C) KAVRO_SOAP_INTEIRO(quint8, Nome)
#define SMP_ACESSOR_OctetoN(Nome, C) KAVRO_SOAP_INTEIRO(quint8, Nome)
#define SMP_ACESSOR_Booleano(Nome, C) KAVRO_SOAP_BOOLEANO(Nome)
#define SMP_ACESSOR_BooleanoN(Nome, C) KAVRO_SOAP_BOOLEANO(Nome)
#define SMP_ACESSOR_Duplo(Nome, C) KAVRO_SOAP_DUPLO(Nome)
#define SMP_ACESSOR_DataHora(Nome, C) KAVRO_SOAP_DATAHORA(Nome)
#define SMP_ACESSOR_DataHoraN(Nome, C) KAVRO_SOAP_DATAHORA(Nome)
// Unlike Duplo, the value is a rede::soap::Decimal, which pontosDe builds from text with a dot as
// the decimal mark, such as "1234.5".
#define SMP_ACESSOR_Decimal(Nome, C) KAVRO_SOAP_DECIMAL(Nome)
// C##2 pastes the digit onto the plain name from the table, so X(Contrato, SMP,
// SMPModeloIntegracao) gives accessors typed with SMPModeloIntegracao2. The object may be absent
// from an answer: busca tests SMP() before it reads the status.
#define SMP_ACESSOR_Contrato(Nome, C) KAVRO_SOAP_CONTRATO(C##2, Nome)
// The setter is given a vector of unique_ptr to the "2" class, so the items move into the object.
// Reading gives plain pointers, to be used while the object that holds the items is alive.
#define SMP_ACESSOR_Lista(Nome, C) KAVRO_SOAP_LISTA(C##2, Nome)
// Picks the accessor by pasting the kind onto the macro's name. X(Inteiro, Codigo, _) becomes
// SMP_ACESSOR_Inteiro(Codigo, _) and then KAVRO_SOAP_INTEIRO(qint32, Codigo). A new kind in a
// table therefore needs an SMP_ACESSOR_ macro of that exact name.
#define SMP_ACESSOR(Tipo, Nome, C) SMP_ACESSOR_##Tipo(Nome, C)

// The public constructor hands the class's own descriptor to the base, and the protected one lets
// a derived contract pass its descriptor up instead. A RetornoInsereSMP2 thus sends its table
// through RetornoMensagemModelo2 and RetornoModelo2 to Raiz2, and the object is described by its
// most derived "2" class. Base is pasted with the 2 as well, so a Base of Raiz means Raiz2 and no
// plain Raiz is needed.
#define SMP_CONTRATO(Nome, Base)                                                                            \
    class Nome##2 : public Base##2 {                                                                        \
    public:                                                                                                 \
        Nome##2() : Base##2(descritorClasse()) {}                                                           \
        static const rede::soap::DescritorContrato& descritorClasse();                                      \
        SMP_CAMPOS_##Nome(SMP_ACESSOR) protected : explicit Nome##2(const rede::soap::DescritorContrato& d) \
            : Base##2(d) {}                                                                                 \
    };                                                                                                      \
    class Nome : public Nome##2 {};

// ---- The tables: X(kind, field, contract) in the contract's order ----

// clang-format off
#define SMP_CAMPOS_BaseModeloIntegracao(X)

// The item type of the three message lists an answer can have: errors, warnings and successes.
#define SMP_CAMPOS_RetornoMensagem(X) X(Inteiro, Codigo, _) X(Texto, Mensagem, _)

// TransacaoOk decides how the rest is read. When it is false, SolicitacaoSmp shows MensagensErro
// and leaves the fields of the derived result alone.
#define SMP_CAMPOS_RetornoModelo(X) X(Lista, MensagensErro, RetornoMensagem) X(Booleano, TransacaoOk, _)

// Only results based on this contract have warnings and success messages. The searches, the
// cancellation and the finalisation derive from RetornoModelo directly, so errors are the only
// messages they can carry.
#define SMP_CAMPOS_RetornoMensagemModelo(X) \
    X(Lista, MensagensAviso, RetornoMensagem) X(Lista, MensagensSucesso, RetornoMensagem)

#define SMP_CAMPOS_Coordenada(X) X(Duplo, Latitude, _) X(Duplo, Longitude, _)

// ListDocumentoSMP holds items of this same contract, so documents can nest. Its accessor is
// declared inside the class it names, where that class is still incomplete; a change to the list
// macro has to keep working with an incomplete item type.
#define SMP_CAMPOS_SMPPontoDocumentoSMPModeloIntegracao(X)                                            \
    X(Texto, Documento, _)                                                                            \
    X(Octeto, IdTipoDocumentoSMP, _) X(Lista, ListDocumentoSMP, SMPPontoDocumentoSMPModeloIntegracao) \
        X(Decimal, Valor, _)

// Project and cargo type exist both as ids and as texts. SolicitacaoSmp assigns the texts and
// ValorCarga, and leaves the ids unassigned.
#define SMP_CAMPOS_SMPPontoCargaModeloIntegracao(X)                                                       \
    X(Texto, CNPJRemetente, _)                                                                            \
    X(Inteiro, IdEmitente, _) X(Inteiro, IdProjeto, _) X(Longo, IdSMPPonto, _) X(Inteiro, IdTipoCarga, _) \
        X(Texto, Projeto, _) X(Texto, TipoCarga, _) X(Decimal, ValorCarga, _)

// Also the base of SMPPontoReprogramacaoModeloIntegracao, so a field added here reaches that
// contract too. pontosDe sends IdTipoPontoSMP 1 for the first stop and 2 for the others, and gives
// Cargas to the others alone.
#define SMP_CAMPOS_SMPPontoModeloIntegracao(X)                                                                        \
    X(Texto, Apelido, _)                                                                                              \
    X(Texto, ApelidoRota, _) X(Texto, CEP, _) X(Texto, CNPJ, _) X(Lista, Cargas, SMPPontoCargaModeloIntegracao)       \
        X(Texto, Cidade, _) X(InteiroN, CodigoIBGECidade, _) X(Lista, Coordenadas, Coordenada)                        \
            X(Lista, Documentos, SMPPontoDocumentoSMPModeloIntegracao) X(Texto, Endereco, _) X(Texto, Estado, _)      \
                X(InteiroN, IdPontoGeografico, _) X(Longo, IdSMPPonto, _) X(Octeto, IdTipoPontoSMP, _)                \
                    X(Texto, Identificador, _) X(DataHoraN, JanelaFinal, _) X(DataHoraN, JanelaInicial, _)            \
                        X(Texto, NomeRota, _) X(Texto, Pais, _) X(DataHoraN, PrevisaoChegada, _) X(InteiroN, Raio, _) \
                            X(Texto, Telefone, _) X(InteiroN, TempoPermanencia, _)

// Both a vehicle and the whole request have a Rastreadores list of this type. SolicitacaoSmp fills
// the vehicle's list, for the tractor only.
#define SMP_CAMPOS_RastreadorModeloIntegracao(X)                                             \
    X(Texto, EmitenteCNPJ, _)                                                                \
    X(Booleano, EquipamentoMovel, _) X(Inteiro, IdFabricante, _) X(Inteiro, IdRastreador, _) \
        X(Octeto, IdTipoComunicacao, _) X(Texto, Numero, _)

// Autonomo, Emblemado and IdTipoClassificacao are plain kinds here but N kinds in
// PreSMPVeiculoModeloIntegracao. Code that sets them to nil there cannot be carried over to this
// contract unchanged.
#define SMP_CAMPOS_VeiculoModeloIntegracao(X)                                                              \
    X(Texto, ANTT, _)                                                                                      \
    X(InteiroN, Altura, _) X(CurtoN, AnoFabricacao, _) X(CurtoN, AnoModelo, _) X(Booleano, Autonomo, _)    \
        X(InteiroN, Capacidade, _) X(Texto, Chassi, _) X(Booleano, Emblemado, _) X(Texto, EmitenteCNPJ, _) \
            X(Texto, Frota, _) X(CurtoN, IdCor, _) X(CurtoN, IdPerfil, _) X(Curto, IdTipoClassificacao, _) \
                X(CurtoN, IdTipoCombustivel, _) X(OctetoN, IdTipoFaturamento, _) X(Inteiro, IdVeiculo, _)  \
                    X(InteiroN, Largura, _) X(Texto, Marca, _) X(Texto, Modelo, _) X(Texto, Observacao, _) \
                        X(Texto, Placa, _) X(InteiroN, Profundidade, _)                                    \
                            X(Lista, Rastreadores, RastreadorModeloIntegracao) X(Texto, Renavam, _)        \
                                X(Texto, TipoVeiculo, _) X(CurtoN, VelocidadeMedia, _)

// IdTipoDocumento goes with NumeroDocumento: motoristasDe sends 2 when the entity's type is "J"
// and 1 for any other value.
#define SMP_CAMPOS_MotoristaModeloIntegracao(X)                                                                  \
    X(Booleano, Ativo, _)                                                                                        \
    X(DataHoraN, DataInclusao, _) X(Inteiro, IdMotorista, _) X(InteiroN, IdPais, _) X(Curto, IdTipoDocumento, _) \
        X(Curto, IdTipoMotorista, _) X(Texto, Nome, _) X(Texto, NumeroDocumento, _) X(Texto, Sobrenome, _)

// Travels both ways: InsereSMP sends it and BuscaSMP returns it inside RetornoBuscaSMP. On
// sending, SolicitacaoSmp leaves AnoSMP, NumeroSMP and Status unassigned, since number and year
// come back in RetornoInsereSMP; on a search, Status is the field busca acts on.
#define SMP_CAMPOS_SMPModeloIntegracao(X)                                                                          \
    X(Curto, AnoSMP, _)                                                                                            \
    X(Texto, CNPJEmbarcador, _) X(Texto, CNPJTransportadora, _) X(DataHora, DataInicioViagem, _)                   \
        X(Texto, DocumentoControle, _) X(Inteiro, IdEmitenteEmbarcador, _) X(Inteiro, IdEmitenteTransportadora, _) \
            X(InteiroN, IdRota, _) X(Longo, IdSMP, _) X(Curto, IdTipoOperacao, _) X(Texto, Manifesto, _)           \
                X(Lista, Motoristas, MotoristaModeloIntegracao) X(Texto, NomeRota, _) X(Texto, NomeSolicitante, _) \
                    X(Inteiro, NumeroSMP, _) X(Texto, Observacao, _) X(Lista, Pontos, SMPPontoModeloIntegracao)    \
                        X(Lista, Rastreadores, RastreadorModeloIntegracao) X(Texto, Status, _)                     \
                            X(Lista, Veiculos, VeiculoModeloIntegracao)

// busca fills NumeroSMP and AnoSMP and leaves IdSMP unassigned, because insere stores the number
// and the year in the load record and not the id.
#define SMP_CAMPOS_BuscaSMPModeloIntegracao(X) X(Curto, AnoSMP, _) X(Longo, IdSMP, _) X(Inteiro, NumeroSMP, _)
// There is no IdSMP here: a cancellation names its request by number and year, so both have to be
// kept after the insertion.
#define SMP_CAMPOS_CancelaSMPModeloIntegracao(X) X(Curto, AnoSMP, _) X(Inteiro, NumeroSMP, _)
// The caller has to keep what it needs later. Number and year name the request in the search, the
// cancellation and the finalisation, while InserePontoSMP asks for an idSMP.
#define SMP_CAMPOS_RetornoInsereSMP(X) X(Curto, AnoSMP, _) X(Longo, IdSMP, _) X(Inteiro, NumeroSMP, _)
#define SMP_CAMPOS_RetornoBuscaSMP(X) X(Contrato, SMP, SMPModeloIntegracao)
// SMPCancelada is a second flag beside TransacaoOk: the call may be accepted without the request
// being cancelled. cancela tests both before it frees the load record.
#define SMP_CAMPOS_RetornoCancelaSMP(X) X(Booleano, SMPCancelada, _)

// The summary has neither AnoSMP nor IdSMP. NumeroSMP alone does not complete the filters of the
// other operations, which pair it with the year.
#define SMP_CAMPOS_SMPResumidaModeloIntegracao(X)                                                               \
    X(Texto, CNPJTransportadora, _)                                                                             \
    X(DataHora, DataInicioViagem, _) X(Texto, DocumentoControle, _) X(Texto, Frota, _) X(Inteiro, NumeroSMP, _) \
        X(Texto, Placa, _) X(Texto, Status, _)
#define SMP_CAMPOS_RetornoBuscaListaSMP(X) X(Lista, ListaResumidaSMPs, SMPResumidaModeloIntegracao)
// Has no fields of its own; everything the answer says is in the flag and the messages inherited
// from RetornoMensagemModelo.
#define SMP_CAMPOS_RetornoInserePontoSMP(X)
#define SMP_CAMPOS_FinalizaSMPModeloIntegracao(X) X(Curto, AnoSMP, _) X(Inteiro, NumeroSMP, _)
#define SMP_CAMPOS_RetornoFinalizaSMP(X) X(Booleano, SMPFinalizada, _)
// This contract and the next have the same single field but belong to different operations: this
// one is the request of BuscaTiposCarga, answered with a list, and the next that of
// BuscaTipoCarga, answered with one object.
#define SMP_CAMPOS_BuscaTiposCargaModeloIntegracao(X) X(Texto, TipoCarga, _)
#define SMP_CAMPOS_BuscaTipoCargaModeloIntegracao(X) X(Texto, TipoCarga, _)
#define SMP_CAMPOS_TipoCargaModeloIntegracao(X) X(Inteiro, IdTipoCarga, _) X(Texto, TipoCarga, _)
#define SMP_CAMPOS_RetornoBuscaTiposCarga(X) X(Lista, TiposCarga, TipoCargaModeloIntegracao)
#define SMP_CAMPOS_RetornoBuscaTipoCarga(X) X(Contrato, TipoCarga, TipoCargaModeloIntegracao)
#define SMP_CAMPOS_FiltroBuscaSMPPlanoViagem(X) X(Curto, AnoSMP, _) X(Inteiro, NumeroSMP, _)
// The filter is a list, so one call can ask for several requests, each named by year and number.
#define SMP_CAMPOS_BuscaSMPPlanoViagemModeloIntegracao(X) X(Lista, BuscaSMPPlanoViagem, FiltroBuscaSMPPlanoViagem)

#define SMP_CAMPOS_SMPPlanoViagemPontoInteresseModeloIntegracao(X) \
    X(Texto, Cidade, _) X(Texto, Endereco, _) X(Texto, Identificador, _) X(Texto, Tipo, _) X(Texto, UF, _)

// Shares the driver, stop and vehicle contracts with SMPModeloIntegracao, so a change to one of
// those tables alters this answer as well as the insertion.
#define SMP_CAMPOS_SMPPlanoViagemModeloIntegracao(X)                                                                  \
    X(Curto, AnoSMP, _)                                                                                               \
    X(Texto, DescricaoRota, _) X(Texto, DocumentoControle, _) X(Texto, Embarcador, _) X(Texto, LocalizacaoDestino, _) \
        X(Texto, LocalizacaoOrigem, _) X(Lista, Motoristas, MotoristaModeloIntegracao) X(Inteiro, NumeroSMP, _)       \
            X(Texto, ObservacaoSMP, _) X(Texto, OrientacoesGerais, _) X(Lista, Pontos, SMPPontoModeloIntegracao)      \
                X(Lista, PontosInteresse, SMPPlanoViagemPontoInteresseModeloIntegracao)                               \
                    X(DataHora, PrevisaoChegada, _) X(DataHora, PrevisaoInicio, _) X(Texto, TipoOperacao, _)          \
                        X(Texto, Transportador, _) X(Lista, Veiculos, VeiculoModeloIntegracao)
#define SMP_CAMPOS_RetornoBuscaSMPPlanoViagem(X) X(Lista, ListaSMPPlanoViagem, SMPPlanoViagemModeloIntegracao)

// Despite its name it holds the SMPPonto and Veiculo contracts that InsereSMP uses, not the PreSMP
// ones, so the lists of the two families cannot be exchanged.
#define SMP_CAMPOS_PreSMPCarregamentoModeloIntegracao(X)                                               \
    X(Curto, AnoSMP, _)                                                                                \
    X(Texto, CNPJEmbarcador, _) X(Texto, CNPJTransportadora, _) X(DataHora, DataInicioCarregamento, _) \
        X(Texto, DocumentoControle, _) X(Curto, IdTipoOperacao, _) X(Inteiro, NumeroSMP, _)            \
            X(Lista, Pontos, SMPPontoModeloIntegracao) X(Lista, Veiculos, VeiculoModeloIntegracao)
#define SMP_CAMPOS_RetornoAtualizaPreSMPCarregamento(X) X(Curto, AnoSMP, _) X(Inteiro, NumeroSMP, _)

// Lists only what it adds; the stop's other fields come from SMPPontoModeloIntegracao2. Repeating
// an inherited name here would hide the base's accessor.
#define SMP_CAMPOS_SMPPontoReprogramacaoModeloIntegracao(X) X(Inteiro, StatusPonto, _)
#define SMP_CAMPOS_ReprogramaSMPModeloIntegracao(X) \
    X(Curto, AnoSMP, _)                             \
    X(Texto, NomeRota, _) X(Inteiro, NumeroSMP, _) X(Lista, Pontos, SMPPontoReprogramacaoModeloIntegracao)
#define SMP_CAMPOS_RetornoReprogramaSMP(X) X(Curto, AnoSMP, _) X(Longo, IdSMP, _) X(Inteiro, NumeroSMP, _)

// The PreSMP tables follow their SMP counterparts with some fields left out, here Ativo,
// DataInclusao, IdMotorista and IdPais. The classes are unrelated except for
// BaseModeloIntegracao2, so a driver built for InsereSMP cannot go into a PreSMP list.
#define SMP_CAMPOS_PreSMPMotoristaModeloIntegracao(X) \
    X(Curto, IdTipoDocumento, _)                      \
    X(Curto, IdTipoMotorista, _) X(Texto, Nome, _) X(Texto, NumeroDocumento, _) X(Texto, Sobrenome, _)
#define SMP_CAMPOS_PreSMPRastreadorModeloIntegracao(X) \
    X(Texto, EmitenteCNPJ, _)                          \
    X(Booleano, EquipamentoMovel, _) X(Inteiro, IdFabricante, _) X(Octeto, IdTipoComunicacao, _) X(Texto, Numero, _)
// Only the text forms of project and cargo type remain: IdEmitente, IdProjeto, IdSMPPonto and
// IdTipoCarga are absent.
#define SMP_CAMPOS_PreSMPPontoCargaModeloIntegracao(X) \
    X(Texto, CNPJRemetente, _) X(Texto, Projeto, _) X(Texto, TipoCarga, _) X(Decimal, ValorCarga, _)
// Compared with SMPPontoModeloIntegracao, it lacks Documentos, IdPontoGeografico and IdSMPPonto,
// and its Cargas take the PreSMP cargo contract.
#define SMP_CAMPOS_PreSMPPontoModeloIntegracao(X)                                                                    \
    X(Texto, Apelido, _)                                                                                             \
    X(Texto, ApelidoRota, _) X(Texto, CEP, _) X(Texto, CNPJ, _) X(Lista, Cargas, PreSMPPontoCargaModeloIntegracao)   \
        X(Texto, Cidade, _) X(InteiroN, CodigoIBGECidade, _) X(Lista, Coordenadas, Coordenada) X(Texto, Endereco, _) \
            X(Texto, Estado, _) X(Octeto, IdTipoPontoSMP, _) X(Texto, Identificador, _) X(DataHoraN, JanelaFinal, _) \
                X(DataHoraN, JanelaInicial, _) X(Texto, NomeRota, _) X(Texto, Pais, _)                               \
                    X(DataHoraN, PrevisaoChegada, _) X(InteiroN, Raio, _) X(Texto, Telefone, _)                      \
                        X(InteiroN, TempoPermanencia, _)
// Has no Rastreadores list, unlike VeiculoModeloIntegracao, so a tracker goes in the list of
// PreSMPModeloIntegracao itself. IdVeiculo and VelocidadeMedia are absent too.
#define SMP_CAMPOS_PreSMPVeiculoModeloIntegracao(X)                                                         \
    X(Texto, ANTT, _)                                                                                       \
    X(InteiroN, Altura, _) X(CurtoN, AnoFabricacao, _) X(CurtoN, AnoModelo, _) X(BooleanoN, Autonomo, _)    \
        X(InteiroN, Capacidade, _) X(Texto, Chassi, _) X(BooleanoN, Emblemado, _) X(Texto, EmitenteCNPJ, _) \
            X(Texto, Frota, _) X(CurtoN, IdCor, _) X(CurtoN, IdPerfil, _) X(CurtoN, IdTipoClassificacao, _) \
                X(CurtoN, IdTipoCombustivel, _) X(OctetoN, IdTipoFaturamento, _) X(InteiroN, Largura, _)    \
                    X(Texto, Marca, _) X(Texto, Modelo, _) X(Texto, Observacao, _) X(Texto, Placa, _)       \
                        X(InteiroN, Profundidade, _) X(Texto, Renavam, _) X(Texto, TipoVeiculo, _)
#define SMP_CAMPOS_PreSMPModeloIntegracao(X)                                                                    \
    X(Texto, CNPJEmbarcador, _)                                                                                 \
    X(Texto, CNPJTransportadora, _) X(DataHora, DataInicioViagem, _) X(Texto, DocumentoControle, _)             \
        X(Curto, IdTipoOperacao, _) X(Lista, Motoristas, PreSMPMotoristaModeloIntegracao) X(Texto, NomeRota, _) \
            X(Texto, Observacao, _) X(Lista, Pontos, PreSMPPontoModeloIntegracao)                               \
                X(Lista, Rastreadores, PreSMPRastreadorModeloIntegracao)                                        \
                    X(Lista, Veiculos, PreSMPVeiculoModeloIntegracao)
#define SMP_CAMPOS_RetornoInserePreSMP(X) X(Curto, AnoSMP, _) X(Inteiro, NumeroSMP, _)
// clang-format on

// ---- The contracts, each after those it holds: X(contract, namespace key, base) ----
#define SMP_CONTRATOS(X)                                                  \
    X(BaseModeloIntegracao, M, Raiz)                                      \
    X(RetornoMensagem, B, Raiz)                                           \
    X(RetornoModelo, B, Raiz)                                             \
    X(RetornoMensagemModelo, B, RetornoModelo)                            \
    X(Coordenada, M, Raiz)                                                \
    X(SMPPontoDocumentoSMPModeloIntegracao, M, BaseModeloIntegracao)      \
    X(SMPPontoCargaModeloIntegracao, M, BaseModeloIntegracao)             \
    X(SMPPontoModeloIntegracao, M, BaseModeloIntegracao)                  \
    X(RastreadorModeloIntegracao, M, BaseModeloIntegracao)                \
    X(VeiculoModeloIntegracao, M, BaseModeloIntegracao)                   \
    X(MotoristaModeloIntegracao, M, BaseModeloIntegracao)                 \
    X(SMPModeloIntegracao, M, BaseModeloIntegracao)                       \
    X(BuscaSMPModeloIntegracao, C, Raiz)                                  \
    X(CancelaSMPModeloIntegracao, C, Raiz)                                \
    X(RetornoInsereSMP, R, RetornoMensagemModelo)                         \
    X(RetornoBuscaSMP, R, RetornoModelo)                                  \
    X(RetornoCancelaSMP, R, RetornoModelo)                                \
    X(SMPResumidaModeloIntegracao, M, Raiz)                               \
    X(RetornoBuscaListaSMP, R, RetornoModelo)                             \
    X(RetornoInserePontoSMP, R, RetornoMensagemModelo)                    \
    X(FinalizaSMPModeloIntegracao, C, Raiz)                               \
    X(RetornoFinalizaSMP, R, RetornoModelo)                               \
    X(BuscaTiposCargaModeloIntegracao, C, Raiz)                           \
    X(BuscaTipoCargaModeloIntegracao, C, Raiz)                            \
    X(TipoCargaModeloIntegracao, M, Raiz)                                 \
    X(RetornoBuscaTiposCarga, R, RetornoModelo)                           \
    X(RetornoBuscaTipoCarga, R, RetornoModelo)                            \
    X(FiltroBuscaSMPPlanoViagem, F, Raiz)                                 \
    X(BuscaSMPPlanoViagemModeloIntegracao, C, Raiz)                       \
    X(SMPPlanoViagemPontoInteresseModeloIntegracao, M, Raiz)              \
    X(SMPPlanoViagemModeloIntegracao, M, Raiz)                            \
    X(RetornoBuscaSMPPlanoViagem, R, RetornoModelo)                       \
    X(PreSMPCarregamentoModeloIntegracao, M, BaseModeloIntegracao)        \
    X(RetornoAtualizaPreSMPCarregamento, R, RetornoMensagemModelo)        \
    X(SMPPontoReprogramacaoModeloIntegracao, M, SMPPontoModeloIntegracao) \
    X(ReprogramaSMPModeloIntegracao, M, BaseModeloIntegracao)             \
    X(RetornoReprogramaSMP, R, RetornoMensagemModelo)                     \
    X(PreSMPMotoristaModeloIntegracao, P, BaseModeloIntegracao)           \
    X(PreSMPRastreadorModeloIntegracao, P, BaseModeloIntegracao)          \
    X(PreSMPPontoCargaModeloIntegracao, P, BaseModeloIntegracao)          \
    X(PreSMPPontoModeloIntegracao, P, BaseModeloIntegracao)               \
    X(PreSMPVeiculoModeloIntegracao, P, BaseModeloIntegracao)             \
    X(PreSMPModeloIntegracao, P, BaseModeloIntegracao)                    \
    X(RetornoInserePreSMP, Q, RetornoMensagemModelo)

// Drops the namespace key, which the class declarations do not need; the list carries it for the
// descriptors.
#define SMP_DECLARA(Nome, Ns, Base) SMP_CONTRATO(Nome, Base)
// The field tables are expanded here, not where they are defined, so they must all stand above
// this line, in any order among themselves. The order inside SMP_CONTRATOS does matter, because a
// class has to be declared before another derives from it or names it in an accessor.
SMP_CONTRATOS(SMP_DECLARA)
#undef SMP_DECLARA

// The service contract. Parameters a caller passes stay its own; each
// result is the caller's (nullptr when the answer's result was nil). A
// transport error, an HTTP error or a SOAP fault raises rede::soap::ErroSoap
// with the transport's or the fault's text; a business refusal comes back
// with TransacaoOk false.
class ISMP {
public:
    virtual ~ISMP();
    // A successful call creates something at the service, so it must not simply be repeated when
    // the answer is lost. insere notes an intent before calling and closes it only when the
    // outcome is known.
    virtual std::shared_ptr<RetornoInsereSMP2> InsereSMP(qint32 token, const SMPModeloIntegracao2* smp) = 0;
    virtual std::shared_ptr<RetornoBuscaSMP2> BuscaSMP(qint32 token,
                                                       const BuscaSMPModeloIntegracao2* buscaSMPModeloIntegracao) = 0;
    virtual std::shared_ptr<RetornoBuscaListaSMP2> BuscaListaSMP(qint32 token) = 0;
    virtual std::shared_ptr<RetornoCancelaSMP2> CancelaSMP(
        qint32 token, const CancelaSMPModeloIntegracao2* cancelaSMPModeloIntegracao) = 0;
    // The stops are passed as plain pointers that must stay valid during the call. The request is
    // named by its 64-bit id, not by number and year as in the cancellation.
    virtual std::shared_ptr<RetornoInserePontoSMP2> InserePontoSMP(
        qint32 token, const std::vector<const SMPPontoModeloIntegracao2*>& listPontoSMP, qint64 idSMP) = 0;
    virtual std::shared_ptr<RetornoFinalizaSMP2> FinalizaSMP(
        qint32 token, const FinalizaSMPModeloIntegracao2* finalizaSMPModeloIntegracao) = 0;
    virtual std::shared_ptr<RetornoBuscaTiposCarga2> BuscaTiposCarga(
        qint32 token, const BuscaTiposCargaModeloIntegracao2* buscaTiposCargaModeloIntegracao) = 0;
    virtual std::shared_ptr<RetornoBuscaTipoCarga2> BuscaTipoCarga(
        qint32 token, const BuscaTipoCargaModeloIntegracao2* buscaTipoCargaModeloIntegracao) = 0;
    virtual std::shared_ptr<RetornoBuscaSMPPlanoViagem2> BuscaSMPPlanoViagem(
        qint32 token, const BuscaSMPPlanoViagemModeloIntegracao2* buscaSMPPlanoViagem) = 0;
    virtual std::shared_ptr<RetornoAtualizaPreSMPCarregamento2> AtualizaPreSMPCarregamento(
        qint32 token, const PreSMPCarregamentoModeloIntegracao2* preSMPModeloIntegracao) = 0;
    virtual std::shared_ptr<RetornoReprogramaSMP2> ReprogramaSMP(
        qint32 token, const ReprogramaSMPModeloIntegracao2* reprogramacaoModeloIntegracao) = 0;
    virtual std::shared_ptr<RetornoInserePreSMP2> InserePreSMP(qint32 token, const PreSMPModeloIntegracao2* preSMP) = 0;
};

// A ready client. An empty Endereco is the service's fixed address: the host
// of the settings file ([apisullog] servidor, "https://host[:port]") with the
// path "/ApisulLog.Integracao.SMP.svc", or its WSDL with "?singleWsdl" when
// UsarWSDL, from which the endpoint of service "SMP", port
// "BasicHttpBinding_ISMP" is then read. Without a ClienteSOAP it makes its own.
// The hook of the SOAP client (antesDeEnviar) runs before each request.
std::shared_ptr<ISMP> ObterServicoSMP(bool UsarWSDL = false, const QString& Endereco = QString(),
                                      std::shared_ptr<rede::soap::ClienteSoap> ClienteSOAP = {});

// The contract's SOAP client settings (SOAP 1.1, document/literal, prefixes).
const rede::soap::Contrato& contratoSMP();

// One operation: its SOAPAction and the tables of its request and answer.
struct OperacaoSMP {
    QString nome;
    QString acao;
    // Both pointers refer to tables owned elsewhere, which have to outlive the entries of
    // operacoesSMP().
    const rede::soap::DescritorContrato* pedido;
    const rede::soap::DescritorContrato* resposta;
};
const std::vector<OperacaoSMP>& operacoesSMP();  // in the contract's order
const OperacaoSMP& operacaoSMP(const QString& nome);

// Builds every table once; the module's load step calls it.
void registraContratoSMP();

}  // namespace smp
