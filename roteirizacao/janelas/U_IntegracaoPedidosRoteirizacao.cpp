#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include "base/U_RotinasBD.h"
#include "base/janelas/C_PesquisaGlobal5.h"
#include "base/janelas/NumEdit.h"
#include "base/janelas/U_ExportaGrade.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/Progresso.h"
#include "plataforma/ui/SaidaGrade.h"
#include "roteirizacao/ConsultasRoteirizacao.h"
#include "roteirizacao/Roteirizadores.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"
#include "roteirizacao/U_ExportacaoPathFindProdutos.h"
#include "roteirizacao/U_ExportacaoPathFindVeiculos.h"
#include "roteirizacao/janelas/ColunasRoteirizacao.h"
#include "roteirizacao/janelas/PainelProgresso.h"
#include "roteirizacao/janelas/U_ConsultaClienteSefazMultiSelecao.h"
#include "roteirizacao/janelas/U_ImportacaoRoadnetRotas.h"
#include "roteirizacao/janelas/U_ImportacaoVisilogRotas.h"
#include "roteirizacao/janelas/U_RetornoRoteirizacao.h"
#include "roteirizacao/janelas/U_RoteirizadosDetalhes.h"
#include "ui_U_IntegracaoPedidosRoteirizacao.h"

TF_IntegracaoPedidosRoteirizacao* F_IntegracaoPedidosRoteirizacao = nullptr;

using roteirizacao::ListaPedidos;

namespace {

const QString SELECIONADO = QStringLiteral("SELECIONADO");

using namespace roteirizacao::colunas;

// The columns of an order list from "Pedido" to "Volumes", with the client
// column's title and what stands between "Romaneio" and the client.
std::vector<ui::ColunaGrade> colunasPedidos(bool comMarcacao, const char* tituloCliente, bool comMotivo) {
    std::vector<ui::ColunaGrade> c;
    if (comMarcacao) c.push_back(marcacao());
    c.push_back(coluna("SEQUENCIAL_PEDIDO", "Pedido", 70));
    c.push_back(coluna("SEQUENCIAL_ROMANEIO", "Romaneio", 70));
    if (comMotivo) c.push_back(coluna("SITUACAO_SINTEGRA", "Motivo", 130));
    c.push_back(coluna("RAZAO_SOCIAL", tituloCliente, 230));
    c.push_back(coluna("NOME_FANTAZIA", "Nome Fantasia", 150));
    c.push_back(coluna("BAIRRO", "Bairro", 110));
    c.push_back(coluna("CIDADE", "Cidade", 110));
    c.push_back(coluna("REPRESENTANTE", "Vendedor", 110));
    c.push_back(coluna("DESCRICAO_SETOR_ENTREGA", "Setor Entrega", 100));
    c.push_back(coluna("DATA_EMISSAO", "Emissão", 78, "dd/mm/yyyy"));
    c.push_back(coluna("DATA_ENTREGA", "Entrega", 78, "dd/mm/yyyy"));
    c.push_back(coluna("TOTAL_PESO", "Peso", 80));
    c.push_back(coluna("TOTAL_QTDE", "Volumes", 65));
    return c;
}

bool situacaoEntre(const ui::ModeloGrade& modelo, int linha, std::initializer_list<const char*> situacoes) {
    const QString situacao = modelo.valor(linha, QStringLiteral("SITUACAO")).toString();
    for (const char* s : situacoes)
        if (situacao == QLatin1String(s)) return true;
    return false;
}

}  // namespace

TF_IntegracaoPedidosRoteirizacao::TF_IntegracaoPedidosRoteirizacao(QWidget* dono)
    : TF_Single_Form5(dono), ui_(std::make_unique<Ui::TF_IntegracaoPedidosRoteirizacao>()) {
    auto& f = *ui_;
    f.setupUi(this);

    adicionaBotao(ui_->B_Localizar);
    adicionaBotao(ui_->B_Gerar);
    adicionaBotao(ui_->B_ProcessarRetorno);
    ui_->B_Localizar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ui_->B_Gerar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    ui_->B_ProcessarRetorno->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui_->b_SelecionarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ui_->b_SelecionarTodosEnviados->setIcon(ui_->b_SelecionarTodos->icon());
    ui_->b_DesmarcarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ui_->b_DesmarcarTodosEnviados->setIcon(ui_->b_DesmarcarTodos->icon());
    ui_->b_InverterSelecao->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui_->b_InverterSelecaoEnviados->setIcon(ui_->b_InverterSelecao->icon());
    ui_->btnExportaExcel->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    ui_->SpeedButton1->setIcon(ui_->btnExportaExcel->icon());
    ui_->SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    ui_->btnDetalhesRota->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui_->btnExcluirRota->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    ui_->btnVisualizarArq->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    colocaNoConteudo(f.pnlPrincipal);
    setWindowState(windowState() | Qt::WindowMaximized);

    ui_->edtJanela->setDecimals(0);
    ui_->edtJanela->setShowSeparator(false);
    ui_->edtJanela->setAlignment(Qt::AlignRight);
    ui_->edtJanela->installEventFilter(this);

    montaConsultas();
    montaGrades();
    conectaHandlers();
    montaCargaInicial();
    FormCreate();
}

