/*
 * Makes up the day's titles in memory and, from them, the return file a bank would send back. The
 * caller fills a list with preencheTitulosDemonstracao and hands that same list to
 * gravaRetornoDemonstracao, which picks out the titles of bank 341 and lays them out as
 * fixed-width records. No state is kept between calls, so the list must be filled first: without a
 * title of bank 341 the return is not written and an exception is thrown. The due dates and the
 * return's dates count from the current day.
 */
#include "host/boletos/TitulosDemonstracao.h"

#include <QDate>
#include <QDir>
#include <QStringBuilder>
#include <iterator>

#include "boleto/cbArquivo.h"
#include "host/boletos/DemonstracaoPix.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Currency.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace host {

namespace {

rtl::TDateTime dia(const QDate& d) { return rtl::TDateTime::EncodeDate(d.year(), d.month(), d.day()); }

// Documents and postal codes are plain digits without punctuation. The texts are UTF-8 and have
// accents, so they must be read with fromUtf8.
struct Pagador {
    const char *documento, *nome, *rua, *numero, *bairro, *cidade, *uf, *cep;
};

// All titles share this beneficiary and account; the bank code and the portfolio are what vary.
// gravaRetornoDemonstracao relies on that when it takes the account from the first title for all
// its records.
void preencheCedente(boleto::TcbTitulo& t, const QString& banco) {
    auto& conta = *t.Cedente->ContaBancaria;
    conta.Banco.setCodigo(banco);
    conta.CodigoAgencia = QStringLiteral("0912");
    conta.DigitoAgencia = QStringLiteral("3");
    conta.NumeroConta = QStringLiteral("45871");
    conta.DigitoConta = QStringLiteral("6");
    conta.ImprimirDigitoBoleto = 1;
    t.Cedente->TipoInscricao = boleto::tiPessoaJuridica;
    t.Cedente->NumeroCPFCGC = QStringLiteral("11222333000181");
    t.Cedente->Nome = QStringLiteral("Distribuidora Serra Azul Ltda");
    t.Cedente->CodigoCedente = QStringLiteral("458716");
    t.Cedente->DigitoCodigoCedente = QStringLiteral("2");
    t.Cedente->CodigoConvenio = QStringLiteral("1122334");
    // Bank 104 gets portfolio 14; the others, 237 as well as 341, get 109.
    t.Carteira = banco == QLatin1String("104") ? QStringLiteral("14") : QStringLiteral("109");
    t.EspecieDocumento = boleto::edDuplicataMercantialIndicacao;
}

}  // namespace

