// The demonstration's slips through the slip component, with the PSP
// stand-in the host starts: the PIX charge's QR read back from the slip's
// page, the PDF file and the remittance in the export folder.
#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "boleto/BrCode.h"
#include "boleto/cbLayoutBoleto.h"
#include "host/BancoHost.h"
#include "host/ServicosDemonstracao.h"
#include "host/boletos/JanelaBoletos.h"
#include "host/pares/PspPixTeste.h"
#include "plataforma/relatorio/Saida.h"
#include "tests/apoio/HostTeste.h"

namespace {

// The data objects of an EMV merchant-presented payload (id, two-digit
// length, value), in order; empty when the text is not one.
QList<QPair<QString, QString>> objetosEmv(const QString& payload) {
    QList<QPair<QString, QString>> r;
    for (qsizetype i = 0; i < payload.size();) {
        bool ok = false;
        const int tamanho = payload.mid(i + 2, 2).toInt(&ok);
        if (!ok || i + 4 + tamanho > payload.size()) return {};
        r.append({payload.mid(i, 2), payload.mid(i + 4, tamanho)});
        i += 4 + tamanho;
    }
    return r;
}

QString valorEmv(const QList<QPair<QString, QString>>& objetos, const char* id) {
    for (const auto& [i, v] : objetos)
        if (i == QLatin1String(id)) return v;
    return QStringLiteral("<ausente>");
}

QString executa(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Boletos : public ::testing::Test {
protected:
    Boletos() {
        host::semeiaDemonstracao(hostTeste.pasta());
        servicos = std::make_unique<host::ServicosDemonstracao>(hostTeste.pasta(), raiz.path(), 1);
        janela = std::make_unique<host::JanelaBoletos>(raiz.path());
    }
    apoio::HostTeste hostTeste;
    QTemporaryDir raiz;
    std::unique_ptr<host::ServicosDemonstracao> servicos;
    std::unique_ptr<host::JanelaBoletos> janela;
};

TEST_F(Boletos, CobrancaPixNoPspDaDemonstracaoComOQrNoBoleto) {
    ASSERT_NE(servicos->psp(), nullptr);
    boleto::TcbTitulo& t = janela->tituloAtual();
    ASSERT_EQ(t.Cedente->ContaBancaria->Banco.Codigo(), QStringLiteral("341"));
    const boleto::TQrCodePIX& qr = t.GerarCobrancaImediataPix();
    ASSERT_FALSE(qr.QrCode.isEmpty());
    const auto cobranca = servicos->psp()->cobranca(QStringLiteral("cob"), qr.IdTX);
    ASSERT_TRUE(cobranca);
    EXPECT_EQ(cobranca->valor, QStringLiteral("1384.40"));

    // The slip's page, read by zbar: its QR is the charge's.
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    ASSERT_FALSE(zbarimg.isEmpty()) << "zbarimg (zbar-tools) is needed";
    const QString arquivo = QDir(raiz.path()).filePath(QStringLiteral("boleto_pix.png"));
    // At a printer's 300 dpi (at a fractional scale such as 200 dpi the modules blur past reading).
    const QImage pagina = relatorio::imagemDaPagina(t.boletoPreenchido()->prepara(), 0, 300);
    ASSERT_TRUE(pagina.save(arquivo));
    if (!qEnvironmentVariable("KAVRO_TELAS").isEmpty())
        pagina.save(QDir(qEnvironmentVariable("KAVRO_TELAS")).filePath(QStringLiteral("boleto_pix.png")));
    const QStringList lidos =
        executa(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                          QStringLiteral("-Sqrcode.enable"), arquivo})
            .trimmed()
            .split(u'\n');
    // The receipt and the compensation slip each carry it.
    EXPECT_EQ(lidos, QStringList(lidos.size(), qr.QrCode)) << lidos.join(u'\n').toStdString();
    EXPECT_GE(lidos.size(), 1);

    // What the payer's app reads: a dynamic PIX BR Code of the charge's
    // location, the account holder, and the CRC of all before it.
    const QString payload = lidos.value(0);
    const auto objetos = objetosEmv(payload);
    ASSERT_FALSE(objetos.isEmpty()) << payload.toStdString();
    EXPECT_EQ(objetos.first().first, QStringLiteral("00"));
    EXPECT_EQ(valorEmv(objetos, "00"), QStringLiteral("01"));
    EXPECT_EQ(valorEmv(objetos, "01"), QStringLiteral("12"));
    const auto conta = objetosEmv(valorEmv(objetos, "26"));
    EXPECT_EQ(valorEmv(conta, "00"), QStringLiteral("br.gov.bcb.pix"));
    EXPECT_EQ(valorEmv(conta, "25"), cobranca->location);
    EXPECT_EQ(valorEmv(objetos, "52"), QStringLiteral("0000"));
    EXPECT_EQ(valorEmv(objetos, "53"), QStringLiteral("986"));
    EXPECT_EQ(valorEmv(objetos, "58"), QStringLiteral("BR"));
    EXPECT_EQ(valorEmv(objetos, "59"), QStringLiteral("Distribuidora Serra Azul"));
    EXPECT_EQ(valorEmv(objetos, "60"), QStringLiteral("Campinas"));
    EXPECT_EQ(valorEmv(objetosEmv(valorEmv(objetos, "62")), "05"), QStringLiteral("***"));
    ASSERT_EQ(objetos.last().first, QStringLiteral("63"));
    EXPECT_EQ(objetos.last().second,
              QStringLiteral("%1")
                  .arg(boleto::crc16CcittFalse(payload.chopped(4).toLatin1()), 4, 16, QLatin1Char('0'))
                  .toUpper());
}

TEST_F(Boletos, PdfERemessaNaPastaDaDemonstracao) {
    const QString pdf = janela->salvarPdf();
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    EXPECT_THAT(executa(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).toStdString(),
                ::testing::HasSubstr("DISTRIBUIDORA SERRA AZUL LTDA"));

    const QString remessa = janela->gerarRemessa();
    EXPECT_TRUE(remessa.startsWith(QDir(raiz.path()).filePath(QStringLiteral("exportacao/boletos/"))));
    QFile f(remessa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    // Header, the bank's titles, trailer (CNAB 400 lines of 400 positions).
    ASSERT_GE(linhas.size(), 3);
    EXPECT_EQ(linhas[0].trimmed().size(), 400);
    EXPECT_TRUE(linhas[0].startsWith("01REMESSA"));
}

// The return the window writes beside the planners' answers, read back by
// bank 341's return reader: the bank's two titles of the day, the first
// paid and credited tomorrow, the second refused.
TEST_F(Boletos, RetornoDoBanco341DosTitulosDaDemonstracao) {
    const QString arquivo = janela->arquivoRetorno();
    EXPECT_EQ(arquivo, QDir(raiz.path()).filePath(QStringLiteral("retornos/boletos_341_serra_azul.ret")));
    boleto::TcbCobranca cobranca;
    cobranca.NomeArquivo = arquivo;
    ASSERT_TRUE(cobranca.LerRetorno());
    EXPECT_EQ(cobranca.LayoutArquivo, boleto::laCNAB400);
    EXPECT_EQ(cobranca.TipoMovimento, boleto::tmRetorno);
    ASSERT_EQ(cobranca.Titulos.Count(), 2);
    const boleto::TcbTitulo& pago = *cobranca.Titulos[0];
    const boleto::TcbTitulo& recusado = *cobranca.Titulos[1];
    EXPECT_EQ(pago.NossoNumero, QStringLiteral("00075101"));
    EXPECT_EQ(pago.SeuNumero.trimmed(), QStringLiteral("NF-5101/1"));
    EXPECT_EQ(pago.TipoOcorrencia, boleto::toRetornoLiquidado);
    EXPECT_EQ(pago.ValorDocumento, rtl::Currency::deCentavos(138440));
    const QDate amanha = QDate::currentDate().addDays(1);
    EXPECT_EQ(pago.DataCredito, rtl::TDateTime::EncodeDate(amanha.year(), amanha.month(), amanha.day()));
    EXPECT_EQ(pago.Sacado.Nome.trimmed(), QStringLiteral("SUPERMERCADO BOM PRECO LTDA"));
    EXPECT_EQ(recusado.NossoNumero, QStringLiteral("00075104"));
    EXPECT_EQ(recusado.TipoOcorrencia, boleto::toRetornoRegistroRecusado);
    EXPECT_EQ(recusado.ValorDocumento, rtl::Currency::deCentavos(46780));
    EXPECT_TRUE(recusado.DataCredito.vazio());
    EXPECT_EQ(recusado.Sacado.Nome.trimmed(), QStringLiteral("MERCEARIA SAO JOSE LTDA"));

    // What "Ler retorno..." shows of it.
    const QString relatorio = janela->relatorioRetorno(arquivo).join(u'\n');
    EXPECT_THAT(relatorio.toStdString(),
                ::testing::AllOf(::testing::HasSubstr("Tipo ocorrência  : O título foi liquidado"),
                                 ::testing::HasSubstr("Tipo ocorrência  : Registro do título foi recusado"),
                                 ::testing::HasSubstr("Valor do crédito : 1.381,90")));
}

}  // namespace
