/*
 * Runs a lookup whose rows can be ticked and filtered by an active flag, and returns texts from
 * the chosen rows. Open reads parametrosPesquisa, opens the query, finds the flag column, arranges
 * the panels and runs the dialog; showing it starts a first search. Each search rebuilds the SQL
 * from the parameters, and each opening of the query lays the grid out again through
 * QueryAfterOpen. campoAtivo_ ties these steps together: it decides which column is hidden,
 * whether the filter applies and how rows are coloured. It and the parameters are reset when Open
 * ends.
 */
#include "base/janelas/C_PesquisaGlobal5Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/Progresso.h"
#include "ui_C_PesquisaGlobal5Report.h"

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {
const QString SEL = QStringLiteral("SEL");
constexpr int colunasDeDados = 10;
}  // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* dono)
    : TPesquisaBase(dono), ui_(std::make_unique<Ui::TF_PesquisaGlobal5Report>()) {
    ui_->setupUi(this);
    cxGrid1 = ui_->cxGrid1;
    Word_Search = ui_->Word_Search;
    ComboBox1 = ui_->ComboBox1;
    ComboBox2 = ui_->ComboBox2;
    B_Localiza = ui_->B_Localiza;
    Panel1 = ui_->Panel1;
    pnlMultiplasSelecao = ui_->pnlMultiplasSelecao;
    pnlAtivo = ui_->pnlAtivo;
    chkAtivos = ui_->chkAtivos;
    chkInativos = ui_->chkInativos;
    btnSelecionarTodos = ui_->btnSelecionarTodos;
    btnDesmarcarTodos = ui_->btnDesmarcarTodos;
    btnInverterSelecao = ui_->btnInverterSelecao;
    ligaComuns(ui_->B_OK, ui_->B_Cancela, cxGrid1);
    ligaPainel({Word_Search, ComboBox1, ComboBox2, ui_->RadioMaiusculas, ui_->RadioMinusculas, ui_->RadioIdentico});

    // The selected row white on dark blue.
    QPalette cores = cxGrid1->tabela()->palette();
    cores.setColor(QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
    cores.setColor(QPalette::HighlightedText, Qt::white);
    cxGrid1->tabela()->setPalette(cores);

    ui::conecta(Word_Search, &QLineEdit::textChanged, this,
                [this](const QString& t) { B_Localiza->setEnabled(!t.isEmpty()); });
    // Calls the search directly, not through the button, so Enter works even while an empty text
    // keeps B_Localiza disabled.
    ui::conecta(Word_Search, &QLineEdit::returnPressed, this, [this] {
        B_LocalizaClick();
        if (isVisible()) cxGrid1->tabela()->setFocus();
    });
    ui::conecta(B_Localiza, &QToolButton::clicked, this, &TF_PesquisaGlobal5Report::B_LocalizaClick);
    // The boxes are wired to clicked, which setChecked does not emit, so showEvent can preset them
    // without starting extra searches.
    ui::conecta(chkAtivos, &QCheckBox::clicked, this, &TF_PesquisaGlobal5Report::B_LocalizaClick);
    ui::conecta(chkInativos, &QCheckBox::clicked, this, &TF_PesquisaGlobal5Report::B_LocalizaClick);
    ui::conecta(btnSelecionarTodos, &QPushButton::clicked, this, [this] { marcaTodos(ui::Marcacao::Marcar); });
    ui::conecta(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { marcaTodos(ui::Marcacao::Desmarcar); });
    ui::conecta(btnInverterSelecao, &QPushButton::clicked, this, [this] { marcaTodos(ui::Marcacao::Inverter); });
    ui::conecta(cxGrid1, &ui::GradeDados::duploClique, this, &TF_PesquisaGlobal5Report::cxGrid1DblClick);
    restauraPadroes();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

void TF_PesquisaGlobal5Report::restauraPadroes() { parametrosPesquisa = TParametrosPesquisa{}; }

// Reads the SQL afresh on each call, so it is of use only while Open runs, before the parameters
// are reset.
QStringList TF_PesquisaGlobal5Report::linhasBase() const {
    return {QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "), pesquisa::MarcaWhere,
            pesquisa::MarcaOrderBy};
}

bool TF_PesquisaGlobal5Report::colunaOculta(const QString& nome) const {
    return nome.compare(SEL, Qt::CaseInsensitive) == 0 ||
           (!campoAtivo_.isEmpty() && nome.compare(campoAtivo_, Qt::CaseInsensitive) == 0);
}

// Runs on every opening of the query, and once more from Open when the flag column becomes known.
// Hidden columns do not count towards the limit: with 12 visible columns the first 10 are shown,
// plus the tick column if there is one.
void TF_PesquisaGlobal5Report::QueryAfterOpen() {
    std::vector<ui::ColunaGrade> colunas;
    if (parametrosPesquisa.utilizaMultiplasSelecao)
        colunas.push_back({.campo = SEL, .titulo = QString(), .marcacao = true});
    int dados = 0;
    for (const QString& nome : pesquisa::colunasDe(Query)) {
        if (colunaOculta(nome) || dados == colunasDeDados) continue;
        colunas.push_back({.campo = nome, .titulo = nome});
        ++dados;
    }
    cxGrid1->defineConsulta(Query, std::move(colunas));
    // Black rows; red the inactive ones while the active panel is shown.
    cxGrid1->modelo().defineCorTexto([this](const ui::ModeloGrade& m, int linha) {
        // isHidden tells whether the panel itself was hidden, whatever the state of the dialog
        // around it. Only the text "1" counts as active.
        if (campoAtivo_.isEmpty() || pnlAtivo->isHidden()) return QColor(Qt::black);
        return m.valor(linha, campoAtivo_).toString() == QLatin1String("1") ? QColor(Qt::black) : QColor(Qt::red);
    });
    auto* cabecalho = cxGrid1->tabela()->horizontalHeader();
    // Up to three columns share the width; more take their best widths.
    cabecalho->setSectionResizeMode(dados > 3 ? QHeaderView::Interactive : QHeaderView::Stretch);
    // Must come after the call that sets the mode of all sections, which would override it.
    // Section 0 is the tick column, added first above.
    if (parametrosPesquisa.utilizaMultiplasSelecao) cabecalho->setSectionResizeMode(0, QHeaderView::Fixed);
    cxGrid1->atualiza();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    // Its destructor runs on every way out, a throw included, so one caller's parameters never
    // reach the next. Since p refers to the same object, it holds the caller's values until then.
    struct Restaura {
        TF_PesquisaGlobal5Report* f;
        ~Restaura() {
            f->restauraPadroes();
            f->campoAtivo_.clear();
        }
    } restaura{this};

    TParametrosPesquisa& p = parametrosPesquisa;
    Query.Close();
    // The tick lives in memory only; without multiple selection there is none.
    Query.limpaCamposMemoria();
    // Each row starts at 0, that is, unticked.
    if (p.utilizaMultiplasSelecao) Query.declaraCampoMemoria(SEL, bd::TFieldType::ftInteger, rtl::Variant(0));
    // Stays empty during the first opening, because the flag's name can be looked up only among
    // the columns of an open result.
    campoAtivo_.clear();
    reabre(linhasBase());
    QString ativo = p.nomeCampoAtivo;
    // A name given by the caller wins. Otherwise the letters ATIVO anywhere in the SQL, in either
    // case, turn the filter on, and the lookup below then needs a column of that name.
    if (ativo.isEmpty() && pesquisa::maiusculasAZ(p.Sql).contains(QLatin1String("ATIVO")))
        ativo = QStringLiteral("ATIVO");
    if (!ativo.isEmpty()) {
        try {
            campoAtivo_ = pesquisa::colunaDoResultado(colunasResultado(), ativo);
        } catch (...) {
            Query.Close();
            throw;
        }
        // The grid was laid out before campoAtivo_ was set, so it is laid out again to leave the
        // flag column out.
        QueryAfterOpen();
    }

    const bool comPesquisa = p.Style == pgWordSearch;
    Panel1->setVisible(comPesquisa);
    B_Localiza->setVisible(comPesquisa);
    Localizar1->setEnabled(comPesquisa);
    pnlMultiplasSelecao->setVisible(p.utilizaMultiplasSelecao);
    pnlAtivo->setVisible(!campoAtivo_.isEmpty());
    // Hidden columns are skipped before the default is applied, so DefaultField counts visible
    // columns only. With ATIVO, CODIGO and NOME, and ATIVO as the flag, a DefaultField of 2
    // becomes index 1 and selects NOME.
    ComboBox1->clear();
    for (const QString& c : colunasResultado())
        if (!colunaOculta(c)) ComboBox1->addItem(c);
    ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
    ComboBox2->setCurrentIndex(p.DefaultOperator.toInt() - 1);

    std::optional<QStringList> resultado;
    if (exec() == QDialog::Accepted && Query.Active() && !Query.IsEmpty()) {
        QStringList textos;
        // With 5 rows, the second and fourth ticked and ResultField 1, this gives two texts from
        // the second column. With no row ticked the list is empty but still present, unlike the
        // nullopt of a cancel. A single row takes the other branch, ticked or not.
        if (p.utilizaMultiplasSelecao && Query.RecordCount() != 1) {
            const int coluna = p.ResultField.toInt();
            for (int l = 0; l < Query.RecordCount(); ++l)
                if (Query.valorEm(l, Query.FieldByName(SEL).Index()).toInt() == 1)
                    textos << Query.valorEm(l, coluna).toString();
        } else {
            for (int c = 0; c < Query.FieldCount(); ++c) textos << Query.Fields(c).AsString();
        }
        resultado = textos;
    }
    Query.Close();
    return resultado;
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* evento) {
    TPesquisaBase::showEvent(evento);
    // Every showing goes back to active rows only and lists them at once; the boxes are set first
    // because the search reads them.
    ui::executaHandler([this] {
        chkAtivos->setChecked(true);
        chkInativos->setChecked(false);
        B_LocalizaClick();
        if (isVisible() && Word_Search->isVisible()) Word_Search->setFocus();
    });
}

void TF_PesquisaGlobal5Report::Pesquisar1Click() { B_LocalizaClick(); }

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    QString situacao;
    if (!campoAtivo_.isEmpty()) {
        if (!chkAtivos->isChecked() && !chkInativos->isChecked()) {
            ui::dialogos().informacao(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
            return;
        }
        // With both boxes ticked no test is added, as rows of either kind are wanted.
        if (chkAtivos->isChecked() != chkInativos->isChecked())
            situacao = QStringLiteral(" AND ") + pesquisa::aspas(campoAtivo_) +
                       (chkAtivos->isChecked() ? QStringLiteral(" = 1 ") : QStringLiteral(" = 0 "));
    }
    ui::CursorAmpulheta ampulheta;
    QString condicao;
    // situacao starts with AND, so it needs a condition in front: the panel's, or one that is
    // always true. With no search panel and only the inactive box ticked, the result is WHERE 1 =
    // 1 AND the flag column = 0. With both ticked and no panel, the condition stays empty.
    if (parametrosPesquisa.Style == pgWordSearch && ComboBox1->count() > 0)
        condicao = condicaoDoPainel() + situacao;
    else if (!situacao.isEmpty())
        condicao = QStringLiteral("WHERE 1 = 1") + situacao;
    // Starts from the base lines, not the query's present ones, so nothing of the previous search
    // remains.
    reabre(pesquisa::trocaCondicao(linhasBase(), condicao));
    if (Query.RecordCount() == 1) B_OK->click();
}

void TF_PesquisaGlobal5Report::marcaTodos(ui::Marcacao acao) {
    if (!Query.Active() || Query.IsEmpty()) return;
    // The current row is noted before the marking and restored after it, so the user keeps their
    // place in the grid.
    const int atual = Query.RecNo();
    ui::marcaLinhasVisiveis(cxGrid1->visao(), SEL, acao);
    Query.SetRecNo(atual);
    cxGrid1->seguePosicaoDaConsulta();
}

void TF_PesquisaGlobal5Report::cxGrid1DblClick() {
    // Open collects only rows whose SEL is 1, so the double-clicked row is ticked before
    // confirming. RecNo counts from 1 and the model from 0: record 3 is row 2.
    if (parametrosPesquisa.utilizaMultiplasSelecao && Query.Active() && !Query.IsEmpty())
        cxGrid1->modelo().alteraValor(Query.RecNo() - 1, SEL, rtl::Variant(1));
    B_OK->click();
}
