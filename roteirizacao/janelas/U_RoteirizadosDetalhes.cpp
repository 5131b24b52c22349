/*
 * Shows the romaneios of one imported return with their orders beneath, and switches cross-docking
 * for them. Both queries take the return's id from the current row of dsrRetorno at the moment
 * they open, so they must be reopened to follow it, which FormShow does. The constructor sets SQL,
 * hooks and grid before that. A ticked box or a mass button ends in LigaCrossDocking or
 * DesligaCrossDocking, which store the change and reopen the orders.
 */
#include "roteirizacao/janelas/U_RoteirizadosDetalhes.h"

#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeMestreDetalhe.h"
#include "plataforma/ui/Guarda.h"
#include "roteirizacao/CrossDocking.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "ui_U_RoteirizadosDetalhes.h"

TF_RoteirizadosDetalhes* F_RoteirizadosDetalhes = nullptr;

using roteirizacao::MarcacaoEmMassa;

namespace {

const QString CROSS_DOCKING = QStringLiteral("CROSS_DOCKING");
const QString ID_RAVEX = QStringLiteral("ID_INTEGRACAO_RAVEX");
const QString ID_RETORNO = QStringLiteral("id_retorno_roteirizador");
constexpr int LAYOUT_REST = 4;

// Titles are read as UTF-8 because they carry accents, as in "Data Saída"; field names and formats
// are plain Latin-1.
ui::ColunaGrade coluna(const char* campo, const char* titulo, int largura, const char* formato = "") {
    ui::ColunaGrade c;
    c.campo = QString::fromLatin1(campo);
    c.titulo = QString::fromUtf8(titulo);
    c.largura = largura;
    c.formato = QString::fromLatin1(formato);
    return c;
}

// A column of the routing window's settings row (the window that owns the
// form, else the open one); Null without one.
rtl::Variant parametro(const QWidget& form, const QString& nome) {
    // The cast gives null both without a parent and with a parent of another class, and either
    // case falls back to the global window.
    const auto* roteirizacao = qobject_cast<const TF_IntegracaoPedidosRoteirizacao*>(form.parentWidget());
    if (!roteirizacao) roteirizacao = F_IntegracaoPedidosRoteirizacao;
    if (!roteirizacao) return rtl::Variant::Null();
    const bd::TQuery& q = roteirizacao->Q_Parametros;
    const bd::TField* f = q.Active() && !q.IsEmpty() ? q.FindField(nome) : nullptr;
    return f ? f->AsVariant() : rtl::Variant::Null();
}

}  // namespace

TF_RoteirizadosDetalhes::TF_RoteirizadosDetalhes(QWidget* dono)
    : TF_Single_Form5(dono), ui_(std::make_unique<Ui::TF_RoteirizadosDetalhes>()) {
    auto& f = *ui_;
    f.setupUi(this);
    // Copied only after setupUi, which creates these widgets.
    cxGridPedidos = f.cxGridPedidos;
    pnlBotoesSelecao = f.pnlBotoesSelecao;
    lblRetorno = f.lblRetorno;
    f.b_SelecionarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    f.b_DesmarcarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    f.b_InverterSelecao->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    colocaNoConteudo(f.pnlPrincipal);
    setWindowState(windowState() | Qt::WindowMaximized);

    for (bd::TQuery* q : {&qryRomaneios, &qryPedidos}) q->SetDatabaseName(bd::nomeBancoModulo());
    qryRomaneios.SQL().SetText(roteirizacao::sqlRomaneiosDoRetorno());
    qryPedidos.SQL().SetText(roteirizacao::sqlPedidosDoRetorno());
    // The tick lives in the form; the database changes only through the switches.
    qryRomaneios.declaraCampoMemoria(CROSS_DOCKING, bd::TFieldType::ftInteger, rtl::Variant(0));
    // The id is filled in just before each Open, so a Close and Open is all it takes to move to
    // another return.
    qryRomaneios.BeforeOpen = [this](bd::TQuery&) { qryRomaneiosBeforeOpen(); };
    qryPedidos.BeforeOpen = [this](bd::TQuery&) { qryPedidosBeforeOpen(); };
    // Master and detail refresh apart, so reopening the orders alone leaves the romaneio rows in
    // place.
    qryRomaneios.AfterOpen = qryRomaneios.AfterClose = [this](bd::TQuery&) { cxGridPedidos->atualizaMestre(); };
    qryPedidos.AfterOpen = qryPedidos.AfterClose = [this](bd::TQuery&) { cxGridPedidos->atualizaDetalhe(); };
    montaGrade();

    using T = TF_RoteirizadosDetalhes;
    ui::conecta(cxGridPedidos, &ui::GradeMestreDetalhe::marcacaoAlterada, this,
                &T::cxGridPedidosDBTableViewCross_DockingPropertiesEditValueChanged);
    ui::conecta(f.b_SelecionarTodos, &QToolButton::clicked, this, &T::b_SelecionarTodosClick);
    ui::conecta(f.b_DesmarcarTodos, &QToolButton::clicked, this, &T::b_DesmarcarTodosClick);
    ui::conecta(f.b_InverterSelecao, &QToolButton::clicked, this, &T::b_InverterSelecaoClick);
}

