/*
 * Shows a query's rows as a table model and puts a sorting and filtering view over it. ModeloGrade
 * maps each column to a field index, which atualiza must work out again whenever the query opens,
 * closes or changes its fields; cells are then read from the query on demand, and writes go
 * through alteraValor. VisaoGrade filters by the text shown but sorts by the value beneath it. Its
 * row list, footer totals and bulk ticking work on the rows left by the filters, translated back
 * to the model's row numbers.
 */
#include "plataforma/ui/ModeloGrade.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/ui/Guarda.h"

namespace ui {

namespace {

bool ehData(const rtl::Variant& v) { return v.tipo() == rtl::VarType::Date; }

// A date counts as its number of days, so dates and numbers share one scale.
double chaveNumerica(const rtl::Variant& v) { return ehData(v) ? v.toDateTime().dias() : v.toDouble(); }

}  // namespace

// Blank values come before all others and equal each other. Numbers and dates compare by value, so
// 9 comes before 10; if either side is something else, both compare as text in the locale's order.
int comparaValores(const rtl::Variant& a, const rtl::Variant& b) {
    const bool nuloA = a.isNullOrEmpty(), nuloB = b.isNullOrEmpty();
    if (nuloA || nuloB) return nuloA == nuloB ? 0 : (nuloA ? -1 : 1);
    if ((a.isNumero() || ehData(a)) && (b.isNumero() || ehData(b))) {
        const double x = chaveNumerica(a), y = chaveNumerica(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::localeAwareCompare(a.toString(), b.toString());
}

// ---- ModeloGrade ----

ModeloGrade::ModeloGrade(bd::TQuery& consulta, QObject* pai) : QAbstractTableModel(pai), consulta_(&consulta) {}

ModeloGrade::~ModeloGrade() = default;

void ModeloGrade::defineColunas(std::vector<ColunaGrade> colunas) {
    beginResetModel();
    colunas_ = std::move(colunas);
    // No column has a field until atualiza looks them up; the old indexes would belong to other
    // columns.
    camposDasColunas_.assign(colunas_.size(), -1);
    endResetModel();
    atualiza();
}

int ModeloGrade::colunaDoCampo(const QString& campo) const {
    for (size_t c = 0; c < colunas_.size(); ++c)
        if (colunas_[c].campo.compare(campo, Qt::CaseInsensitive) == 0) return static_cast<int>(c);
    return -1;
}

void ModeloGrade::agrupaPor(const QString& campo, const QString& titulo) {
    beginResetModel();
    campoGrupo_ = campo;
    const int c = colunaDoCampo(campo);
    // The title given wins, then the title of the field's column, then the field name itself,
    // since a group's field need not be a column.
    tituloGrupo_ = !titulo.isEmpty() ? titulo : (c >= 0 ? colunas_[c].titulo : campo);
    endResetModel();
}

// Gives -1 both for a closed query and for a field it lacks; callers that must tell them apart
// check Active themselves.
int ModeloGrade::indiceCampo(const QString& campo) const {
    if (!consulta_->Active()) return -1;
    const bd::TField* f = consulta_->FindField(campo);
    return f ? f->Index() : -1;
}

void ModeloGrade::atualiza() {
    beginResetModel();
    camposDasColunas_.assign(colunas_.size(), -1);
    QString faltando;
    if (consulta_->Active())
        for (size_t c = 0; c < colunas_.size(); ++c) {
            camposDasColunas_[c] = indiceCampo(colunas_[c].campo);
            if (camposDasColunas_[c] < 0 && faltando.isEmpty()) faltando = colunas_[c].campo;
        }
    endResetModel();
    // Thrown only after the reset has ended, so attached views are not left in the middle of it.
    // The other columns keep their indexes, and the first missing field is the one named.
    if (!faltando.isEmpty()) throw bd::EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(faltando));
}

int ModeloGrade::linhas() const { return consulta_->Active() ? consulta_->RecordCount() : 0; }

rtl::Variant ModeloGrade::valor(int linha, int coluna) const {
    if (coluna < 0 || coluna >= static_cast<int>(camposDasColunas_.size())) return rtl::Variant::Null();
    return consulta_->valorEm(linha, camposDasColunas_[coluna]);
}

// Reaches fields that have no column. In an open query an unknown name is an error here, while the
// overload by column gives Null for a column out of range.
rtl::Variant ModeloGrade::valor(int linha, const QString& campo) const {
    const int indice = indiceCampo(campo);
    if (indice < 0 && consulta_->Active())
        throw bd::EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(campo));
    return consulta_->valorEm(linha, indice);
}

QString ModeloGrade::textoDoValor(const rtl::Variant& v, int coluna) const {
    if (v.isNullOrEmpty()) return {};
    const ColunaGrade& col = colunas_.at(coluna);
    // The column's own format wins over the field's DisplayFormat.
    QString mascara = col.formato;
    if (mascara.isEmpty() && camposDasColunas_[coluna] >= 0)
        mascara = consulta_->Fields(camposDasColunas_[coluna]).DisplayFormat;
    if (ehData(v)) {
        const rtl::TDateTime d = v.toDateTime();
        if (!mascara.isEmpty()) return rtl::FormatDateTime(mascara, d);
        // Without a mask, a date whose time part is zero shows no time.
        return d.hora().dias() == 0.0 ? rtl::DateToStr(d) : rtl::DateTimeToStr(d);
    }
    if (v.isNumero() && !mascara.isEmpty()) {
        // Currency has its own formatter, so the amount does not pass through a double.
        if (v.tipo() == rtl::VarType::Currency) return rtl::FormatCurr(mascara, v.toCurrency());
        return rtl::FormatFloat(mascara, v.toDouble());
    }
    return v.toString();
}

QString ModeloGrade::texto(int linha, int coluna) const { return textoDoValor(valor(linha, coluna), coluna); }

// Writes one field through the query's edit cycle, which leaves the query positioned on that row.
void ModeloGrade::alteraValor(int linha, const QString& campo, const rtl::Variant& novo) {
    bd::TQuery& q = *consulta_;
    // Record numbers start at 1 and model rows at 0, so row 0 is record 1.
    q.SetRecNo(linha + 1);
    q.Edit();
    try {
        q.FieldByName(campo).SetValue(novo);
    } catch (...) {
        // An unknown field or a refused value must not leave the query in edit mode.
        q.Cancel();
        throw;
    }
    q.Post();
    const int c = colunaDoCampo(campo);
    if (c >= 0)
        Q_EMIT dataChanged(index(linha, c), index(linha, c));
    else
        Q_EMIT dataChanged(index(linha, 0), index(linha, columnCount() - 1));
}

// A table has no children, so a valid parent has no rows.
int ModeloGrade::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : linhas(); }

