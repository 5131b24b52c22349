#pragma once
// The classic lookup dialog: the caller prepares the dialog's own Query (its
// text may use the parameter :WordSearch), sets ResultField and WordSearch,
// and calls Open.
#include <memory>
#include <vector>

#include "base/janelas/PesquisaBase.h"
#include "plataforma/rtl/Variant.h"

namespace Ui {
class TF_PesquisaGlobal;
}

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

class TF_PesquisaGlobal : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* dono = nullptr);
    ~TF_PesquisaGlobal() override;

    int ResultField = 1;                // 1-based column returned
    bool WordSearch = false;            // shows the search panel
    std::vector<rtl::Variant> Results;  // every column of the confirmed row

    rtl::Variant Open();
    rtl::Variant GetResults(int index) const;  // 1-based; Null out of range

    ui::GradeDados* DBGrid1;
    QWidget* Panel1;
    QLineEdit* Edit_Pesquisa;
    QPushButton* B_Pesquisar;
    QRadioButton* RB_Conteudo;
    QRadioButton* RB_Iniciado;
    QRadioButton* RB_Finalizado;

    void Pesquisar1Click() override;
    void Pesquisar2Click();
    void DBGrid1TitleClick(int coluna);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QString valorWordSearch() const;  // the search text by the chosen mode
    std::unique_ptr<Ui::TF_PesquisaGlobal> ui_;
};

// The ordering of a grid over a query by a clicked column: ascending, and
// descending when the statement already orders ascending by it. A statement
// that no longer opens shows "Erro no filtro!", gets its old text back and
// ends with the silent abort.
void OrdenaDBGrid(bd::TQuery& Query, const QString& campo);

extern TF_PesquisaGlobal* F_PesquisaGlobal;