TF_IntegracaoPedidosRoteirizacao::~TF_IntegracaoPedidosRoteirizacao() {
    FormDestroy();
    // The lists go before the grids that show them: no hook may reach a grid now.
    for (bd::TQuery* q : {&Q_Empresa, &Q_Parametros, &Q_Pedidos, &Q_PedidosInconsistente, &Q_PedidosEnviados,
                          &qryRetorno, &qryVeiculos, &qryProdutos, &Q_CargaIinicialCliente}) {
        q->BeforeOpen = nullptr;
        q->AfterOpen = nullptr;
        q->AfterClose = nullptr;
        q->AfterScroll = nullptr;
    }
    if (F_IntegracaoPedidosRoteirizacao == this) F_IntegracaoPedidosRoteirizacao = nullptr;
}

void TF_IntegracaoPedidosRoteirizacao::montaConsultas() {
    const std::pair<bd::TQuery*, QString> consultas[] = {
        {&Q_Empresa, roteirizacao::sqlEmpresas()},
        {&Q_Parametros, roteirizacao::sqlParametros()},
        {&Q_Pedidos, roteirizacao::sqlListaPedidos(ListaPedidos::Pendentes)},
        {&Q_PedidosInconsistente, roteirizacao::sqlListaPedidos(ListaPedidos::Inconsistentes)},
        {&Q_PedidosEnviados, roteirizacao::sqlListaPedidos(ListaPedidos::Enviados)},
        {&qryRetorno, roteirizacao::sqlRetornos()},
        {&qryVeiculos, roteirizacao::sqlVeiculos()},
        {&qryRemessaCliente, roteirizacao::sqlRemessaCliente()},
        {&qryRemessaPedido, roteirizacao::sqlRemessaPedido()},
        {&qryRemessaProduto, roteirizacao::sqlRemessaProduto()},
        {&qryRemessaItensPedido, roteirizacao::sqlRemessaItensPedido()},
        {&qryRemessaVeiculo, roteirizacao::sqlRemessaVeiculo()}};
    for (const auto& [q, sql] : consultas) bd::consultaNoModulo(*q, sql);
    // The ticks live in the lists' memory only.
    for (bd::TQuery* q : {&Q_Pedidos, &Q_PedidosEnviados, &qryVeiculos})
        q->declaraCampoMemoria(SELECIONADO, bd::TFieldType::ftInteger, rtl::Variant(0));

    Q_Parametros.AfterOpen = [this](bd::TQuery&) { Q_ParametrosAfterOpen(); };
    const std::pair<bd::TQuery*, ui::GradeDados*> listas[] = {{&Q_Pedidos, ui_->cxGridPendentes},
                                                              {&Q_PedidosInconsistente, ui_->cxGridInconsistentes},
                                                              {&Q_PedidosEnviados, ui_->cxGridEnviados}};
    // Plain names, not a structured binding: a lambda may not capture one
    // under clang 14.
    for (const auto& par : listas) {
        bd::TQuery* lista = par.first;
        ui::GradeDados* grade = par.second;
        lista->BeforeOpen = [this](bd::TQuery& q) { Q_PedidosBeforeOpen(q); };
        lista->AfterOpen = [this, grade = grade](bd::TQuery& q) {
            Q_PedidosAfterOpen(q);
            grade->atualiza();
        };
        lista->AfterClose = [grade = grade](bd::TQuery&) { grade->atualiza(); };
    }
    qryRetorno.BeforeOpen = [this](bd::TQuery&) { qryRetornoBeforeOpen(); };
    qryRetorno.AfterOpen = [this](bd::TQuery&) { ui_->cxGridRota->atualiza(); };
    qryRetorno.AfterClose = [this](bd::TQuery&) {
        ui_->cxGridRota->atualiza();
        cxGridRotaDBTableView1CustomDrawCell();
    };
    qryRetorno.AfterScroll = [this](bd::TQuery&) { cxGridRotaDBTableView1CustomDrawCell(); };
    qryVeiculos.AfterOpen = [this](bd::TQuery&) { ui_->cxGridVeiculos->atualiza(); };
    qryVeiculos.AfterClose = [this](bd::TQuery&) { ui_->cxGridVeiculos->atualiza(); };
}

