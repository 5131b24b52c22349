#pragma once
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "plataforma/rtl/Compartilhado.h"
#include "plataforma/rtl/Currency.h"
#include "plataforma/rtl/TDateTime.h"

namespace relatorio {
class Relatorio;
struct Documento;
}  // namespace relatorio

// Titles of the slip component: beneficiary (cedente), payer (sacado),
// guarantor, bank account, dates and amounts, and the collections of titles
// that bank files are written from and read into. Nothing here knows a bank:
// bank rules are reached through the registry (cbRegistro.h).
namespace boleto {

enum TTipoInscricao { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum TAceiteDocumento { adSim, adNao };
enum TImprimeComprovanteEntrega { aSim, aNao };
enum TImprimeFichaRegistro { tSim, tNao };
enum TEmissaoBoleto { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TLayoutArquivo { laCNAB240, laCNAB400, laOutro };
enum TTipoMovimento { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

enum TEspecieDocumento {
    edAluguel,
    edApoliceSeguro,
    edCheque,
    edContrato,
    edContribuicaoConfederativa,
    edCosseguros,
    edDividaAtivaEstado,
    edDividaAtivaMunicipio,
    edDividaAtivaUniao,
    edDuplicataMercantil,
    edDuplicataMercantialIndicacao,
    edDuplicataRural,
    edDuplicataServico,
    edDuplicataServicoIndicacao,
    edFatura,
    edLetraCambio,
    edMensalidadeEscolar,
    edNotaCreditoComercial,
    edNotaCreditoExportacao,
    edNotaCreditoIndustrial,
    edNotaCreditoRural,
    edNotaDebito,
    edNotaPromissoria,
    edNotaPromissoriaRural,
    edNotaSeguro,
    edOutros,
    edParcelaConsorcio,
    edRecibo,
    edTriplicataMercantil,
    edTriplicataServico,
    edWarrant
};

// 0 to 13: commands a remittance sends; 14 to 70: events a return reports.
enum TTipoOcorrencia {
    toRemessaRegistrar,
    toRemessaBaixar,
    toRemessaDebitarEmConta,
    toRemessaConcederAbatimento,
    toRemessaCancelarAbatimento,
    toRemessaConcederDesconto,
    toRemessaCancelarDesconto,
    toRemessaAlterarVencimento,
    toRemessaProtestar,
    toRemessaCancelarInstrucaoProtesto,
    toRemessaDispensarJuros,
    toRemessaAlterarNomeEnderecoSacado,
    toRemessaAlterarNumeroControle,
    toRemessaOutrasOcorrencias,
    toRetornoRegistroConfirmado,
    toRetornoRegistroRecusado,
    toRetornoComandoRecusado,
    toRetornoLiquidado,
    toRetornoLiquidadoEmCartorio,
    toRetornoLiquidadoParcialmente,
    toRetornoLiquidadoSaldoRestante,
    toRetornoLiquidadoSemRegistro,
    toRetornoLiquidadoPorConta,
    toRetornoBaixaSolicitada,
    toRetornoBaixado,
    toRetornoBaixadoPorDevolucao,
    toRetornoBaixadoFrancoPagamento,
    toRetornoBaixaPorProtesto,
    toRetornoRecebimentoInstrucaoBaixar,
    toRetornoBaixaOuLiquidacaoEstornada,
    toRetornoTituloEmSer,
    toRetornoRecebimentoInstrucaoConcederAbatimento,
    toRetornoAbatimentoConcedido,
    toRetornoRecebimentoInstrucaoCancelarAbatimento,
    toRetornoAbatimentoCancelado,
    toRetornoRecebimentoInstrucaoConcederDesconto,
    toRetornoDescontoConcedido,
    toRetornoRecebimentoInstrucaoCancelarDesconto,
    toRetornoDescontoCancelado,
    toRetornoRecebimentoInstrucaoAlterarDados,
    toRetornoDadosAlterados,
    toRetornoRecebimentoInstrucaoAlterarVencimento,
    toRetornoVencimentoAlterado,
    toRetornoAlteracaoDadosNovaEntrada,
    toRetornoAlteracaoDadosBaixa,
    toRetornoRecebimentoInstrucaoProtestar,
    toRetornoProtestado,
    toRetornoRecebimentoInstrucaoSustarProtesto,
    toRetornoProtestoSustado,
    toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente,
    toRetornoDebitoEmConta,
    toRetornoRecebimentoInstrucaoAlterarNomeSacado,
    toRetornoNomeSacadoAlterado,
    toRetornoRecebimentoInstrucaoAlterarEnderecoSacado,
    toRetornoEnderecoSacadoAlterado,
    toRetornoEncaminhadoACartorio,
    toRetornoRetiradoDeCartorio,
    toRetornoRecebimentoInstrucaoDispensarJuros,
    toRetornoJurosDispensados,
    toRetornoManutencaoTituloVencido,
    toRetornoRecebimentoInstrucaoAlterarTipoCobranca,
    toRetornoTipoCobrancaAlterado,
    toRetornoDespesasProtesto,
    toRetornoDespesasSustacaoProtesto,
    toRetornoDebitoCustasAntecipadas,
    toRetornoCustasCartorioDistribuidor,
    toRetornoCustasEdital,
    toRetornoProtestoOuSustacaoEstornado,
    toRetornoDebitoTarifas,
    toRetornoAcertoDepositaria,
    toRetornoOutrasOcorrencias
};

// Text of at most N characters (state code, postal code): longer values are
// cut on assignment.
template <int N>
class TTextoCurto {
public:
    TTextoCurto() = default;
    TTextoCurto(const QString& s) : v_(s.left(N)) {}
    TTextoCurto(const char* s) : v_(QString::fromUtf8(s).left(N)) {}
    operator const QString&() const { return v_; }
    const QString& texto() const { return v_; }
    bool operator==(const TTextoCurto&) const = default;

private:
    QString v_;
};
using TEstado = TTextoCurto<2>;
using TCEP = TTextoCurto<8>;

// The persistent parts below copy with Assign; a part a class holds is a
// member, so it keeps its identity and receives the other's contents. The
// parts most titles of a file have in common, or leave empty (beneficiary,
// guarantor, bank account, PIX settings and result), are held shared while
// unchanged (rtl::Compartilhado): read them through a const title, as the
// bank rules and file writers do, so that reading never copies them.

class TcbEndereco {
public:
    QString Rua, Numero, Complemento, Bairro, Cidade;
    TEstado Estado;
    TCEP CEP;
    QString EMail;

