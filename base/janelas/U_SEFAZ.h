#pragma once
// The "Consulta Cadastro" window: the registry query of ConsultaCadastro
// behind the clients' registration check (ConsultaCNPJ on a hidden
// instance) and the interactive dialog (ConsultaNovoCNPJ).
#include <QDialog>
#include <memory>

#include "base/ConsultaCadastro.h"
#include "base/janelas/U_CEP.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
class TF_SEFAZ;
}

class TF_SEFAZ : public QDialog, private ConsultaCadastro::Aviso {
    Q_OBJECT
    ConsultaCadastro consulta_;  // before XMLCadastro, which is its record

public:
    explicit TF_SEFAZ(QWidget* dono = nullptr);
    ~TF_SEFAZ() override;

    // 0 enabled, 1 not enabled, 9 not consulted, -1 any other answer.
    int ConsultaCNPJ(double CodigoEmpresa, const QString& CNPJ, const QString& UF);
    int ConsultaNovoCNPJ(double CodigoEmpresa, const QString& CNPJ);
    void Inicializa(double CodigoEmpresa);
    QString NomeDocumento() const;
    static bool FindString(const QString& sSubString, const QString& sString);
    static QString GetValueTag(const QString& sTag, const QString& sXML);

    TXMLCadastro& XMLCadastro;
    // The query's own settings (where "nfeConfig.ini" lives, the time-out).
    ConsultaCadastro& consulta() { return consulta_; }

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void cxButton1Click();
    void b_confirmarClick();
    bool cmbUFKeyPress(QKeyEvent* tecla);

    TXMLCadastro ConsultaCadastroSefaz(const QString& CNPJ, const QString& UF);

    void progresso(const QString& texto) override;
    void mostraCadastro(const QString& nome, const QString& endereco, const QString& cep) override;
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    std::unique_ptr<Ui::TF_SEFAZ> ui_;
    double _CodigoEmpresa = 0;
    TTipoDocumentoConsulta _TipoDocumento = tdCNPJ;
    QString _Documento;
    int _Resultado = -1;
    int v_Height = 0;
    std::unique_ptr<TF_CEP> _F_CEP;
};

extern TF_SEFAZ* F_SEFAZ;