void TF_IntegracaoPedidosRoteirizacao::montaGrades() {
    ui_->cxGridPendentes->defineConsulta(Q_Pedidos, [] {
        auto c = colunasPedidos(true, "Razão Social", false);
        c.push_back(coluna("NOME", "Região Venda", 110));
        return c;
    }());
    ui_->cxGridInconsistentes->defineConsulta(Q_PedidosInconsistente, [] {
        auto c = colunasPedidos(false, "Razão Social", true);
        c.push_back(coluna("NOME", "Região Venda", 110));
        return c;
    }());
    ui_->cxGridEnviados->defineConsulta(Q_PedidosEnviados, [] {
        auto c = colunasPedidos(true, "Cliente", false);
        c.push_back(coluna("NOME_ARQUIVO", "Arquivo", 220));
        return c;
    }());
    ui_->cxGridRota->defineConsulta(
        qryRetorno, {coluna("ID_RETORNO_ROTEIRIZADOR", "Código", 70), coluna("DATA_IMPORTACAO", "Data Importação", 130),
                     coluna("INCONSISTENCIAS", "Inconsistências", 600)});
    ui_->cxGridVeiculos->defineConsulta(
        qryVeiculos,
        {marcacao(), coluna("CODIGO", "Código", 70), coluna("ID_INTEGRACAO_RAVEX", "ID Ravex", 110),
         coluna("DENOMINACAO", "Descrição", 200), coluna("NUMERO_PLACA", "Placa", 80), coluna("UF_PLACA", "UF", 40),
         coluna("MODELO", "Modelo", 160), coluna("PROPRIETARIO", "Proprietário", 200)});
    // "ID Ravex" is only for the REST layout (see aplicaLayoutInicial).
    ui_->cxGridVeiculos->tabela()->setColumnHidden(
        ui_->cxGridVeiculos->modelo().colunaDoCampo(QStringLiteral("ID_INTEGRACAO_RAVEX")), true);

    ui_->cxGridPendentes->modelo().defineCorTexto(
        [this](const ui::ModeloGrade& m, int linha) { return cxGridPendentesDBTVCustomDrawCell(m, linha); });
    ui_->cxGridEnviados->modelo().defineCorTexto(
        [this](const ui::ModeloGrade& m, int linha) { return cxGridEnviadosDBTVCustomDrawCell(m, linha); });
    // The inconsistent and routed lists are read-only.
    for (ui::GradeDados* g :
         {ui_->cxGridPendentes, ui_->cxGridInconsistentes, ui_->cxGridEnviados, ui_->cxGridRota, ui_->cxGridVeiculos})
        g->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TF_IntegracaoPedidosRoteirizacao::conectaHandlers() {
    using T = TF_IntegracaoPedidosRoteirizacao;
    ui::conecta(ui_->B_Localizar, &QToolButton::clicked, this, &T::B_LocalizarClick);
    ui::conecta(ui_->B_Gerar, &QToolButton::clicked, this, &T::B_GerarClick);
    ui::conecta(ui_->cmbEmpresa, &QComboBox::activated, this, &T::cmbEmpresaCloseUp);
    ui::conecta(ui_->pgPedidos, &QTabWidget::currentChanged, this, &T::pgPedidosChange);
    ui::conecta(ui_->pgPrincipal, &QTabWidget::currentChanged, this, &T::pgPrincipalChange);
    ui::conecta(ui_->pgCargaInicial, &QTabWidget::currentChanged, this, &T::pgCargaInicialChange);
    ui::conecta(ui_->b_SelecionarTodos, &QToolButton::clicked, this, &T::b_SelecionarTodosClick);
    ui::conecta(ui_->b_DesmarcarTodos, &QToolButton::clicked, this, &T::b_DesmarcarTodosClick);
    ui::conecta(ui_->b_InverterSelecao, &QToolButton::clicked, this, &T::b_InverterSelecaoClick);
    ui::conecta(ui_->b_SelecionarTodosEnviados, &QToolButton::clicked, this, &T::b_SelecionarTodosEnviadosClick);
    ui::conecta(ui_->b_DesmarcarTodosEnviados, &QToolButton::clicked, this, &T::b_DesmarcarTodosEnviadosClick);
    ui::conecta(ui_->b_InverterSelecaoEnviados, &QToolButton::clicked, this, &T::b_InverterSelecaoEnviadosClick);
    ui::conecta(ui_->btnExportaExcel, &QToolButton::clicked, this, &T::btnExportaExcelClick);
    ui::conecta(ui_->SpeedButton1, &QToolButton::clicked, this, &T::SpeedButton1Click);
    ui::conecta(ui_->SpeedButton3, &QToolButton::clicked, this, &T::SpeedButton3Click);
    ui::conecta(ui_->cbJanela, &QCheckBox::clicked, this, &T::cbJanelaClick);
    ui::conecta(ui_->edtJanela, &TNumEdit::OnExit, this, &T::edtJanelaExit);
    ui::conecta(ui_->btnJanela, &QToolButton::clicked, this, &T::btnJanelaClick);
    ui::conecta(ui_->B_ProcessarRetorno, &QToolButton::clicked, this, &T::B_ProcessarRetornoClick);
    ui::conecta(ui_->btnDetalhesRota, &QToolButton::clicked, this, &T::btnDetalhesRotaClick);
    ui::conecta(ui_->cxGridRota, &ui::GradeDados::duploClique, this, &T::cxGridRotaDBTableView1DblClick);
    ui::conecta(ui_->btnExcluirRota, &QToolButton::clicked, this, &T::btnExcluirRotaClick);
    ui::conecta(ui_->btnVisualizarArq, &QToolButton::clicked, this, &T::btnVisualizarArqClick);
    ui::conecta(ui_->cxGridRota->tabela(), &QAbstractItemView::clicked, this,
                [this](const QModelIndex& indice) { mostraInconsistenciasRota(indice); });
}

// ---- Lifecycle ----

void TF_IntegracaoPedidosRoteirizacao::FormCreate() {
    // The base form's FormCreate ran in its constructor.
    selecionaAba(ui_->pgPedidos, ui_->tabPedidoPendente);
    F_RoteirizadosDetalhes = new TF_RoteirizadosDetalhes(this);
}

void TF_IntegracaoPedidosRoteirizacao::FormDestroy() {
    // Its own details form, before the routed list it is bound to goes.
    delete findChild<TF_RoteirizadosDetalhes*>(QString(), Qt::FindDirectChildrenOnly);
}

void TF_IntegracaoPedidosRoteirizacao::showEvent(QShowEvent* evento) {
    // Restoring a minimised window is no new opening.
    if (evento->spontaneous()) {
        QDialog::showEvent(evento);
        return;
    }
    TF_Single_Form5::showEvent(evento);
}

void TF_IntegracaoPedidosRoteirizacao::FormShow() {
    TF_Single_Form5::FormShow();
    preencheEmpresas();
    escolheEmpresa(EmpresaCorrente().toInt());
    abreParametros();

    const rtl::TDateTime hoje = DataHoraServidor().data();
    ui_->edtDataInicial->setDate((hoje - 30).paraQDate());
    ui_->edtDataFinal->setDate(hoje.paraQDate());
    ui_->cxDtInicialCargaDados->setDate((hoje - 360).paraQDate());
    ui_->cxDtFinalCargaDados->setDate(hoje.paraQDate());

    aplicaLayoutInicial();
    selecionaAba(ui_->pgPrincipal, ui_->tabPedidos);
    selecionaAba(ui_->pgPedidos, ui_->tabPedidoPendente);
    ajustaControlesJanela();
    escondeProgresso();
}

// ---- Company and settings ----

void TF_IntegracaoPedidosRoteirizacao::preencheEmpresas() {
    Q_Empresa.Close();
    Q_Empresa.Open();
    const QSignalBlocker bloqueio(ui_->cmbEmpresa);
    ui_->cmbEmpresa->clear();
    for (Q_Empresa.First(); !Q_Empresa.Eof(); Q_Empresa.Next())
        ui_->cmbEmpresa->addItem(Q_Empresa.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString(),
                                 Q_Empresa.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger());
    Q_Empresa.First();
}

// The combo and Q_Empresa move together: a company that is not among the
// selectable ones gives way to the first one (or to none).
void TF_IntegracaoPedidosRoteirizacao::escolheEmpresa(int codigo) {
    const QString campo = QStringLiteral("CODIGO_EMPRESA");
    if (Q_Empresa.Active() && !Q_Empresa.IsEmpty() && !Q_Empresa.Locate(campo, rtl::Variant(codigo))) Q_Empresa.First();
    codigoEmpresa_ = Q_Empresa.Active() && !Q_Empresa.IsEmpty() ? Q_Empresa.FieldByName(campo).AsLargeInt() : 0;
    const QSignalBlocker bloqueio(ui_->cmbEmpresa);
    ui_->cmbEmpresa->setCurrentIndex(ui_->cmbEmpresa->findData(CodigoEmpresa()));
}

void TF_IntegracaoPedidosRoteirizacao::abreParametros() {
    Q_Parametros.Close();
    Q_Parametros.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(CodigoEmpresa());
    Q_Parametros.Open();
}

const roteirizacao::DescricaoRoteirizador& TF_IntegracaoPedidosRoteirizacao::roteirizador() const {
    return roteirizacao::descricaoDoLayout(layoutExportacao());
}

int TF_IntegracaoPedidosRoteirizacao::layoutExportacao() const {
    if (!Q_Parametros.Active() || Q_Parametros.IsEmpty()) return 0;
    const bd::TField& layout = Q_Parametros.FieldByName(QStringLiteral("LAYOUT_EXPORTACAO_DADOS"));
    return layout.IsNull() ? 0 : layout.AsInteger();
}

void TF_IntegracaoPedidosRoteirizacao::cmbEmpresaCloseUp() {
    escolheEmpresa(ui_->cmbEmpresa->currentData().toInt());
    abreParametros();
    // A filter chosen on one company's rows would hide another's.
    for (ui::GradeDados* grade : findChildren<ui::GradeDados*>())
        if (grade->temConsulta()) grade->visao().limpaFiltros();
}

void TF_IntegracaoPedidosRoteirizacao::Q_ParametrosAfterOpen() {
    const bool temRetorno = roteirizador().retorno;
    const bool temCargaInicial = roteirizador().cargaInicial;
    ui_->B_ProcessarRetorno->setVisible(temRetorno);
    {
        // Hiding the active tab moves to another one; that is no change by the user.
        const QSignalBlocker b1(ui_->pgPedidos), b2(ui_->pgPrincipal);
        ui_->pgPedidos->setTabVisible(ui_->pgPedidos->indexOf(ui_->tabPedidoRoteirizado), temRetorno);
        ui_->pgPrincipal->setTabVisible(ui_->pgPrincipal->indexOf(ui_->tbCargaInicial), temCargaInicial);
    }
    ajustaControlesJanela();
}

// Captions are set once, for the company the window opened with.
void TF_IntegracaoPedidosRoteirizacao::aplicaLayoutInicial() {
    const roteirizacao::DescricaoRoteirizador& d = roteirizador();
    if (d.titulo) setWindowTitle(QString::fromUtf8(d.titulo));
    legendaEnviar_ = d.envioPorServico;
    if (!d.envioPorServico) return;
    ui_->B_Gerar->setText(QStringLiteral("Enviar"));
    ui_->btnCargaVeiculos->setText(QStringLiteral("Enviar"));
    const QSignalBlocker bloqueio(ui_->pgCargaInicial);
    ui_->pgCargaInicial->setTabVisible(ui_->pgCargaInicial->indexOf(ui_->tbProdutos), false);
    ui_->pgCargaInicial->setTabVisible(ui_->pgCargaInicial->indexOf(ui_->tbCargaClientes), false);
    ui_->cxGridVeiculos->tabela()->setColumnHidden(
        ui_->cxGridVeiculos->modelo().colunaDoCampo(QStringLiteral("ID_INTEGRACAO_RAVEX")), false);
}

// ---- Lists ----

void TF_IntegracaoPedidosRoteirizacao::B_LocalizarClick() { atualizaListas(); }

void TF_IntegracaoPedidosRoteirizacao::atualizaListas() {
    if (ui_->pgPrincipal->currentWidget() == ui_->tbCargaInicial) {
        AbreClientesCarga();
        escondeProgresso();
        return;
    }
    bd::TQuery* lista = nullptr;
    QWidget* aba = ui_->pgPedidos->currentWidget();
    if (aba == ui_->tabPedidoPendente)
        lista = &Q_Pedidos;
    else if (aba == ui_->tabPedidoEnviado)
        lista = &Q_PedidosEnviados;
    else if (aba == ui_->tabPedidosInconsistente)
        lista = &Q_PedidosInconsistente;
    // The pending list repaints once, with its new rows, however the reload ends.
    struct RetomaPintura {
        QWidget* grade;
        ~RetomaPintura() { grade->setUpdatesEnabled(true); }
    } retoma{ui_->cxGridPendentes};
    ui_->cxGridPendentes->setUpdatesEnabled(false);
    if (lista) {
        lista->Close();
        lista->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(CodigoEmpresa());
        lista->ParamByName(QStringLiteral("DATA_INICIAL"))
            .SetAsDateTime(rtl::TDateTime::de(ui_->edtDataInicial->date()));
        lista->ParamByName(QStringLiteral("DATA_FINAL"))
            .SetAsDateTime(roteirizacao::fimDoDia(rtl::TDateTime::de(ui_->edtDataFinal->date())));
        lista->Open();
    }
    qryRetorno.Close();
    qryRetorno.Open();
    ui_->cxGridPendentes->setUpdatesEnabled(true);
    escondeProgresso();
    ui::processaEventosPendentes();
}

void TF_IntegracaoPedidosRoteirizacao::Q_PedidosBeforeOpen(bd::TQuery& lista) {
    const int janela = ui_->cbJanela->isChecked() ? static_cast<int>(ui_->edtJanela->Value()) : 0;
    lista.ParamByName(QStringLiteral("ID_JANELA_ENTREGA")).SetAsInteger(janela);
}

void TF_IntegracaoPedidosRoteirizacao::Q_PedidosAfterOpen(bd::TQuery& lista) {
    lista.FieldByName(QStringLiteral("TOTAL_PESO")).DisplayFormat = QStringLiteral("##,##0.00");
    lista.FieldByName(QStringLiteral("TOTAL_QTDE")).DisplayFormat = QStringLiteral("##,##0");
}

void TF_IntegracaoPedidosRoteirizacao::qryRetornoBeforeOpen() {
    qryRetorno.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(CodigoEmpresa());
    qryRetorno.ParamByName(QStringLiteral("data_inicial"))
        .SetAsDateTime(rtl::TDateTime::de(ui_->edtDataInicial->date()));
    qryRetorno.ParamByName(QStringLiteral("data_final"))
        .SetAsDateTime(roteirizacao::fimDoDia(rtl::TDateTime::de(ui_->edtDataFinal->date())));
}

int TF_IntegracaoPedidosRoteirizacao::GravaPedidosSelecionados(bd::TQuery& lista) {
    return roteirizacao::gravaPedidosMarcados(lista);
}

// ---- Tabs ----

void TF_IntegracaoPedidosRoteirizacao::selecionaAba(QTabWidget* paginas, QWidget* aba) {
    const QSignalBlocker bloqueio(paginas);
    paginas->setCurrentWidget(aba);
}

void TF_IntegracaoPedidosRoteirizacao::pgPedidosChange() {
    ajustaControlesJanela();
    atualizaListas();
}

void TF_IntegracaoPedidosRoteirizacao::pgPrincipalChange() {
    if (ui_->pgPrincipal->currentWidget() == ui_->tabPedidos) {
        tabPedidosShow();
        return;
    }
    if (roteirizador().cargaSemVeiculos) {
        const QSignalBlocker bloqueio(ui_->pgCargaInicial);
        ui_->pgCargaInicial->setTabVisible(ui_->pgCargaInicial->indexOf(ui_->tbCargaClientes), true);
        ui_->pgCargaInicial->setTabVisible(ui_->pgCargaInicial->indexOf(ui_->tbProdutos), true);
        ui_->pgCargaInicial->setTabVisible(ui_->pgCargaInicial->indexOf(ui_->tbVeiculos), false);
    }
    pgCargaInicialChange();
}

void TF_IntegracaoPedidosRoteirizacao::pgCargaInicialChange() {
    QWidget* aba = ui_->pgCargaInicial->currentWidget();
    if (aba == ui_->tbProdutos && !qryProdutos.Active()) qryProdutos.Open();
    if (aba == ui_->tbVeiculos && !qryVeiculos.Active()) qryVeiculos.Open();
}

void TF_IntegracaoPedidosRoteirizacao::tabPedidosShow() {
    selecionaAba(ui_->pgPedidos, ui_->tabPedidoPendente);
    ajustaControlesJanela();
}

// ---- Ticks, export and print ----

void TF_IntegracaoPedidosRoteirizacao::alteraMarcacao(ui::GradeDados& grade, ui::Marcacao acao) {
    ui::marcaLinhasVisiveis(grade.visao(), SELECIONADO, acao);
    grade.seguePosicaoDaConsulta();
}

void TF_IntegracaoPedidosRoteirizacao::b_SelecionarTodosClick() {
    alteraMarcacao(*ui_->cxGridPendentes, ui::Marcacao::Marcar);
}
void TF_IntegracaoPedidosRoteirizacao::b_DesmarcarTodosClick() {
    alteraMarcacao(*ui_->cxGridPendentes, ui::Marcacao::Desmarcar);
}
void TF_IntegracaoPedidosRoteirizacao::b_InverterSelecaoClick() {
    alteraMarcacao(*ui_->cxGridPendentes, ui::Marcacao::Inverter);
}
void TF_IntegracaoPedidosRoteirizacao::b_SelecionarTodosEnviadosClick() {
    alteraMarcacao(*ui_->cxGridEnviados, ui::Marcacao::Marcar);
}
void TF_IntegracaoPedidosRoteirizacao::b_DesmarcarTodosEnviadosClick() {
    alteraMarcacao(*ui_->cxGridEnviados, ui::Marcacao::Desmarcar);
}
void TF_IntegracaoPedidosRoteirizacao::b_InverterSelecaoEnviadosClick() {
    alteraMarcacao(*ui_->cxGridEnviados, ui::Marcacao::Inverter);
}

void TF_IntegracaoPedidosRoteirizacao::exportaLista(ui::GradeDados& grade) {
    const bd::TQuery& lista = grade.modelo().consulta();
    if (lista.Active() && !lista.IsEmpty()) ExportaGridExcel(grade);
}

void TF_IntegracaoPedidosRoteirizacao::btnExportaExcelClick() { exportaLista(*ui_->cxGridPendentes); }
void TF_IntegracaoPedidosRoteirizacao::SpeedButton1Click() { exportaLista(*ui_->cxGridEnviados); }

void TF_IntegracaoPedidosRoteirizacao::SpeedButton3Click() {
    if (!Q_PedidosInconsistente.Active() || Q_PedidosInconsistente.IsEmpty()) {
        ui::dialogos().aviso(QStringLiteral("ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão"));
        return;
    }
    ui::ImpressaoGrade impressao;  // A4 landscape, 12.7 mm margins, 6.35 mm header and footer, grey shading
    impressao.titulo = windowTitle();
    ui::visualizaGrade(ui_->cxGridInconsistentes->visao(), impressao, this);
}

// ---- Cell drawing ----

QColor TF_IntegracaoPedidosRoteirizacao::cxGridPendentesDBTVCustomDrawCell(const ui::ModeloGrade& modelo,
                                                                           int linha) const {
    return situacaoEntre(modelo, linha, {"C"}) ? QColor(Qt::red) : QColor(Qt::black);
}

QColor TF_IntegracaoPedidosRoteirizacao::cxGridEnviadosDBTVCustomDrawCell(const ui::ModeloGrade& modelo,
                                                                          int linha) const {
    return situacaoEntre(modelo, linha, {"C", "R"}) ? QColor(Qt::red) : QColor(Qt::black);
}

void TF_IntegracaoPedidosRoteirizacao::cxGridRotaDBTableView1CustomDrawCell() {
    const bool temArquivo =
        qryRetorno.Active() && !qryRetorno.IsEmpty() && !qryRetorno.FieldByName(QStringLiteral("ARQUIVO")).IsNull();
    ui_->btnVisualizarArq->setEnabled(temArquivo);
}

// The routed list's "Inconsistências" opens as a read-only memo 800 pixels wide.
void TF_IntegracaoPedidosRoteirizacao::mostraInconsistenciasRota(const QModelIndex& indice) {
    const int coluna = ui_->cxGridRota->modelo().colunaDoCampo(QStringLiteral("INCONSISTENCIAS"));
    if (!indice.isValid() || indice.column() != coluna) return;
    const int linha = ui_->cxGridRota->visao().mapToSource(indice).row();
    auto* memo = new QTextEdit(this);
    memo->setWindowFlags(Qt::Popup);
    memo->setAttribute(Qt::WA_DeleteOnClose);
    memo->setReadOnly(true);
    memo->setPlainText(ui_->cxGridRota->modelo().valor(linha, coluna).toString());
    memo->resize(800, 200);
    QTableView* tabela = ui_->cxGridRota->tabela();
    memo->move(tabela->viewport()->mapToGlobal(tabela->visualRect(indice).bottomLeft()));
    memo->show();
}

// ---- Delivery window ----

void TF_IntegracaoPedidosRoteirizacao::ajustaControlesJanela() {
    const bool roteirizados = ui_->pgPedidos->currentWidget() == ui_->tabPedidoRoteirizado;
    ui_->cbJanela->setEnabled(!roteirizados);
    const bool ativo = !roteirizados && ui_->cbJanela->isChecked();
    ui_->edtJanela->setEnabled(ativo);
    ui_->btnJanela->setEnabled(ativo);
    ui_->lblJanela->setEnabled(ativo);
    QPalette cores = ui_->edtJanela->palette();
    cores.setColor(QPalette::Base, QApplication::palette().color(ativo ? QPalette::Base : QPalette::Button));
    ui_->edtJanela->setPalette(cores);
}

void TF_IntegracaoPedidosRoteirizacao::cbJanelaClick() {
    ajustaControlesJanela();
    if (ui_->cbJanela->isChecked()) return;
    ui_->edtJanela->setValue(0);
    ui_->lblJanela->setText(QStringLiteral("<Todas>"));
}

void TF_IntegracaoPedidosRoteirizacao::edtJanelaExit() {
    const double janela = ui_->edtJanela->Value();
    if (janela <= 0) {
        ui_->lblJanela->setText(QStringLiteral("<Todas>"));
        return;
    }
    const rtl::Variant descricao = BuscaValor(
        QStringLiteral("KAVRO_VEN.JANELA_ENTREGA"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_JANELA_ENTREGA"),
        QStringLiteral("COALESCE(ATIVO, 0) = 1"), rtl::Variant(static_cast<int>(janela)));
    ui_->lblJanela->setText(descricao.isNullOrEmpty() ? QString() : descricao.toString());
}

bool TF_IntegracaoPedidosRoteirizacao::edtJanelaKeyDown(QKeyEvent* tecla) {
    if (tecla->key() != Qt::Key_F3 || !ui_->btnJanela->isEnabled()) return false;
    ui_->btnJanela->click();
    return true;
}

bool TF_IntegracaoPedidosRoteirizacao::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->edtJanela && evento->type() == QEvent::KeyPress) {
        bool tratada = false;
        ui::executaHandler([&] { tratada = edtJanelaKeyDown(static_cast<QKeyEvent*>(evento)); });
        if (tratada) return true;
    }
    return TF_Single_Form5::eventFilter(objeto, evento);
}