    void Assign(const TcbEndereco& AEndereco) { *this = AEndereco; }
};

class TcbBanco {
public:
    // Three digits; "0", "000" and an empty text leave the code empty.
    const QString& Codigo() const { return codigo_; }
    void setCodigo(const QString& Valor);
    // The bank's code digit (modulo 11, weights up to 9); empty for no code.
    QString Digito() const;
    // The name the bank's class gives, through the registry.
    QString Nome() const;

    void Assign(const TcbBanco& ABanco) { setCodigo(ABanco.Codigo()); }

private:
    QString codigo_;
};

class TcbContaBancaria {
public:
    TcbBanco Banco;
    QString CodigoAgencia, DigitoAgencia, PostoAgencia, NumeroConta, DigitoConta;
    QString BancoCorrespondente, CodigoAgenciaCorrespondente, DigitoAgenciaCorrespondente;
    QString NumeroContaCorrespondente, DigitoContaCorrespondente;
    QString CIP, NomeCliente, TipoConta, UsoBanco, TipoContrato, NumeroContrato, DigitoContrato;
    int ImprimirDigitoBoleto = 0;
    int NossoNumeroRegraPadrao = 0;
    QString BoletoResponsabilidade;

    void Assign(const TcbContaBancaria& AContaBancaria) { *this = AContaBancaria; }
};

class TcbPessoa {
public:
    TTipoInscricao TipoInscricao = tiPessoaFisica;
    QString NumeroCPFCGC, Nome, EnderecoCedente, RazaoSocial;
    TcbEndereco Endereco;
    rtl::Compartilhado<TcbContaBancaria> ContaBancaria;

    void Assign(const TcbPessoa& APessoa) { *this = APessoa; }
};

class TcbCedente : public TcbPessoa {
public:
    QString CodigoConvenio, IdentificacaoEmpresa, CodigoEmpresaBanco, CodigoCedente, DigitoCodigoCedente;
    QString LinhaDigitavelRecibPagador;
    bool Cedente7posicoes = false;

