#include "host/boletos/TitulosDemonstracao.h"

#include <QDate>
#include <QDir>

#include "host/boletos/DemonstracaoPix.h"
#include "plataforma/rtl/Currency.h"
#include "plataforma/rtl/TDateTime.h"

namespace host {

namespace {

rtl::TDateTime dia(const QDate& d) { return rtl::TDateTime::EncodeDate(d.year(), d.month(), d.day()); }

struct Pagador {
    const char *documento, *nome, *rua, *numero, *bairro, *cidade, *uf, *cep;
};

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
    t.Carteira = banco == QLatin1String("104") ? QStringLiteral("14") : QStringLiteral("109");
    t.EspecieDocumento = boleto::edDuplicataMercantialIndicacao;
}

}  // namespace

void preencheTitulosDemonstracao(boleto::TcbTituloList& titulos, const QString& pastaAutoridade) {
    static const Pagador pagadores[] = {
        {"12345678000195", "Supermercado Bom Preço Ltda", "Av. Brasil", "1200", "Jardim Guanabara", "Campinas", "SP",
         "13073000"},
        {"23456789000186", "Restaurante Sabor da Terra Ltda", "Rua Barão de Jaguara", "455", "Centro", "Campinas", "SP",
         "13015001"},
        {"56789012000159", "Padaria Pão Dourado Ltda", "Av. Orosimbo Maia", "2100", "Vila Itapura", "Campinas", "SP",
         "13023002"},
    };
    static const struct {
        const char* banco;
        int documento;
        qint64 centavos;
    } titulosDoDia[] = {{"341", 5101, 138440}, {"104", 5102, 52990}, {"237", 5103, 21075}};
    const QDate hoje = QDate::currentDate();
    for (int i = 0; i < 3; ++i) {
        const QString banco = QString::fromLatin1(titulosDoDia[i].banco);
        boleto::TcbTitulo t;
        preencheCedente(t, banco);
        t.NumeroDocumento = QString::number(titulosDoDia[i].documento);
        t.SeuNumero = QStringLiteral("NF-%1/1").arg(titulosDoDia[i].documento);
        t.NossoNumero = QString::number(70000 + titulosDoDia[i].documento);
        t.DataDocumento = dia(hoje);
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
        if (banco == QLatin1String("341")) {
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
            e.ArqCertificado = QDir(pastaAutoridade).filePath(QStringLiteral("cliente.pem"));
            e.ArqChavePrivada = QDir(pastaAutoridade).filePath(QStringLiteral("cliente-chave.pem"));
            e.CompradorDocumento = t.Sacado.NumeroCPFCGC;
            e.CompradorNome = t.Sacado.Nome;
            e.ValorOriginal = titulosDoDia[i].centavos / 100.0;
            e.TempoExpiracao = 3600;
        }
        titulos.Add(t);
    }
}

QString arquivoRemessa(const QString& pasta, const QString& banco) {
    return QDir(pasta).filePath(
        QStringLiteral("REMESSA_%1_%2.txt").arg(banco, QDate::currentDate().toString(u"yyyyMMdd")));
}

}  // namespace host
