#pragma once
// A sibling of the global lookup dialog: no initial ordering, ROWID shown like
// any column, "&Pesquisar" always enabled, and a search never picks a row by
// itself.
#include <memory>

#include "base/janelas/PesquisaBase.h"
#include "plataforma/rtl/Variant.h"

namespace Ui {
class TF_PesquisaGlobal2;
}

class TF_PesquisaGlobal2 : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* dono = nullptr);
    ~TF_PesquisaGlobal2() override;

    rtl::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    ui::GradeDados* DBGrid1;
    QLineEdit* Word_Search;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QToolButton* B_Pesquisa;
    QWidget* Panel1;

    void B_PesquisaClick();
    void DBGrid1TitleClick(int coluna);

protected:
    void Pesquisar1Click() override;
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TF_PesquisaGlobal2> ui_;
    pgStyle estilo_ = pgWordSearch;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
