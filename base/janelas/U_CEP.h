#pragma once
// "Pesquisa CEP": looks up one postal code (Consulta) or lets the user
// search addresses and pick a code (Pesquisa). The work is BuscaCep's.
#include <QDialog>
#include <memory>

#include "base/BuscaCep.h"

class QAction;
class QLineEdit;
class QSpinBox;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace Ui {
class TF_CEP;
}

class TF_CEP : public QDialog {
    Q_OBJECT
public:
    explicit TF_CEP(QWidget* dono = nullptr);
    ~TF_CEP() override;

    TDadosCEP& Dados;

    // 0 found, -1 not found, 9 failed.
    int Consulta(const QString& pCEP);
    // -2 cancelled, otherwise Consulta of the chosen row's code.
    int Pesquisa();
    void Inicializa();
    void SincronizaTabelas();

    QLineEdit* edtMunic;
    QLineEdit* edtUf;
    QLineEdit* edtEnd;
    QLineEdit* edtBairro;
    QSpinBox* spnLimite;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QToolButton* B_Localiza;
    QTableView* cxGrid1DBTableView1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    // The in-memory table of the search: Cep, Endereco, Bairro, Municipio, Uf.
    QStandardItemModel* CDS;

    void B_LocalizaClick();
    void B_OKClick();
    void B_CancelaClick();
    void cxGrid1DBTableView1DblClick();
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void recriaCDS();

    std::unique_ptr<Ui::TF_CEP> ui_;
    BuscaCep busca_;
    bool jaMostrado_ = false;
};
