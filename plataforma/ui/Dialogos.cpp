#include "plataforma/ui/Dialogos.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include "plataforma/ui/Aplicacao.h"

namespace ui {

// ---- file filters

QList<FiltroArquivo> interpretaFiltro(const QString& filtro) {
    QList<FiltroArquivo> r;
    const QStringList partes = filtro.split(u'|');
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        FiltroArquivo f;
        f.descricao = partes[i].trimmed();
        for (const QString& p : partes[i + 1].split(u';', Qt::SkipEmptyParts)) f.padroes << p.trimmed();
        r << f;
    }
    return r;
}

QString filtroQt(const FiltroArquivo& filtro) {
    // Qt reads the patterns from the parentheses at the end of the entry, so
    // the real ones go there in place of those the description shows.
    static const QRegularExpression listaFinal(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QString descricao = filtro.descricao;
    descricao.remove(listaFinal);
    return descricao + QStringLiteral(" (") + filtro.padroes.join(u' ') + u')';
}

QString completaExtensao(const QString& nome, const QList<FiltroArquivo>& filtros, int filtroEscolhido,
                         const QString& extensaoPadrao) {
    if (nome.isEmpty() || extensaoPadrao.isEmpty() || !QFileInfo(nome).suffix().isEmpty()) return nome;
    if (filtroEscolhido >= 0 && filtroEscolhido < filtros.size() && !filtros[filtroEscolhido].padroes.isEmpty()) {
        const QString& padrao = filtros[filtroEscolhido].padroes.first();
        if (padrao.startsWith(QStringLiteral("*."))) {
            const QString extensao = padrao.mid(2);
            // Patterns are written in capitals ("*.XLSX"); the file gets the usual lower case.
            if (!extensao.isEmpty() && !extensao.contains(u'*') && !extensao.contains(u'?'))
                return nome + u'.' + extensao.toLower();
        }
    }
    return nome + u'.' + extensaoPadrao;
}

// ---- the service

Dialogos::~Dialogos() = default;

QString Dialogos::tituloPadrao(Icone icone) {
    switch (icone) {
        case Icone::Informacao: return QStringLiteral("Informação");
        case Icone::Aviso: return QStringLiteral("Aviso");
        case Icone::Erro: return QStringLiteral("Erro");
        case Icone::Pergunta: return QStringLiteral("Confirmação");
    }
    return {};
}

void Dialogos::informacao(const QString& texto, const QString& titulo) { mensagem(Icone::Informacao, texto, titulo); }
void Dialogos::aviso(const QString& texto, const QString& titulo) { mensagem(Icone::Aviso, texto, titulo); }
void Dialogos::erro(const QString& texto, const QString& titulo) { mensagem(Icone::Erro, texto, titulo); }

void Dialogos::mensagem(Icone icone, const QString& texto, const QString& titulo) {
    mostraMensagem(icone, texto, titulo.isEmpty() ? tituloPadrao(icone) : titulo);
}

bool Dialogos::simNao(Icone icone, const QString& texto, const QString& titulo) {
    return perguntaSimNao(icone, texto, titulo.isEmpty() ? tituloPadrao(icone) : titulo);
}

bool Dialogos::confirma(const QString& texto, const QString& titulo) { return simNao(Icone::Pergunta, texto, titulo); }

bool Dialogos::okCancela(Icone icone, const QString& texto, const QString& titulo) {
    return perguntaOkCancela(icone, texto, titulo.isEmpty() ? tituloPadrao(icone) : titulo);
}

QString Dialogos::arquivoParaSalvar(const QString& titulo, const QString& filtro, const QString& extensaoPadrao,
                                    const QString& nomeInicial) {
    const QList<FiltroArquivo> filtros = interpretaFiltro(filtro);
    const EscolhaArquivo e = escolheArquivo(ModoArquivo::Salvar, titulo, filtros, nomeInicial);
    return completaExtensao(e.nome, filtros, e.filtro, extensaoPadrao);
}

QString Dialogos::arquivoParaAbrir(const QString& titulo, const QString& filtro, const QString& nomeInicial) {
    return escolheArquivo(ModoArquivo::Abrir, titulo, interpretaFiltro(filtro), nomeInicial).nome;
}

namespace {

DialogosQt& servicoQt() {
    static DialogosQt servico;
    return servico;
}

Dialogos* servicoAtual = nullptr;

// Dialogs open over the window the user is in: the modal one, else the
// active one, else the module's last window on screen. Never a window that
// is not shown (the module's hidden anchor, a form not opened yet): on X the
// box would be transient for a window the window manager never mapped.
QWidget* paiDosDialogos() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
    if (QWidget* ativa = QApplication::activeWindow(); ativa && ativa->isVisible()) return ativa;
    if (QWidget* ancora = janelaDoModulo()) {
        const QList<QWidget*> filhas = ancora->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (auto it = filhas.crbegin(); it != filhas.crend(); ++it)
            if ((*it)->isWindow() && (*it)->isVisible()) return *it;
    }
    return nullptr;
}

QMessageBox::Icon iconeQt(Icone icone) {
    switch (icone) {
        case Icone::Informacao: return QMessageBox::Information;
        case Icone::Aviso: return QMessageBox::Warning;
        case Icone::Erro: return QMessageBox::Critical;
        case Icone::Pergunta: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A box with two buttons; true when the first was clicked. Esc picks the second.
bool duasOpcoes(Icone icone, const QString& texto, const QString& titulo, const QString& primeiro,
                const QString& segundo) {
    QMessageBox caixa(iconeQt(icone), titulo, texto, QMessageBox::NoButton, paiDosDialogos());
    QPushButton* sim = caixa.addButton(primeiro, QMessageBox::AcceptRole);
    QPushButton* nao = caixa.addButton(segundo, QMessageBox::RejectRole);
    caixa.setDefaultButton(sim);
    caixa.setEscapeButton(nao);
    caixa.exec();
    return caixa.clickedButton() == sim;
}

}  // namespace

// The service is also published on the application object, so that the
// module, loaded as a library with its own copy of this layer, uses the one
// the process put in place (a test host scripting the module's dialogs).
// Taken as the core application, not qApp: a console tool or a benchmark
// has no QApplication, and qApp would cast its object to one.
namespace {
const char* const PROPRIEDADE_SERVICO = "kavro.dialogos";
}

Dialogos& dialogos() {
    if (servicoAtual) return *servicoAtual;
    if (QCoreApplication* aplicacao = QCoreApplication::instance()) {
        const QVariant publicado = aplicacao->property(PROPRIEDADE_SERVICO);
        if (publicado.isValid()) {
            if (auto* servico = static_cast<Dialogos*>(publicado.value<void*>())) return *servico;
        }
    }
    return servicoQt();
}

Dialogos* defineDialogos(Dialogos* servico) {
    Dialogos* anterior = servicoAtual;
    servicoAtual = servico;
    if (QCoreApplication* aplicacao = QCoreApplication::instance())
        aplicacao->setProperty(PROPRIEDADE_SERVICO, servico ? QVariant::fromValue<void*>(servico) : QVariant());
    return anterior;
}

void DialogosQt::mostraMensagem(Icone icone, const QString& texto, const QString& titulo) {
    QMessageBox caixa(iconeQt(icone), titulo, texto, QMessageBox::NoButton, paiDosDialogos());
    caixa.setDefaultButton(caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    caixa.exec();
}

bool DialogosQt::perguntaSimNao(Icone icone, const QString& texto, const QString& titulo) {
    return duasOpcoes(icone, texto, titulo, QStringLiteral("&Sim"), QStringLiteral("&Não"));
}

bool DialogosQt::perguntaOkCancela(Icone icone, const QString& texto, const QString& titulo) {
    return duasOpcoes(icone, texto, titulo, QStringLiteral("OK"), QStringLiteral("Cancelar"));
}

Dialogos::EscolhaArquivo DialogosQt::escolheArquivo(ModoArquivo modo, const QString& titulo,
                                                    const QList<FiltroArquivo>& filtros, const QString& nomeInicial) {
    QFileDialog dialogo(paiDosDialogos(), titulo);
    // Qt's own dialog, so that it speaks Portuguese; the caller asks about
    // replacing an existing file when it wants to.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setOption(QFileDialog::DontConfirmOverwrite);
    const bool salvar = modo == ModoArquivo::Salvar;
    dialogo.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialogo.setLabelText(QFileDialog::LookIn, QStringLiteral("Examinar:"));
    dialogo.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialogo.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialogo.setLabelText(QFileDialog::Accept, salvar ? QStringLiteral("&Salvar") : QStringLiteral("&Abrir"));
    dialogo.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    QStringList nomes;
    for (const FiltroArquivo& f : filtros) nomes << filtroQt(f);
    if (!nomes.isEmpty()) dialogo.setNameFilters(nomes);
    if (!nomeInicial.isEmpty()) dialogo.selectFile(nomeInicial);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return {};
    return {dialogo.selectedFiles().first(), int(nomes.indexOf(dialogo.selectedNameFilter()))};
}

void preparaImpressaoDaPrevia(QDialog& previa) {
    auto* impressao = qobject_cast<QPrintPreviewDialog*>(&previa);
    if (!impressao) return;
    // The preview's own "Print" action, by its text as Qt names it here.
    const QString nome = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* acao : impressao->findChildren<QAction*>()) {
        if (QString(acao->text()).remove(u'&') != nome) continue;
        QObject::disconnect(acao, nullptr, impressao, nullptr);
        QObject::connect(acao, &QAction::triggered, impressao, [impressao] {
            if (QPrinterInfo::availablePrinters().isEmpty()) {
                dialogos().aviso(QStringLiteral("Nenhuma impressora instalada."));
                return;
            }
            QMetaObject::invokeMethod(impressao, "_q_print");
        });
        return;
    }
}

void DialogosQt::mostraPrevia(QDialog& previa) {
    preparaImpressaoDaPrevia(previa);
    previa.exec();
}

bool DialogosQt::abreComProgramaAssociado(const QString& caminho) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
}

}  // namespace ui
