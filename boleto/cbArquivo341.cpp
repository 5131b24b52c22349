// Bank 341's CNAB400 remittance and return, which bank 653 shares.
#include <QStringBuilder>

#include "boleto/cbArquivo.h"
#include "boleto/cbRegrasBanco.h"

namespace boleto::arquivo {

namespace {
// Fields written straight into their record.
using campos::brancos;
using campos::E;
using campos::N;
using campos::zeros;

// Turns a collection into the 400-character lines of bank 341 and reads returns back into it,
// under the bank code and name the caller passes. Writing goes header, one detail per title,
// trailer; a detail first has its command translated and its due date checked. Reading checks the
// header, then makes a title from each line between the first and the last that starts with 1.
// Commands and return events need separate tables because a number changes meaning with direction:
// 02 orders a write-off when sent but confirms a registration when received.
QString codigoComando(const TcbTitulo& t) {
    switch (t.TipoOcorrencia) {
        case toRemessaRegistrar: return QStringLiteral("01");
        case toRemessaBaixar: return QStringLiteral("02");
        case toRemessaConcederAbatimento: return QStringLiteral("04");
        case toRemessaCancelarAbatimento: return QStringLiteral("05");
        case toRemessaAlterarVencimento: return QStringLiteral("06");
        case toRemessaProtestar: return QStringLiteral("09");
        case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("18");
        case toRemessaDispensarJuros: return QStringLiteral("47");
        case toRemessaAlterarNumeroControle: return QStringLiteral("08");
        default: erroOcorrenciaRemessa(t);
    }
}

// Several kinds fold into one code, such as edNotaPromissoria and edNotaPromissoriaRural into 02,
// so especieRetorno cannot always restore what was sent. Unlisted kinds go out as 99.
QString codigoEspecie(TEspecieDocumento e) {
    switch (e) {
        case edContrato: return QStringLiteral("06");
        case edCosseguros: return QStringLiteral("07");
        case edDuplicataMercantil:
        case edDuplicataMercantialIndicacao: return QStringLiteral("01");
        case edDuplicataServico:
        case edDuplicataServicoIndicacao: return QStringLiteral("08");
        case edLetraCambio: return QStringLiteral("09");
        case edMensalidadeEscolar: return QStringLiteral("04");
        case edNotaDebito: return QStringLiteral("13");
        case edNotaPromissoria:
        case edNotaPromissoriaRural: return QStringLiteral("02");
        case edNotaSeguro: return QStringLiteral("03");
        case edRecibo: return QStringLiteral("05");
        default: return QStringLiteral("99");
    }
}

TTipoOcorrencia ocorrenciaRetorno(int codigo) {
    auto entre = [codigo](int de, int ate) { return codigo >= de && codigo <= ate; };
    // The charge codes come in runs and are tested first. The gaps matter: 34, 35, 45 and 46 stay
    // out of the ranges to reach their own cases below, so 44 is a charge but 45 a protest
    // expense.
    if (entre(26, 30) || codigo == 33 || entre(36, 44) || codigo == 48 || entre(51, 56)) return toRetornoDebitoTarifas;
    switch (codigo) {
        case 2: return toRetornoRegistroConfirmado;
        case 3: return toRetornoRegistroRecusado;
        case 6:
        case 8: return toRetornoLiquidado;
        case 9: return toRetornoBaixado;
        case 11: return toRetornoTituloEmSer;
        case 12: return toRetornoAbatimentoConcedido;
        case 13: return toRetornoAbatimentoCancelado;
        case 14: return toRetornoVencimentoAlterado;
        case 16:
        case 17: return toRetornoComandoRecusado;
        case 19: return toRetornoRecebimentoInstrucaoProtestar;
        case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
        case 23: return toRetornoEncaminhadoACartorio;
        case 32: return toRetornoProtestado;
        case 34:
        case 45: return toRetornoDespesasProtesto;
        case 35:
        case 46: return toRetornoDespesasSustacaoProtesto;
        default: return toRetornoOutrasOcorrencias;
    }
}

TEspecieDocumento especieRetorno(const QString& campo) {
    // Blanks must be caught first, since inteiroDoCampo raises a conversion error on them. A 99
    // reaches the default and gives edOutros as well.
    if (campo.trimmed().isEmpty()) return edOutros;
    switch (inteiroDoCampo(campo)) {
        case 1: return edDuplicataMercantil;
        case 2: return edNotaPromissoria;
        case 3: return edNotaSeguro;
        case 4: return edMensalidadeEscolar;
        case 5: return edRecibo;
        case 6: return edContrato;
        case 7: return edCosseguros;
        case 8: return edDuplicataServico;
        case 9: return edLetraCambio;
        case 13: return edNotaDebito;
        default: return edOutros;
    }
}

// Beneficiary, account and bank code are the first title's, so the list must hold one. The 294
// blanks carry the record from 101 to 394 and leave the last six characters for the record number.
QString registroCabecalho(const TcbCobranca& c) {
    const TcbTitulo& t = *c.Titulos[0];
    const TcbContaBancaria& conta = *t.Cedente->ContaBancaria;
    return "01REMESSA01" % E(u"COBRANCA", 15) % N(conta.CodigoAgencia, 4) % "00" % N(conta.NumeroConta, 5) %
           E(conta.DigitoConta, 1) % brancos(8) % E(t.Cedente->Nome, 30) % codigoBancoTitulo(t) %
           E(conta.Banco.Nome(), 15) % dataDDMMAA(c.DataArquivo) % brancos(294) % "000001";
}

QString Detalhe(const TcbTitulo& t, int registro) {
    const TcbContaBancaria& conta = *t.Cedente->ContaBancaria;
    // Resolved before the due date is checked, so an unsupported command is reported ahead of a
    // missing date.
    const QString comando = codigoComando(t);
    verificaVencimentoRegistro(t);
    // Without this test an unset date would go out as 301299, which is day 0 in ddmmyy.
    const QString desconto = t.DataDesconto.vazio() ? QStringLiteral("000000") : dataDDMMAA(t.DataDesconto);
    // The widths add up to 400, and a field keeps its position only while those before it keep
    // theirs. Amounts are whole cents: 150.00 in 13 characters is 0000000015000.
    return u'1' % tipoInscricao400(t.Cedente->TipoInscricao) % N(t.Cedente->NumeroCPFCGC, 14) %
           N(conta.CodigoAgencia, 4) % "00" % N(conta.NumeroConta, 5) % E(conta.DigitoConta, 1) % brancos(8) %
           E(t.SeuNumero, 25) % N(t.NossoNumero, 8) % zeros(13) % N(t.Carteira, 3) % brancos(21) % u'I' % comando %
           E(t.NumeroDocumento, 10) % dataDDMMAA(t.DataVencimento) % campoCentavos(t.ValorDocumento, 13) %
           codigoBancoTitulo(t) % "00000" % codigoEspecie(t.EspecieDocumento) %
           (t.AceiteDocumento == adSim ? u'A' : u'N') % dataDDMMAA(t.DataDocumento) % brancos(4) %
           campoCentavos(t.ValorMoraJuros, 13) % desconto % campoCentavos(t.ValorDesconto, 13) %
           campoCentavos(t.ValorIOF, 13) % campoCentavos(t.ValorAbatimento, 13) %
           tipoInscricao400(t.Sacado.TipoInscricao) % N(t.Sacado.NumeroCPFCGC, 14) % E(t.Sacado.Nome, 30) %
           brancos(10) % E(enderecoSacado(t), 40) % E(t.Sacado.Endereco.Bairro, 12) % cepSacado(t) %
           E(t.Sacado.Endereco.Cidade, 15) % estadoSacado(t) % brancos(43) % campos::Numero{registro, 6};
}

// Reverses tipoInscricao400 for 01 and 02; its 03, blanks and other text become tiOutro.
TTipoInscricao inscricaoRetorno(const QString& campo) {
    if (campo == u"01") return tiPessoaFisica;
    if (campo == u"02") return tiPessoaJuridica;
    return tiOutro;
}

}  // namespace

bool gerarRemessaLayout341(TcbCobranca& ACobranca, rtl::GravadorLinhas& Remessa, const QString& CodigoBanco,
                           const QString& NomeBanco) {
    Remessa << registroCabecalho(ACobranca);
    for (int i = 0; i < ACobranca.Titulos.Count(); ++i) {
        const TcbTitulo& t = *ACobranca.Titulos[i];
        // Tested before the title's own line is written, but the header and earlier details have
        // gone to the writer by the time it throws.
        if (codigoBancoTitulo(t) != CodigoBanco)
            throw rtl::Exception(QStringLiteral("Titulo não pertence ao banco %1 - %2").arg(CodigoBanco, NomeBanco));
        // The header is record 1, so title 0 is record 2. Two titles give details 2 and 3 and a
        // trailer numbered 4, which is Count() + 2.
        Remessa << Detalhe(t, i + 2);
    }
    Remessa << u'9' % brancos(393) % campos::Numero{ACobranca.Titulos.Count() + 2, 6};
    return true;
}

bool lerRetornoLayout341(TcbCobranca& ACobranca, const QStringList& Retorno, const QString& CodigoBanco,
                         const QString& NomeBanco) {
    // Cleared before the checks, so a refused file leaves no titles behind. An error further down
    // keeps the titles read before it.
    ACobranca.Titulos.Clear();
    if (Retorno.isEmpty()) erroRetornoVazio();
    const QString& cabecalho = Retorno.first();
    if (Campo(cabecalho, 1, 19) != u"02RETORNO01COBRANCA")
        throw rtl::Exception(ACobranca.NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança"));
    // Also kept for the loop, where each title's bank is set from it.
    const QString codigo = Campo(cabecalho, 77, 79);
    if (codigo != CodigoBanco) erroRetornoDeOutroBanco(CodigoBanco, NomeBanco);
    const QString nomeCedente = Campo(cabecalho, 47, 76).trimmed();
    ACobranca.DataArquivo = leDataDDMMAA(Campo(cabecalho, 95, 100));
    // registroCabecalho leaves these positions blank, so the number exists only in the return.
    ACobranca.NumeroArquivo = inteiroDoCampo(Campo(cabecalho, 109, 113).trimmed());

    // The last line is left out as the trailer; a file with no lines between it and the header
    // gives an empty list and still succeeds.
    for (int i = 1; i < Retorno.size() - 1; ++i) {
        const QString& linha = Retorno[i];
        if (!linha.startsWith(u'1')) continue;
        // Each detail starts from a fresh title, so nothing of the one
        // before (a credit date) carries over.
        TcbTitulo t;
        TcbCedente& cedente = *t.Cedente;
        TcbContaBancaria& conta = *cedente.ContaBancaria;
        cedente.TipoInscricao = inscricaoRetorno(Campo(linha, 2, 3));
        cedente.NumeroCPFCGC = Campo(linha, 4, 17);
        conta.Banco.setCodigo(codigo);
        conta.CodigoAgencia = Campo(linha, 18, 21);
        // Detalhe puts two zeros at 22 and 23, so the five-digit account starts at 24. Account and
        // digit also serve as the beneficiary's code and digit below.
        conta.NumeroConta = Campo(linha, 24, 28);
        cedente.CodigoCedente = conta.NumeroConta;
        conta.DigitoConta = Campo(linha, 29, 29);
        cedente.DigitoCodigoCedente = conta.DigitoConta;
        cedente.Nome = nomeCedente;
        t.SeuNumero = Campo(linha, 38, 62);
        t.NossoNumero = Campo(linha, 63, 70);
        t.Carteira = Campo(linha, 83, 85);
        // Detalhe writes the outgoing command at this same place. Text that is not a number raises
        // a conversion error and ends the reading.
        t.TipoOcorrencia = ocorrenciaRetorno(inteiroDoCampo(Campo(linha, 109, 110)));
        t.ValorDocumento = Valor(Campo(linha, 153, 165));
        t.EspecieDocumento = especieRetorno(Campo(linha, 174, 175));
        t.ValorDespesaCobranca = Valor(Campo(linha, 176, 188));
        t.ValorIOF = Valor(Campo(linha, 215, 227));
        t.ValorAbatimento = Valor(Campo(linha, 228, 240));
        t.ValorDesconto = Valor(Campo(linha, 241, 253));
        t.ValorMoraJuros = Valor(Campo(linha, 267, 279));
        t.ValorOutrosCreditos = Valor(Campo(linha, 280, 292).trimmed());
        t.DataCredito = leDataCredito(Campo(linha, 296, 301), leDataDDMMAA);
        // The payer's type is not taken from the line, so it is set explicitly.
        t.Sacado.TipoInscricao = tiOutro;
        t.Sacado.Nome = Campo(linha, 325, 354);
        ACobranca.Titulos.Add(t);
    }
    return true;
}

}  // namespace boleto::arquivo
