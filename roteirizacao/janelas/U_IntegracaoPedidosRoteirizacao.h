#pragma once
// The order-routing window, the one the module's export opens: a company and
// a period, the company's orders in four lists (pending, inconsistent, sent,
// routed) and the initial loads. Which router, and so which buttons, tabs and
// captions it shows, is the company's LAYOUT_EXPORTACAO_DADOS.
//
// The route imports, the file writers and the trip-monitoring form reach the
// open window through F_IntegracaoPedidosRoteirizacao and read Q_Parametros,
// Q_Empresa, Q_Pedidos, qryVeiculos and the progress panel.
#include <memory>

#include "base/janelas/C_Form5.h"
#include "plataforma/bd/TQuery.h"

class QCheckBox;
class QColor;
class QComboBox;
class QDateEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QTabWidget;
class QToolButton;
class TNumEdit;

namespace Ui {
class TF_IntegracaoPedidosRoteirizacao;
}

namespace roteirizacao {
struct DescricaoRoteirizador;
struct FonteExportacao;
using ExecucaoExportacao = void (*)(const FonteExportacao&);
}  // namespace roteirizacao

namespace ui {
class GradeDados;
class ModeloGrade;
enum class Marcacao;
}  // namespace ui

class TF_IntegracaoPedidosRoteirizacao : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_IntegracaoPedidosRoteirizacao(QWidget* dono = nullptr);
    ~TF_IntegracaoPedidosRoteirizacao() override;

    // The widgets are the form's own (ui_), reached by their object names.

    bd::TQuery Q_Empresa;
    bd::TQuery Q_Parametros;
    bd::TQuery Q_Pedidos;
    bd::TQuery Q_PedidosInconsistente;
    bd::TQuery Q_PedidosEnviados;
    bd::TQuery qryRetorno;
    bd::TQuery qryVeiculos;
    // Sources of the PathFind files; they read the ticked orders under key 1
    // (vehicles under key 2) of KAVRO.CLAUSULA_IN.
    bd::TQuery qryRemessaCliente;
    bd::TQuery qryRemessaPedido;
    bd::TQuery qryRemessaProduto;
    bd::TQuery qryRemessaItensPedido;
    bd::TQuery qryRemessaVeiculo;

    // The chosen company: the combo's key, always the current row of Q_Empresa
    // (0 when there is no company to choose).
    int CodigoEmpresa() const { return static_cast<int>(codigoEmpresa_); }
    // LAYOUT_EXPORTACAO_DADOS of the current settings row; 0 without one.
    // What a run does is decided here, never by a caption.
    int layoutExportacao() const;

    // The refresh: "&Localizar", a change of list tab and the end of every
    // export, regeneration and hand-off. Reopening a list drops its ticks.
    void atualizaListas();
    // Stores every ticked row of the list (SELECIONADO = 1) under key 1 of
    // KAVRO.CLAUSULA_IN, after clearing the key; the number stored. The walk
    // leaves the list after its last row.
    int GravaPedidosSelecionados(bd::TQuery& lista);

    // The progress panel of the long operations.
    void mostraProgresso(const QString& rotulo = {}, int maximo = 100);
    void escondeProgresso();

    // Handlers, bound in the constructor.
    void B_LocalizarClick();
    // "&Gerar": the export run on "Pendentes", the regeneration on "Enviados".
    void B_GerarClick();
    void GeraArquivosRemessa();
    void RegeraArquivosRemessa();
    void cmbEmpresaCloseUp();
    void pgPedidosChange();
    void pgPrincipalChange();
    void pgCargaInicialChange();
    void tabPedidosShow();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void b_SelecionarTodosEnviadosClick();
    void b_DesmarcarTodosEnviadosClick();
    void b_InverterSelecaoEnviadosClick();
    void btnExportaExcelClick();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void cbJanelaClick();
    void edtJanelaExit();
    bool edtJanelaKeyDown(QKeyEvent* tecla);
    void btnJanelaClick();
    // Router answers: the work is in U_RetornoRoteirizacao.
    void B_ProcessarRetornoClick();
    // The Visilog routes service's route list for the window's period.
    void BuscaRotasVisilog(QString& Rotas);
    // The details of the routed list's current row, in F_RoteirizadosDetalhes.
    void btnDetalhesRotaClick();
    void cxGridRotaDBTableView1DblClick();
    void btnExcluirRotaClick();
    void btnVisualizarArqClick();

    // ---- Initial loads (U_IntegracaoPedidosRoteirizacao_CargaInicial.cpp) ----
    // The lists of "Carga Inicial" (ticks in memory) and the product file's source.
    bd::TQuery qryProdutos;
    bd::TQuery Q_CargaIinicialCliente;
    bd::TQuery qryCargaInicialProduto;
    // "Gerar Carga" of "Produtos", of "Veículos" ("Enviar" for the REST
    // layout) and of "Clientes".
    void btnCargaProdutosClick();
    void btnCargaVeiculosClick();
    void SpeedButton2Click();
    // Reopens the client list for the chosen company and the load period.
    void AbreClientesCarga();
    void btnSelecionarTodosProdutosClick();
    void btnDesmarcarTodosProdutosClick();
    void btnInverterSelecaoProdutosClick();
    void btnSelecionarTodosVeiculosClick();
    void btnDesmarcarTodosVeiculosClick();
    void btnInverterSelecaoVeiculosClick();
    // Keys 3 and 4 (families and groups), key 2 (vehicles) of KAVRO.CLAUSULA_IN.
    int GravaFamiliasGruposSelecionados(bd::TQuery& lista);
    int GravaVeiculosSelecionados();

    // The REST layout's hand-offs to the trip-monitoring form
    // (EnvioMonitoramento.cpp): the ticked pending orders stored under key 1,
    // the ticked vehicles of qryVeiculos one by one, the planned routes.
    void EnviaPedidosMonitoramento();
    void enviaVeiculosMonitoramento();
    void processaRetornoMonitoramento();

