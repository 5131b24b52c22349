/*
 * Binds a table widget to a query and keeps the two cursors in step. Data goes from the query
 * through a source model and then a sorting and filtering view to the table, while the footer
 * draws its summaries from that same view. Row changes travel both ways: picking a row moves the
 * query's record, and following the query selects its row, with a flag that stops the second from
 * triggering the first. A query must be bound before rows can be reloaded, and code that opens,
 * closes or moves the query has to ask for the refresh itself.
 */
#include "plataforma/ui/GradeDados.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

#include "plataforma/bd/TQuery.h"
#include "plataforma/ui/Guarda.h"

namespace ui {

// The footer: each column's summary drawn under it, following the widths and
// the horizontal scroll of the table.
class RodapeGrade : public QWidget {
public:
    explicit RodapeGrade(QTableView* tabela, QWidget* pai) : QWidget(pai), tabela_(tabela) {
        // One line of text plus 8 pixels, fixed so that the layout gives the remaining height to
        // the table.
        setFixedHeight(fontMetrics().height() + 8);
        auto* h = tabela->horizontalHeader();
        connect(h, &QHeaderView::sectionResized, this, [this] { update(); });
        connect(h, &QHeaderView::sectionMoved, this, [this] { update(); });
        connect(tabela->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    }
    void defineVisao(const VisaoGrade* visao) {
        // The view is borrowed, not owned: defineConsulta hands over the new one in the same call
        // that destroys the old.
        visao_ = visao;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect().topLeft(), rect().topRight());
        // Until a query is bound the footer is just its background and top line.
        if (!visao_) return;
        p.setPen(palette().color(QPalette::ButtonText));
        auto* h = tabela_->horizontalHeader();
        // Section positions are relative to the header's own viewport, which starts to the right
        // of the row titles when these are visible.
        const int deslocamento = tabela_->verticalHeader()->isVisible() ? tabela_->verticalHeader()->width() : 0;
        for (int c = 0; c < visao_->modelo().columnCount(); ++c) {
            // Summaries are computed on each repaint, so changes in the data need only an
            // update(). The guard is there because exceptions must not escape from a Qt event
            // handler.
            const QString texto = ui::semExcecao("GradeDados::rodape", [&] { return visao_->textoRodape(c); });
            if (texto.isEmpty() || h->isSectionHidden(c)) continue;
            // The text keeps 3 pixels free on each side: a section at 100 with width 80, under a
            // frame of 1 and no row titles, gives a box at 104 with width 74.
            const QRect caixa(deslocamento + tabela_->frameWidth() + h->sectionViewportPosition(c) + 3, 0,
                              h->sectionSize(c) - 6, height());
            p.drawText(caixa, Qt::AlignVCenter | Qt::AlignRight, texto);
        }
    }

private:
    QTableView* tabela_;
    const VisaoGrade* visao_ = nullptr;
};

GradeDados::GradeDados(QWidget* pai) : QWidget(pai) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabela_ = new QTableView(this);
    tabela_->setObjectName(QStringLiteral("tabela"));
    tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela_->setAlternatingRowColors(false);
    tabela_->verticalHeader()->setDefaultSectionSize(tabela_->fontMetrics().height() + 6);
    tabela_->verticalHeader()->setVisible(false);
    tabela_->horizontalHeader()->setHighlightSections(false);
    tabela_->horizontalHeader()->setSectionsClickable(true);
    tabela_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    tabela_->setWordWrap(false);
    // The footer stays hidden until mostraRodape asks for it.
    rodape_ = new RodapeGrade(tabela_, this);
    rodape_->hide();
    // The active filter, under the rows: a button that clears it and its text.
    barraFiltro_ = new QWidget(this);
    barraFiltro_->setObjectName(QStringLiteral("barraFiltro"));
    barraFiltro_->setAutoFillBackground(true);
    barraFiltro_->setBackgroundRole(QPalette::ToolTipBase);
    auto* linhaFiltro = new QHBoxLayout(barraFiltro_);
    linhaFiltro->setContentsMargins(4, 2, 4, 2);
    limpaFiltro_ = new QToolButton(barraFiltro_);
    limpaFiltro_->setObjectName(QStringLiteral("limpaFiltro"));
    limpaFiltro_->setAutoRaise(true);
    limpaFiltro_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    limpaFiltro_->setToolTip(QStringLiteral("Limpar filtro"));
    textoFiltro_ = new QLabel(barraFiltro_);
    textoFiltro_->setObjectName(QStringLiteral("textoFiltro"));
    textoFiltro_->setForegroundRole(QPalette::ToolTipText);
    // Plain text, so that a filter on a value such as "<b>" shows those characters instead of
    // being read as markup.
    textoFiltro_->setTextFormat(Qt::PlainText);
    linhaFiltro->addWidget(limpaFiltro_);
    linhaFiltro->addWidget(textoFiltro_, 1);
    barraFiltro_->hide();
    layout->addWidget(tabela_);
    layout->addWidget(rodape_);
    layout->addWidget(barraFiltro_);
    // The bar is not hidden here: that happens in mostraFiltro, when the view signals that its
    // filters changed.
    conecta(limpaFiltro_, &QToolButton::clicked, this, [this] {
        if (visao_) visao_->limpaFiltros();
    });

