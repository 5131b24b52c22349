#pragma once
// "Login": confirms an operation with the session user's database password.
// The pair is valid when a separate connection of its own ("Database_Login",
// over the module's alias) logs in with it; the opener reads Conectou.
#include <memory>

#include "base/janelas/C_Filter.h"
#include "plataforma/bd/TDatabase.h"

class QLabel;
class QLineEdit;

namespace Ui {
class TF_ExpedicaoLogin;
}

class TF_ExpedicaoLogin : public TFilter {
    Q_OBJECT
public:
    explicit TF_ExpedicaoLogin(QWidget* dono = nullptr);
    ~TF_ExpedicaoLogin() override;

    QLineEdit* Usuario;  // upper case
    QLineEdit* Senha;    // masked, lower case
    bd::TDatabase Database_Login;

    bool Conectou = false;
    QString Current_User;
    int Codigo_User = 0;

    void FormShow();
    void UsuarioExit();
    void SenhaExit();
    bool FormKeyDown(QKeyEvent* tecla);
    void B_OKClick() override;

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // The login's parameters: those of the module's alias, the pair given.
    QStringList parametrosDoLogin(const QString& usuario, const QString& senha) const;

    std::unique_ptr<Ui::TF_ExpedicaoLogin> ui_;
};

extern TF_ExpedicaoLogin* F_ExpedicaoLogin;
