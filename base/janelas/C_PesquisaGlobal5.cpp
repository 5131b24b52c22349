/*
 * Lets the user pick one row of a SELECT's result and returns one value from it. Open wraps and
 * runs the query, prepares the search panel and then waits in the base's escolheLinha until the
 * dialog closes. Meanwhile a search replaces the condition and a title click the ordering, each by
 * rerunning the text held in the shared Query. Enter, the menu and F3 click B_Localiza, and a
 * double click clicks B_OK, so each runs the same slot as the button.
 */
#include "base/janelas/C_PesquisaGlobal5.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/Progresso.h"
#include "ui_C_PesquisaGlobal5.h"

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* dono)
    : TPesquisaBase(dono), ui_(std::make_unique<Ui::TF_PesquisaGlobal5>()) {
    ui_->setupUi(this);
    DBGrid1 = ui_->DBGrid1;
    Word_Search = ui_->Word_Search;
    ComboBox1 = ui_->ComboBox1;
    ComboBox2 = ui_->ComboBox2;
    B_Localiza = ui_->B_Localiza;
    B_Tabela = ui_->B_Tabela;
    Panel1 = ui_->Panel1;
    ligaComuns(ui_->B_OK, ui_->B_Cancela, DBGrid1);
    ligaPainel({Word_Search, ComboBox1, ComboBox2, ui_->RadioMaiusculas, ui_->RadioMinusculas, ui_->RadioIdentico});

    PopupMenu2 = new QMenu(this);
    Localizar2 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar2->setShortcut(Qt::Key_Return);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::conecta(Word_Search, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& onde) { PopupMenu2->popup(Word_Search->mapToGlobal(onde)); });
    // Word_SearchKeyDown: Enter in the search text searches.
    ui::conecta(Word_Search, &QLineEdit::returnPressed, this, &TF_PesquisaGlobal5::Localizar1Click);
    ui::conecta(Localizar2, &QAction::triggered, this, &TF_PesquisaGlobal5::Localizar1Click);
    ui::conecta(Word_Search, &QLineEdit::textChanged, this, &TF_PesquisaGlobal5::Word_SearchChange);
    ui::conecta(B_Localiza, &QToolButton::clicked, this, &TF_PesquisaGlobal5::B_LocalizaClick);
    ui::conecta(DBGrid1, &ui::GradeDados::duploClique, this, &TF_PesquisaGlobal5::DBGrid1DblClick);
    ui::conecta(DBGrid1, &ui::GradeDados::tituloClicado, this, &TF_PesquisaGlobal5::DBGrid1TitleClick);
}

// Defaulted here because unique_ptr needs the complete Ui type to delete it, and the header only
// forward-declares that type.
TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

bool TF_PesquisaGlobal5::colunaOculta(const QString& nome) const {
    return nome.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0;
}

rtl::Variant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                      pgStyle Style, const QString& OrderField) {
    Query.Close();
    // Always wrapped, so searches and orderings name the result's columns.
    QStringList linhas{QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") T"), pesquisa::MarcaWhere,
                       pesquisa::MarcaOrderBy};
    const QString ordem = OrderField.trimmed();
    if (!ordem.isEmpty()) linhas << QStringLiteral("ORDER BY ") + pesquisa::aspas(ordem);
    reabre(linhas);
    // The result's columns are known only once the query is open, so the name is checked now; if
    // that throws, the query is closed before the error goes on to the caller.
    if (!ordem.isEmpty()) {
        try {
            pesquisa::colunaDoResultado(colunasResultado(), ordem);
        } catch (...) {
            Query.Close();
            throw;
        }
    }
    // Stored before the dialog runs, because FormShow reads it to choose which control gets the
    // focus.
    estilo_ = Style;
    // Fills the column list from the open result, so it must follow reabre; the last argument
    // leaves ROWID out.
    aplicaEstilo(Style, Panel1, B_Localiza, DefaultField, DefaultOperator, true);
    return escolheLinha(ResultField);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* evento) {
    TPesquisaBase::showEvent(evento);
    ui::executaHandler([this] { FormShow(); });
}

void TF_PesquisaGlobal5::FormShow() {
    if (estilo_ == pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->tabela()->setFocus();
    }
}

// A disabled button ignores click(), so once the text is emptied neither Enter, the menu nor F3
// starts a search.
void TF_PesquisaGlobal5::Word_SearchChange(const QString& texto) { B_Localiza->setEnabled(!texto.isEmpty()); }

void TF_PesquisaGlobal5::Pesquisar1Click() { B_Localiza->click(); }

void TF_PesquisaGlobal5::Localizar1Click() {
    B_Localiza->click();
    // A search that found one row has already confirmed and hidden the dialog.
    if (isVisible()) DBGrid1->tabela()->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1DblClick() { B_OK->click(); }

void TF_PesquisaGlobal5::B_LocalizaClick() {
    ui::CursorAmpulheta ampulheta;
    // This also stores the value that reabre binds, so it must run first. The query's present
    // lines are the starting point, which carries over an ordering chosen earlier.
    const QString condicao = condicaoDoPainel();
    reabre(pesquisa::trocaCondicao(linhasDaConsulta(), condicao));
    // A search that finds one row picks it at once.
    if (Query.RecordCount() == 1) B_OK->click();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int coluna) { ordenaPelaColuna(coluna); }