    // With ordering on, the table itself answers the title click by sorting, so the signal is left
    // for the other case.
    conecta(tabela_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int secao) {
        if (!ordena_) Q_EMIT tituloClicado(secao);
    });
    conecta(tabela_->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& onde) { menuDoTitulo(onde); });
    conecta(tabela_, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT duploClique(); });
}

// The view and the model are members and die before the child widgets do, so the table has to let
// go of them first.
GradeDados::~GradeDados() { tabela_->setModel(nullptr); }

// Can be called again to bind another query. The table lets go of the old view first, and the view
// is destroyed before the model it reads from.
void GradeDados::defineConsulta(bd::TQuery& consulta, std::vector<ColunaGrade> colunas) {
    tabela_->setModel(nullptr);
    visao_.reset();
    modelo_ = std::make_unique<ModeloGrade>(consulta);
    modelo_->defineColunas(std::move(colunas));
    visao_ = std::make_unique<VisaoGrade>(*modelo_);
    tabela_->setModel(visao_.get());
    rodape_->defineVisao(visao_.get());
    // Applies the current ordering choice to the new view, which also starts it in the query's own
    // order.
    permiteOrdenar(ordena_);
    // setModel creates a new selection model, so this connection has to come after it and be made
    // again at each binding.
    connect(tabela_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { executaHandler([&] { linhaAtualMudou(atual); }); });
    connect(visao_.get(), &QAbstractItemModel::dataChanged, rodape_, [this] { rodape_->update(); });
    connect(visao_.get(), &QAbstractItemModel::layoutChanged, rodape_, [this] { rodape_->update(); });
    connect(visao_.get(), &QAbstractItemModel::rowsInserted, rodape_, [this] { rodape_->update(); });
    connect(visao_.get(), &QAbstractItemModel::rowsRemoved, rodape_, [this] { rodape_->update(); });
    connect(visao_.get(), &QAbstractItemModel::modelReset, rodape_, [this] { rodape_->update(); });
    connect(visao_.get(), &VisaoGrade::filtrosMudaram, this, [this] { mostraFiltro(); });
    // A new view has its own filters, so the text left by the previous one is replaced at once.
    mostraFiltro();
    ajustaLarguras();
}

void GradeDados::mostraFiltro() {
    const QString texto = visao_ ? visao_->textoFiltro() : QString();
    textoFiltro_->setText(texto);
    barraFiltro_->setVisible(!texto.isEmpty());
    rodape_->update();
}

// The rows are reloaded first, because both the content widths and the position lookup read them.
void GradeDados::atualiza() {
    if (!modelo_) return;
    modelo_->atualiza();
    ajustaLarguras();
    seguePosicaoDaConsulta();
    rodape_->update();
}