void TF_IntegracaoPedidosRoteirizacao::btnJanelaClick() {
    ui_->edtJanela->setFocus();
    const rtl::Variant escolhida = F_PesquisaGlobal5->Open(
        QStringLiteral(
            "SELECT '<Todas>' AS \"Descrição\", 0 AS \"Código\" FROM DUAL\n"
            "UNION ALL\n"
            "SELECT DESCRICAO, ID_JANELA_ENTREGA FROM KAVRO_VEN.JANELA_ENTREGA WHERE COALESCE(ATIVO, 0) = 1"),
        2, 1, 1, pgWordSearch);
    if (escolhida.isNullOrEmpty()) {
        ui_->edtJanela->setValue(0);
        ui_->lblJanela->setText(QStringLiteral("<Todas>"));
        return;
    }
    ui_->edtJanela->setValue(escolhida.toDouble());
    edtJanelaExit();
}

// ---- Progress panel ----

void TF_IntegracaoPedidosRoteirizacao::mostraProgresso(const QString& rotulo, int maximo) {
    ui_->cxProgressBar->setRange(0, maximo);
    ui_->cxProgressBar->setValue(0);
    ui_->cxLblProgressBar->setText(rotulo);
    ui_->pnlProgressBar->show();
    ui::processaEventosPendentes();
}

