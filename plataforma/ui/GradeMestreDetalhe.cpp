/*
 * Shows master rows in a tree where each can open to a table of its detail rows. A tree model
 * wraps the master's grid model and adds one child per row, and that child is covered by a real
 * table widget, created on first expansion, whose proxy filters the shared detail model by the
 * link field. The tree row's height comes from counting the same matching rows, so filter and
 * count have to agree. Selecting a master row moves the master query to that record. The master
 * has to be defined before rows can be expanded, and each query has its own refresh call after its
 * data changes.
 */
#include "plataforma/ui/GradeMestreDetalhe.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include "plataforma/bd/TQuery.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/TeclasFormulario.h"

namespace ui {

namespace {
// Top-level indexes carry 0; the one child of master row r carries r + 1.
constexpr quintptr NIVEL_MESTRE = 0;

// Each column's width as its definition asks, else fitting its contents.
void ajustaColunas(QAbstractItemView& vista, QHeaderView& titulos, const ModeloGrade& modelo) {
    for (int c = 0; c < modelo.columnCount(); ++c) {
        const ColunaGrade& col = modelo.coluna(c);
        // Same precedence as in the plain grid, but check box columns take 90 pixels here.
        if (col.largura > 0)
            titulos.resizeSection(c, col.largura);
        else if (col.marcacao)
            titulos.resizeSection(c, 90);
        else
            titulos.resizeSection(c, vista.sizeHintForColumn(c));
    }
}
}  // namespace

// The tree the view shows: the master rows at the top, each with one child
// that holds its detail table (an index widget spanning the row).
class ModeloMestreDetalhe : public QAbstractItemModel {
public:
    // Relays the master model's signals as the tree's own. The reset is passed on in its two
    // halves, so views drop their indexes before the rows change, and changed cells are translated
    // because an index is valid only in the model that made it.
    explicit ModeloMestreDetalhe(GradeMestreDetalhe& grade) : grade_(grade) {
        ModeloGrade& m = grade.modeloMestre();
        connect(&m, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(&m, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        connect(&m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& de, const QModelIndex& ate) {
            Q_EMIT dataChanged(index(de.row(), de.column()), index(ate.row(), ate.column()));
        });
    }

    // The internal id tells the levels apart: master row 4 has id 0, and its child is row 0 with
    // id 5. The child itself has no children.
    QModelIndex index(int linha, int coluna, const QModelIndex& pai = {}) const override {
        if (!pai.isValid())
            return linha >= 0 && linha < mestre().linhas() ? createIndex(linha, coluna, NIVEL_MESTRE) : QModelIndex();
        if (pai.internalId() != NIVEL_MESTRE || linha != 0) return {};
        return createIndex(0, coluna, static_cast<quintptr>(pai.row() + 1));
    }
    QModelIndex parent(const QModelIndex& filho) const override {
        if (!filho.isValid() || filho.internalId() == NIVEL_MESTRE) return {};
        // Undoes the + 1 from index(): id 5 leads back to master row 4. By Qt's convention the
        // parent is in column 0.
        return createIndex(static_cast<int>(filho.internalId() - 1), 0, NIVEL_MESTRE);
    }
    int rowCount(const QModelIndex& pai = {}) const override {
        if (!pai.isValid()) return mestre().linhas();
        // Only column 0 of a master row has children, as Qt's views expect.
        if (pai.internalId() != NIVEL_MESTRE || pai.column() != 0) return 0;
        // Without a detail model there is no child, so the tree offers nothing to expand.
        return grade_.detalhe_ ? 1 : 0;
    }
    int columnCount(const QModelIndex& = {}) const override { return mestre().columnCount(); }

    QVariant data(const QModelIndex& indice, int papel) const override {
        if (!indice.isValid()) return {};
        if (indice.internalId() == NIVEL_MESTRE)
            return mestre().data(mestre().index(indice.row(), indice.column()), papel);
        // The child has no data of its own, just the height its table needs. The width of 0 leaves
        // the column widths to the definitions.
        if (papel == Qt::SizeHintRole && indice.column() == 0)
            return ui::semExcecao("ModeloMestreDetalhe::data", [&]() -> QVariant {
                return QSize(0, grade_.alturaDetalhe(static_cast<int>(indice.internalId() - 1)));
            });
        return {};
    }
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override {
        return mestre().headerData(secao, orientacao, papel);
    }
    Qt::ItemFlags flags(const QModelIndex& indice) const override {
        if (!indice.isValid()) return Qt::NoItemFlags;
        if (indice.internalId() == NIVEL_MESTRE) return mestre().flags(mestre().index(indice.row(), indice.column()));
        // Enabled but not selectable, so the selection stays on master rows.
        return Qt::ItemIsEnabled;
    }
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override {
        if (!indice.isValid() || indice.internalId() != NIVEL_MESTRE) return false;
        const int linha = indice.row(), coluna = indice.column();
        // Check marks are the one thing that can be edited, and only in columns defined for them.
        if (papel != Qt::CheckStateRole || !mestre().coluna(coluna).marcacao) return false;
        // Read before the write, because the signal tells its listeners the value being replaced.
        // A refused write emits nothing.
        const int anterior = mestre().valor(linha, coluna).toInt();
        if (!mestre().setData(mestre().index(linha, coluna), valor, papel)) return false;
        Q_EMIT grade_.marcacaoAlterada(linha, coluna, anterior);
        return true;
    }

    // The rows' heights follow their details.
    void detalhesMudaram() {
        // Announces just the size hint of each child; both callers then run doItemsLayout, so that
        // the tree lays its rows out with the new heights.
        for (int linha = 0; linha < mestre().linhas(); ++linha) {
            const QModelIndex filho = index(0, 0, index(linha, 0));
            if (filho.isValid()) Q_EMIT dataChanged(filho, filho, {Qt::SizeHintRole});
        }
    }

private:
    ModeloGrade& mestre() const { return grade_.modeloMestre(); }
    GradeMestreDetalhe& grade_;
};

// The detail rows of one master row.
class VisaoDetalhe : public QSortFilterProxyModel {
public:
    // The key is fixed when the table is created and is not read again from the master row.
    VisaoDetalhe(ModeloGrade& detalhe, QString campo, rtl::Variant chave, QObject* pai)
        : QSortFilterProxyModel(pai), detalhe_(detalhe), campo_(std::move(campo)), chave_(std::move(chave)) {
        setSourceModel(&detalhe);
    }

protected:
    // Must accept the same rows as linhasDetalhe, which the table's height is counted from; a
    // difference would leave blank space or cut rows off. A master row with no key gets no
    // details, even if some detail rows have an empty key too.
    bool filterAcceptsRow(int linha, const QModelIndex&) const override {
        return ui::semExcecao("VisaoDetalhe::filterAcceptsRow", [&] {
            if (chave_.isNullOrEmpty() || !detalhe_.consulta().Active()) return false;
            return comparaValores(detalhe_.valor(linha, campo_), chave_) == 0;
        });
    }

private:
    ModeloGrade& detalhe_;
    QString campo_;
    rtl::Variant chave_;
};

GradeMestreDetalhe::GradeMestreDetalhe(QWidget* pai) : QWidget(pai) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    arvore_ = new QTreeView(this);
    arvore_->setObjectName(QStringLiteral("arvore"));
    arvore_->setSelectionBehavior(QAbstractItemView::SelectRows);
    arvore_->setSelectionMode(QAbstractItemView::SingleSelection);
    arvore_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Detail rows are much taller than master rows, so heights cannot be taken as uniform.
    arvore_->setUniformRowHeights(false);
    arvore_->setAllColumnsShowFocus(true);
    // A detail table may be taller than the window; scrolling by whole rows would make parts of it
    // hard to reach.
    arvore_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Master rows stay in the query's order, which the match between row and record number depends
    // on.
    arvore_->header()->setSectionsClickable(false);
    arvore_->header()->setStretchLastSection(true);
    layout->addWidget(arvore_);
    // Enter belongs to the grid (its tables too), not to the form's rule.
    marcaVisaoDeGrade(this);
    // Detail tables are built when first needed, and only for master rows.
    conecta(arvore_, &QTreeView::expanded, this, [this](const QModelIndex& indice) {
        if (!indice.parent().isValid()) criaTabelaDetalhe(indice.row());
    });
}

// The models are members and go before the child widgets, so the tree and the detail tables still
// alive are detached first.
GradeMestreDetalhe::~GradeMestreDetalhe() {
    arvore_->setModel(nullptr);
    for (auto& [linha, tabela] : tabelas_)
        if (tabela) tabela->setModel(nullptr);
}

// Taken down from the outside in: the tree view, the tree model, then the master model it reads.
// They are built in the opposite order, as the tree model connects to the master model in its
// constructor.
void GradeMestreDetalhe::defineMestre(bd::TQuery& mestre, std::vector<ColunaGrade> colunas) {
    arvore_->setModel(nullptr);
    modelo_.reset();
    mestre_ = std::make_unique<ModeloGrade>(mestre);
    mestre_->defineColunas(std::move(colunas));
    modelo_ = std::make_unique<ModeloMestreDetalhe>(*this);
    // Reset first forgets the detail tables (the view deletes its index widgets).
    connect(mestre_.get(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { tabelas_.clear(); });
    arvore_->setModel(modelo_.get());
    // Made after setModel, which creates the selection model it connects to.
    connect(arvore_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
        executaHandler([&] {
            // A current index inside a detail leaves the master query where it is.
            if (!atual.isValid() || atual.parent().isValid()) return;
            bd::TQuery& q = mestre_->consulta();
            // Tree rows count from 0 and records from 1: row 3 is record 4. No move is made when
            // the query is already there.
            if (q.Active() && q.RecNo() != atual.row() + 1) q.SetRecNo(atual.row() + 1);
        });
    });
    ajustaLarguras();
}

// campoLigacao names the link field in both queries: its value in the master row is compared with
// the field of the same name in the detail rows.
void GradeMestreDetalhe::defineDetalhe(bd::TQuery& detalhe, std::vector<ColunaGrade> colunas,
                                       const QString& campoLigacao) {
    detalhe_ = std::make_unique<ModeloGrade>(detalhe);
    detalhe_->defineColunas(std::move(colunas));
    campoLigacao_ = campoLigacao;
}

void GradeMestreDetalhe::atualizaMestre() {
    if (!mestre_) return;
    mestre_->atualiza();
    ajustaLarguras();
    // The child's first cell spans all columns so that the detail table gets the full width. This
    // is set again here because the rows were just reloaded.
    for (int linha = 0; linha < modelo_->rowCount(); ++linha)
        arvore_->setFirstColumnSpanned(0, modelo_->index(linha, 0), true);
}

// Tables already open are kept: their proxies read the shared detail model, so they need just a
// new height and new widths. The tree is laid out last, once those heights are set.
void GradeMestreDetalhe::atualizaDetalhe() {
    if (!detalhe_) return;
    detalhe_->atualiza();
    for (auto& [linha, tabela] : tabelas_)
        if (tabela) ajustaTabelaDetalhe(tabela);
    if (modelo_) modelo_->detalhesMudaram();
    arvore_->doItemsLayout();
}

void GradeMestreDetalhe::redesenha() { arvore_->viewport()->update(); }

void GradeMestreDetalhe::expande(int linhaMestre) {
    if (!modelo_) return;
    const QModelIndex indice = modelo_->index(linhaMestre, 0);
    if (!indice.isValid()) return;
    arvore_->expand(indice);
    // The tree does not signal a row that is already expanded, so the table is requested here too.
    // When the signal has already created it, this call returns at once.
    criaTabelaDetalhe(linhaMestre);
}

void GradeMestreDetalhe::expandeTodos() {
    if (!modelo_) return;
    for (int linha = 0; linha < modelo_->rowCount(); ++linha) expande(linha);
}

// Null for a row not yet expanded, or one whose table the view has deleted.
QTableView* GradeMestreDetalhe::tabelaDetalhe(int linhaMestre) const {
    const auto t = tabelas_.find(linhaMestre);
    return t == tabelas_.end() ? nullptr : t->second.data();
}

// Returns rows of the detail model, not of the filtered table: with key 7 and detail keys 7, 8, 7
// the result is 0 and 2. It scans all the detail rows at each call.
std::vector<int> GradeMestreDetalhe::linhasDetalhe(int linhaMestre) const {
    std::vector<int> linhas;
    if (!mestre_ || !detalhe_ || !detalhe_->consulta().Active()) return linhas;
    const rtl::Variant chave = mestre_->valor(linhaMestre, campoLigacao_);
    if (chave.isNullOrEmpty()) return linhas;
    for (int l = 0; l < detalhe_->linhas(); ++l)
        if (comparaValores(detalhe_->valor(l, campoLigacao_), chave) == 0) linhas.push_back(l);
    return linhas;
}

void GradeMestreDetalhe::criaTabelaDetalhe(int linhaMestre) {
    // One table per master row: a second request keeps the existing one.
    if (!detalhe_ || tabelaDetalhe(linhaMestre)) return;
    const QModelIndex pai = modelo_->index(linhaMestre, 0);
    const QModelIndex filho = modelo_->index(0, 0, pai);
    if (!filho.isValid()) return;
    auto* tabela = new QTableView;
    tabela->setObjectName(QStringLiteral("detalhe_%1").arg(linhaMestre));
    // The proxy is a child of the table and is deleted with it.
    tabela->setModel(new VisaoDetalhe(*detalhe_, campoLigacao_, mestre_->valor(linhaMestre, campoLigacao_), tabela));
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela->setSortingEnabled(false);
    tabela->setWordWrap(false);
    tabela->verticalHeader()->setVisible(false);
    tabela->verticalHeader()->setDefaultSectionSize(tabela->fontMetrics().height() + 6);
    tabela->horizontalHeader()->setHighlightSections(false);
    tabela->horizontalHeader()->setSectionsClickable(false);
    tabela->horizontalHeader()->setStretchLastSection(true);
    // The table is made as tall as its rows, so scrolling is left to the tree.
    tabela->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabela->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    arvore_->setFirstColumnSpanned(0, pai, true);
    // The tree takes ownership of the table here.
    arvore_->setIndexWidget(filho, tabela);
    // Registered before the adjustment, which looks the table up in this map to learn its master
    // row.
    tabelas_[linhaMestre] = tabela;
    ajustaTabelaDetalhe(tabela);
    modelo_->detalhesMudaram();
    arvore_->doItemsLayout();
}

void GradeMestreDetalhe::ajustaTabelaDetalhe(QTableView* tabela) {
    // The tree sizes the row by its widget's bounds: exactly its rows, no scrolling.
    for (const auto& [linha, t] : tabelas_)
        if (t == tabela) tabela->setFixedHeight(alturaDetalhe(linha));
    // Columns are hidden by field name, so the choice also reaches tables created after it was
    // made.
    for (int c = 0; c < detalhe_->columnCount(); ++c)
        tabela->setColumnHidden(c, detalheOcultas_.count(detalhe_->coluna(c).campo) > 0);
    ajustaColunas(*tabela, *tabela->horizontalHeader(), *detalhe_);
}

// Title, rows, frame and 4 spare pixels: with a text height of 16 each row takes 22, so 3 rows
// under a title of 24 with a frame of 1 need 24 + 66 + 2 + 4 = 96. Before the table exists, the
// title and frame are estimates.
int GradeMestreDetalhe::alturaDetalhe(int linhaMestre) const {
    const int linhas = static_cast<int>(linhasDetalhe(linhaMestre).size());
    // Has to match the row height set in criaTabelaDetalhe.
    const int altura = fontMetrics().height() + 6;
    const QTableView* tabela = tabelaDetalhe(linhaMestre);
    const int cabecalho = tabela ? tabela->horizontalHeader()->sizeHint().height() : altura + 2;
    return cabecalho + linhas * altura + 2 * (tabela ? tabela->frameWidth() : 1) + 4;
}

void GradeMestreDetalhe::ajustaLarguras() {
    if (mestre_) ajustaColunas(*arvore_, *arvore_->header(), *mestre_);
}

void GradeMestreDetalhe::mostraColunaMestre(const QString& campo, bool mostrar) {
    if (!mestre_) return;
    const int c = mestre_->colunaDoCampo(campo);
    // A field that is not among the columns gives a negative index and is ignored.
    if (c >= 0) arvore_->setColumnHidden(c, !mostrar);
}

// The hidden fields are remembered, so this works even before the detail is defined or any row is
// expanded; tables already open are adjusted at once.
void GradeMestreDetalhe::mostraColunaDetalhe(const QString& campo, bool mostrar) {
    if (mostrar)
        detalheOcultas_.erase(campo);
    else
        detalheOcultas_.insert(campo);
    for (auto& [linha, tabela] : tabelas_)
        if (tabela) ajustaTabelaDetalhe(tabela);
}

}  // namespace ui
