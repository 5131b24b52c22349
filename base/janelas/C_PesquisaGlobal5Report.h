#pragma once
// The lookup dialog with multiple selection and the active/inactive filter.
// The caller fills parametrosPesquisa and calls Open; the parameters go back
// to their defaults after every use.
#include <QStringList>
#include <memory>
#include <optional>

#include "base/janelas/PesquisaBase.h"
#include "plataforma/rtl/Variant.h"
#include "plataforma/ui/ModeloGrade.h"

namespace Ui {
class TF_PesquisaGlobal5Report;
}

class QCheckBox;
class QPushButton;

struct TParametrosPesquisa {
    QString Sql;
    rtl::Variant ResultField{1};
    rtl::Variant DefaultField{2};
    rtl::Variant DefaultOperator{3};
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* dono = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // On OK: with multiple selection the texts of column ResultField (from
    // 0) of every row whose SEL is 1, in row order, but all the texts of the
    // only row when the result has one; without it, all the texts of the
    // current row. Nothing when the user cancels.
    std::optional<QStringList> Open();

    void B_LocalizaClick();

protected:
    void Pesquisar1Click() override;
    void QueryAfterOpen() override;
    bool colunaOculta(const QString& nome) const override;
    void showEvent(QShowEvent* evento) override;

private:
    // The stored form's controls; tests reach them by object name.
    ui::GradeDados* cxGrid1;
    QLineEdit* Word_Search;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QToolButton* B_Localiza;
    QWidget* Panel1;
    QWidget* pnlMultiplasSelecao;
    QWidget* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QPushButton* btnSelecionarTodos;
    QPushButton* btnDesmarcarTodos;
    QPushButton* btnInverterSelecao;

    void restauraPadroes();
    void marcaTodos(ui::Marcacao acao);
    void cxGrid1DblClick();
    QStringList linhasBase() const;
    std::unique_ptr<Ui::TF_PesquisaGlobal5Report> ui_;
    QString campoAtivo_;  // the result's active-flag column while in use
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