void TF_IntegracaoPedidosRoteirizacao::escondeProgresso() { ui_->pnlProgressBar->hide(); }

// ---- Export run ----

void TF_IntegracaoPedidosRoteirizacao::B_GerarClick() {
    mostraProgresso(QString(), 100);
    // The panel hides however the run ends. The pending list stops repainting
    // only while the lists reload (atualizaListas), never while a box is up:
    // a box over a frozen list leaves stale pixels behind it.
    struct Encerra {
        TF_IntegracaoPedidosRoteirizacao* janela;
        ~Encerra() { janela->escondeProgresso(); }
    } encerra{this};

    // What the caption says, also after another company was chosen.
    if (legendaEnviar_) {
        // "Enviar": the pending list's ticks, whichever list tab is active.
        if (GravaPedidosSelecionados(Q_Pedidos) == 0) {
            ui::dialogos().aviso(QStringLiteral("É necessário selecionar ao menos um pedido. Por favor verifique."));
            rtl::Abort();
        }
        EnviaPedidosMonitoramento();
        return;
    }
    QWidget* aba = ui_->pgPedidos->currentWidget();
    if (aba == ui_->tabPedidoPendente) {
        {
            // Released, with its registry form, before the export starts.
            auto consulta = std::make_unique<TF_ConsultaClienteSefazMultiSelecao>(this);
            F_ConsultaClienteSefazMultiSelecao = consulta.get();
            consulta->gerenciaConsultaClienteSefaz();
        }
        GeraArquivosRemessa();
        atualizaListas();
    } else if (aba == ui_->tabPedidoEnviado) {
        RegeraArquivosRemessa();
    }
}

