#include "base/janelas/U_Erro.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

#include "base/janelas/U_ProcessarContabilizacaoInconsistencia.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/Guarda.h"
#include "ui_U_Erro.h"

TF_Erro* F_Erro = nullptr;

QString mensagemDaExcecao(const std::exception& e) { return ui::textoDaExcecao(e); }

QString detalheTecnicoDaExcecao(const std::exception& e) {
    const QString mensagem = mensagemDaExcecao(e);
    if (const auto* bdErro = dynamic_cast<const bd::EDatabaseError*>(&e); bdErro && !bdErro->Detalhe().isEmpty())
        return mensagem + u'\n' + bdErro->Detalhe();
    return mensagem;
}

TF_Erro::TF_Erro(QWidget* dono) : QDialog(dono), ui_(std::make_unique<Ui::TF_Erro>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    ui_->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));

    PopupMenu1 = new QMenu(this);
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setShortcut(Qt::Key_Return);
    ui::conecta(Copiarinformaestcnicas1, &QAction::triggered, this, &TF_Erro::Copiarinformaestcnicas1Click);
    ui::conecta(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    ui::conecta(ui_->SpeedButton1, &QToolButton::clicked, this, &TF_Erro::SpeedButton1Click);
    connect(ui_->Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ui_->Memo1->mapToGlobal(p)); });
    for (auto tecla : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(tecla), this), &QShortcut::activated, this,
                [this] { ui::executaHandler([this] { SpeedButton1Click(); }); });
}

TF_Erro::~TF_Erro() = default;

QString TF_Erro::textoExibido() const { return ui_->Memo1->toPlainText(); }

void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

void TF_Erro::Copiarinformaestcnicas1Click() {
    const QStringList linhas{QStringLiteral("****** Mensagem Exibida ******"), ui_->Memo1->toPlainText(), QString(),
                             QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QApplication::clipboard()->setText(linhas.join(u'\n'));
}

void TF_Erro::Translate(const std::exception& E) {
    const QString mensagem = mensagemDaExcecao(E);
    try {
        if (mensagem.contains(QLatin1String("CTB_ONLINE"))) {
            // While the dialog or the list is up, a new error goes in a plain box.
            if (exibindo_ || listaContabilAberta_)
                ui::dialogos().erro(mensagem);
            else
                tratamentoContabil();
        } else {
            mostraErro(mensagem, detalheTecnicoDaExcecao(E));
        }
    } catch (const std::exception&) {
        // The handler must not raise again: the raw message, plainly.
        exibindo_ = false;
        ui::dialogos().erro(mensagem);
    } catch (...) {
        exibindo_ = false;
        ui::dialogos().erro(mensagem);
    }
}

// A borderless window gets no place from the window manager, and Qt would
// put it over its hidden owner: in the middle of the screen the user works
// on (the active window's), else of the dialog's own.
void TF_Erro::centraNaTela() {
    const QWidget* ativa = QApplication::activeWindow();
    QScreen* tela = ativa && ativa->screen() ? ativa->screen() : screen();
    if (!tela) tela = QGuiApplication::primaryScreen();
    if (!tela) return;
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), tela->availableGeometry()).topLeft());
}

void TF_Erro::mostraErro(const QString& mensagem, const QString& tecnica) {
    if (exibindo_) {
        // An error while the dialog is already up: a plain box, the dialog stays as it is.
        ui::dialogos().erro(mensagem);
        return;
    }
    QString texto;
    {
        bd::TQuery q;
        q.SetDatabaseName(bd::nomeBancoModulo());
        q.SQL().Add(QStringLiteral("SELECT \"KAVRO.PKG_ERRO.mensagem_erro\"(:MENSAGEM) AS mensagem FROM DUAL"));
        q.ParamByName(QStringLiteral("MENSAGEM")).SetAsString(mensagem);
        q.Open();
        texto = q.FieldByName(QStringLiteral("mensagem")).AsString();
    }
    sMensagemTecnica = tecnica;
    ui_->Memo1->setPlainText(texto);
    centraNaTela();
    exibindo_ = true;
    exec();
    exibindo_ = false;
}

namespace {

// A statement of the accounting package on the module's connection.
void executaNoBanco(const QString& sql) {
    bd::TQuery q;
    q.SetDatabaseName(bd::nomeBancoModulo());
    q.SQL().Add(sql);
    q.ExecSQL();
}

}  // namespace

// An accounting posting failed: no error dialog, but the inconsistencies it
// left, recorded for this session and listed when there are any. Once the
// list window exists the table is cleared again, whatever the list did.
void TF_Erro::tratamentoContabil() {
    executaNoBanco(QStringLiteral("SELECT \"KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia\"()"));
    std::exception_ptr falhaDaLista;
    {
        TF_ProcessarContabilizacaoInconsistencia lista;
        try {
            lista.Q_Inconsistencia.Close();
            lista.Q_Inconsistencia.Open();
            if (!lista.Q_Inconsistencia.IsEmpty()) {
                listaContabilAberta_ = true;
                lista.exec();
            }
        } catch (...) {
            falhaDaLista = std::current_exception();
        }
        listaContabilAberta_ = false;
    }
    // One block: when the package fails, the rows stay where they are.
    executaNoBanco(QStringLiteral("SELECT \"KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia\"()"));
    executaNoBanco(QStringLiteral("DELETE FROM KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    if (falhaDaLista) std::rethrow_exception(falhaDaLista);
}