// Adds to the list without clearing it, so a second call on the same list adds the four titles
// again.
void preencheTitulosDemonstracao(boleto::TcbTituloList& titulos, const QString& pastaAutoridade) {
    // Paired by position with titulosDoDia below: title i is drawn on payer i. A new title needs a
    // payer row at the same index, since the loop's bound is the number of titles.
    static const Pagador pagadores[] = {
        {"12345678000195", "Supermercado Bom Preço Ltda", "Av. Brasil", "1200", "Jardim Guanabara", "Campinas", "SP",
         "13073000"},
        {"23456789000186", "Restaurante Sabor da Terra Ltda", "Rua Barão de Jaguara", "455", "Centro", "Campinas", "SP",
         "13015001"},
        {"56789012000159", "Padaria Pão Dourado Ltda", "Av. Orosimbo Maia", "2100", "Vila Itapura", "Campinas", "SP",
         "13023002"},
        {"45678901000168", "Mercearia São José Ltda", "Rua Coronel Quirino", "88", "Cambuí", "Campinas", "SP",
         "13025001"},
    };
    // The first carries the PIX charge.
    static const struct {
        const char* banco;
        int documento;
        // Whole centavos, so the amount starts exact: 138440 is R$ 1.384,40.
        qint64 centavos;
    } titulosDoDia[] = {{"341", 5101, 138440}, {"104", 5102, 52990}, {"237", 5103, 21075}, {"341", 5104, 46780}};
    const QDate hoje = QDate::currentDate();
    for (int i = 0; i < int(std::size(titulosDoDia)); ++i) {
        const QString banco = QString::fromLatin1(titulosDoDia[i].banco);
        boleto::TcbTitulo t;
        preencheCedente(t, banco);
        t.NumeroDocumento = QString::number(titulosDoDia[i].documento);
        t.SeuNumero = QStringLiteral("NF-%1/1").arg(titulosDoDia[i].documento);
        // Document 5101 becomes bank number 75101. It derives from the document number, so it
        // stays unique while those do.
        t.NossoNumero = QString::number(70000 + titulosDoDia[i].documento);
        t.DataDocumento = dia(hoje);
        // The due dates step by five days: 15, 20, 25 and 30 days from today.
        t.DataVencimento = dia(hoje.addDays(15 + 5 * i));
        t.ValorDocumento = rtl::Currency::deCentavos(titulosDoDia[i].centavos);
        const Pagador& p = pagadores[i];
        t.Sacado.TipoInscricao = boleto::tiPessoaJuridica;
        t.Sacado.NumeroCPFCGC = QString::fromUtf8(p.documento);
        t.Sacado.Nome = QString::fromUtf8(p.nome);
        t.Sacado.Endereco.Rua = QString::fromUtf8(p.rua);
        t.Sacado.Endereco.Numero = QString::fromUtf8(p.numero);
        t.Sacado.Endereco.Bairro = QString::fromUtf8(p.bairro);
        t.Sacado.Endereco.Cidade = QString::fromUtf8(p.cidade);
        t.Sacado.Endereco.Estado = QString::fromUtf8(p.uf);
        t.Sacado.Endereco.CEP = QString::fromUtf8(p.cep);
        t.Instrucoes = QStringList{QStringLiteral("Após o vencimento cobrar multa de 2%"),
                                   QStringLiteral("Não receber após 30 dias do vencimento")};
        // Index 0 is a title of bank 341, in agreement with CodigoBanco below. Reordering
        // titulosDoDia would move the charge to another title.
        if (i == 0) {
            boleto::TEmissaoQrCode& e = *t.EmissaoQrCode;
            e.Gerar = 1;
            e.ChavePIX = QString::fromLatin1(CHAVE_PIX);
            e.RecebedorNome = QString::fromUtf8(NOME_RECEBEDOR_PIX);
            e.RecebedorCEP = QStringLiteral("13010000");
            e.RecebedorCidade = QString::fromUtf8(CIDADE_RECEBEDOR_PIX);
            e.RecebedorUF = QStringLiteral("SP");
            e.Ambiente = AMBIENTE_PIX;
            e.TimeOut = 15000;
            e.CodigoBanco = 341;
            e.ClientID = QString::fromLatin1(CLIENTE_PIX);
            e.ClientSecret = QString::fromLatin1(SEGREDO_PIX);
            // The paths are just composed here; whether the files exist is not checked.
            e.ArqCertificado = QDir(pastaAutoridade).filePath(QStringLiteral("cliente.pem"));
            e.ArqChavePrivada = QDir(pastaAutoridade).filePath(QStringLiteral("cliente-chave.pem"));
            // Copied from the payer, so the Sacado fields must already be filled at this point.
            e.CompradorDocumento = t.Sacado.NumeroCPFCGC;
            e.CompradorNome = t.Sacado.Nome;
            // This field takes reais as a floating value, not a Currency: 138440 / 100.0 gives
            // 1384.4.
            e.ValorOriginal = titulosDoDia[i].centavos / 100.0;
            e.TempoExpiracao = 3600;
        }
        titulos.Add(t);
    }
}

// Composes the path and creates nothing. Two calls for the same bank on the same day give the same
// name.
QString arquivoRemessa(const QString& pasta, const QString& banco) {
    return QDir(pasta).filePath(
        QStringLiteral("REMESSA_%1_%2.txt").arg(banco, QDate::currentDate().toString(u"yyyyMMdd")));
}