    void Assign(const TcbCedente& ACedente) { *this = ACedente; }
};

// PIX settings of a title, read when a PIX charge is made.
class TEmissaoQrCode {
public:
    int Gerar = 0;
    QString ChavePIX, RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
    int Ambiente = 0;
    int TimeOut = 0;
    double CodigoBanco = 0;
    QString ClientID, ClientSecret, ArqChavePrivada, ArqCertificado, CompradorDocumento, CompradorNome;
    rtl::TDateTime Vencimento;
    int DiasPagarAposVenc = 0;
    double ValorOriginal = 0;
    int MultaModaliade = 0;
    double MultaValorPerc = 0;
    int JurosModaliade = 0;
    double JurosValorPerc = 0;
    int DescontoModaliade = 0;
    double DescontoValorPerc = 0;
    int TempoExpiracao = 0;
    bool AlterarValor = false;
    QString TXID, idLocation;

    void Assign(const TEmissaoQrCode& AEmissao) { *this = AEmissao; }
};

// The result of a PIX charge.
class TQrCodePIX {
public:
    QString idLocation, QrCode, IdTX;
};

class TcbCobCodBar;
class LayoutBoleto;
class TBoleto;
class TBoleto021;
class TBoleto104;
class TBoletoSemRegistro;

// Everything a title holds; Assign copies all of it, so a copy gives the
// same check digit, bar code and slip texts as its original.
struct TcbDadosTitulo {
    TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
    QString OcorrenciaOriginal, MotivoRejeicaoComando;
    QString LocalPagamento = QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    rtl::Compartilhado<TcbCedente> Cedente;
    TcbPessoa Sacado;
    rtl::Compartilhado<TcbPessoa> SacadoAvalista;
    QString SeuNumero, NossoNumero, NumeroDocumento, Carteira;
    TAceiteDocumento AceiteDocumento = adNao;
    TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
    TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
    TEspecieDocumento EspecieDocumento = edRecibo;
    rtl::TDateTime DataProcessamento, DataDocumento, DataVencimento, DataOcorrencia, DataCredito;
    rtl::TDateTime DataAbatimento, DataDesconto, DataMoraJuros, DataProtesto, DataBaixa;
    rtl::Currency ValorDocumento, ValorDespesaCobranca, ValorAbatimento, ValorDesconto, ValorMoraJuros;
    rtl::Currency ValorIOF, ValorOutrasDespesas, ValorOutrosCreditos;
    QStringList Instrucoes;
    TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
    rtl::Currency DescontoAbatimento;
    rtl::Currency ValorCobrado;
    QString Parcela;
    int TipoIdentificadorBoleto = 4;
    int CobrancaRegistrada = 1;
    QString DataJuliana;
    QString ChaveASBACE;
    int GeraObsevacaoPadraoVariaveis = 0;
    rtl::Compartilhado<TEmissaoQrCode> EmissaoQrCode;
    rtl::Compartilhado<TQrCodePIX> QRCodePix;
};

class TcbTitulo : public QObject, public TcbDadosTitulo {
    Q_OBJECT
public:
    explicit TcbTitulo(QObject* AOwner = nullptr);
    ~TcbTitulo() override;

    void Assign(const TcbTitulo& ATitulo);

    // The nosso-número check digit of the title's bank, computed on each call.
    QString CalcularDigitoNossoNumero() const;
    QString DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }

    // A new 44-digit bar code on every call. Sets ChaveASBACE for bank 021
    // and empties it for every other bank.
    std::unique_ptr<TcbCobCodBar> CodigoBarra();

    // The sum of three numbers written with the module's number settings,
    // in the general number format.
    QString ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const;

    // The slip in the preview window; returns when it is closed. The window
    // and the printers are the slips' output (cbSaida.h).
    void Visualizar();
    // The slip on the default printer, one copy, without a dialog.
    void Imprimir();

    // The layout of the title's bank, filled: what Visualizar, Imprimir and
    // the PDF file show. A filling that fails frees the layout and raises.
    std::unique_ptr<LayoutBoleto> boletoPreenchido();

