#include "base/janelas/C_PesquisaGlobal2.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/Progresso.h"
#include "ui_C_PesquisaGlobal2.h"

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* dono)
    : TPesquisaBase(dono), ui_(std::make_unique<Ui::TF_PesquisaGlobal2>()) {
    ui_->setupUi(this);
    DBGrid1 = ui_->DBGrid1;
    Word_Search = ui_->Word_Search;
    ComboBox1 = ui_->ComboBox1;
    ComboBox2 = ui_->ComboBox2;
    B_Pesquisa = ui_->B_Pesquisa;
    Panel1 = ui_->Panel1;
    ligaComuns(ui_->B_OK, ui_->B_Cancela, DBGrid1);
    ligaPainel({Word_Search, ComboBox1, ComboBox2, ui_->RadioMaiusculas, ui_->RadioMinusculas, ui_->RadioIdentico});
    ui::conecta(B_Pesquisa, &QToolButton::clicked, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    ui::conecta(Word_Search, &QLineEdit::returnPressed, this, [this] {
        B_Pesquisa->click();
        DBGrid1->tabela()->setFocus();
    });
    ui::conecta(DBGrid1, &ui::GradeDados::duploClique, this, [this] { B_OK->click(); });
    ui::conecta(DBGrid1, &ui::GradeDados::tituloClicado, this, &TF_PesquisaGlobal2::DBGrid1TitleClick);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

rtl::Variant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                      pgStyle Style) {
    Query.Close();
    reabre(
        {QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") T"), pesquisa::MarcaWhere, pesquisa::MarcaOrderBy});
    estilo_ = Style;
    aplicaEstilo(Style, Panel1, B_Pesquisa, DefaultField, DefaultOperator, false);
    return escolheLinha(ResultField);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* evento) {
    TPesquisaBase::showEvent(evento);
    ui::executaHandler([this] {
        if (estilo_ == pgWordSearch && Word_Search->isVisible() && Word_Search->isEnabled())
            Word_Search->setFocus();
        else
            DBGrid1->tabela()->setFocus();
    });
}

void TF_PesquisaGlobal2::Pesquisar1Click() { B_Pesquisa->click(); }

void TF_PesquisaGlobal2::B_PesquisaClick() {
    ui::CursorAmpulheta ampulheta;
    const QString condicao = condicaoDoPainel();
    reabre(pesquisa::trocaCondicao(linhasDaConsulta(), condicao));
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int coluna) { ordenaPelaColuna(coluna); }