// What bank 341 answers to the remittance of its titles, in its CNAB 400
// return: a header, one detail a title (occurrence 06 paid, 03 refused) and a
// trailer, each record of 400 positions as the bank's reader takes them.
QString gravaRetornoDemonstracao(const boleto::TcbTituloList& titulos, const QString& pasta) {
    using boleto::arquivo::campoCentavos;
    using boleto::arquivo::dataDDMMAA;
    using boleto::arquivo::tipoInscricao400;
    using namespace boleto::arquivo::campos;
    // Read once, so that the occurrence and the credit stay one day apart even if midnight passes
    // meanwhile.
    const QDate hoje = QDate::currentDate();
    const rtl::TDateTime ocorrencia = dia(hoje), credito = dia(hoje.addDays(1));
    const rtl::Currency tarifa = rtl::Currency::deCentavos(250);
    // Pointers into the caller's list, not copies; they hold because the list is not changed here.
    QList<const boleto::TcbTitulo*> doBanco;
    for (int i = 0; i < titulos.Count(); ++i)
        if (titulos[i]->Cedente->ContaBancaria->Banco.Codigo() == QLatin1String("341")) doBanco << titulos[i];
    // Checked before the folder is made, and it guarantees that first() below has a title to
    // return.
    if (doBanco.isEmpty()) throw rtl::Exception(QStringLiteral("A demonstração não tem títulos do banco 341."));

    const boleto::TcbContaBancaria& conta = *doBanco.first()->Cedente->ContaBancaria;
    QStringList linhas;
    // The widths must add up to 400: 119 positions before the blanks, 275 blanks and 6 for the
    // record number, which is 1.
    linhas << u"02RETORNO01" % E(u"COBRANCA", 15) % N(conta.CodigoAgencia, 4) % "00" % N(conta.NumeroConta, 5) %
                  E(conta.DigitoConta, 1) % brancos(8) % E(doBanco.first()->Cedente->Nome, 30) % "341" %
                  E(u"BANCO ITAU SA", 15) % dataDDMMAA(ocorrencia) % "01600BPI" % Numero{1, 5} % dataDDMMAA(credito) %
                  brancos(275) % Numero{1, 6};
    for (int i = 0; i < doBanco.size(); ++i) {
        const boleto::TcbTitulo& t = *doBanco[i];
        // With the demonstration's list, 5101 is paid and 5104 refused. The paid one carries the
        // fee of 2,50, its full value and the credit date; the refused one has zeros there.
        const bool pago = i == 0;
        const rtl::Currency zero;
        // The order and widths of these pieces are the layout: a change in one shifts what
        // follows. The occurrence falls on positions 109-110, the amount paid on 254-266 and the
        // credit date on 296-301. Record numbers are i + 2 because the header took 1.
        linhas << u'1' % tipoInscricao400(t.Cedente->TipoInscricao) % N(t.Cedente->NumeroCPFCGC, 14) %
                      N(conta.CodigoAgencia, 4) % "00" % N(conta.NumeroConta, 5) % E(conta.DigitoConta, 1) %
                      brancos(8) % E(t.SeuNumero, 25) % N(t.NossoNumero, 8) % brancos(12) % N(t.Carteira, 3) %
                      N(t.NossoNumero, 8) % t.CalcularDigitoNossoNumero().left(1) % brancos(13) % u'I' %
                      (pago ? "06" : "03") % dataDDMMAA(ocorrencia) % E(t.NumeroDocumento, 10) % N(t.NossoNumero, 8) %
                      brancos(12) % dataDDMMAA(t.DataVencimento) % campoCentavos(t.ValorDocumento, 13) % "341" %
                      N(conta.CodigoAgencia, 4) % u'0' % "01" % campoCentavos(pago ? tarifa : zero, 13) % brancos(26) %
                      campoCentavos(zero, 13) % campoCentavos(zero, 13) % campoCentavos(zero, 13) %
                      campoCentavos(pago ? t.ValorDocumento : zero, 13) % campoCentavos(zero, 13) %
                      campoCentavos(zero, 13) % brancos(3) % (pago ? QString(dataDDMMAA(credito)) : QString(6, u'0')) %
                      brancos(10) % zeros(13) % E(t.Sacado.Nome, 30) % brancos(40) % Numero{i + 2, 6};
    }
    // 7 + 387 + 6 positions make 400. With two titles the trailer is record 4, after the header
    // and details 2 and 3.
    linhas << u"9201341" % brancos(387) % Numero{doBanco.size() + 2, 6};

    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(pasta))
        throw rtl::Exception(
            QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(pasta)));
    const QString caminho = QDir(pasta).filePath(QStringLiteral("boletos_341_serra_azul.ret"));
    rtl::gravaArquivoTexto(caminho, linhas);
    return caminho;
}

}  // namespace host
