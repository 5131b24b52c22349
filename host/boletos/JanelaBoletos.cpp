/*
 * Shows the demonstration's titles in a list beside a column of buttons that view, print, save,
 * send, read back or charge them. The constructor fills titulos_, writes the return file from it
 * and builds the widgets. Each click goes through executa, which turns exceptions into messages,
 * so the actions simply throw. Most of them work on the title of the current row, which
 * tituloAtual finds by its index, so the list and titulos_ must keep the same order.
 */
#include "host/boletos/JanelaBoletos.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "boleto/janelas/cbSaidaJanelas.h"
#include "host/boletos/TitulosDemonstracao.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"

namespace host {

JanelaBoletos::JanelaBoletos(const QString& raiz, QWidget* pai)
    : QMainWindow(pai), pastaExportacao_(QDir(raiz).filePath(QStringLiteral("exportacao/boletos"))) {
    boleto::instalaSaidaJanelas();
    setWindowTitle(QStringLiteral("Kavro ERP - Boletos"));
    resize(720, 360);
    QDir().mkpath(pastaExportacao_);
    // The titles have to be there before the return file below, which is written from them.
    preencheTitulosDemonstracao(titulos_, QDir(raiz).filePath(QStringLiteral("autoridade")));
    // Written anew at every start, from the titles as they are today.
    executa([this, &raiz] {
        // Run through executa, so a failure to write shows a message and the window still opens.
        arquivoRetorno_ = gravaRetornoDemonstracao(titulos_, QDir(raiz).filePath(QStringLiteral("retornos")));
    });

    auto* central = new QWidget(this);
    auto* caixa = new QHBoxLayout(central);
    lista_ = new QListWidget;
    lista_->setObjectName(QStringLiteral("lstTitulos"));
    caixa->addWidget(lista_, 1);
    auto* botoes = new QVBoxLayout;
    const struct {
        const char *nome, *texto;
        std::function<void()> acao;
    } acoes[] = {
        {"btnVisualizar", "&Visualizar", [this] { visualizar(); }},
        {"btnImprimir", "&Imprimir", [this] { imprimir(); }},
        {"btnPdf", "Salvar &PDF",
         [this] {
             // An exception here skips the message after it, so a file is announced only once the
             // call has returned its name.
             const QString arquivo = salvarPdf();
             ui::dialogos().informacao(QStringLiteral("Boleto salvo em %1").arg(QDir::toNativeSeparators(arquivo)));
         }},
        {"btnRemessa", "Gerar &remessa",
         [this] {
             const QString arquivo = gerarRemessa();
             ui::dialogos().informacao(QStringLiteral("Remessa gravada em %1").arg(QDir::toNativeSeparators(arquivo)));
         }},
        {"btnRetorno", "&Ler retorno...", [this] { lerRetorno(); }},
        {"btnPix", "Cobrança PI&X", [this] { cobrancaPix(); }},
    };
    for (const auto& a : acoes) {
        auto* b = new QPushButton(QString::fromUtf8(a.texto));
        b->setObjectName(QString::fromLatin1(a.nome));
        // Copied into the closure, because the array of actions ends with the constructor while
        // the clicks come later.
        const auto acao = a.acao;
        connect(b, &QPushButton::clicked, this, [this, acao] { executa(acao); });
        botoes->addWidget(b);
    }
    botoes->addStretch();
    caixa->addLayout(botoes);
    setCentralWidget(central);
    atualizaLista();
    // The freshly filled list has no current row, so the first title is chosen here.
    lista_->setCurrentRow(0);
}

void JanelaBoletos::atualizaLista() {
    // Clearing the list loses the selection, so the row number is kept and set again after the
    // refill. The titles do not change order, and the number still means the same title.
    const int atual = lista_->currentRow();
    lista_->clear();
    for (int i = 0; i < titulos_.Count(); ++i) {
        const boleto::TcbTitulo& t = *titulos_[i];
        // One call with all the texts replaces the markers in a single pass, so a percent sign
        // followed by a digit in a name is not taken for another marker.
        QString texto = QStringLiteral("Banco %1 - documento %2 - %3 - R$ %4")
                            .arg(t.Cedente->ContaBancaria->Banco.Codigo(), t.NumeroDocumento, t.Sacado.Nome,
                                 QLocale().toString(t.ValorDocumento.paraDouble(), 'f', 2));
        // Appears once the title carries a QR code, which is why cobrancaPix refreshes the list.
        if (!t.QRCodePix->QrCode.isEmpty()) texto += QStringLiteral(" - PIX ") + t.QRCodePix->IdTX;
        lista_->addItem(texto);
    }
    lista_->setCurrentRow(atual);
}

// Without a selection currentRow is -1 and the first title is taken; the list of titles must not
// be empty.
boleto::TcbTitulo& JanelaBoletos::tituloAtual() { return *titulos_[std::max(0, lista_->currentRow())]; }

// Ends an action that throws. EAbort stops it silently; the other two kinds show their text.
void JanelaBoletos::executa(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const rtl::EAbort&) {
    } catch (const rtl::Exception& e) {
        ui::dialogos().erro(e.Message());
    } catch (const std::exception& e) {
        ui::dialogos().erro(QString::fromUtf8(e.what()));
    }
}

