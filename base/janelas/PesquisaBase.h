#pragma once
// The frame the lookup dialogs share: the dialog's own query over
// "Data_Base", the grid over it (one column per result column, the titles
// the column names), "&OK" and "&Cancela", the shortcuts of PopupMenu1
// (F3 searches, Enter in the grid confirms, Esc cancels) and, for the
// dialogs that have it, the search panel with its column list, operator
// list and case rule.
#include <QDialog>

#include "base/PesquisaSql.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Variant.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace ui {
class GradeDados;
}

class TPesquisaBase : public QDialog {
    Q_OBJECT
public:
    bd::TQuery Query;

    // The column names of the result of the last opening.
    const QStringList& colunasResultado() const { return colunas_; }

protected:
    explicit TPesquisaBase(QWidget* dono);

    // The shared controls; tests reach them by object name.
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QMenu* PopupMenu1;
    QAction* Localizar1;  // F3
    QAction* OK1;         // Enter in the grid
    QAction* Cancela1;    // Esc

    ~TPesquisaBase() override;

    struct PainelPesquisa {
        QLineEdit* texto = nullptr;
        QComboBox* colunas = nullptr;
        QComboBox* operadores = nullptr;
        QRadioButton* maiusculas = nullptr;
        QRadioButton* minusculas = nullptr;
        QRadioButton* identico = nullptr;
    };
    // Binds the common controls; call once from the constructor.
    void ligaComuns(QToolButton* ok, QToolButton* cancela, ui::GradeDados* grade);
    void ligaPainel(const PainelPesquisa& painel) { painel_ = painel; }

    ui::GradeDados* grade() const { return grade_; }

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    void OK1Click();
    void Cancela1Click();
    // F3: the dialog's search; nothing by default.
    virtual void Pesquisar1Click() {}

    // After every opening: the grid's columns from the result's columns.
    virtual void QueryAfterOpen();
    // Columns of the result the grid does not show (ROWID in the global lookup).
    virtual bool colunaOculta(const QString& nome) const;

    // The search condition of the panel: "WHERE " + the column by the case
    // rule + the predicate; the value bound on Query.
    QString condicaoDoPainel();
    pesquisa::RegraCaixa regraCaixa() const;
    void preencheListaDeColunas(int padrao, bool semRowid);

    // pgWordSearch shows the search panel and its button with the lists
    // preselected (1-based positions); pgSingle hides them and disables F3.
    void aplicaEstilo(pgStyle estilo, QWidget* painel, QWidget* botao, int DefaultField, int DefaultOperator,
                      bool semRowid);
    // Shows the dialog modally; the value of column ResultField (1-based) of
    // the confirmed row, else Null. Query is closed in every case.
    rtl::Variant escolheLinha(int ResultField);

    // The title click: the statement ordered ascending by that result column,
    // the search condition kept.
    void ordenaPelaColuna(int coluna);

    // Puts the lines into Query, binds the last search value and opens it.
    void reabre(const QStringList& linhas);
    QStringList linhasDaConsulta() const;

    PainelPesquisa painel_;

private:
    ui::GradeDados* grade_ = nullptr;
    QStringList colunas_;
    QString valorPesquisa_;
};
