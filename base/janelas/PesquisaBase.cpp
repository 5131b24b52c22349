/*
 * Holds what the lookup dialogs share: the query, the confirm and cancel actions, the search
 * condition and the reopening of the SQL. A derived constructor must call ligaComuns, and
 * ligaPainel if it searches, before anything is opened. From then on each reabre sets the text,
 * binds the value and opens the query, whose AfterOpen refreshes colunas_ and calls the virtual
 * QueryAfterOpen to lay out the grid. Searching and sorting both end in reabre, and escolheLinha
 * runs the dialog and reads the chosen value before closing the query.
 */
#include "base/janelas/PesquisaBase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Aplicacao.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/Progresso.h"

TPesquisaBase::TPesquisaBase(QWidget* dono) : QDialog(dono ? dono : ui::janelaDoModulo()) {
    Query.SetDatabaseName(bd::nomeBancoModulo());
    PopupMenu1 = new QMenu(this);
    Localizar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Localizar1->setShortcut(Qt::Key_F3);
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setShortcut(Qt::Key_Return);
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setShortcut(Qt::Key_Escape);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    OK1->setObjectName(QStringLiteral("OK1"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Localizar1->setShortcutContext(Qt::WindowShortcut);
    Cancela1->setShortcutContext(Qt::WindowShortcut);
    // Adding the actions to the dialog makes F3 and Escape work while the popup menu is closed.
    // OK1 is left out on purpose: ligaComuns gives it to the grid alone.
    addAction(Localizar1);
    addAction(Cancela1);
    // Pesquisar1Click is virtual, so F3 reaches the derived dialog's own search.
    ui::conecta(Localizar1, &QAction::triggered, this, &TPesquisaBase::Pesquisar1Click);
    ui::conecta(OK1, &QAction::triggered, this, &TPesquisaBase::OK1Click);
    ui::conecta(Cancela1, &QAction::triggered, this, &TPesquisaBase::Cancela1Click);
}

TPesquisaBase::~TPesquisaBase() {
    // Both handlers capture this and use the grid, so they are dropped before the query could
    // close during destruction and call into a dialog partly gone.
    Query.AfterOpen = nullptr;
    Query.AfterClose = nullptr;
}

void TPesquisaBase::ligaComuns(QToolButton* ok, QToolButton* cancela, ui::GradeDados* grade) {
    B_OK = ok;
    B_Cancela = cancela;
    grade_ = grade;
    ui::conecta(B_OK, &QToolButton::clicked, this, &TPesquisaBase::B_OKClick);
    ui::conecta(B_Cancela, &QToolButton::clicked, this, &TPesquisaBase::B_CancelaClick);
    // Enter confirms only from the grid, so the search text keeps its own Enter.
    OK1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grade_->tabela()->addAction(OK1);
    grade_->tabela()->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::conecta(grade_->tabela(), &QWidget::customContextMenuRequested, this,
                [this](const QPoint& onde) { PopupMenu1->popup(grade_->tabela()->viewport()->mapToGlobal(onde)); });
    grade_->permiteOrdenar(false);
    grade_->permiteFiltrar(false);
    // colunas_ is refreshed before the virtual call, because QueryAfterOpen and colunaOculta work
    // on the columns of the result just opened.
    Query.AfterOpen = [this](bd::TQuery&) {
        colunas_ = pesquisa::colunasDe(Query);
        QueryAfterOpen();
    };
    Query.AfterClose = [this](bd::TQuery&) { grade_->atualiza(); };
    grade_->defineConsulta(Query, {});
}

void TPesquisaBase::B_OKClick() { done(QDialog::Accepted); }
void TPesquisaBase::B_CancelaClick() { done(QDialog::Rejected); }
void TPesquisaBase::OK1Click() { B_OK->click(); }
void TPesquisaBase::Cancela1Click() { B_Cancela->click(); }

bool TPesquisaBase::colunaOculta(const QString&) const { return false; }

void TPesquisaBase::QueryAfterOpen() {
    std::vector<ui::ColunaGrade> colunas;
    for (const QString& nome : colunas_) colunas.push_back({.campo = nome, .titulo = nome});
    grade_->defineConsulta(Query, std::move(colunas));
    // Columns are hidden, not left out, so a grid position still matches its place in colunas_;
    // ordenaPelaColuna relies on this when it uses a title's position as a field index.
    for (int c = 0; c < static_cast<int>(colunas_.size()); ++c)
        grade_->tabela()->setColumnHidden(c, colunaOculta(colunas_[c]));
    grade_->atualiza();
}

// Upper case is the rule when neither of the other buttons is checked or the panel has none.
pesquisa::RegraCaixa TPesquisaBase::regraCaixa() const {
    if (painel_.minusculas && painel_.minusculas->isChecked()) return pesquisa::RegraCaixa::Minusculas;
    if (painel_.identico && painel_.identico->isChecked()) return pesquisa::RegraCaixa::Identico;
    return pesquisa::RegraCaixa::Maiusculas;
}

void TPesquisaBase::preencheListaDeColunas(int padrao, bool semRowid) {
    painel_.colunas->clear();
    painel_.colunas->addItems(colunas_);
    // The default is set while ROWID is still listed, so it counts every column of the result.
    // With ROWID, CODIGO and NOME, a default of 2 selects CODIGO, which stays selected when ROWID
    // goes and it moves to index 0. A default of 0 selects nothing.
    painel_.colunas->setCurrentIndex(padrao - 1);
    if (semRowid)
        for (int i = painel_.colunas->count() - 1; i >= 0; --i)
            if (painel_.colunas->itemText(i).compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0)
                painel_.colunas->removeItem(i);
}

QString TPesquisaBase::condicaoDoPainel() {
    const QString coluna = pesquisa::colunaDoResultado(colunas_, painel_.colunas->currentText());
    const pesquisa::RegraCaixa regra = regraCaixa();
    const pesquisa::Predicado p =
        pesquisa::predicado(painel_.operadores->currentText(), pesquisa::valorPelaRegra(painel_.texto->text(), regra));
    // Kept in a member because the SQL carries only a parameter; reabre binds it now and again
    // when a later sort reruns the same condition.
    valorPesquisa_ = p.valor;
    return QStringLiteral("WHERE ") + pesquisa::expressaoColuna(coluna, regra) + u' ' + p.sql;
}

QStringList TPesquisaBase::linhasDaConsulta() const {
    QStringList linhas;
    for (int i = 0; i < Query.SQL().Count(); ++i) linhas << Query.SQL()[i];
    return linhas;
}

void TPesquisaBase::reabre(const QStringList& linhas) {
    Query.Close();
    // The search value always travels bound, never inside the text.
    Query.SQL().SetText(linhas.join(u'\n'));
    // A text without the parameter, such as a first opening with no condition, is opened with
    // nothing bound.
    if (bd::TParam* p = Query.Params().FindParam(pesquisa::ParametroValor)) p->SetAsString(valorPesquisa_);
    Query.Open();
}

void TPesquisaBase::ordenaPelaColuna(int coluna) {
    if (!Query.Active() || coluna < 0 || coluna >= Query.FieldCount()) return;
    ui::CursorAmpulheta ampulheta;
    const QString campo = pesquisa::colunaDoResultado(colunas_, Query.Fields(coluna).FieldName());
    reabre(pesquisa::trocaOrdem(linhasDaConsulta(), QStringLiteral("ORDER BY ") + pesquisa::aspas(campo)));
}

void TPesquisaBase::aplicaEstilo(pgStyle estilo, QWidget* painel, QWidget* botao, int DefaultField, int DefaultOperator,
                                 bool semRowid) {
    const bool comPesquisa = estilo == pgWordSearch;
    botao->setVisible(comPesquisa);
    painel->setVisible(comPesquisa);
    Localizar1->setEnabled(comPesquisa);
    // Without a search the lists keep their old contents, as the panel that shows them is hidden.
    if (!comPesquisa) return;
    preencheListaDeColunas(DefaultField, semRowid);
    painel_.operadores->setCurrentIndex(DefaultOperator - 1);
}

rtl::Variant TPesquisaBase::escolheLinha(int ResultField) {
    // The position counts from 1 and can be checked only on an open query, which is closed before
    // the throw.
    if (ResultField < 1 || ResultField > Query.FieldCount()) {
        Query.Close();
        throw rtl::Exception(QStringLiteral("Coluna de resultado inválida: %1.").arg(ResultField));
    }
    rtl::Variant resultado = rtl::Variant::Null();
    // The value is read before Close, while the chosen row is still available. Cancelling, or
    // confirming an empty result, leaves Null.
    if (exec() == QDialog::Accepted && Query.Active() && !Query.IsEmpty())
        resultado = Query.Fields(ResultField - 1).AsVariant();
    Query.Close();
    return resultado;
}