void JanelaBoletos::visualizar() { tituloAtual().Visualizar(); }
void JanelaBoletos::imprimir() { tituloAtual().Imprimir(); }

QString JanelaBoletos::salvarPdf() {
    QStringList instrucoes;
    return tituloAtual().GerarPDF(QStringLiteral("P"), QStringLiteral("D"), instrucoes);
}

// The remittance of the current title's bank, with every title of that bank.
QString JanelaBoletos::gerarRemessa() {
    // A remittance goes to one bank, so the current title only decides which: with titles at 341,
    // 237 and 341 and the first selected, the file holds the first and the third.
    const QString banco = tituloAtual().Cedente->ContaBancaria->Banco.Codigo();
    boleto::TcbCobranca cobranca;
    cobranca.NomeArquivo = arquivoRemessa(pastaExportacao_, banco);
    cobranca.NumeroArquivo = 1;
    cobranca.DataArquivo = rtl::TDateTime::Now();
    cobranca.LayoutArquivo = boleto::laCNAB400;
    cobranca.TipoMovimento = boleto::tmRemessa;
    for (int i = 0; i < titulos_.Count(); ++i)
        if (titulos_[i]->Cedente->ContaBancaria->Banco.Codigo() == banco) cobranca.Titulos.Add(*titulos_[i]);
    // The false result becomes an exception, so that the caller does not announce a file.
    if (!cobranca.GerarRemessa()) throw rtl::Exception(QStringLiteral("O banco %1 não gerou a remessa.").arg(banco));
    return cobranca.NomeArquivo;
}

void JanelaBoletos::lerRetorno() {
    const QString arquivo = ui::dialogos().arquivoParaAbrir(
        QStringLiteral("Arquivo de retorno"), QStringLiteral("Arquivos de retorno (*.ret;*.txt)|*.ret;*.txt"));
    // An empty name means the user closed the dialog without choosing.
    if (arquivo.isEmpty()) return;
    // Read before the report window is built, so an unreadable file leads to the error message
    // alone.
    const QStringList linhas = relatorioRetorno(arquivo);
    QDialog relatorio(this);
    relatorio.setWindowTitle(QStringLiteral("Retorno %1").arg(QFileInfo(arquivo).fileName()));
    relatorio.resize(720, 480);
    auto* texto = new QPlainTextEdit(linhas.join(u'\n'));
    texto->setReadOnly(true);
    (new QVBoxLayout(&relatorio))->addWidget(texto);
    // Blocks until the window is closed, which lets the dialog live on the stack; it owns the text
    // and the layout.
    relatorio.exec();
}

// Needs no dialog, so a return file can also be read by its path alone.
QStringList JanelaBoletos::relatorioRetorno(const QString& arquivo) {
    boleto::TcbCobranca cobranca;
    cobranca.NomeArquivo = arquivo;
    if (!cobranca.LerRetorno())
        throw rtl::Exception(QStringLiteral("O arquivo %1 não é um retorno que os bancos leiam.").arg(arquivo));
    return cobranca.GerarRelatorio();
}

// The charge at the PSP; the slip then carries its QR code.
void JanelaBoletos::cobrancaPix() {
    // The reference stays valid through atualizaLista, which rebuilds the widget's rows and not
    // titulos_.
    boleto::TcbTitulo& t = tituloAtual();
    if (t.EmissaoQrCode->Gerar != 1) {
        QString comPix;
        // Stops at the first title with a PIX charge, whose document number the message suggests.
        for (int i = 0; i < titulos_.Count() && comPix.isEmpty(); ++i)
            if (titulos_[i]->EmissaoQrCode->Gerar == 1) comPix = titulos_[i]->NumeroDocumento;
        throw rtl::Exception(QStringLiteral("Este título não tem cobrança PIX: escolha o documento %1.").arg(comPix));
    }
    // The charge comes first, since both the row's text and the slip shown afterwards use its
    // result.
    t.GerarCobrancaImediataPix();
    atualizaLista();
    t.Visualizar();
}

}  // namespace host