void GradeDados::seguePosicaoDaConsulta() {
    if (!modelo_) return;
    const bd::TQuery& q = modelo_->consulta();
    if (!q.Active() || q.IsEmpty()) return;
    // RecNo counts from 1 and model rows from 0, so record 5 is source row 4, wherever sorting
    // puts it in the view.
    const QModelIndex fonte = modelo_->index(q.RecNo() - 1, 0);
    const QModelIndex naVisao = visao_->mapFromSource(fonte);
    // The record may be filtered out of the view; the table then keeps the row it has.
    if (!naVisao.isValid()) return;
    // setCurrentIndex signals the row change before it returns, and without the flag
    // linhaAtualMudou would treat it as the user's choice.
    sincronizando_ = true;
    tabela_->setCurrentIndex(naVisao);
    sincronizando_ = false;
}

void GradeDados::linhaAtualMudou(const QModelIndex& atual) {
    if (sincronizando_ || !atual.isValid() || !modelo_) return;
    bd::TQuery& q = modelo_->consulta();
    // The view's row is translated back first: with sorting, the first row on screen may be source
    // row 2, which is record 3. The query is moved only when it is on another record.
    const int linha = visao_->mapToSource(atual).row();
    if (q.Active() && q.RecNo() != linha + 1) q.SetRecNo(linha + 1);
}

void GradeDados::mostraRodape(bool mostrar) { rodape_->setVisible(mostrar); }

void GradeDados::permiteOrdenar(bool permite) {
    ordena_ = permite;
    auto* h = tabela_->horizontalHeader();
    if (!permite) {
        tabela_->setSortingEnabled(false);
        // Column -1 means no sort column, which brings back the query's order.
        if (visao_) visao_->sort(-1);
        h->setSortIndicatorShown(false);
        return;
    }
    h->setSortIndicator(-1, Qt::AscendingOrder);  // the query's own order until a title is clicked
    tabela_->setSortingEnabled(true);
}

void GradeDados::ajustaLarguras() {
    if (!modelo_) return;
    auto* h = tabela_->horizontalHeader();
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        const ColunaGrade& col = modelo_->coluna(c);
        // A width in the definition comes first, then 28 pixels for a check box column; the others
        // fit their contents.
        if (col.largura > 0)
            h->resizeSection(c, col.largura);
        else if (col.marcacao)
            h->resizeSection(c, 28);
        else
            tabela_->resizeColumnToContents(c);
    }
}

void GradeDados::menuDoTitulo(const QPoint& onde) {
    if (!modelo_ || !filtroPeloTitulo_) return;
    const int coluna = tabela_->horizontalHeader()->logicalIndexAt(onde);
    // A click beyond the last title gives -1, and check box columns offer no value filter.
    if (coluna < 0 || modelo_->coluna(coluna).marcacao) return;
    // The set removes duplicates and sorts the texts: cells "B", "A", "", "A" offer A and B. They
    // are read from the model, not the view, so values hidden by the current filter can still be
    // picked.
    std::set<QString> valores;
    for (int l = 0; l < modelo_->linhas(); ++l) valores.insert(modelo_->texto(l, coluna));
    QMenu menu(this);
    menu.addAction(QStringLiteral("(Todos)"), this, [this, coluna] { visao_->defineFiltro(coluna, {}); });
    menu.addSeparator();
    for (const QString& v : valores) {
        if (v.isEmpty()) continue;
        QAction* a = menu.addAction(v, this, [this, coluna, v] { visao_->defineFiltro(coluna, v); });
        // The value already in force for this column appears checked.
        const auto f = visao_->filtros().find(coluna);
        a->setCheckable(true);
        a->setChecked(f != visao_->filtros().end() && f->second == v);
    }
    menu.exec(tabela_->horizontalHeader()->mapToGlobal(onde));
}

}  // namespace ui
