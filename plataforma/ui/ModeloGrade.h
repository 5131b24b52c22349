#pragma once
// The grids of the module: one model over the rows a TQuery holds in memory,
// and the view of it that the user filters. Columns are named by field; the
// query's other fields stay hidden but readable. The tick column is a field
// kept in memory only (TQuery::declaraCampoMemoria), edited per row.
#include <QAbstractTableModel>
#include <QColor>
#include <QSortFilterProxyModel>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "plataforma/rtl/Variant.h"

namespace bd {
class TQuery;
}

namespace ui {

enum class ResumoRodape { Nenhum, Soma, Contagem };

struct ColunaGrade {
    QString campo;
    QString titulo{};
    // Display mask: FormatFloat's for numbers ("##,##0.00"), FormatDateTime's
    // for dates. Empty: the field's DisplayFormat, else the value's own text.
    QString formato{};
    // A check box storing 1 or 0, posted at once: the column the user edits.
    bool marcacao = false;
    int largura = 0;  // pixels; 0 fits the contents
    Qt::Alignment alinhamentoTitulo = Qt::AlignLeft | Qt::AlignVCenter;
    // The footer under this column, over the rows the view shows: the sum of
    // its values or the count of those that are not null, written with the
    // FormatFloat mask `formatoResumo` ("Total:,0").
    ResumoRodape resumo = ResumoRodape::Nenhum;
    QString formatoResumo{};
};

// Orders two values as a grid does: null first, numbers and dates by value,
// anything else by its text.
int comparaValores(const rtl::Variant& a, const rtl::Variant& b);

class ModeloGrade : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloGrade(bd::TQuery& consulta, QObject* pai = nullptr);
    ~ModeloGrade() override;

    bd::TQuery& consulta() const { return *consulta_; }

    void defineColunas(std::vector<ColunaGrade> colunas);
    const std::vector<ColunaGrade>& colunas() const { return colunas_; }
    const ColunaGrade& coluna(int coluna) const { return colunas_.at(coluna); }
    int colunaDoCampo(const QString& campo) const;  // -1 when the grid does not show it

    // Groups break where this field changes; the view lists the rows group
    // by group, in the groups' order of value. Empty: no groups.
    void agrupaPor(const QString& campo, const QString& titulo = {});
    const QString& campoGrupo() const { return campoGrupo_; }
    const QString& tituloGrupo() const { return tituloGrupo_; }

    // Re-reads the query after it opened, closed or changed outside the grid.
    // A column whose field the open query lacks is an error.
    void atualiza();

    int linhas() const;  // rows of the query, 0 while it is closed
    rtl::Variant valor(int linha, int coluna) const;
    rtl::Variant valor(int linha, const QString& campo) const;  // any field of the query, hidden or not
    QString texto(int linha, int coluna) const;                 // as the grid shows it
    QString textoDoValor(const rtl::Variant& v, int coluna) const;

    // Per-row colours of the text and the background (an invalid colour keeps
    // the grid's); selected rows keep the selection colours.
    using CorLinha = std::function<QColor(const ModeloGrade&, int linha)>;
    void defineCorTexto(CorLinha cor) { corTexto_ = std::move(cor); }
    void defineCorFundo(CorLinha cor) { corFundo_ = std::move(cor); }

    // Puts the query's cursor on the row, sets the field (kept in memory) and
    // posts at once.
    void alteraValor(int linha, const QString& campo, const rtl::Variant& valor);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override;

private:
    int indiceCampo(const QString& campo) const;  // of the open query, -1

    bd::TQuery* consulta_;
    std::vector<ColunaGrade> colunas_;
    std::vector<int> camposDasColunas_;  // field index per column while open
    QString campoGrupo_, tituloGrupo_;
    CorLinha corTexto_, corFundo_;
};

// What the grid shows of its model: the user's filter, the ordering and the
// groups. Ticks, footers, the print and the export all walk these rows.
class VisaoGrade : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit VisaoGrade(ModeloGrade& modelo, QObject* pai = nullptr);

    ModeloGrade& modelo() const { return *modelo_; }

    // Keeps the rows whose shown text in the column equals `texto`; an empty
    // text takes the column's filter away.
    void defineFiltro(int coluna, const QString& texto);
    void limpaFiltros();
    const std::map<int, QString>& filtros() const { return filtros_; }
    // The active filter as the user reads it under the grid:
    // "Cidade = 'Blumenau' E Situação = 'A'"; empty without one.
    QString textoFiltro() const;

    // A filtered column's title is in bold with the filter's mark beside it.
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

Q_SIGNALS:
    void filtrosMudaram();

public:
    // The model's rows the view shows, in its order, every group expanded.
    std::vector<int> linhasVisiveis() const;
    QString textoRodape(int coluna) const;

protected:
    bool filterAcceptsRow(int linha, const QModelIndex& pai) const override;
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override;

private:
    ModeloGrade* modelo_;
    std::map<int, QString> filtros_;
};

enum class Marcacao { Marcar, Desmarcar, Inverter };

// "Selecionar Todos", "Desmarcar Todos", "Inverter Seleção": every row the
// view shows, in turn, gets the tick 1, 0 or flipped (1 becomes 0, anything
// else 1), each change posted at once.
void marcaLinhasVisiveis(const VisaoGrade& visao, const QString& campo, Marcacao acao);

}  // namespace ui