int ModeloGrade::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
}

QVariant ModeloGrade::data(const QModelIndex& indice, int papel) const {
    return ui::semExcecao("ModeloGrade::data", [&]() -> QVariant {
        if (!indice.isValid()) return {};
        const int linha = indice.row(), coluna = indice.column();
        const ColunaGrade& col = colunas_.at(coluna);
        switch (papel) {
            case Qt::DisplayRole: return col.marcacao ? QVariant() : QVariant(texto(linha, coluna));
            case Qt::CheckStateRole:
                if (!col.marcacao) return {};
                // Only the value 1 shows as ticked; 2 shows as unticked.
                return valor(linha, coluna).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
            case Qt::TextAlignmentRole: {
                if (col.marcacao) return QVariant::fromValue(Qt::AlignCenter);
                const rtl::Variant v = valor(linha, coluna);
                const bool aDireita = v.isNumero() && v.tipo() != rtl::VarType::Boolean;
                return QVariant::fromValue(Qt::AlignVCenter | (aDireita ? Qt::AlignRight : Qt::AlignLeft));
            }
            case Qt::ForegroundRole:
                if (corTexto_)
                    if (const QColor cor = corTexto_(*this, linha); cor.isValid()) return cor;
                return {};
            case Qt::BackgroundRole:
                if (corFundo_)
                    if (const QColor cor = corFundo_(*this, linha); cor.isValid()) return cor;
                return {};
            default: return {};
        }
    });
}

QVariant ModeloGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= columnCount()) return {};
    if (papel == Qt::DisplayRole) return colunas_[secao].titulo;
    if (papel == Qt::TextAlignmentRole) return QVariant::fromValue(colunas_[secao].alinhamentoTitulo);
    return {};
}

Qt::ItemFlags ModeloGrade::flags(const QModelIndex& indice) const {
    if (!indice.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (colunas_.at(indice.column()).marcacao) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool ModeloGrade::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
    if (!indice.isValid() || papel != Qt::CheckStateRole || !colunas_.at(indice.column()).marcacao) return false;
    const bool marcado = valor.toInt() == Qt::Checked;
    // A tick is the user's act: an error goes to the guard like a handler's.
    bool feito = false;
    ui::executaHandler([&] {
        alteraValor(indice.row(), colunas_[indice.column()].campo, rtl::Variant(marcado ? 1 : 0));
        feito = true;
    });
    return feito;
}

// ---- VisaoGrade ----

VisaoGrade::VisaoGrade(ModeloGrade& modelo, QObject* pai) : QSortFilterProxyModel(pai), modelo_(&modelo) {
    setSourceModel(&modelo);
    connect(&modelo, &QAbstractItemModel::modelReset, this, [this] {
        // The columns may have changed: filters of columns that are gone go too.
        if (std::erase_if(filtros_, [this](const auto& f) { return f.first >= modelo_->columnCount(); }) > 0)
            Q_EMIT filtrosMudaram();
    });
}

// One filter per column: a new text replaces the old one and an empty text removes it. The header
// is announced as changed because headerData marks filtered columns.
void VisaoGrade::defineFiltro(int coluna, const QString& texto) {
    if (texto.isEmpty())
        filtros_.erase(coluna);
    else
        filtros_[coluna] = texto;
    invalidateFilter();
    Q_EMIT headerDataChanged(Qt::Horizontal, coluna, coluna);
    Q_EMIT filtrosMudaram();
}

void VisaoGrade::limpaFiltros() {
    if (filtros_.empty()) return;
    filtros_.clear();
    invalidateFilter();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
    Q_EMIT filtrosMudaram();
}

QString VisaoGrade::textoFiltro() const {
    QStringList partes;
    for (const auto& [coluna, texto] : filtros_)
        partes << QStringLiteral("%1 = '%2'").arg(modelo_->coluna(coluna).titulo, texto);
    return partes.join(QStringLiteral(" E "));
}

namespace {

// The filter's mark: a small funnel, drawn once.
QIcon iconeFiltro() {
    // Built on the first call, since a QPixmap needs the application object to exist already.
    static const QIcon icone = [] {
        QPixmap p(12, 12);
        p.fill(Qt::transparent);
        QPainter pintor(&p);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(QColor(0x1F, 0x4E, 0x9A));
        pintor.drawPolygon(QPolygonF({{0.5, 1}, {11.5, 1}, {7, 6.5}, {7, 11}, {5, 10}, {5, 6.5}}));
        return QIcon(p);
    }();
    return icone;
}

}  // namespace

QVariant VisaoGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal && filtros_.count(secao)) {
        if (papel == Qt::DecorationRole) return iconeFiltro();
        if (papel == Qt::FontRole) {
            QFont fonte = QSortFilterProxyModel::headerData(secao, orientacao, papel).value<QFont>();
            fonte.setBold(true);
            return fonte;
        }
    }
    return QSortFilterProxyModel::headerData(secao, orientacao, papel);
}

