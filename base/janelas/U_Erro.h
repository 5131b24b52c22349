#pragma once
// The module's error dialog. Its Translate is the application object's
// exception handler: it shows the database's user-facing text for an error,
// keeping the raw message for "Copiar informações técnicas".
#include <QDialog>
#include <exception>
#include <memory>

class QMenu;
class QAction;

namespace Ui {
class TF_Erro;
}

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* dono = nullptr);
    ~TF_Erro() override;

    // The exception handler. It never lets an exception out.
    void Translate(const std::exception& E);

    QString sMensagemTecnica;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

    // What the dialog shows now (tests read it).
    QString textoExibido() const;

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

private:
    void mostraErro(const QString& mensagem, const QString& tecnica);
    void centraNaTela();
    void tratamentoContabil();
    std::unique_ptr<Ui::TF_Erro> ui_;
    bool exibindo_ = false;
    bool listaContabilAberta_ = false;
};

extern TF_Erro* F_Erro;

// The raw message and the technical detail of an error, as the handler keeps them.
QString mensagemDaExcecao(const std::exception& e);
QString detalheTecnicoDaExcecao(const std::exception& e);