TF_RoteirizadosDetalhes::~TF_RoteirizadosDetalhes() {
    // The queries go before the grid that shows them: no hook may reach it now.
    for (bd::TQuery* q : {&qryRomaneios, &qryPedidos}) {
        q->BeforeOpen = nullptr;
        q->AfterOpen = nullptr;
        q->AfterClose = nullptr;
    }
    // Cleared only if it still points at this form; a newer one registered there keeps its entry.
    if (F_RoteirizadosDetalhes == this) F_RoteirizadosDetalhes = nullptr;
}

void TF_RoteirizadosDetalhes::montaGrade() {
    ui::ColunaGrade cross = coluna("CROSS_DOCKING", "Cross Docking", 90);
    cross.marcacao = true;
    cxGridPedidos->defineMestre(
        qryRomaneios,
        {coluna("SEQUENCIAL_ROMANEIO", "Romaneio", 110), cross, coluna("ID_INTEGRACAO_RAVEX", "ID Ravex", 240),
         coluna("DATA_SAIDA", "Data Saída", 90, "dd/mm/yyyy"), coluna("HORA_SAIDA", "Hora Saída", 80),
         coluna("NUMERO_PLACA", "Placa", 90), coluna("MODELO", "Modelo", 200),
         coluna("PROPRIETARIO", "Proprietário", 250), coluna("CARREGAMENTO_INICIADO", "", 0)});
    // The column stays defined in the grid but is not displayed.
    cxGridPedidos->mostraColunaMestre(QStringLiteral("CARREGAMENTO_INICIADO"), false);
    // The orders are fetched for the whole return at once; the last argument names the field by
    // which the grid places them under their romaneio.
    cxGridPedidos->defineDetalhe(
        qryPedidos,
        {coluna("SEQUENCIAL_PEDIDO", "Pedido", 90), coluna("ID_INTEGRACAO_RAVEX", "ID Ravex", 120),
         coluna("DATA_EMISSAO", "Emissão", 85, "dd/mm/yyyy"), coluna("RAZAO_SOCIAL", "Cliente", 320),
         coluna("VALOR", "Valor", 100, "##,##0.00"), coluna("ORDEM_CARREGAMENTO", "Ordem", 60)},
        QStringLiteral("SEQUENCIAL_ROMANEIO"));
}

// Gives Null rather than an exception when there is no data set, or it is closed or empty; the
// queries then open with a Null parameter.
rtl::Variant TF_RoteirizadosDetalhes::idRetorno() const {
    const bd::TQuery* retornos = dsrRetorno.DataSet();
    if (!retornos || !retornos->Active() || retornos->IsEmpty()) return rtl::Variant::Null();
    return retornos->FieldByName(QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).AsVariant();
}

void TF_RoteirizadosDetalhes::showEvent(QShowEvent* evento) {
    // Restoring a minimised window is no new showing.
    if (evento->spontaneous()) {
        // Goes past TF_Single_Form5 straight to QDialog, so whatever the base form does for a
        // showing is not repeated.
        QDialog::showEvent(evento);
        return;
    }
    TF_Single_Form5::showEvent(evento);
    // Centres the form on its owner's top-level window unless it is maximised. frameGeometry
    // includes the window frame and move places the frame's corner, so the two fit together.
    if (QWidget* principal = parentWidget() ? parentWidget()->window() : nullptr; principal && !isMaximized()) {
        QRect area = frameGeometry();
        area.moveCenter(principal->frameGeometry().center());
        move(area.topLeft());
    }
}