    // Issue the PIX charge EmissaoQrCode asks for (immediate, reusing the
    // earlier one while active; or due-date, withdrawing the earlier one) and
    // fill QRCodePix, which they return and the title keeps (the reference
    // holds until the title's QRCodePix changes).
    const TQrCodePIX& GerarCobrancaImediataPix();
    const TQrCodePIX& GerarCobrancaPix();

    // Saves the slip as a PDF file in the user's private folder and returns
    // its path; an Operacao starting with "I" also prints it, one starting
    // with "V" also previews it (returning when the preview is closed).
    // OrigemGeracao "A" keeps the report's printer, anything else points it
    // at a PDF printer first. MensagemInstrucao is emptied and receives the
    // slip's instruction lines. Any failure raises (a PDF already written
    // stays).
    QString GerarPDF(const QString& Operacao, const QString& OrigemGeracao, QStringList& MensagemInstrucao);

    // The first page of the general layout, whatever the bank, at 96 dpi and
    // one bit per pixel.
    QImage ImagemBoleto();
    // The compensation slip cut out of its page picture, one bit per pixel.
    QImage ImagemFichaCompensacao();

private:
    // "Tit", nosso número, document number and the digits of the clock's date
    // and time, ".pdf": a bare file name.
    QString NomeArquivoPDF() const;
    // Lays the report out into `paginas` and saves them as the PDF file
    // NomeArquivo of the user's private folder; the file's path.
    QString ExportaPDF(relatorio::Relatorio& ARelatorio, const QString& NomeArquivo, const QString& OrigemGeracao,
                       relatorio::Documento& paginas);
    // The first installed printer whose name holds "PDF" (any case) becomes
    // the report's printer; with none the report keeps its own.
    static void SelecionaImpressoraPDF(relatorio::Relatorio& ARelatorio);

    void PreencheBoleto(TBoleto& ABoleto);
    void PreencheBoleto021(TBoleto021& ABoleto);
    void PreencheBoleto104(TBoleto104& ABoleto);
    void PreencheBoletoSemRegistro(TBoletoSemRegistro& ABoleto);
};

// An owning list of titles: removing, clearing or freeing the list frees them.
class TcbTituloList {
public:
    TcbTituloList() = default;
    ~TcbTituloList();
    TcbTituloList(const TcbTituloList&) = delete;
    TcbTituloList& operator=(const TcbTituloList&) = delete;

    // Appends a copy of the title (the caller keeps its own); its index.
    int Add(const TcbTitulo& ATitulo);
    // Store the title itself, which the list then owns (and takes from any owner).
    void Insert(int Index, TcbTitulo* ATitulo);
    void SetItem(int Index, TcbTitulo* ATitulo);
    TcbTitulo* GetItem(int Index) const;
    TcbTitulo* operator[](int Index) const { return GetItem(Index); }

    int Count() const { return int(itens_.size()); }
    int IndexOf(const TcbTitulo* ATitulo) const;
    // Frees the title; the index it had, or -1.
    int Remove(TcbTitulo* ATitulo);
    void Delete(int Index);
    void Clear();
    // The first index from AStartAt on whose title is of the class (exactly,
    // or derived from it); -1 when none.
    int FindInstanceOf(const QMetaObject& AClass, bool AExact, int AStartAt) const;

private:
    void verificaIndice(int Index, int limite) const;
    std::vector<std::unique_ptr<TcbTitulo>> itens_;
};

// A collection of titles of one bank file.
class TcbCobranca : public QObject {
    Q_OBJECT
public:
    explicit TcbCobranca(QObject* AOwner = nullptr);
    ~TcbCobranca() override;

    QString NomeArquivo;
    int NumeroArquivo = 0;
    rtl::TDateTime DataArquivo;
    TLayoutArquivo LayoutArquivo = laCNAB400;
    TTipoMovimento TipoMovimento = tmRetorno;
    TcbTituloList Titulos;

    // Writes the remittance file NomeArquivo through the first title's bank;
    // false (and no file) when the bank answers false. An existing file is
    // replaced only once every record was built.
    bool GerarRemessa();
    // Reads the return file NomeArquivo into Titulos through the bank the
    // file names; false for a file of two lines or fewer, else the bank's answer.
    bool LerRetorno();
    // The collection and its titles as report lines.
    QStringList GerarRelatorio() const;
    QStringList Relatorio() const { return GerarRelatorio(); }
};

}  // namespace boleto
