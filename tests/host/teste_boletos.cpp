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

#include "boleto/cbLayoutBoleto.h"
#include "host/BancoHost.h"
#include "host/ServicosDemonstracao.h"
#include "host/boletos/JanelaBoletos.h"
#include "host/pares/PspPixTeste.h"
#include "plataforma/relatorio/Saida.h"
#include "tests/apoio/HostTeste.h"

namespace {

QString executa(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Boletos : public ::testing::Test {
protected:
    Boletos() {
        host::semeiaDemonstracao(hostTeste.Pasta());
        servicos = std::make_unique<host::ServicosDemonstracao>(hostTeste.Pasta(), raiz.path(), 1);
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
    const QImage pagina = relatorio::imagemDaPagina(t.boletoPreenchido()->prepara(), 0, 200);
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
    // Header, the bank's one title, trailer (CNAB 400 lines of 400 positions).
    ASSERT_GE(linhas.size(), 3);
    EXPECT_EQ(linhas[0].trimmed().size(), 400);
    EXPECT_TRUE(linhas[0].startsWith("01REMESSA"));
}

}  // namespace