void TF_RoteirizadosDetalhes::FormShow() {
    TF_Single_Form5::FormShow();
    const rtl::Variant id = idRetorno();
    lblRetorno->setText(QStringLiteral("Retorno: ") + (id.isNullOrEmpty() ? QString() : id.toString()));
    // Closed first because the form may still hold another return's rows, and the id is read again
    // only on Open.
    qryPedidos.Close();
    qryPedidos.Open();
    qryRomaneios.Close();
    qryRomaneios.Open();
    // Settings are read at each showing. Without a settings row neither comparison holds, so the
    // Ravex and cross-docking columns stay hidden.
    const bool rest = parametro(*this, QStringLiteral("LAYOUT_EXPORTACAO_DADOS")).toInt() == LAYOUT_REST;
    cxGridPedidos->mostraColunaMestre(ID_RAVEX, rest);
    cxGridPedidos->mostraColunaDetalhe(ID_RAVEX, rest);
    const bool crossDocking = parametro(*this, QStringLiteral("ROTEIRIZACAO_CROSSDOCKING")).toInt() == 1;
    cxGridPedidos->mostraColunaMestre(CROSS_DOCKING, crossDocking);
    // The buttons change nothing but this tick, so they are hidden along with its column.
    pnlBotoesSelecao->setVisible(crossDocking);
}

void TF_RoteirizadosDetalhes::qryRomaneiosBeforeOpen() { qryRomaneios.ParamByName(ID_RETORNO).SetValue(idRetorno()); }
void TF_RoteirizadosDetalhes::qryPedidosBeforeOpen() { qryPedidos.ParamByName(ID_RETORNO).SetValue(idRetorno()); }

void TF_RoteirizadosDetalhes::cxGridPedidosDBTableViewCross_DockingPropertiesEditValueChanged(int linha, int coluna,
                                                                                              int anterior) {
    if (coluna != cxGridPedidos->modeloMestre().colunaDoCampo(CROSS_DOCKING)) return;
    // The box shows what the record holds however the switch ends.
    struct Redesenha {
        ui::GradeMestreDetalhe* grade;
        ~Redesenha() { grade->redesenha(); }
    } redesenha{cxGridPedidos};
    // Grid rows count from 0 and records from 1, so row 0 is record 1. The query must stand on the
    // clicked record, because the call below receives the query and not the row.
    qryRomaneios.SetRecNo(linha + 1);
    // The callback does the switching; a false result means the change was refused, which leads to
    // the warning below.
    const bool trocado = roteirizacao::aplicaMarcacaoCrossDocking(
        qryRomaneios, anterior,
        [this](qint64 romaneio, bool ligar) { ligar ? LigaCrossDocking(romaneio) : DesligaCrossDocking(romaneio); });
    if (trocado) return;
    ui::dialogos().aviso(QStringLiteral("Não é possível selecionar um Romaneio com o carregamento já iniciado!"));
    // Leaves by exception, and the guard's destructor then redraws the box from the record.
    rtl::Abort();
}

// The three mass buttons share this path and differ only in acao. The guard redraws the grid even
// if the work stops midway with some romaneios already switched.
void TF_RoteirizadosDetalhes::marcaEmMassa(MarcacaoEmMassa acao) {
    struct Redesenha {
        ui::GradeMestreDetalhe* grade;
        ~Redesenha() { grade->redesenha(); }
    } redesenha{cxGridPedidos};
    // Each switch also reopens the orders: 20 romaneios changed mean 20 reopenings of qryPedidos.
    roteirizacao::aplicaMarcacaoEmMassa(qryRomaneios, acao, [this](qint64 romaneio, bool ligar) {
        ligar ? LigaCrossDocking(romaneio) : DesligaCrossDocking(romaneio);
    });
}

void TF_RoteirizadosDetalhes::b_SelecionarTodosClick() { marcaEmMassa(MarcacaoEmMassa::SelecionarTodos); }
void TF_RoteirizadosDetalhes::b_DesmarcarTodosClick() { marcaEmMassa(MarcacaoEmMassa::DesmarcarTodos); }
void TF_RoteirizadosDetalhes::b_InverterSelecaoClick() { marcaEmMassa(MarcacaoEmMassa::InverterSelecao); }

// The qualified call reaches the free function; the bare name would call this method again. The
// orders are reopened to show the stored state, while qryRomaneios stays open and keeps its
// current row and in-memory ticks.
void TF_RoteirizadosDetalhes::LigaCrossDocking(qint64 romaneio) {
    roteirizacao::LigaCrossDocking(romaneio);
    qryPedidos.Close();
    qryPedidos.Open();
}

// Same order as when switching on: the change first, then the orders. If the change throws, the
// orders are not reopened.
void TF_RoteirizadosDetalhes::DesligaCrossDocking(qint64 romaneio) {
    roteirizacao::DesligaCrossDocking(romaneio);
    qryPedidos.Close();
    qryPedidos.Open();
}
