#pragma once
// The global lookup dialog: picks one row of the result of any SELECT,
// optionally after a search by one of its columns.
#include <memory>

#include "base/janelas/PesquisaBase.h"
#include "plataforma/rtl/Variant.h"

namespace Ui {
class TF_PesquisaGlobal5;
}

class QMenu;

class TF_PesquisaGlobal5 : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* dono = nullptr);
    ~TF_PesquisaGlobal5() override;

    // The value of column ResultField (1-based) of the row the user confirms;
    // Null when the user cancels or closes the dialog. DefaultField and
    // DefaultOperator are the 1-based positions preselected in the column and
    // operator lists; OrderField a result column to order by, or empty.
    rtl::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                      const QString& OrderField = {});

    void B_LocalizaClick();
    void DBGrid1TitleClick(int coluna);
    void Localizar1Click();

protected:
    void Pesquisar1Click() override;
    void DBGrid1DblClick();
    void Word_SearchChange(const QString& texto);
    bool colunaOculta(const QString& nome) const override;
    void showEvent(QShowEvent* evento) override;
    void FormShow();

private:
    // The stored form's controls; tests reach them by object name.
    ui::GradeDados* DBGrid1;
    QLineEdit* Word_Search;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QToolButton* B_Localiza;
    QToolButton* B_Tabela;
    QWidget* Panel1;
    QMenu* PopupMenu2;
    QAction* Localizar2;  // "Localizar" of the search text (Enter)

    std::unique_ptr<Ui::TF_PesquisaGlobal5> ui_;
    pgStyle estilo_ = pgWordSearch;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
