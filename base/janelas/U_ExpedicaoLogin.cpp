#include "base/janelas/U_ExpedicaoLogin.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "base/U_RotinasBD.h"
#include "base/janelas/C_Global_Form5.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/TeclasFormulario.h"
#include "ui_U_ExpedicaoLogin.h"

TF_ExpedicaoLogin* F_ExpedicaoLogin = nullptr;

namespace {
const QString USER_NAME = QStringLiteral("USER NAME");
const QString PASSWORD = QStringLiteral("PASSWORD");
const QString SERVER_NAME = QStringLiteral("SERVER NAME");

bool nomeDe(const QString& linha, const QString& nome) {
    return linha.section(QLatin1Char('='), 0, 0).trimmed().compare(nome, Qt::CaseInsensitive) == 0;
}
}  // namespace

TF_ExpedicaoLogin::TF_ExpedicaoLogin(QWidget* dono) : TFilter(dono), ui_(std::make_unique<Ui::TF_ExpedicaoLogin>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    colocaNoConteudo(ui_->pnlLogin);
    resize(353, 144);
    Usuario = ui_->Usuario;
    Senha = ui_->Senha;
    ui_->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(40, 40));
    forcaCaixa(Usuario, true);
    forcaCaixa(Senha, false);
    Usuario->installEventFilter(this);
    Senha->installEventFilter(this);

    Database_Login.SetDatabaseName(QStringLiteral("Database_Login"));
    Database_Login.LoginPrompt = false;

    new ui::PreviaTeclas(this, [this](QWidget*, QKeyEvent* tecla) { return FormKeyDown(tecla); });
}

TF_ExpedicaoLogin::~TF_ExpedicaoLogin() {
    if (F_ExpedicaoLogin == this) F_ExpedicaoLogin = nullptr;
}

void TF_ExpedicaoLogin::showEvent(QShowEvent* evento) {
    TFilter::showEvent(evento);
    if (!evento->spontaneous()) ui::executaHandler([this] { FormShow(); });
}

void TF_ExpedicaoLogin::FormShow() {
    Usuario->setText(UsuarioBanco());
    Senha->setFocus();
    Conectou = false;
}

bool TF_ExpedicaoLogin::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusOut) {
        // Switching windows (a message box) or opening a menu is not leaving the box.
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            if (objeto == Usuario)
                ui::executaHandler([this] { UsuarioExit(); });
            else if (objeto == Senha)
                ui::executaHandler([this] { SenhaExit(); });
        }
    }
    return TFilter::eventFilter(objeto, evento);
}

void TF_ExpedicaoLogin::UsuarioExit() { Usuario->setText(Usuario->text().toUpper()); }

void TF_ExpedicaoLogin::SenhaExit() {
    if (!Senha->text().isEmpty()) B_OK->click();
}

bool TF_ExpedicaoLogin::FormKeyDown(QKeyEvent* tecla) {
    if (tecla->key() != Qt::Key_Escape) return false;
    B_Cancela->click();
    return true;
}

QStringList TF_ExpedicaoLogin::parametrosDoLogin(const QString& usuario, const QString& senha) const {
    QStringList params;
    const bd::TDatabase* alias = bd::Sessao::Default().FindDatabase(bd::nomeBancoModulo());
    if (alias) {
        for (const QString& linha : alias->Params())
            if (!nomeDe(linha, USER_NAME) && !nomeDe(linha, PASSWORD)) params << linha;
        // The module's connection adopted from the host names no database: it is that connection's.
        if (alias->Param(SERVER_NAME).trimmed().isEmpty() && alias->Connected())
            params << SERVER_NAME + QLatin1Char('=') + alias->conexaoAtual()->endereco();
    }
    params << USER_NAME + QLatin1Char('=') + usuario << PASSWORD + QLatin1Char('=') + senha;
    return params;
}

void TF_ExpedicaoLogin::B_OKClick() {
    const QString usuario = Usuario->text();
    const QString senha = Senha->text().toLower();
    // The box is emptied at once: the password is kept nowhere after the attempt.
    Senha->clear();
    bool conectou = false;
    try {
        if (Database_Login.Connected()) Database_Login.Close();
        // Only the session user's own pair confirms: the permission was the session user's.
        if (usuario.trimmed().compare(UsuarioBanco().trimmed(), Qt::CaseInsensitive) == 0) {
            Database_Login.SetParams(parametrosDoLogin(usuario, senha));
            Database_Login.Open();
            conectou = Database_Login.Connected();
        }
    } catch (const std::exception&) {
        // Every refusal reads the same to the user.
    }
    if (!Database_Login.Connected()) Database_Login.SetParams({});
    if (conectou) {
        Conectou = true;
        Current_User = UsuarioBanco();
        Codigo_User = CodigoUsuarioBanco();
        close();
        return;
    }
    Conectou = false;
    ui::dialogos().erro(QStringLiteral("Senha e usuário não combinam !"));
    Current_User.clear();
    Senha->setFocus();
}
