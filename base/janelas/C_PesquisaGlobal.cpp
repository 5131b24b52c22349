#include "base/janelas/C_PesquisaGlobal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/Progresso.h"
#include "ui_C_PesquisaGlobal.h"

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* dono)
    : TPesquisaBase(dono), ui_(std::make_unique<Ui::TF_PesquisaGlobal>()) {
    ui_->setupUi(this);
    DBGrid1 = ui_->DBGrid1;
    Panel1 = ui_->Panel1;
    Edit_Pesquisa = ui_->Edit_Pesquisa;
    B_Pesquisar = ui_->B_Pesquisar;
    RB_Conteudo = ui_->RB_Conteudo;
    RB_Iniciado = ui_->RB_Iniciado;
    RB_Finalizado = ui_->RB_Finalizado;
    ligaComuns(ui_->B_OK, ui_->B_Cancela, DBGrid1);
    Localizar1->setText(QStringLiteral("&Pesquisar"));
    B_Pesquisar->setAutoDefault(false);
    ui::conecta(B_Pesquisar, &QPushButton::clicked, this, &TF_PesquisaGlobal::Pesquisar1Click);
    ui::conecta(Edit_Pesquisa, &QLineEdit::returnPressed, this, &TF_PesquisaGlobal::Pesquisar2Click);
    ui::conecta(DBGrid1, &ui::GradeDados::duploClique, this, [this] { B_OK->click(); });
    ui::conecta(DBGrid1, &ui::GradeDados::tituloClicado, this, &TF_PesquisaGlobal::DBGrid1TitleClick);
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

void TF_PesquisaGlobal::showEvent(QShowEvent* evento) {
    TPesquisaBase::showEvent(evento);
    ui::executaHandler([this] {
        Localizar1->setEnabled(WordSearch);
        Edit_Pesquisa->clear();
        Panel1->setVisible(WordSearch);
        if (WordSearch) {
            Edit_Pesquisa->setFocus();
            if (bd::TParam* p = Query.Params().FindParam(QStringLiteral("WordSearch")))
                p->SetAsString(valorWordSearch());
        }
        Query.Close();
        Query.Open();
    });
}

rtl::Variant TF_PesquisaGlobal::Open() {
    rtl::Variant resultado = rtl::Variant::Null();
    Results.clear();
    if (exec() == QDialog::Accepted && Query.Active() && !Query.IsEmpty()) {
        for (int i = 0; i < Query.FieldCount(); ++i) Results.push_back(Query.Fields(i).AsVariant());
        if (ResultField >= 1 && ResultField <= Query.FieldCount()) resultado = Results[size_t(ResultField - 1)];
    }
    Query.Close();
    return resultado;
}

rtl::Variant TF_PesquisaGlobal::GetResults(int index) const {
    if (index < 1 || index > static_cast<int>(Results.size())) return rtl::Variant::Null();
    return Results[size_t(index - 1)];
}

QString TF_PesquisaGlobal::valorWordSearch() const {
    const QString texto = pesquisa::maiusculasAZ(Edit_Pesquisa->text()).trimmed();
    if (RB_Iniciado->isChecked()) return texto + u'%';
    if (RB_Finalizado->isChecked()) return u'%' + texto;
    return u'%' + texto + u'%';
}

void TF_PesquisaGlobal::Pesquisar1Click() {
    Query.Close();
    Query.ParamByName(QStringLiteral("WordSearch")).SetAsString(valorWordSearch());
    Query.Open();
}

void TF_PesquisaGlobal::Pesquisar2Click() {
    Pesquisar1Click();
    DBGrid1->tabela()->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int coluna) {
    if (!Query.Active() || coluna < 0 || coluna >= Query.FieldCount()) return;
    OrdenaDBGrid(Query, Query.Fields(coluna).FieldName());
}

void OrdenaDBGrid(bd::TQuery& Query, const QString& campo) {
    ui::CursorAmpulheta ampulheta;
    const QString antigo = Query.SQL().Text();
    QString texto = antigo;
    if (texto.endsWith(u'\n')) texto.chop(1);
    const QString minusculo = texto.toLower();
    const qsizetype posWhere = minusculo.indexOf(QLatin1String("where"));
    const qsizetype posOrder = minusculo.indexOf(QLatin1String("order by"));
    const qsizetype fimAntes = posWhere >= 0 ? posWhere : (posOrder >= 0 ? posOrder : texto.size());
    const QString antes = texto.left(fimAntes);
    QString condicao;
    if (posWhere >= 0) {
        const qsizetype fim = posOrder > posWhere ? posOrder : texto.size();
        condicao = texto.mid(posWhere + 5, fim - posWhere - 5).trimmed();
    }
    const QString ordemAntiga = posOrder >= 0 ? texto.mid(posOrder + 8).trimmed() : QString();

    const QString nome = pesquisa::aspas(campo);
    QString novo = antes;
    if (posWhere >= 0) novo += QStringLiteral(" where ") + condicao;
    if (ordemAntiga != nome) {
        const QString ascendente = QStringLiteral(" order by ") + nome + QStringLiteral(" ASC /* ORDER ASC */");
        novo += antigo.contains(ascendente)
                    ? QStringLiteral(" order by ") + nome + QStringLiteral(" DESC /* ORDER DESC */")
                    : ascendente;
    }
    std::vector<rtl::Variant> valores;
    for (int i = 0; i < Query.ParamCount(); ++i) valores.push_back(Query.Params()[i].Value());
    QStringList nomes;
    for (int i = 0; i < Query.ParamCount(); ++i) nomes << Query.Params()[i].Name();
    auto poeParametros = [&] {
        for (qsizetype i = 0; i < nomes.size(); ++i)
            if (bd::TParam* p = Query.Params().FindParam(nomes[i])) p->SetValue(valores[size_t(i)]);
    };
    try {
        // Only a column of the result may reach the text.
        pesquisa::colunaDoResultado(pesquisa::colunasDe(Query), campo);
        Query.Close();
        Query.SQL().SetText(novo);
        poeParametros();
        Query.Open();
    } catch (const std::exception&) {
        ui::dialogos().erro(QStringLiteral("Erro no filtro!"));
        Query.Close();
        Query.SQL().SetText(antigo);
        poeParametros();
        Query.Open();
        rtl::Abort();
    }
}