void TF_IntegracaoPedidosRoteirizacao::GeraArquivosRemessa() {
    if (!ui::dialogos().confirma(
            QStringLiteral("Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?")))
        return;
    exporta(roteirizador().geraPendentes, Q_Pedidos);
}

void TF_IntegracaoPedidosRoteirizacao::RegeraArquivosRemessa() {
    if (!ui::dialogos().confirma(
            QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?")))
        return;
    exporta(roteirizador().geraEnviados, Q_PedidosEnviados);
}

// The router's run on the list (the router table chooses it).
void TF_IntegracaoPedidosRoteirizacao::exporta(roteirizacao::ExecucaoExportacao execucao, bd::TQuery& lista) {
    roteirizacao::PainelProgresso painel(ui_->pnlProgressBar, ui_->cxProgressBar, ui_->cxLblProgressBar);
    execucao({lista,
              Q_Parametros.FieldByName(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).AsString(),
              CodigoEmpresa(),
              {qryRemessaCliente, qryRemessaProduto, qryRemessaPedido, qryRemessaItensPedido},
              painel,
              [this] { atualizaListas(); }});
}

// ---- Router answers ----

void TF_IntegracaoPedidosRoteirizacao::B_ProcessarRetornoClick() {
    ContextoRetorno contexto = contextoDosParametros(Q_Parametros);
    contexto.dono = this;
    contexto.titulo = windowTitle();
    contexto.layout = layoutExportacao();
    contexto.codigoEmpresa = codigoEmpresa_;
    contexto.focaEmpresa = [this] {
        if (ui_->cmbEmpresa->isEnabled() && ui_->cmbEmpresa->isVisible()) ui_->cmbEmpresa->setFocus();
    };
    contexto.reabreRetornos = [this] {
        qryRetorno.Close();
        qryRetorno.Open();
    };
    contexto.importaRoadnet = [&contexto](const QString& arquivo) { importaRetornoRoadnet(contexto, arquivo); };
    roteirizacao::PainelProgresso painel(ui_->pnlProgressBar, ui_->cxProgressBar, ui_->cxLblProgressBar);
    contexto.progresso = &painel;
    contexto.mostraProgresso = [this] { mostraProgresso(); };
    contexto.importaVisilog = [this, &contexto] {
        // Up from the fetch on; the import hides it before its result, a
        // failure or an empty answer here.
        mostraProgresso();
        struct Esconde {
            TF_IntegracaoPedidosRoteirizacao* janela;
            ~Esconde() { janela->escondeProgresso(); }
        } esconde{this};
        importaRetornoVisilog(contexto, [this] {
            QString rotas;
            BuscaRotasVisilog(rotas);
            return rotas;
        });
    };
    contexto.buscaRotasRest = [this] { processaRetornoMonitoramento(); };
    processaRetornoRotas(contexto);
}

void TF_IntegracaoPedidosRoteirizacao::btnDetalhesRotaClick() {
    if (!F_RoteirizadosDetalhes || !qryRetorno.Active() || qryRetorno.IsEmpty()) return;
    F_RoteirizadosDetalhes->dsrRetorno.SetDataSet(&qryRetorno);
    F_RoteirizadosDetalhes->exec();
}

void TF_IntegracaoPedidosRoteirizacao::cxGridRotaDBTableView1DblClick() { btnDetalhesRotaClick(); }

void TF_IntegracaoPedidosRoteirizacao::btnExcluirRotaClick() {
    desfazRotaImportada(qryRetorno, layoutExportacao(), windowTitle());
}

void TF_IntegracaoPedidosRoteirizacao::btnVisualizarArqClick() { visualizaArquivoRetorno(qryRetorno); }
