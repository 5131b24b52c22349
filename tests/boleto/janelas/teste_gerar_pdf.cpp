// GerarPDF: the slip's PDF file in the user's private folder, printed or
// previewed in the same call, with the slip's instruction lines handed back.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

#include "../BoletoExemplo.h"
#include "boleto/BrCode.h"
#include "boleto/cbCodigoBarra.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ImpressaoQt.h"
#include "tests/apoio/ImpressorasFalsas.h"

using namespace boleto;
using rtl::TDateTime;

namespace {

// relogioFixo takes no argument, so the moment it returns is kept here, where a test can move it
// between two calls of GerarPDF.
QDateTime agoraFixo(QDate(2026, 12, 14), QTime(22, 15, 30));
QDateTime relogioFixo() { return agoraFixo; }

// Every test writes into a private folder of its own, at a fixed moment.
class GerarPdf : public ::testing::Test {
protected:
    // Default member initialisers run before this body, so anterior_ already holds the caller's
    // XDG_RUNTIME_DIR when it is replaced here. The number and document set last override the
    // example's, because both go into the file name the tests expect.
    GerarPdf() {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(execucao_.path()));
        agoraFixo = QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30));
        relogioAnterior_ = TDateTime::trocaRelogio(&relogioFixo);
        preencheBoletoExemplo(t, "341");
        t.NossoNumero = "12345678";
        t.NumeroDocumento = "5501";
    }
    // The body runs before the members are destroyed, so clock and environment are switched back
    // while the temporary folder still exists. Both are shared by the whole process and would
    // otherwise reach the tests that follow.
    ~GerarPdf() override {
        TDateTime::trocaRelogio(relogioAnterior_);
        qputenv("XDG_RUNTIME_DIR", anterior_);
    }

    QString esperado(const QString& nome) const { return rtl::pastaPrivada() + u'/' + nome; }
    // Hidden and system entries are listed too, so a temporary file with a leading dot or a
    // dangling link left by GerarPDF shows up in the comparison.
    QStringList arquivosDaPasta() const {
        return QDir(rtl::pastaPrivada())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // The message of the error GerarPDF raised, or "(gerou)" with the path.
    QString falhaDe(const QString& operacao = {}, const QString& origem = QStringLiteral("A")) {
        // The local list hides the fixture's linhas, which therefore stays as it was. A call that
        // succeeds returns a text no error message equals, so the failed comparison shows the path
        // that was written.
        try {
            QStringList linhas;
            return QStringLiteral("(gerou) ") + t.GerarPDF(operacao, origem, linhas);
        } catch (const rtl::Exception& e) {
            return e.Message();
        }
    }

    // Where "I" printed the slip: the printer of the one job the call sent.
    QString impressoraDoTrabalho(const apoio::ImpressorasFalsas& impressoras, const QString& origem) {
        // The fake printers keep the jobs of earlier calls, so one set can serve several calls
        // only if the new job is found by counting from here.
        const size_t antes = impressoras.trabalhos().size();
        t.GerarPDF(QStringLiteral("I"), origem, linhas);
        const auto trabalhos = impressoras.trabalhos();
        // With no job or more than one, the count is returned in place of a printer name, for
        // example "(0 trabalhos)", and the caller's comparison fails with that text.
        return trabalhos.size() == antes + 1 ? trabalhos.back().impressora
                                             : QStringLiteral("(%1 trabalhos)").arg(trabalhos.size() - antes);
    }

    QTemporaryDir execucao_;
    // Must stay a member initialiser: read inside the constructor's body after qputenv, it would
    // hold the test's own folder.
    QByteArray anterior_ = qgetenv("XDG_RUNTIME_DIR");
    TDateTime::Relogio relogioAnterior_ = nullptr;
    apoio::DialogosRoteiro dialogos;
    TcbTitulo t;
    QStringList linhas;
};

// Made of "Tit", the number 12345678, the document 5501, the date 14122026 and the time 221530 of
// agoraFixo.
const QString NomeDoExemplo = QStringLiteral("Tit12345678550114122026221530.pdf");