protected:
    void FormCreate();
    void FormShow() override;
    void FormDestroy();
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

    void Q_PedidosBeforeOpen(bd::TQuery& lista);
    void Q_PedidosAfterOpen(bd::TQuery& lista);
    void Q_ParametrosAfterOpen();
    void qryRetornoBeforeOpen();

    // Text colour of a row of the pending and sent grids.
    QColor cxGridPendentesDBTVCustomDrawCell(const ui::ModeloGrade& modelo, int linha) const;
    QColor cxGridEnviadosDBTVCustomDrawCell(const ui::ModeloGrade& modelo, int linha) const;
    // "Visualizar Arquivo de Retorno" follows the routed list's current row.
    void cxGridRotaDBTableView1CustomDrawCell();

private:
    void montaConsultas();
    void montaGrades();
    void conectaHandlers();
    void preencheEmpresas();
    void escolheEmpresa(int codigo);
    void abreParametros();
    void aplicaLayoutInicial();
    void ajustaControlesJanela();
    void selecionaAba(QTabWidget* paginas, QWidget* aba);
    void alteraMarcacao(ui::GradeDados& grade, ui::Marcacao acao);
    void exportaLista(ui::GradeDados& grade);
    void mostraInconsistenciasRota(const QModelIndex& indice);
    // The router of the current settings row.
    const roteirizacao::DescricaoRoteirizador& roteirizador() const;
    // The run of "&Gerar" over the ticked rows of `lista`, as the router's
    // row says.
    void exporta(roteirizacao::ExecucaoExportacao execucao, bd::TQuery& lista);
    // Initial loads: the lists, their grids and buttons (constructor).
    void montaCargaInicial();
    // The tick buttons of the product and vehicle lists: mode 0 clears, 1
    // ticks, 2 inverts what the grid shows.
    void AlteraSelecaoCarga(ui::GradeDados& grade, int modo, bool produtos, bd::TQuery& lista);

    std::unique_ptr<Ui::TF_IntegracaoPedidosRoteirizacao> ui_;
    qint64 codigoEmpresa_ = 0;
    // "&Gerar" and the vehicle load read "Enviar": the company the window
    // opened with sends through the REST service. Choosing another company
    // changes no caption, and both buttons do what they read.
    bool legendaEnviar_ = false;
};

extern TF_IntegracaoPedidosRoteirizacao* F_IntegracaoPedidosRoteirizacao;