bool VisaoGrade::filterAcceptsRow(int linha, const QModelIndex&) const {
    return ui::semExcecao("VisaoGrade::filterAcceptsRow", [&]() -> bool {
        for (const auto& [coluna, texto] : filtros_)
            if (modelo_->texto(linha, coluna) != texto) return false;
        return true;
    });
}

bool VisaoGrade::lessThan(const QModelIndex& a, const QModelIndex& b) const {
    return ui::semExcecao("VisaoGrade::lessThan", [&]() -> bool {
        const int r = comparaValores(modelo_->valor(a.row(), a.column()), modelo_->valor(b.row(), b.column()));
        // Equal values fall back to the model's row order, so the sort gives the same result each
        // time.
        return r != 0 ? r < 0 : a.row() < b.row();
    });
}

// Gives model rows, not view rows, in the order shown. With grouping, the stable sort keeps the
// view's order inside each group: rows 2, 0, 1 with groups B, A, B become 0, 2, 1.
std::vector<int> VisaoGrade::linhasVisiveis() const {
    std::vector<int> linhas;
    linhas.reserve(static_cast<size_t>(rowCount()));
    for (int r = 0; r < rowCount(); ++r) linhas.push_back(mapToSource(index(r, 0)).row());
    if (!modelo_->campoGrupo().isEmpty()) {
        const QString& campo = modelo_->campoGrupo();
        // Indexed by model row and filled only for visible rows, so the sort does not read the
        // query at each comparison.
        std::vector<rtl::Variant> chaves(static_cast<size_t>(modelo_->linhas()));
        for (int l : linhas) chaves[static_cast<size_t>(l)] = modelo_->valor(l, campo);
        std::stable_sort(linhas.begin(), linhas.end(), [&](int x, int y) {
            return comparaValores(chaves[static_cast<size_t>(x)], chaves[static_cast<size_t>(y)]) < 0;
        });
    }
    return linhas;
}

QString VisaoGrade::textoRodape(int coluna) const {
    const ColunaGrade& col = modelo_->coluna(coluna);
    if (col.resumo == ResumoRodape::Nenhum) return {};
    double total = 0;
    for (int r = 0; r < rowCount(); ++r) {
        const rtl::Variant v = modelo_->valor(mapToSource(index(r, 0)).row(), coluna);
        if (v.isNullOrEmpty()) continue;
        // Blanks are skipped in both cases: over 10, blank and 5 a sum gives 15, and any other
        // kind of summary counts 2.
        total += col.resumo == ResumoRodape::Soma ? v.toDouble() : 1.0;
    }
    return col.formatoResumo.isEmpty() ? rtl::FloatToStr(total) : rtl::FormatFloat(col.formatoResumo, total);
}

void marcaLinhasVisiveis(const VisaoGrade& visao, const QString& campo, Marcacao acao) {
    ModeloGrade& modelo = visao.modelo();
    // The row list is taken before the first write, so a row that a write filters out or moves
    // does not disturb the loop.
    for (int linha : visao.linhasVisiveis()) {
        int novo = 0;
        switch (acao) {
            case Marcacao::Marcar: novo = 1; break;
            case Marcacao::Desmarcar: novo = 0; break;
            case Marcacao::Inverter: {
                const rtl::Variant atual = modelo.valor(linha, campo);
                // Only the number 1 counts as ticked; any other value, such as 0 or 2, becomes 1.
                novo = (atual.isNumero() && atual.toDouble() == 1.0) ? 0 : 1;
                break;
            }
        }
        modelo.alteraValor(linha, campo, rtl::Variant(novo));
    }
}

}  // namespace ui
