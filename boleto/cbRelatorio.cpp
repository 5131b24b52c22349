// The collection's text report: its file data and, for each title, what a
// remittance asks or a return reported.
#include "boleto/cbTexto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/rtl/Conversoes.h"

namespace boleto {

namespace {

// Report wording for an occurrence, whether it is an instruction to the bank or an answer from it.
// The text is fixed here and does not depend on the bank. A value added to TTipoOcorrencia needs
// its own case, or it falls silently into the default.
QString textoOcorrencia(TTipoOcorrencia o) {
    switch (o) {
        case toRemessaRegistrar: return QStringLiteral("Registrar o título no banco");
        case toRemessaBaixar: return QStringLiteral("Baixar o título no banco");
        case toRemessaDebitarEmConta: return QStringLiteral("Debitar em conta");
        case toRemessaConcederAbatimento: return QStringLiteral("Conceder abatimento");
        case toRemessaCancelarAbatimento: return QStringLiteral("Cancelar abatimento");
        case toRemessaConcederDesconto: return QStringLiteral("Conceder desconto");
        case toRemessaCancelarDesconto: return QStringLiteral("Cancelar desconto");
        case toRemessaAlterarVencimento: return QStringLiteral("Alterar vencimento");
        case toRemessaProtestar: return QStringLiteral("Protestar o título");
        case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("Cancelar instrução de protesto");
        case toRemessaDispensarJuros: return QStringLiteral("Dispensar juros");
        case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("Alterar nome e endereço do sacado");
        case toRemessaOutrasOcorrencias: return QStringLiteral("Outras ocorrências de remessa");
        case toRetornoRegistroConfirmado: return QStringLiteral("Registro do título foi confirmado");
        case toRetornoRegistroRecusado: return QStringLiteral("Registro do título foi recusado");
        case toRetornoComandoRecusado: return QStringLiteral("Comando recusado");
        case toRetornoLiquidado: return QStringLiteral("O título foi liquidado");
        case toRetornoBaixado: return QStringLiteral("O título foi baixado");
        case toRetornoRecebimentoInstrucaoBaixar: return QStringLiteral("Recebimento de instrução para baixar título");
        case toRetornoBaixaOuLiquidacaoEstornada: return QStringLiteral("Baixa / liquidação estornada");
        case toRetornoTituloEmSer: return QStringLiteral("Título em ser");
        case toRetornoRecebimentoInstrucaoConcederAbatimento:
            return QStringLiteral("Recebimento de instrução para conceder abatimento");
        case toRetornoAbatimentoConcedido: return QStringLiteral("Abatimento concedido");
        case toRetornoRecebimentoInstrucaoCancelarAbatimento:
            return QStringLiteral("Recebimento de instrução para cancelar abatimento");
        case toRetornoAbatimentoCancelado: return QStringLiteral("Abatimento cancelado");
        case toRetornoRecebimentoInstrucaoConcederDesconto:
            return QStringLiteral("Recebimento de instrução para conceder desconto");
        case toRetornoDescontoConcedido: return QStringLiteral("Desconto concedido");
        case toRetornoRecebimentoInstrucaoCancelarDesconto:
            return QStringLiteral("Recebimento de instrução para cancelar desconto");
        case toRetornoDescontoCancelado: return QStringLiteral("Desconto cancelado");
        case toRetornoRecebimentoInstrucaoAlterarDados:
            return QStringLiteral("Recebimento de instrução para alterar dados");
        case toRetornoDadosAlterados: return QStringLiteral("Dados alterados");
        case toRetornoRecebimentoInstrucaoAlterarVencimento:
            return QStringLiteral("Recebimento de instrução para alterar vencimento");
        case toRetornoVencimentoAlterado: return QStringLiteral("Vencimento alterado");
        case toRetornoRecebimentoInstrucaoProtestar:
            return QStringLiteral("Recebimento de instrução para protestar título");
        case toRetornoProtestado: return QStringLiteral("Título protestado");
        case toRetornoRecebimentoInstrucaoSustarProtesto:
            return QStringLiteral("Recebimento de instrução para sustar protesto");
        case toRetornoProtestoSustado: return QStringLiteral("Protesto sustado");
        case toRetornoDebitoEmConta: return QStringLiteral("Debitado em conta");
        case toRetornoRecebimentoInstrucaoAlterarNomeSacado:
            return QStringLiteral("Recebimento de instrução para alterar nome do sacado");
        case toRetornoNomeSacadoAlterado: return QStringLiteral("Nome do sacado alterado");
        case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
            return QStringLiteral("Recebimento instrução para alterar endereço do sacado");
        case toRetornoEnderecoSacadoAlterado: return QStringLiteral("Endereço do sacado alterado");
        case toRetornoEncaminhadoACartorio: return QStringLiteral("Título encaminhado para cartório");
        case toRetornoRetiradoDeCartorio: return QStringLiteral("Título retirado do cartório");
        case toRetornoRecebimentoInstrucaoDispensarJuros:
            return QStringLiteral("Recebimento de instrucão para dispensar juros");
        case toRetornoJurosDispensados: return QStringLiteral("Juros dispensados");
        case toRetornoManutencaoTituloVencido: return QStringLiteral("Manutenção de título vencido");
        case toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
            return QStringLiteral("Recebimento de instrução para alterar tipo de cobrança");
        case toRetornoTipoCobrancaAlterado: return QStringLiteral("Tipo de cobrança alterado");
        case toRetornoDespesasProtesto: return QStringLiteral("Despesas com protesto");
        case toRetornoDespesasSustacaoProtesto: return QStringLiteral("Despesas com sustação de protesto");
        case toRetornoProtestoOuSustacaoEstornado: return QStringLiteral("Protesto ou sustação estornado");
        case toRetornoDebitoTarifas: return QStringLiteral("Débito de tarifas");
        case toRetornoOutrasOcorrencias: return QStringLiteral("Outra ocorrência de retorno");
        // Values without a case still get a text, so the occurrence line is never left without a
        // description.
        default: return QStringLiteral("Outra ocorrência não identificada");
    }
}

QString Data(rtl::TDateTime d) { return rtl::DateToStr(d); }
// Grouped in thousands with two decimals, and with at least one digit before them, so a zero
// amount still shows its 0.
QString Valor(rtl::Currency v) { return rtl::FormatCurr(QStringLiteral("#,##0.00"), v); }
// Strictly greater than the default amount: an amount equal to it or below counts as absent and
// its line is left out.
bool presente(rtl::Currency v) { return v > rtl::Currency(); }

// Appends the lines of one person, used for both the Cedente and the Sacado: name with
// registration number, then address and bank account when they are filled. ContaBancaria is
// dereferenced in either case, so it must not be null.
void linhasDaPessoa(QStringList& r, const TcbPessoa& p) {
    switch (p.TipoInscricao) {
        case tiPessoaFisica:
            // The mask has fourteen digit positions and its '!' puts the missing ones in front as
            // blanks. The eleven digits 12345678909 therefore come out as three blanks, a dot and
            // 123.456.789-09.
            r << " Nome / CPF      : " + p.Nome + " / " +
                     AplicaMascara("!###\\.###\\.###\\.###\\-##;0; ", p.NumeroCPFCGC);
            break;
        case tiPessoaJuridica:
            // Fourteen digits fill this mask exactly: 12345678000195 becomes 12.345.678/0001-95.
            // The slash is quoted because AplicaMascara replaces a bare one with the date
            // separator of the format settings.
            r << " Nome / CNPJ     : " + p.Nome + " / " +
                     AplicaMascara("!##\\.###\\.###\\/####\\-##;0; ", p.NumeroCPFCGC);
            break;
        // Without a known kind of registration there is no mask to choose, so the number is
        // written as stored.
        default: r << " Nome / Inscrição: " + p.Nome + " / " + p.NumeroCPFCGC; break;
    }
    const TcbEndereco& e = p.Endereco;
    const QString cep = e.CEP;
    const QString estado = e.Estado;
    // The line is left out only when all the parts together are blank; with one part filled, the
    // separators of the others are still written. The postal code mask has seven positions and
    // AplicaMascara appends what does not fit, so 12345678 gives 12345-67 plus the 8, that is
    // 12345-678.
    if (!(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + estado + cep).trimmed().isEmpty())
        r << " Endereço        : " + e.Rua + " " + e.Numero + " " + e.Complemento + " - " + e.Bairro + " - " +
                 e.Cidade + " - " + estado + " - " + AplicaMascara("#####\\-##;0; ", cep);
    const TcbContaBancaria& c = *p.ContaBancaria;
    // The bank code alone decides: an account with a branch and number but no bank code gets no
    // line.
    if (!c.Banco.Codigo().trimmed().isEmpty())
        r << " Banco/Ag./Conta : " + c.Banco.Codigo() + "-" + c.Banco.Digito() + " - " + c.Banco.Nome() + " / " +
                 c.CodigoAgencia.trimmed() + " / " + c.NumeroConta.trimmed() + "-" + c.DigitoConta.trimmed();
}

// Appends the block of one title in a fixed order, leaving out most fields that are empty. Cedente
// and its ContaBancaria must not be null, because both are dereferenced here or in linhasDaPessoa.
void linhasDoTitulo(QStringList& r, const TcbTitulo& t) {
    // The trimmed text is only the test; the line carries the text with its blanks. Labels are
    // decoded as UTF-8 because some have accents, as in "Número documento".
    auto seTexto = [&r](const char* rotulo, const QString& texto) {
        if (!texto.trimmed().isEmpty()) r << QString::fromUtf8(rotulo) + texto;
    };
    auto seData = [&r](const char* rotulo, rtl::TDateTime d) {
        if (!d.vazio()) r << QString::fromUtf8(rotulo) + Data(d);
    };
    auto seValor = [&r](const char* rotulo, rtl::Currency v) {
        if (presente(v)) r << QString::fromUtf8(rotulo) + Valor(v);
    };

    // The empty entry sets the title apart from the header or from the dashes that close the
    // previous title.
    r << QString() << "Tipo ocorrência  : " + textoOcorrencia(t.TipoOcorrencia);
    seTexto("Motivo rejeição  : ", t.MotivoRejeicaoComando);
    seTexto("Seu número       : ", t.SeuNumero);
    // The check digit is asked for only when there is a number and the account has
    // ImprimirDigitoBoleto equal to 1; with another setting the number stands alone.
    if (!t.NossoNumero.trimmed().isEmpty())
        r << "Nosso número     : " + t.NossoNumero +
                 (t.Cedente->ContaBancaria->ImprimirDigitoBoleto == 1 ? "-" + t.DigitoNossoNumero() : QString());
    seTexto("Carteira         : ", t.Carteira);
    seTexto("Número documento : ", t.NumeroDocumento);
    seData("Data documento   : ", t.DataDocumento);
    seData("Data vencimento  : ", t.DataVencimento);
    seData("Data ocorrência  : ", t.DataOcorrencia);
    seData("Data crédito     : ", t.DataCredito);
    // Written even when zero, unlike the amounts below, so each title shows its document value.
    r << "Valor documento  : " + Valor(t.ValorDocumento);
    seValor("Despesa cobrança : ", t.ValorDespesaCobranca);
    seData("Abatimento até   : ", t.DataAbatimento);
    seValor("Valor abatimento : ", t.ValorAbatimento);
    // The amount decides whether anything is written, so a date without a discount gives no line.
    // With a date the same amount is labelled as a value per day, after a line with the limit
    // date; without one it is a plain discount.
    if (presente(t.ValorDesconto)) {
        if (!t.DataDesconto.vazio())
            r << "Desconto até     : " + Data(t.DataDesconto) << "Vr. desconto/dia : " + Valor(t.ValorDesconto);
        else
            r << "Valor desconto   : " + Valor(t.ValorDesconto);
    }
    // Same scheme as the discount, but here the date is the day the interest starts.
    if (presente(t.ValorMoraJuros)) {
        if (!t.DataMoraJuros.vazio())
            r << "Juros a partir de: " + Data(t.DataMoraJuros) << "Valor juros/dia  : " + Valor(t.ValorMoraJuros);
        else
            r << "Valor mora/juros : " + Valor(t.ValorMoraJuros);
    }
    seValor("Outros acréscimos: ", t.ValorOutrosCreditos);
    seValor("Valor IOF        : ", t.ValorIOF);
    // The credit is worked out here, not read from the title, and appears only when there is a
    // credit date. For a document of 100.00 with 2.50 of collection expense, 5.00 of discount and
    // 1.20 of interest it is 93.70. The amounts enter as stored, without the test of presente, and
    // those labelled per day are not multiplied by days.
    if (!t.DataCredito.vazio())
        r << "Valor do crédito : " +
                 Valor(t.ValorDocumento - t.ValorDespesaCobranca - t.ValorAbatimento - t.ValorDesconto +
                       t.ValorMoraJuros + t.ValorOutrosCreditos - t.ValorOutrasDespesas);
    seData("Protestar em     : ", t.DataProtesto);
    seData("Baixar em        : ", t.DataBaixa);

    r << "CEDENTE";
    linhasDaPessoa(r, *t.Cedente);
    // Trimmed twice so that a code and digit made of blanks count as empty. Either one is enough
    // for the line, and the dash is written even when the digit is missing.
    if (!(t.Cedente->CodigoCedente.trimmed() + t.Cedente->DigitoCodigoCedente).trimmed().isEmpty())
        r << " Código cedente  : " + t.Cedente->CodigoCedente.trimmed() + "-" +
                 t.Cedente->DigitoCodigoCedente.trimmed();
    r << "SACADO";
    linhasDaPessoa(r, t.Sacado);
    // All instructions become one entry of the list with line breaks inside it, so an entry of the
    // report may span several lines.
    const QString instrucoes = t.Instrucoes.join(u'\n');
    if (!instrucoes.trimmed().isEmpty()) r << "<INSTRUÇÕES>     :" << instrucoes;
    r << QString() << QString(80, u'-');
}

// Layouts other than the two named here are reported as "Outro" instead of failing.
QString textoLayout(TLayoutArquivo l) {
    switch (l) {
        case laCNAB240: return QStringLiteral("CNAB240");
        case laCNAB400: return QStringLiteral("CNAB400");
        default: return QStringLiteral("Outro");
    }
}

// Test files keep their own wording, so a report tells them from real ones.
QString textoMovimento(TTipoMovimento m) {
    switch (m) {
        case tmRemessa: return QStringLiteral("Remessa");
        case tmRetorno: return QStringLiteral("Retorno");
        case tmRemessaTeste: return QStringLiteral("Remessa - Teste");
        case tmRetornoTeste: return QStringLiteral("Retorno - Teste");
        default: return QStringLiteral("Outro");
    }
}

}  // namespace

// Builds the report in memory and returns it, leaving the collection unchanged and writing no
// file. With no titles the result is just the nine entries of the header, blank ones included.
QStringList TcbCobranca::GerarRelatorio() const {
    QStringList r;
    r << QString(80, u'=') << QString();
    r << "Nome do arquivo  : " + NomeArquivo;
    r << "Número do arquivo: " + QString::number(NumeroArquivo);
    r << "Data do arquivo  : " + rtl::DateTimeToStr(DataArquivo);
    r << "Layout do arquivo: " + textoLayout(LayoutArquivo);
    r << "Tipo de movimento: " + textoMovimento(TipoMovimento);
    r << QString() << QString(80, u'=');
    // Titles come in the order of the collection, and each entry is dereferenced, so none may be
    // null.
    for (int i = 0; i < Titulos.Count(); ++i) linhasDoTitulo(r, *Titulos[i]);
    return r;
}

}  // namespace boleto
