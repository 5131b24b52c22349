#include "base/janelas/U_CEP.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include "base/janelas/C_Global_Form5.h"
#include "plataforma/ui/Aplicacao.h"
#include "plataforma/ui/Guarda.h"
#include "ui_U_CEP.h"

TF_CEP::TF_CEP(QWidget* dono)
    : QDialog(dono ? dono : ui::janelaDoModulo()), Dados(busca_.Dados), ui_(std::make_unique<Ui::TF_CEP>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    edtMunic = ui_->edtMunic;
    edtUf = ui_->edtUf;
    edtEnd = ui_->edtEnd;
    edtBairro = ui_->edtBairro;
    spnLimite = ui_->spnLimite;
    B_OK = ui_->B_OK;
    B_Cancela = ui_->B_Cancela;
    B_Localiza = ui_->B_Localiza;
    cxGrid1DBTableView1 = ui_->cxGrid1DBTableView1;
    Pesquisar1 = ui_->Pesquisar1;
    OK1 = ui_->OK1;
    Cancela1 = ui_->Cancela1;
    for (QLineEdit* campo : {edtMunic, edtUf, edtEnd, edtBairro}) forcaCaixa(campo, true);

    CDS = new QStandardItemModel(this);
    recriaCDS();
    cxGrid1DBTableView1->setModel(CDS);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(20);
    const int larguras[] = {80, 220, 140, 170, 40};
    for (int i = 0; i < 5; ++i) cxGrid1DBTableView1->setColumnWidth(i, larguras[i]);
    cxGrid1DBTableView1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    // The grid's menu: F3 searches from anywhere in the form, Enter confirms
    // in the grid (in the search fields it stays theirs), Esc cancels.
    cxGrid1DBTableView1->addAction(Pesquisar1);
    cxGrid1DBTableView1->addAction(OK1);
    cxGrid1DBTableView1->addAction(Cancela1);
    addAction(Pesquisar1);
    addAction(Cancela1);
    Pesquisar1->setShortcutContext(Qt::WindowShortcut);
    Cancela1->setShortcutContext(Qt::WindowShortcut);
    OK1->setShortcutContext(Qt::WidgetShortcut);

    ui::conecta(B_OK, &QToolButton::clicked, this, &TF_CEP::B_OKClick);
    ui::conecta(B_Cancela, &QToolButton::clicked, this, &TF_CEP::B_CancelaClick);
    ui::conecta(B_Localiza, &QToolButton::clicked, this, &TF_CEP::B_LocalizaClick);
    ui::conecta(cxGrid1DBTableView1, &QTableView::doubleClicked, this, &TF_CEP::cxGrid1DBTableView1DblClick);
    ui::conecta(OK1, &QAction::triggered, this, &TF_CEP::OK1Click);
    ui::conecta(Cancela1, &QAction::triggered, this, &TF_CEP::Cancela1Click);
    ui::conecta(Pesquisar1, &QAction::triggered, this, &TF_CEP::Pesquisar1Click);
}

TF_CEP::~TF_CEP() = default;

int TF_CEP::Consulta(const QString& pCEP) { return busca_.Consulta(pCEP); }

int TF_CEP::Pesquisa() {
    if (exec() != QDialog::Accepted) return -2;
    const QModelIndex atual = cxGrid1DBTableView1->currentIndex();
    const QString cep = atual.isValid() ? CDS->index(atual.row(), 0).data().toString() : QString();
    return Consulta(cep);
}

void TF_CEP::Inicializa() { busca_.Inicializa(); }

void TF_CEP::SincronizaTabelas() { busca_.SincronizaTabelas(); }

// Emptied with its fields kept, so the grid keeps its columns.
void TF_CEP::recriaCDS() {
    CDS->removeRows(0, CDS->rowCount());
    CDS->setColumnCount(5);
    const char* titulos[] = {"CEP", "Endereco", "Bairro", "Municipio", "UF"};
    for (int i = 0; i < 5; ++i) CDS->setHeaderData(i, Qt::Horizontal, QString::fromLatin1(titulos[i]));
}

void TF_CEP::B_LocalizaClick() {
    const std::vector<LinhaCep> linhas = busca_.localizaEnderecos(edtEnd->text(), edtBairro->text(), edtMunic->text(),
                                                                  edtUf->text(), spnLimite->value());
    recriaCDS();
    // The service's texts as plain text, cut to the table's field sizes.
    for (const LinhaCep& l : linhas) {
        QList<QStandardItem*> linha;
        const QString valores[] = {l.Cep.left(20), l.Endereco.left(100), l.Bairro.left(100), l.Municipio.left(100),
                                   l.Uf.left(20)};
        for (const QString& v : valores) {
            auto* item = new QStandardItem(v);
            item->setEditable(false);
            linha << item;
        }
        CDS->appendRow(linha);
    }
    if (CDS->rowCount() > 0) cxGrid1DBTableView1->setCurrentIndex(CDS->index(0, 0));
    cxGrid1DBTableView1->setFocus();
}

void TF_CEP::B_OKClick() { done(QDialog::Accepted); }

void TF_CEP::B_CancelaClick() { done(QDialog::Rejected); }

void TF_CEP::cxGrid1DBTableView1DblClick() { B_OK->click(); }

void TF_CEP::OK1Click() { B_OK->click(); }

void TF_CEP::Cancela1Click() { B_Cancela->click(); }

void TF_CEP::Pesquisar1Click() { B_Localiza->click(); }

void TF_CEP::showEvent(QShowEvent* evento) {
    if (!jaMostrado_) {
        jaMostrado_ = true;
        centraNaTela(this);
    }
    QDialog::showEvent(evento);
}