// lstat describes a link itself and not its target. If the path does not exist, st stays zeroed
// and the result is 0, which equals neither 0600 nor 0700.
mode_t modo(const QString& caminho) {
    struct stat st {};
    ::lstat(QFile::encodeName(caminho).constData(), &st);
    return st.st_mode & 0777;
}

// Raises nothing when the program is missing or takes over 60 seconds: the text is then empty or
// incomplete, and it is the caller's expectation that fails. Only standard output is returned, not
// the error output.
QString saidaDe(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Returns -1 when pdfinfo prints no page count, a value no expected count can equal.
int paginasDoPdf(const QString& caminho) {
    const auto m = QRegularExpression(QStringLiteral("Pages: +(\\d+)\n")).match(saidaDe("pdfinfo", {caminho}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// An unreadable file and an empty one both give an empty array, so a check for "%PDF" at the start
// fails for either.
QByteArray conteudo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so the calling test
// goes on with the failure recorded. The bytes reach the disk when f is destroyed at the end.
void grava(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// The short and the long form of an operation act alike: "I" and "Imprimir" print, "V" and
// "Visualizar" preview, while the empty text, "X" and "P" only write the file.
TEST_F(GerarPdf, OperacaoDecideSeImprimeOuMostra) {
    apoio::ImpressorasFalsas impressoras({"Escritorio"}, "Escritorio");
    int paginasNaPrevia = -1;
    // Plays the user's part while GerarPDF waits on the preview. If the widget is not found,
    // ASSERT_NE leaves only the lambda, and paginasNaPrevia stays at -1.
    dialogos.aoMostrarPrevia([&](QDialog& previa) {
        previa.show();
        auto* pagina = previa.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pagina, nullptr);
        // The pages have to be laid out and the pending events handled before pageCount is read.
        pagina->updatePreview();
        QApplication::processEvents();
        paginasNaPrevia = pagina->pageCount();
        previa.reject();
    });
    struct Caso {
        const char* operacao;
        size_t impressos, previas;
    };
    const Caso casos[] = {{"", 0, 0},         {"X", 0, 0}, {"P", 0, 0},         {"I", 1, 0},
                          {"Imprimir", 1, 0}, {"V", 0, 1}, {"Visualizar", 0, 1}};
    const QString caminho = esperado(NomeDoExemplo);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operacao);
        // The clock stands still, so each case writes the same name; without removing the file, a
        // case that wrote nothing would pass on its predecessor's PDF.
        QFile::remove(caminho);
        const size_t impressosAntes = impressoras.trabalhos().size();
        // Dialogs are counted from zero in each case, unlike print jobs, which are compared by
        // difference. The handler set above has to survive limpa(), since the last two cases still
        // expect it to count a page.
        dialogos.limpa();
        paginasNaPrevia = -1;

        EXPECT_EQ(t.GerarPDF(c.operacao, QString(), linhas), caminho);
        EXPECT_TRUE(conteudo(caminho).startsWith("%PDF"));
        EXPECT_EQ(modo(caminho), 0600u);
        EXPECT_EQ(modo(rtl::pastaPrivada()), 0700u);
        const auto trabalhos = impressoras.trabalhos();
        ASSERT_EQ(trabalhos.size() - impressosAntes, c.impressos);
        if (c.impressos) {
            EXPECT_EQ(trabalhos.back().impressora, "Escritorio");
            EXPECT_EQ(trabalhos.back().copias, 1);
            EXPECT_TRUE(trabalhos.back().documento.startsWith("%PDF"));
        }
        ASSERT_EQ(dialogos.mostrados().size(), c.previas);
        if (c.previas) {
            EXPECT_EQ(dialogos.mostrados()[0].tipo, apoio::TipoDialogo::Previa);
            // The leading blank and the two blanks before the bank's name belong to the expected
            // title.
            EXPECT_EQ(dialogos.mostrados()[0].titulo,
                      QString(" Cobrança - 5501  Banco Itaú S.A. - Sacado: Mercearia Conceição"));
            EXPECT_EQ(paginasNaPrevia, 1);
        }
    }
    // Seven calls under one name leave one file, with no temporary one beside it.
    EXPECT_EQ(arquivosDaPasta(), QStringList{NomeDoExemplo});
}

// The report's printer shows where "I" prints. Print queues take no blanks
// in their names, so the PDF printer's words are joined by underscores.
TEST_F(GerarPdf, OrigemAMantemAImpressoraDoRelatorio) {
    apoio::ImpressorasFalsas impressoras({"Escritorio", "Impressora_Pdf_Virtual"}, "Escritorio");
    EXPECT_EQ(impressoraDoTrabalho(impressoras, "A"), "Escritorio");
}

// Two printers have PDF in their names, in different letter case, and the first one listed must
// win. The origins "a" and "AA" show that only the exact text "A" keeps the default printer.
TEST_F(GerarPdf, OutraOrigemEscolheAPrimeiraImpressoraPdf) {
    apoio::ImpressorasFalsas impressoras({"Escritorio", "Impressora_Pdf_Virtual", "Zebra_PDF"}, "Escritorio");
    for (const char* origem : {"", "B", "a", "AA"}) {
        SCOPED_TRACE(origem);
        EXPECT_EQ(impressoraDoTrabalho(impressoras, origem), "Impressora_Pdf_Virtual");
    }
}

// The default is the second printer listed, so a fallback to the first one would be noticed.
TEST_F(GerarPdf, SemImpressoraPdfAImpressoraNaoMuda) {
    apoio::ImpressorasFalsas impressoras({"Escritorio", "Expedicao"}, "Expedicao");
    EXPECT_EQ(impressoraDoTrabalho(impressoras, ""), "Expedicao");
}

// The PDF is written before the printer is needed, so an error in printing leaves the finished
// file in the folder.
TEST_F(GerarPdf, ImprimirSemImpressoraFalhaEOPdfFica) {
    apoio::ImpressorasFalsas nenhuma;
    EXPECT_EQ(falhaDe("I", ""), "Nenhuma impressora instalada.");
    EXPECT_TRUE(conteudo(esperado(NomeDoExemplo)).startsWith("%PDF"));
    EXPECT_TRUE(nenhuma.trabalhos().empty());
}

TEST_F(GerarPdf, ArquivoComALinhaDigitavelAsInstrucoesEUmaPaginaA4PorPagina) {
    apoio::ImpressorasFalsas nenhuma;
    t.GeraObsevacaoPadraoVariaveis = 1;
    // 33 centavos become the "R$ 0,33" of the first instruction line.
    t.ValorMoraJuros = rtl::Currency::deCentavos(33);
    const QStringList instrucoes{"Cobrar juros de R$ 0,33 por dia de atraso", "Não receber após 30 dias do vencimento",
                                 "Multa de 2% após o vencimento"};
    // Stale lines from the caller, which GerarPDF must replace and not append to.
    linhas = QStringList{"linha antiga 1", "linha antiga 2"};
    const QString caminho = t.GerarPDF("", "", linhas);
    EXPECT_EQ(linhas, instrucoes);

    const QString info = saidaDe("pdfinfo", {caminho});
    EXPECT_EQ(paginasDoPdf(caminho), 1) << info.toStdString();
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Page size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();
    // The -layout option keeps text that stands side by side on one output line, so the typed line
    // can be found whole; the final "-" sends the text to standard output.
    const QString texto = saidaDe("pdftotext", {"-layout", caminho, "-"});
    EXPECT_TRUE(texto.contains(t.CodigoBarra()->LinhaDigitavel()));
    for (const QString& linha : instrucoes) EXPECT_TRUE(texto.contains(linha)) << linha.toStdString();

    // The page as a reader sees it.
    const QString pasta = QStringLiteral(KAVRO_BINARIOS "/capturas");
    QDir().mkpath(pasta);
    // The picture is for a person to look at, so the program's exit code is not checked.
    QProcess::execute("pdftoppm", {"-png", "-r", "96", "-singlefile", caminho, pasta + "/boleto_pdf"});

    // All four bands: the compensation slip on a second page.
    t.ImprimeComprovanteEntrega = aSim;
    t.ImprimeFichaRegistro = tSim;
    // One second later gives the second PDF a name of its own, ending in 221531, so the first file
    // is not replaced.
    agoraFixo = agoraFixo.addSecs(1);
    EXPECT_EQ(paginasDoPdf(t.GerarPDF("", "", linhas)), 2);
    // linhas already held these three lines, so a second call that appended would leave six.
    EXPECT_EQ(linhas, instrucoes);
}

// The PIX code as a payer's phone meets it on a slip printed at 150 dpi: the
// PDF rasterised at that resolution, each QR (payer's receipt and
// compensation slip) read back as the BR Code's text, the code filling its
// box.
TEST_F(GerarPdf, QrCodePixLidoDoPdfA150Dpi) {
    const QString payload =
        payloadCobrancaDinamica(QStringLiteral("pix.psp-teste.local/qr/v2/cob/9d36b84fc70b478fb95c12729b90ca25"),
                                QStringLiteral("Distribuidora Serra Azul"), QStringLiteral("Campinas"), 1384.40);
    // Guards the test's own premise: a short text would make a code with fewer, larger modules
    // that is easier to read than a real one.
    ASSERT_GE(payload.size(), 140);
    t.EmissaoQrCode->Gerar = 1;
    t.QRCodePix->QrCode = payload;
    const QString caminho = t.GerarPDF(QString(), QStringLiteral("A"), linhas);
    QTemporaryDir pasta;
    const QString base = QDir(pasta.path()).filePath(QStringLiteral("pagina"));
    // With -singlefile only the first page is drawn and no page number is added, so the picture is
    // exactly base plus ".png".
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-png", "-r", "150", "-singlefile", caminho, base}), 0);
    // All symbologies are switched off before QR is switched on; otherwise the slip's own bar code
    // could add a line to the output.
    const QStringList zbar{QStringLiteral("--quiet"), QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable")};
    // In raw mode each code gives its bare text and a line break, so two readable codes give the
    // payload twice.
    EXPECT_EQ(saidaDe("zbarimg", zbar + QStringList{QStringLiteral("--raw"), base + QStringLiteral(".png")}),
              payload + u'\n' + payload + u'\n');

    // The picture the slip draws in its box: the code's dark modules span
    // most of it (with its quiet zone, all but a few pixels).
    const QImage qr = t.boletoPreenchido()->imagem(QStringLiteral("ImgQRCode3")).imagem;
    ASSERT_FALSE(qr.isNull());
    // Grows to the smallest rectangle around all pixels darker than mid grey; a null rectangle
    // united with the first pixel becomes that pixel.
    QRect escuro;
    for (int y = 0; y < qr.height(); ++y)
        for (int x = 0; x < qr.width(); ++x)
            if (qGray(qr.pixel(x, y)) < 128) escuro |= QRect(x, y, 1, 1);
    EXPECT_EQ(escuro.width(), escuro.height());
    // Integer arithmetic: in an image 200 pixels high the dark part must span at least 140.
    EXPECT_GE(escuro.height(), qr.height() * 7 / 10) << escuro.height() << " of " << qr.height();
}

TEST_F(GerarPdf, NomeDoArquivoPeloRelogio) {
    apoio::ImpressorasFalsas nenhuma;
    struct Caso {
        QDateTime agora;
        const char* numeroDocumento;
        const char* nome;
    };
    // A copy of its own, because the loop below overwrites agoraFixo.
    const QDateTime exemplo(QDate(2026, 12, 14), QTime(22, 15, 30));
    // Characters that cannot stand in a file name are dropped, not replaced: "55/01\B" becomes
    // 5501B, and the colon, bar, quotes, tab and line break of the next row vanish to leave C1234.
    // "../.." keeps its four dots but loses the slash, so the name cannot lead out of the folder.
    const Caso casos[] = {
        {exemplo, "5501", "Tit12345678550114122026221530.pdf"},
        {QDateTime(QDate(2026, 12, 15), QTime(0, 0)), "5501", "Tit12345678550115122026.pdf"},  // midnight: no time
        {QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)), "5501", "Tit12345678550102012027030405.pdf"},
        {exemplo, "55/01\\B", "Tit123456785501B14122026221530.pdf"},
        {exemplo, "C:12|3<4>*?\"\t\n", "Tit12345678C123414122026221530.pdf"},
        {exemplo, "../..", "Tit12345678....14122026221530.pdf"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        agoraFixo = c.agora;
        t.NumeroDocumento = c.numeroDocumento;
        const QString caminho = t.GerarPDF("", "A", linhas);
        EXPECT_EQ(caminho, esperado(c.nome));
        EXPECT_EQ(QFileInfo(caminho).absolutePath(), rtl::pastaPrivada());
        EXPECT_TRUE(QFileInfo(caminho).isFile());
    }
}

TEST_F(GerarPdf, FalhaNaGravacaoNaoDeixaArquivo) {
    apoio::ImpressorasFalsas nenhuma;
    const QString caminho = esperado(NomeDoExemplo);
    // Imitates a full disk with a file size limit of 4096 bytes, less than the PDF needs. The
    // limit covers the whole process, so it is lifted again before any expectation can write to a
    // log.
    auto comDiscoCheio = [&] {
        rlimit antes{};
        getrlimit(RLIMIT_FSIZE, &antes);
        // Writing past the limit raises SIGXFSZ, which ends the process by default; ignored, it
        // lets the write fail with an error that GerarPDF can report.
        const auto sinalAntes = std::signal(SIGXFSZ, SIG_IGN);
        rlimit pequeno = antes;
        // Only the soft limit is lowered. A process without privileges may not raise its hard
        // limit again.
        pequeno.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &pequeno);
        const QString falha = falhaDe();
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, sinalAntes);
        return falha;
    };
    // The disk fills up mid-write: no file, and no temporary one beside it.
    EXPECT_TRUE(comDiscoCheio().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"") + caminho));
    EXPECT_TRUE(arquivosDaPasta().isEmpty()) << arquivosDaPasta().join(' ').toStdString();

    // An earlier file of that name stays as it was.
    grava(caminho, "anterior");
    EXPECT_TRUE(comDiscoCheio().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"")));
    EXPECT_EQ(conteudo(caminho), QByteArray("anterior"));
    EXPECT_EQ(arquivosDaPasta(), QStringList{NomeDoExemplo});
    // The checks below need the name free: the next one expects an empty folder, and the link
    // after it cannot be made over an existing file.
    QFile::remove(caminho);

    // A folder the user may not write to (root writes anyway).
    if (geteuid() != 0) {
        const QByteArray pasta = QFile::encodeName(rtl::pastaPrivada());
        // Mode 0500 still lets the folder be listed but no entry be created in it. The 0700 put
        // back afterwards is needed to plant the link and to clear the folder at the end.
        ASSERT_EQ(chmod(pasta.constData(), 0500), 0);
        EXPECT_TRUE(falhaDe().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"")));
        chmod(pasta.constData(), 0700);
        EXPECT_TRUE(arquivosDaPasta().isEmpty());
    }

    // A link planted under the name is refused and its target left alone.
    QTemporaryDir fora;
    const QString vitima = fora.filePath(QStringLiteral("vitima.pdf"));
    grava(vitima, "intacto");
    ASSERT_TRUE(QFile::link(vitima, caminho));
    EXPECT_EQ(
        falhaDe(),
        QStringLiteral("O arquivo \"%1\" não é um arquivo comum do usuário e não será substituído.").arg(caminho));
    // Both halves matter: writing through the link would change the target, and renaming a new
    // file over it would replace the link.
    EXPECT_EQ(conteudo(vitima), QByteArray("intacto"));
    EXPECT_TRUE(QFileInfo(caminho).isSymLink());
}

// Printing is asked for and a printer is installed, so the empty job list shows that the refused
// number stops the call before any output. The caller's lines are replaced only by a call that
// gets that far.
TEST_F(GerarPdf, FalhaNoPreenchimentoNaoGravaNemMexeNasLinhas) {
    apoio::ImpressorasFalsas impressoras({"Escritorio"});
    t.NossoNumero = "0";
    linhas = QStringList{"linha do chamador"};
    try {
        t.GerarPDF("I", "", linhas);
        FAIL() << "gerou o PDF";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Nosso Número em branco ou Inválido (0)!");
    }
    EXPECT_EQ(linhas, QStringList{"linha do chamador"});
    EXPECT_TRUE(arquivosDaPasta().isEmpty());
    EXPECT_TRUE(impressoras.trabalhos().empty());
    EXPECT_TRUE(dialogos.mostrados().empty());
}
