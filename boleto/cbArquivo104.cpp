// Bank 104's remittances and returns, in CNAB240 and CNAB400.
#include <QStringBuilder>
#include <cmath>

#include "boleto/cbArquivo.h"
#include "boleto/cbRegrasBanco.h"
#include "plataforma/rtl/Conversoes.h"

namespace boleto::arquivo {

namespace {
// Fields written straight into their record.
using campos::brancos;
using campos::E;
using campos::N;
using campos::zeros;

// Writes and reads Bank 104's collection files as fixed-width records of 240 or 400 characters.
// When writing, the collection's layout picks a generator, which turns the titles into a header,
// one or two records per title and closing records, and hands the finished lines to the writer.
// When reading, the first line's length picks a parser, which checks the header and then refills
// the collection's title list, mapping codes through a table per layout. Field widths must add up
// to the record length, since position alone identifies a field. Refusals are exceptions, and
// lines or titles already handled then stay where they are.
const QString CODIGO = QStringLiteral("104");
QString Nome() { return QStringLiteral("Caixa Econ. Federal"); }

// Whole-number counterpart of N. Short values gain zeros, so Numero(7, 5) gives 00007; one that is
// too wide loses its leading digits, so a caller for whom that matters must test the size first,
// as prazoDoTitulo does.
campos::Numero Numero(int valor, int largura) { return {valor, largura}; }

// ---------------------------------------------------------------- CNAB240

QString tipoInscricao240(TTipoInscricao tipo, QChar outro) {
    // The code for neither a person nor a company depends on who is described: the callers pass 3
    // for the beneficiary and 9 for the payer.
    switch (tipo) {
        case tiPessoaFisica: return QStringLiteral("1");
        case tiPessoaJuridica: return QStringLiteral("2");
        default: return outro;
    }
}

// Agency, its digit, account, its digit and the digit of agency and account
// together, as the file header, the lot header and segment P carry them.
QString agenciaConta(const TcbContaBancaria& conta) {
    // Both texts are kept as QString copies because they are used twice: in the record, and joined
    // as the 17 characters the last digit is computed from. The result is 20 characters
    // (5+1+12+1+1), and the records that include it count on that width.
    const QString agencia = N(conta.CodigoAgencia, 5);
    const QString numero = N(conta.NumeroConta, 12);
    return agencia % N(conta.DigitoAgencia, 1) % numero % N(conta.DigitoConta, 1) %
           DigitoModulo11(agencia % numero, 9, false);
}

// Translates the title's command into the code that segments P and Q both carry. A command with no
// case here ends in an exception instead of a substitute code.
QString codigoMovimento(const TcbTitulo& t) {
    switch (t.TipoOcorrencia) {
        case toRemessaRegistrar: return QStringLiteral("01");
        case toRemessaBaixar: return QStringLiteral("02");
        case toRemessaConcederAbatimento: return QStringLiteral("04");
        case toRemessaCancelarAbatimento: return QStringLiteral("05");
        case toRemessaConcederDesconto: return QStringLiteral("07");
        case toRemessaCancelarDesconto: return QStringLiteral("08");
        case toRemessaAlterarVencimento: return QStringLiteral("06");
        case toRemessaProtestar: return QStringLiteral("09");
        case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("10");
        case toRemessaDispensarJuros:
        case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("31");
        default: erroOcorrenciaRemessa(t);
    }
}

// There is no default case: a value outside these four leaves the switch and reaches the throw
// below, which names the title by both its numbers.
QString codigoEmissao(const TcbTitulo& t) {
    switch (t.EmissaoBoleto) {
        case ebBancoEmite: return QStringLiteral("11");
        case ebClienteEmite: return QStringLiteral("22");
        case ebBancoReemite: return QStringLiteral("41");
        case ebBancoNaoReemite: return QStringLiteral("52");
    }
    throw rtl::Exception(
        QStringLiteral("Identificação inválida de emissão de boleto em remessa - Nosso número: %1 / Seu número: %2")
            .arg(t.NossoNumero, t.SeuNumero));
}

// Unlike the command and issue codes, an unlisted kind is not refused but goes out as 99.
QString codigoEspecie240(TEspecieDocumento e) {
    switch (e) {
        case edApoliceSeguro: return QStringLiteral("20");
        case edCheque: return QStringLiteral("01");
        case edDuplicataMercantil: return QStringLiteral("02");
        case edDuplicataMercantialIndicacao: return QStringLiteral("03");
        case edDuplicataRural: return QStringLiteral("06");
        case edDuplicataServico: return QStringLiteral("04");
        case edDuplicataServicoIndicacao: return QStringLiteral("05");
        case edFatura: return QStringLiteral("18");
        case edLetraCambio: return QStringLiteral("07");
        case edMensalidadeEscolar: return QStringLiteral("21");
        case edNotaCreditoComercial: return QStringLiteral("08");
        case edNotaCreditoExportacao: return QStringLiteral("09");
        case edNotaCreditoIndustrial: return QStringLiteral("10");
        case edNotaCreditoRural: return QStringLiteral("11");
        case edNotaDebito: return QStringLiteral("19");
        case edNotaPromissoria: return QStringLiteral("12");
        case edNotaPromissoriaRural: return QStringLiteral("13");
        case edNotaSeguro: return QStringLiteral("16");
        case edParcelaConsorcio: return QStringLiteral("22");
        case edRecibo: return QStringLiteral("17");
        case edTriplicataMercantil: return QStringLiteral("14");
        case edTriplicataServico: return QStringLiteral("15");
        default: return QStringLiteral("99");
    }
}

// Interest or discount: code, date (zeros when not set) and amount; the
// "none" code with zeros when there is no amount.
QString encargo(rtl::Currency valor, rtl::TDateTime data, QChar nenhum) {
    // Each branch yields 24 characters (1+8+15), which keeps the later fields of segment P in
    // place. Negative amounts count as none too, and the none code is the caller's: 4 for
    // interest, 0 for discount.
    if (valor <= rtl::Currency()) return nenhum % zeros(8) % zeros(15);
    // An unset date has to be caught here, because dataDDMMAAAA would write day 0 as 30121899. An
    // amount of 1.50 without a date becomes 1, eight zeros and 000000000000150.
    if (data.vazio()) return u'1' % zeros(8) % campoCentavos(valor, 15);
    return u'1' % dataDDMMAAAA(data) % campoCentavos(valor, 15);
}

// Protest or write-off: code and the whole days after the due date; a
// number of days the field cannot hold is refused instead of cut.
QString prazoDoTitulo(const TcbTitulo& t, rtl::TDateTime data, int largura, QChar nenhum, const char* prazo) {
    // An unset date is day 0 and so lies before a real due date; it takes the none code, as does a
    // date equal to the due date.
    if (!(data > t.DataVencimento)) return nenhum % zeros(largura);
    // Dates are fractional days, so a five-day gap may come out a hair under 5 and truncate to 4.
    // Adding half a millisecond, expressed as a fraction of a day, absorbs that error.
    const int dias = int(std::trunc(data - t.DataVencimento + 0.5 / 86400000.0));
    if (QString::number(dias).size() > largura)
        throw rtl::Exception(QStringLiteral("Prazo de %1 de %2 dias acima do limite de %3 dias em remessa - "
                                            "Nosso número: %4 / Seu número: %5")
                                 .arg(QLatin1String(prazo))
                                 .arg(dias)
                                 .arg(QString(largura, u'9'), t.NossoNumero, t.SeuNumero));
    // Due on the 10th and protested on the 15th of the same month, with width 2, gives 105: code 1
    // and 05 days. For 120 days the test above throws, where Numero would have written 20.
    return u'1' % Numero(dias, largura);
}

void verificaBanco240(const TcbTitulo& t) {
    if (codigoBancoTitulo(t) != CODIGO)
        throw rtl::Exception(QStringLiteral("O título (Nosso Número: %1) não pertence ao banco %2 (%3)")
                                 .arg(t.NossoNumero, CODIGO, Nome()));
}

// File-level data come from the first title's beneficiary and account, so the list must not be
// empty here. The pieces add up to 240 characters. Position 143 holds 1, where LerRetornoCNAB240
// demands 2.
QString cabecalhoArquivo240(const TcbCobranca& c) {
    const TcbTitulo& t = *c.Titulos[0];
    // The test mark only fills a field of 20 characters; otherwise the field is blank, so the
    // record keeps its length either way.
    const QString teste = c.TipoMovimento == tmRemessaTeste ? QStringLiteral("REMESSA-TESTE") : QString();
    return CODIGO % "0000" % "0" % brancos(9) % tipoInscricao240(t.Cedente->TipoInscricao, u'3') %
           N(t.Cedente->NumeroCPFCGC, 14) % N(t.Cedente->CodigoCedente, 16) % brancos(4) %
           agenciaConta(*t.Cedente->ContaBancaria) % E(t.Cedente->Nome, 30) % E(u"CAIXA ECONOMICA FEDERAL", 30) %
           brancos(10) % "1" % dataDDMMAAAA(c.DataArquivo) %
           rtl::FormatDateTime(QStringLiteral("hhmmss"), c.DataArquivo) % Numero(c.NumeroArquivo, 6) % "030" %
           zeros(5) % brancos(20) % E(teste, 20) % brancos(29);
}

// Repeats the first title's beneficiary and account, but not in the file header's widths: the
// registration number takes 15 characters here against 14 there, which moves the account and the
// name one place to the right. The file number at 184 and the date at 192 stand where
// LerRetornoCNAB240 looks for them in a return.
QString cabecalhoLote240(const TcbCobranca& c) {
    const TcbTitulo& t = *c.Titulos[0];
    return CODIGO % "0001" % "1" % "R" % "01" % "00" % "020" % brancos(1) %
           tipoInscricao240(t.Cedente->TipoInscricao, u'3') % N(t.Cedente->NumeroCPFCGC, 15) %
           N(t.Cedente->CodigoCedente, 16) % brancos(4) % agenciaConta(*t.Cedente->ContaBancaria) %
           E(t.Cedente->Nome, 30) % brancos(80) % Numero(c.NumeroArquivo, 8) % dataDDMMAAAA(c.DataArquivo) %
           brancos(41);
}

// The caller passes the record's place in the lot and a movement code computed once, so that P and
// Q agree. The account is this title's own, not the first one's. The widths total 240, so a change
// to one field must be balanced by another.
QString segmentoP(const TcbTitulo& t, int registro, const QString& movimento) {
    return CODIGO % "0001" % "3" % Numero(registro, 5) % "P" % brancos(1) % movimento %
           agenciaConta(*t.Cedente->ContaBancaria) % brancos(9) % N(t.NossoNumero, 11) % "111" % codigoEmissao(t) %
           N(t.SeuNumero, 11) % brancos(4) % dataDDMMAAAA(t.DataVencimento) % campoCentavos(t.ValorDocumento, 15) %
           zeros(5) % brancos(1) % codigoEspecie240(t.EspecieDocumento) % (t.AceiteDocumento == adSim ? u'A' : u'N') %
           dataDDMMAAAA(t.DataDocumento) % encargo(t.ValorMoraJuros, t.DataMoraJuros, u'4') %
           encargo(t.ValorDesconto, t.DataDesconto, u'0') % campoCentavos(t.ValorIOF, 15) %
           campoCentavos(t.ValorAbatimento, 15) % E(t.SeuNumero, 25) %
           prazoDoTitulo(t, t.DataProtesto, 2, u'3', "protesto") % prazoDoTitulo(t, t.DataBaixa, 3, u'2', "baixa") %
           "09" % brancos(11);
}

// enderecoSacado returns a temporary text that its field only refers to. It lives until the end of
// the return expression, where the QString result is built; keeping the field in a variable first
// would leave it pointing at freed text.
QString segmentoQ(const TcbTitulo& t, int registro, const QString& movimento) {
    return CODIGO % "0001" % "3" % Numero(registro, 5) % "Q" % brancos(1) % movimento %
           tipoInscricao240(t.Sacado.TipoInscricao, u'9') % N(t.Sacado.NumeroCPFCGC, 15) % E(t.Sacado.Nome, 40) %
           E(enderecoSacado(t), 40) % E(t.Sacado.Endereco.Bairro, 15) % cepSacado(t) % E(t.Sacado.Endereco.Cidade, 15) %
           estadoSacado(t) % "0" % zeros(15) % brancos(71);
}

bool GerarRemessaCNAB240(TcbCobranca& c, rtl::GravadorLinhas& remessa) {
    // Must come first, since the check and the headers below read Titulos[0].
    if (c.Titulos.Count() == 0) throw rtl::Exception(QStringLiteral("Não há títulos para gerar remessa"));
    // The first title is checked ahead of the loop because both headers are built from it, so a
    // title of another bank there is refused before a line is written. Later titles are checked as
    // they come, after earlier lines have gone to the writer.
    verificaBanco240(*c.Titulos[0]);
    remessa << cabecalhoArquivo240(c) << cabecalhoLote240(c);
    for (int i = 0; i < c.Titulos.Count(); ++i) {
        const TcbTitulo& t = *c.Titulos[i];
        verificaBanco240(t);
        // Computed once for both segments; an unsupported command throws here, before the title's
        // P is written.
        const QString movimento = codigoMovimento(t);
        verificaVencimentoRegistro(t);
        // Segments are numbered through the lot from 1, two per title: title 0 takes 1 and 2,
        // title 1 takes 3 and 4.
        remessa << segmentoP(t, 2 * i + 1, movimento) << segmentoQ(t, 2 * i + 2, movimento);
    }
    // The size is read before this line is added. With three titles the writer holds eight lines,
    // two headers and six segments. The lot also has eight records, its header, the segments and
    // this trailer, so the number needs no correction. That holds only if the writer arrives
    // empty.
    remessa << CODIGO % "0001" % "5" % brancos(9) % Numero(remessa.size(), 6) % zeros(6) % zeros(17) % brancos(23) %
                   zeros(6) % zeros(17) % brancos(31) % brancos(117);
    // The lot trailer is counted by now, so one is added for this line itself: ten lines for three
    // titles.
    remessa << CODIGO % "9999" % "9" % brancos(9) % "000001" % Numero(remessa.size() + 1, 6) % brancos(6) %
                   brancos(205);
    return true;
}

// ---------------------------------------------------------------- CNAB400

QString cabecalho400(const TcbCobranca& c) {
    // As in CNAB240, the first title speaks for the file. Name, bank code, date and file number
    // start at 47, 77, 95 and 390, the places LerRetornoCNAB400 reads in a return's header.
    const TcbTitulo& t = *c.Titulos[0];
    const TcbContaBancaria& conta = *t.Cedente->ContaBancaria;
    return "01REMESSA01" % E(u"COBRANCA", 15) % N(conta.CodigoAgencia, 4) % N(conta.NumeroConta, 11) %
           E(conta.DigitoConta, 1) % brancos(4) % E(t.Cedente->Nome, 30) % codigoBancoTitulo(t) %
           E(u"C ECON FEDERAL", 15) % dataDDMMAA(c.DataArquivo) % brancos(289) % Numero(c.NumeroArquivo, 5) % "000001";
}

// Builds one 400-character record. The agency at 18, the account at 22, SeuNumero at 38 and
// NossoNumero at 63 sit at the positions LerRetornoCNAB400 reads, so a change to one side calls
// for a look at the other.
QString detalhe400(const TcbTitulo& t, int registro) {
    const TcbContaBancaria& conta = *t.Cedente->ContaBancaria;
    return u'1' % tipoInscricao400(t.Cedente->TipoInscricao) % N(t.Cedente->NumeroCPFCGC, 14) %
           N(conta.CodigoAgencia, 4) % N(conta.NumeroConta, 11) % E(conta.DigitoConta, 1) % brancos(2) % "00" %
           E(t.SeuNumero, 25) % N(t.NossoNumero, 10) % N(t.CalcularDigitoNossoNumero(), 1) % brancos(3) %
           E(t.Instrucoes.join(QStringLiteral("\r\n")), 30) % N(t.Carteira, 2) % "01" % E(t.SeuNumero, 10) %
           dataDDMMAA(t.DataVencimento) % campoCentavos(t.ValorDocumento, 13) % codigoBancoTitulo(t) % zeros(5) % "09" %
           "N" % dataDDMMAA(t.DataDocumento) % brancos(4) % zeros(58) % tipoInscricao400(t.Sacado.TipoInscricao) %
           N(t.Sacado.NumeroCPFCGC, 14) % E(t.Sacado.Nome, 40) % E(enderecoSacado(t), 40) %
           E(t.Sacado.Endereco.Bairro, 12) % cepSacado(t) % E(t.Sacado.Endereco.Cidade, 15) % estadoSacado(t) %
           zeros(16) % brancos(22) % "0000" % "1" % Numero(registro, 6);
}

// Each title is checked for bank, command and due date before its line is written, but the header
// is out by then, so a refusal leaves a partial set of lines in the writer.
bool GerarRemessaCNAB400(TcbCobranca& c, rtl::GravadorLinhas& remessa) {
    remessa << cabecalho400(c);
    for (int i = 0; i < c.Titulos.Count(); ++i) {
        const TcbTitulo& t = *c.Titulos[i];
        if (codigoBancoTitulo(t) != CODIGO)
            throw rtl::Exception(QStringLiteral("Titulo não pertence ao banco %1 - %2").arg(CODIGO, Nome()));
        // This layout only registers titles: any other command would reach
        // the bank as a new registration.
        if (t.TipoOcorrencia != toRemessaRegistrar) erroOcorrenciaRemessa(t);
        verificaVencimentoRegistro(t);
        // Record 1 is the header, so title 0 is record 2. With three titles the details run from 2
        // to 4 and the trailer is 5, which is Count() + 2.
        remessa << detalhe400(t, i + 2);
    }
    remessa << u'9' % brancos(393) % Numero(c.Titulos.Count() + 2, 6);
    return true;
}

// ---------------------------------------------------------------- returns

TTipoInscricao inscricao(const QString& campo, const char* fisica, const char* juridica) {
    // The two layouts spell the same types differently, with one digit in CNAB240 and two in
    // CNAB400, so the caller supplies both spellings. Text that matches neither, blanks included,
    // becomes tiOutro and not an error.
    if (campo == QLatin1String(fisica)) return tiPessoaFisica;
    if (campo == QLatin1String(juridica)) return tiPessoaJuridica;
    return tiOutro;
}

// These codes hold for the CNAB240 return only. In CNAB400, 2 is a write-off and not a confirmed
// registration, and 6 a data change and not a settlement, so the two tables cannot be merged. A
// code without a case becomes toRetornoOutrasOcorrencias, and its title is still listed.
TTipoOcorrencia ocorrenciaRetorno240(int codigo) {
    switch (codigo) {
        case 2: return toRetornoRegistroConfirmado;
        case 3:
        case 30: return toRetornoRegistroRecusado;
        case 6:
        case 17: return toRetornoLiquidado;
        case 9: return toRetornoBaixado;
        case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
        case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
        case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
        case 19: return toRetornoRecebimentoInstrucaoProtestar;
        case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
        case 23: return toRetornoEncaminhadoACartorio;
        case 24: return toRetornoRetiradoDeCartorio;
        case 25: return toRetornoProtestado;
        case 26: return toRetornoComandoRecusado;
        case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
        case 28: return toRetornoDebitoTarifas;
        case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
        case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
        case 43: return toRetornoProtestoOuSustacaoEstornado;
        case 44: return toRetornoBaixaOuLiquidacaoEstornada;
        case 45: return toRetornoDadosAlterados;
        default: return toRetornoOutrasOcorrencias;
    }
}

TTipoOcorrencia ocorrenciaRetorno400(int codigo) {
    // These codes are tested ahead of the switch, so a case added below for 6 to 12 or for 30
    // would never be reached.
    if ((codigo >= 6 && codigo <= 12) || codigo == 30) return toRetornoDadosAlterados;
    switch (codigo) {
        case 1: return toRetornoRegistroConfirmado;
        case 2: return toRetornoBaixado;
        case 3: return toRetornoAbatimentoConcedido;
        case 4: return toRetornoAbatimentoCancelado;
        case 5: return toRetornoVencimentoAlterado;
        case 20: return toRetornoTituloEmSer;
        case 21:
        case 22: return toRetornoLiquidado;
        case 23:
        case 24: return toRetornoBaixado;
        case 25: return toRetornoProtestado;
        case 26: return toRetornoEncaminhadoACartorio;
        case 27: return toRetornoProtestoSustado;
        case 28:
        case 29: return toRetornoProtestoOuSustacaoEstornado;
        case 31:
        case 32: return toRetornoDebitoTarifas;
        case 33: return toRetornoBaixaOuLiquidacaoEstornada;
        case 99: return toRetornoRegistroRecusado;
        default: return toRetornoOutrasOcorrencias;
    }
}

void verificaPrimeiraLinha(TcbCobranca& c, const QStringList& retorno, int largura) {
    // Cleared before the checks, so a file refused from here on leaves an empty list and not the
    // titles of an earlier reading.
    c.Titulos.Clear();
    if (retorno.isEmpty()) erroRetornoVazio();
    const int tamanho = int(retorno.first().size());
    // Only the first line is measured; Campo supplies blanks where a later line is shorter. Coming
    // from lerRetorno104 the width already fits, and this test holds the parser to it for any
    // other caller.
    if (tamanho != largura) {
        c.LayoutArquivo = laOutro;
        throw rtl::Exception(
            QStringLiteral("Tamanho de registro diferente de %1 bytes. Tamanho = %2 bytes").arg(largura).arg(tamanho));
    }
    c.LayoutArquivo = largura == 240 ? laCNAB240 : laCNAB400;
}

// Checks the file header, then the lot header, and then walks the segments. A field that fails to
// convert ends the reading with an exception, and the titles added up to then stay in the
// collection.
void LerRetornoCNAB240(TcbCobranca& c, const QStringList& retorno) {
    verificaPrimeiraLinha(c, retorno, 240);
    const QString& arquivo = retorno.first();
    // Tells a return from a remittance, in which cabecalhoArquivo240 writes 1 at this position.
    if (Campo(arquivo, 143, 143) != u"2")
        throw rtl::Exception(c.NomeArquivo +
                             QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
    if (Campo(arquivo, 1, 3) != CODIGO) erroRetornoDeOutroBanco(CODIGO, Nome());
    if (Campo(arquivo, 8, 8) != u"0")
        throw rtl::Exception(QStringLiteral(
            "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"));
    // The file's beneficiary, which every title shares until one changes it.
    rtl::Compartilhado<TcbCedente> cedente;
    cedente->TipoInscricao = inscricao(Campo(arquivo, 18, 18), "1", "2");
    cedente->NumeroCPFCGC = Campo(arquivo, 19, 32);
    cedente->CodigoCedente = Campo(arquivo, 33, 48);
    auto& conta = *cedente->ContaBancaria;
    // The account fields follow the order and widths of agenciaConta, starting at 53. The joint
    // digit that would stand at 72 is not read.
    conta.CodigoAgencia = Campo(arquivo, 53, 57);
    conta.DigitoAgencia = Campo(arquivo, 58, 58);
    conta.NumeroConta = Campo(arquivo, 59, 70);
    conta.DigitoConta = Campo(arquivo, 71, 71);
    cedente->Nome = Campo(arquivo, 73, 102).trimmed();
    conta.Banco.setCodigo(Campo(arquivo, 1, 3));

    // Guards the index for a file of a single line: Campo then yields blanks, and the next test
    // refuses the file.
    const QString lote = retorno.size() > 1 ? retorno[1] : QString();
    if (Campo(lote, 9, 11) != u"T01") throw rtl::Exception(QStringLiteral("Este não é um lote de retorno de cobrança"));
    // The date and the file number are taken from the lot header, not from the file header.
    // Trimming lets a number padded with blanks convert.
    c.DataArquivo = leDataDDMMAAAA(Campo(lote, 192, 199));
    c.NumeroArquivo = inteiroDoCampo(Campo(lote, 184, 191).trimmed());

    const int fim = int(retorno.size()) - 2;  // the lot and file trailers
    int i = 2;
    while (i < fim) {
        // A T segment opens a title and its U completes it; each title starts
        // fresh, so one without its U carries nothing of the one before.
        TcbTitulo t;
        t.Cedente = cedente;
        bool leu = false;
        if (Campo(retorno[i], 14, 14) == u"T") {
            // Taking the line also moves i on, so the U test below looks at the next one. Two T
            // lines in a row therefore give two titles, the first without the U amounts.
            const QString& l = retorno[i++];
            t.TipoOcorrencia = ocorrenciaRetorno240(inteiroDoCampo(Campo(l, 16, 17)));
            t.NossoNumero = Campo(l, 47, 56);
            t.SeuNumero = Campo(l, 59, 69);
            t.DataVencimento = leDataDDMMAAAA(Campo(l, 74, 81));
            t.ValorDocumento = Valor(Campo(l, 82, 96));
            t.Sacado.TipoInscricao = inscricao(Campo(l, 133, 133), "1", "2");
            t.Sacado.NumeroCPFCGC = Campo(l, 134, 148);
            t.Sacado.Nome = Campo(l, 149, 188).trimmed();
            t.ValorDespesaCobranca = Valor(Campo(l, 199, 213));
            t.MotivoRejeicaoComando = Campo(l, 214, 223);
            leu = true;
        }
        // The bound is tested again because the T may have been the last line before the trailers.
        // A U with no T before it still makes a title, holding just these values and the shared
        // beneficiary.
        if (i < fim && Campo(retorno[i], 14, 14) == u"U") {
            const QString& l = retorno[i++];
            t.ValorMoraJuros = Valor(Campo(l, 18, 32));
            t.ValorDesconto = Valor(Campo(l, 33, 47));
            t.ValorAbatimento = Valor(Campo(l, 48, 62));
            t.ValorIOF = Valor(Campo(l, 63, 77));
            t.ValorOutrasDespesas = Valor(Campo(l, 108, 122).trimmed());
            t.ValorOutrosCreditos = Valor(Campo(l, 123, 137).trimmed());
            // The eight-digit reader is handed over along with the text; the CNAB400 parser passes
            // the six-digit one for its shorter field.
            t.DataCredito = leDataCredito(Campo(l, 146, 153), leDataDDMMAAAA);
            leu = true;
        }
        // leu tells whether i has moved. When it has not, the else branch must advance it, or the
        // loop would stay on this line forever.
        if (leu)
            c.Titulos.Add(t);
        else
            ++i;  // neither a T nor a U segment: passed over
    }
}

void LerRetornoCNAB400(TcbCobranca& c, const QStringList& retorno) {
    verificaPrimeiraLinha(c, retorno, 400);
    const QString& cabecalho = retorno.first();
    // One comparison covers the whole opening of the header; a remittance starts with 01REMESSA
    // and is refused here.
    if (Campo(cabecalho, 1, 19) != u"02RETORNO01COBRANCA")
        throw rtl::Exception(c.NomeArquivo +
                             QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
    const QString codigo = Campo(cabecalho, 77, 79);
    if (codigo != CODIGO) erroRetornoDeOutroBanco(CODIGO, Nome());
    // The beneficiary's name comes from the header and is given to each title, while the
    // registration number and account come from the title's own line.
    const QString nomeCedente = Campo(cabecalho, 47, 76).trimmed();
    c.DataArquivo = leDataDDMMAA(Campo(cabecalho, 95, 100));
    c.NumeroArquivo = inteiroDoCampo(Campo(cabecalho, 390, 394).trimmed());

    // Starts after the header and stops before the last line, which is taken to be the trailer. A
    // file of one line gives no pass at all.
    for (int i = 1; i < retorno.size() - 1; ++i) {
        const QString& l = retorno[i];
        // Records of other types are skipped without an error.
        if (!l.startsWith(u'1')) continue;
        TcbTitulo t;
        t.Cedente->TipoInscricao = inscricao(Campo(l, 2, 3), "01", "02");
        t.Cedente->NumeroCPFCGC = Campo(l, 4, 17);
        t.Cedente->ContaBancaria->Banco.setCodigo(codigo);
        t.Cedente->Nome = nomeCedente;
        t.SeuNumero = Campo(l, 38, 62);
        t.ValorDocumento = Valor(Campo(l, 153, 165));
        t.ValorIOF = Valor(Campo(l, 215, 227));
        t.ValorAbatimento = Valor(Campo(l, 228, 240));
        t.ValorDesconto = Valor(Campo(l, 241, 253));
        t.ValorMoraJuros = Valor(Campo(l, 267, 279));
        t.ValorOutrosCreditos = Valor(Campo(l, 280, 292).trimmed());
        t.NossoNumero = Campo(l, 63, 72);
        t.Cedente->ContaBancaria->CodigoAgencia = Campo(l, 18, 21);
        t.Cedente->ContaBancaria->NumeroConta = Campo(l, 22, 32);
        t.Cedente->ContaBancaria->DigitoConta = Campo(l, 33, 33);
        t.MotivoRejeicaoComando = Campo(l, 80, 82);
        t.TipoOcorrencia = ocorrenciaRetorno400(inteiroDoCampo(t.MotivoRejeicaoComando));
        t.Carteira = Campo(l, 107, 108);
        t.ValorDespesaCobranca = Valor(Campo(l, 176, 188));
        t.DataCredito = leDataCredito(Campo(l, 294, 299), leDataDDMMAA);
        t.Sacado.Nome = Campo(l, 325, 354);
        c.Titulos.Add(t);
    }
}

}  // namespace

// A layout other than these two returns false and writes nothing, whereas a title that cannot be
// sent throws, so a caller has two kinds of failure to handle.
bool gerarRemessa104(TcbCobranca& ACobranca, rtl::GravadorLinhas& Remessa) {
    switch (ACobranca.LayoutArquivo) {
        case laCNAB240: return GerarRemessaCNAB240(ACobranca, Remessa);
        case laCNAB400: return GerarRemessaCNAB400(ACobranca, Remessa);
        default: return false;
    }
}

// The first line's length decides, whatever layout the collection had before. The choice is stored
// before parsing, so it stands even if the parser throws. An empty list or another length throws
// before the title list is cleared, so the old titles remain.
bool lerRetorno104(TcbCobranca& ACobranca, const QStringList& Retorno) {
    if (Retorno.isEmpty()) erroRetornoVazio();
    const int tamanho = int(Retorno.first().size());
    if (tamanho == 240) {
        ACobranca.LayoutArquivo = laCNAB240;
        LerRetornoCNAB240(ACobranca, Retorno);
    } else if (tamanho == 400) {
        ACobranca.LayoutArquivo = laCNAB400;
        LerRetornoCNAB400(ACobranca, Retorno);
    } else {
        ACobranca.LayoutArquivo = laOutro;
        throw rtl::Exception(QStringLiteral("Tamanho de registro inválido: %1").arg(tamanho));
    }
    return true;
}

}  // namespace boleto::arquivo
