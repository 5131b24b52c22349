#pragma once
// The grid control of the module's windows: a table over a query with a
// footer under its columns. The current row of the table is the query's
// current row, so a form reads "the selected row" from its query as usual.
// A right click on a title offers the column's values as the user's filter;
// an active filter shows under the grid, with a button that clears it.
#include <QWidget>
#include <memory>
#include <vector>

#include "plataforma/ui/ModeloGrade.h"

class QLabel;
class QTableView;
class QToolButton;

namespace bd {
class TQuery;
}

namespace ui {

class RodapeGrade;

class GradeDados : public QWidget {
    Q_OBJECT
public:
    explicit GradeDados(QWidget* pai = nullptr);
    ~GradeDados() override;

    // Binds the grid to a query with its columns (the query may be closed).
    void defineConsulta(bd::TQuery& consulta, std::vector<ColunaGrade> colunas);

    ModeloGrade& modelo() const { return *modelo_; }
    VisaoGrade& visao() const { return *visao_; }
    QTableView* tabela() const { return tabela_; }
    bool temConsulta() const { return modelo_ != nullptr; }

    // After the query opened or closed: reloads the rows, the footer and the
    // widths, and shows the query's current row.
    void atualiza();
    // Shows the query's current row (after code moved the cursor).
    void seguePosicaoDaConsulta();

    void mostraRodape(bool mostrar);
    // With ordering, a title click orders the view by that column; without
    // it, the click only emits tituloClicado (the lookup dialogs order their
    // statement instead).
    void permiteOrdenar(bool permite);
    void permiteFiltrar(bool permite) { filtroPeloTitulo_ = permite; }

Q_SIGNALS:
    void tituloClicado(int coluna);
    void duploClique();

private:
    void ajustaLarguras();
    void linhaAtualMudou(const QModelIndex& atual);
    void menuDoTitulo(const QPoint& onde);
    void mostraFiltro();

    QTableView* tabela_;
    QWidget* barraFiltro_;
    QLabel* textoFiltro_;
    QToolButton* limpaFiltro_;
    RodapeGrade* rodape_;
    std::unique_ptr<ModeloGrade> modelo_;
    std::unique_ptr<VisaoGrade> visao_;
    bool ordena_ = true;
    bool filtroPeloTitulo_ = true;
    bool sincronizando_ = false;
};

}  // namespace ui
