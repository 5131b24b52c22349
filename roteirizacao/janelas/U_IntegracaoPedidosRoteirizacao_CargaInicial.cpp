// The routing window's "Carga Inicial" tab: the product, vehicle and client
// loads, their lists and tick buttons.
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <algorithm>

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "plataforma/ui/Progresso.h"
#include "roteirizacao/CargaInicial.h"
#include "roteirizacao/ConsultasRoteirizacao.h"
#include "roteirizacao/Roteirizadores.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindProdutos.h"
#include "roteirizacao/U_ExportacaoPathFindVeiculos.h"
#include "roteirizacao/U_ExportacaoRoadnetClientes.h"
#include "roteirizacao/U_ExportacaoRoadnetProdutos.h"
#include "roteirizacao/janelas/ColunasRoteirizacao.h"
#include "roteirizacao/janelas/PainelProgresso.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "ui_U_IntegracaoPedidosRoteirizacao.h"

namespace {

// Tick column of the lists: 1 for ticked, 0 for not. AlteraSelecaoCarga writes it and reads it
// back to invert.
const QString SELECIONADO = QStringLiteral("SELECIONADO");
// The Roadnet layout writes its own product and client files.
constexpr int LAYOUT_ROADNET = 5;

using namespace roteirizacao::colunas;

// The list's current row when the load started comes back however it ends.
class LinhaPreservada {
public:
    // Records count from 1, so 0 can stand for "no row": a list that was closed gives 0, and the
    // destructor then leaves the position alone.
    LinhaPreservada(bd::TQuery& lista, ui::GradeDados& grade)
        : lista_(lista), grade_(grade), linha_(lista.Active() ? lista.RecNo() : 0) {}
    ~LinhaPreservada() {
        // The load may have closed the list or reopened it with fewer rows. With row 12 remembered
        // and 8 rows now, the position stays as it is.
        if (linha_ > 0 && lista_.Active() && linha_ <= lista_.RecordCount()) lista_.SetRecNo(linha_);
        // Runs even when no row was restored, so the grid's current row still agrees with the
        // query's.
        grade_.seguePosicaoDaConsulta();
    }
    // A copy would restore the row a second time from its own destructor.
    LinhaPreservada(const LinhaPreservada&) = delete;
    LinhaPreservada& operator=(const LinhaPreservada&) = delete;

private:
    bd::TQuery& lista_;
    ui::GradeDados& grade_;
    int linha_;
};

}  // namespace

// Gives the tab's queries their SQL, ties the product and client lists to their grids and connects
// the buttons. The vehicle buttons are connected here too, but the vehicle query and its columns
// are not set up in this method.
void TF_IntegracaoPedidosRoteirizacao::montaCargaInicial() {
    bd::consultaNoModulo(qryProdutos, roteirizacao::sqlProdutos());
    bd::consultaNoModulo(Q_CargaIinicialCliente, roteirizacao::sqlCargaInicialCliente());
    bd::consultaNoModulo(qryCargaInicialProduto, roteirizacao::sqlCargaInicialProduto());
    // The tick is a field held in memory and starts at 0, so products open unticked and a tick
    // reaches the database only when GravaFamiliasGruposSelecionados stores it.
    qryProdutos.declaraCampoMemoria(SELECIONADO, bd::TFieldType::ftInteger, rtl::Variant(0));
    // Opening and closing both refresh the grid; otherwise it would go on showing the rows of the
    // earlier state.
    qryProdutos.AfterOpen = [this](bd::TQuery&) { ui_->cxGridProdutos->atualiza(); };
    qryProdutos.AfterClose = [this](bd::TQuery&) { ui_->cxGridProdutos->atualiza(); };
    Q_CargaIinicialCliente.AfterOpen = [this](bd::TQuery&) { ui_->cxGridClientes->atualiza(); };
    Q_CargaIinicialCliente.AfterClose = [this](bd::TQuery&) { ui_->cxGridClientes->atualiza(); };

    ui_->cxGridProdutos->defineConsulta(qryProdutos,
                                        {marcacao(), coluna("FAMILIA", "Família", 250), coluna("GRUPO", "Grupo", 250)});
    ui_->cxGridClientes->defineConsulta(
        Q_CargaIinicialCliente, {coluna("CODIGO_CLIENTE", "Código", 70), coluna("RAZAO_SOCIAL", "Razão Social", 230),
                                 coluna("ENDERECO", "Endereço", 300), coluna("CEP", "", 80),
                                 coluna("MUNICIPIO", "Cidade", 160), coluna("ESTADO", "UF", 40)});
    // Turns off Qt's cell editors in both lists, so their texts cannot be typed over.
    for (ui::GradeDados* g : {ui_->cxGridProdutos, ui_->cxGridClientes})
        g->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // SpeedButton2 starts the client load, hence its place beside the two other load buttons.
    for (QToolButton* b : {ui_->btnCargaProdutos, ui_->btnCargaVeiculos, ui_->SpeedButton2}) {
        b->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    for (QToolButton* b : {ui_->btnSelecionarTodosProdutos, ui_->btnSelecionarTodosVeiculos})
        b->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    for (QToolButton* b : {ui_->btnDesmarcarTodosProdutos, ui_->btnDesmarcarTodosVeiculos})
        b->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QToolButton* b : {ui_->btnInverterSelecaoProdutos, ui_->btnInverterSelecaoVeiculos})
        b->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    using T = TF_IntegracaoPedidosRoteirizacao;
    ui::conecta(ui_->btnCargaProdutos, &QToolButton::clicked, this, &T::btnCargaProdutosClick);
    ui::conecta(ui_->btnCargaVeiculos, &QToolButton::clicked, this, &T::btnCargaVeiculosClick);
    ui::conecta(ui_->SpeedButton2, &QToolButton::clicked, this, &T::SpeedButton2Click);
    ui::conecta(ui_->btnSelecionarTodosProdutos, &QToolButton::clicked, this, &T::btnSelecionarTodosProdutosClick);
    ui::conecta(ui_->btnDesmarcarTodosProdutos, &QToolButton::clicked, this, &T::btnDesmarcarTodosProdutosClick);
    ui::conecta(ui_->btnInverterSelecaoProdutos, &QToolButton::clicked, this, &T::btnInverterSelecaoProdutosClick);
    ui::conecta(ui_->btnSelecionarTodosVeiculos, &QToolButton::clicked, this, &T::btnSelecionarTodosVeiculosClick);
    ui::conecta(ui_->btnDesmarcarTodosVeiculos, &QToolButton::clicked, this, &T::btnDesmarcarTodosVeiculosClick);
    ui::conecta(ui_->btnInverterSelecaoVeiculos, &QToolButton::clicked, this, &T::btnInverterSelecaoVeiculosClick);
}

// ---- Loads ----

void TF_IntegracaoPedidosRoteirizacao::btnCargaProdutosClick() {
    if (!ui::dialogos().confirma(QStringLiteral("Deseja gerar a carga inicial dos produtos selecionados?"),
                                 windowTitle()))
        return;
    // Declared before any work on the list, so the row comes back on each way out from here, the
    // Abort below included.
    const LinhaPreservada linha(qryProdutos, *ui_->cxGridProdutos);
    mostraProgresso();
    // The ticks have to be stored before the export: the writers receive qryCargaInicialProduto,
    // not the ticked list. A count of 0 means nothing was ticked.
    if (GravaFamiliasGruposSelecionados(qryProdutos) == 0) {
        ui::dialogos().erro(QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um registro. Por favor verifique."));
        // Abort leaves by exception, so the panel must be hidden before it; the PainelProgresso
        // further down does not exist yet.
        escondeProgresso();
        rtl::Abort();
    }
    roteirizacao::PainelProgresso painel(ui_->pnlProgressBar, ui_->cxProgressBar, ui_->cxLblProgressBar);
    const QString caminho = Q_Parametros.FieldByName(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).AsString();
    // Only layout 5 takes the Roadnet writer; every other value, 0 included, goes to the PathFind
    // one.
    if (layoutExportacao() == LAYOUT_ROADNET)
        ExportaProdutosRoadnet(caminho, CodigoEmpresa(), true, qryCargaInicialProduto, painel);
    else
        ExportaProdutosPathFind(caminho, CodigoEmpresa(), true, qryCargaInicialProduto, painel);
}

// Follows the course of the product load, but forks once the ticks are stored: to the monitoring
// form when legendaEnviar_ is set, else to the vehicle file.
void TF_IntegracaoPedidosRoteirizacao::btnCargaVeiculosClick() {
    if (!ui::dialogos().confirma(QStringLiteral("Deseja gerar a carga inicial dos veículos selecionados?"),
                                 windowTitle()))
        return;
    const LinhaPreservada linha(qryVeiculos, *ui_->cxGridVeiculos);
    mostraProgresso();
    // Stored ahead of the fork, so both branches start with the ticks saved; a count of 0 ends the
    // handler through Abort.
    if (GravaVeiculosSelecionados() == 0) {
        ui::dialogos().erro(QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um veículo. Por favor verifique."));
        escondeProgresso();
        rtl::Abort();
    }
    // What the caption says, also after another company was chosen:
    // "Enviar" hands the ticked vehicles to the trip-monitoring form.
    if (legendaEnviar_) {
        enviaVeiculosMonitoramento();
        return;
    }
    // The vehicle file serves every file layout, Roadnet's too.
    roteirizacao::PainelProgresso painel(ui_->pnlProgressBar, ui_->cxProgressBar, ui_->cxLblProgressBar);
    // The writer gets qryRemessaVeiculo rather than the ticked qryVeiculos, which is why the ticks
    // are stored first.
    ExportaVeiculosPathFind(Q_Parametros.FieldByName(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).AsString(),
                            CodigoEmpresa(), qryRemessaVeiculo, painel);
}

// Clients have no ticks to store, unlike products and vehicles; the list's own query is handed to
// the writer.
void TF_IntegracaoPedidosRoteirizacao::SpeedButton2Click() {
    roteirizacao::PainelProgresso painel(ui_->pnlProgressBar, ui_->cxProgressBar, ui_->cxLblProgressBar);
    const QString caminho = Q_Parametros.FieldByName(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP")).AsString();
    // The writer closes the list; it comes back also when the writer failed.
    try {
        if (layoutExportacao() == LAYOUT_ROADNET)
            ExportaClientesRoadnet(caminho, CodigoEmpresa(), Q_CargaIinicialCliente, painel);
        else
            ExportaClientesPathFind(caminho, CodigoEmpresa(), Q_CargaIinicialCliente, painel);
    } catch (...) {
        // C++ has no "finally", so the reopening stands on both paths. The bare throw passes the
        // first error on unchanged; should the reopening itself throw, that newer error takes its
        // place.
        AbreClientesCarga();
        throw;
    }
    AbreClientesCarga();
}

// Reopens the client list for the current company and the tab's billing period. The Close comes
// first because new parameter values take effect only at the next Open.
void TF_IntegracaoPedidosRoteirizacao::AbreClientesCarga() {
    Q_CargaIinicialCliente.Close();
    // Without a company row the code sent is 0, so the query still opens instead of reading a
    // field that has no record.
    Q_CargaIinicialCliente.ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        .SetAsInteger(Q_Empresa.Active() && !Q_Empresa.IsEmpty()
                          ? Q_Empresa.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger()
                          : 0);
    // For a period of 3 to 5 March the bounds sent are the start of the 3rd and the end of the
    // 5th.
    Q_CargaIinicialCliente.ParamByName(QStringLiteral("DATA_FATURAMENTO_INICIAL"))
        .SetAsDateTime(rtl::TDateTime::de(ui_->cxDtInicialCargaDados->date()));
    // Whole days, as the order lists' periods.
    Q_CargaIinicialCliente.ParamByName(QStringLiteral("DATA_FATURAMENTO_FINAL"))
        .SetAsDateTime(roteirizacao::fimDoDia(rtl::TDateTime::de(ui_->cxDtFinalCargaDados->date())));
    Q_CargaIinicialCliente.Open();
}

// Forwards to the free function of the same name. The qualification is needed: the bare name would
// find this method and call itself without end.
int TF_IntegracaoPedidosRoteirizacao::GravaFamiliasGruposSelecionados(bd::TQuery& lista) {
    return roteirizacao::GravaFamiliasGruposSelecionados(lista);
}

// Bound to qryVeiculos, the list the vehicle tick buttons change; the vehicle load tests the
// returned count against 0.
int TF_IntegracaoPedidosRoteirizacao::GravaVeiculosSelecionados() {
    return roteirizacao::GravaVeiculosSelecionados(qryVeiculos);
}

// ---- Ticks ----

void TF_IntegracaoPedidosRoteirizacao::AlteraSelecaoCarga(ui::GradeDados& grade, int modo, bool produtos,
                                                          bd::TQuery& lista) {
    // Indexed by modo: 0 unticks, 1 ticks, 2 inverts. Another value would read past the array, and
    // the handlers below pass only these three.
    static const char* const rotulos[] = {"Desmarcando registros...", "Selecionando registros...",
                                          "Invertendo seleção de registros..."};
    // The grid repaints again however the walk ends.
    struct Repinta {
        ui::GradeDados& grade;
        ~Repinta() { grade.setUpdatesEnabled(true); }
    };
    try {
        mostraProgresso(QString::fromUtf8(rotulos[modo]));
        ui_->pgCargaInicial->currentWidget()->setFocus();
        // Built before repainting is switched off, so an exception in any later step is covered
        // too. It ends with the try block, before the grid is moved to the query's position.
        const Repinta repinta{grade};
        grade.setUpdatesEnabled(false);

        ui::ModeloGrade& modelo = grade.modelo();
        // Only the rows the grid shows are walked, so a row hidden by a filter keeps its tick.
        const std::vector<int> linhas = grade.visao().linhasVisiveis();
        // The bar runs from 0 to the last index: 40 rows give 0 to 39, and an empty list gives 0
        // to 0 instead of a maximum of -1.
        ui_->cxProgressBar->setRange(0, std::max(static_cast<int>(linhas.size()) - 1, 0));
        for (size_t i = 0; i < linhas.size(); ++i) {
            // Moves the query to the row by key: group plus family for products, CODIGO as text
            // for vehicles. The tick is then written at the query's record, and a row that is not
            // found is skipped.
            const bool achou =
                produtos
                    ? lista.Locate(QStringLiteral("CODIGO_GRUPO;CODIGO_FAMILIA"),
                                   {rtl::Variant(modelo.valor(linhas[i], QStringLiteral("CODIGO_GRUPO")).toInt()),
                                    rtl::Variant(modelo.valor(linhas[i], QStringLiteral("CODIGO_FAMILIA")).toInt())})
                    : lista.Locate(QStringLiteral("CODIGO"),
                                   rtl::Variant(modelo.valor(linhas[i], QStringLiteral("CODIGO")).toString()));
            if (achou) {
                int novo = modo;
                // Inversion reads the located record: 1 becomes 0, and any other value becomes 1.
                if (modo == 2) novo = lista.FieldByName(SELECIONADO).AsInteger() == 1 ? 0 : 1;
                // Records count from 1 and model rows from 0, so record 5 is model row 4.
                modelo.alteraValor(lista.RecNo() - 1, SELECIONADO, rtl::Variant(novo));
                ui_->cxProgressBar->setValue(static_cast<int>(i));
            }
            // Lets the bar move and the window answer during a long walk; other handlers can
            // therefore run between two rows.
            ui::processaEventosPendentes();
        }
    } catch (const rtl::EAbort&) {
        // Caught ahead of the general clause so that a deliberate stop is passed on without an
        // error box.
        throw;
    } catch (const std::exception& e) {
        ui_->cxLblProgressBar->clear();
        escondeProgresso();
        // An rtl::Exception supplies its own Message(); for other exceptions the bytes of what()
        // are read as UTF-8.
        const auto* erro = dynamic_cast<const rtl::Exception*>(&e);
        ui::dialogos().erro(QStringLiteral("Ocorreu o seguinte erro: ") +
                            (erro ? erro->Message() : QString::fromUtf8(e.what())));
        return;
    }
    // Locate moved the query along the rows, so the grid's current row is brought to where the
    // query ended.
    grade.seguePosicaoDaConsulta();
    ui_->cxLblProgressBar->clear();
    escondeProgresso();
}

// The six tick handlers differ only in grid, query, modo and the produtos flag. The flag must
// match the grid, since it chooses the key fields used to find each row.
void TF_IntegracaoPedidosRoteirizacao::btnSelecionarTodosProdutosClick() {
    AlteraSelecaoCarga(*ui_->cxGridProdutos, 1, true, qryProdutos);
}
void TF_IntegracaoPedidosRoteirizacao::btnDesmarcarTodosProdutosClick() {
    AlteraSelecaoCarga(*ui_->cxGridProdutos, 0, true, qryProdutos);
}
void TF_IntegracaoPedidosRoteirizacao::btnInverterSelecaoProdutosClick() {
    AlteraSelecaoCarga(*ui_->cxGridProdutos, 2, true, qryProdutos);
}
// Vehicles are found by CODIGO, hence false.
void TF_IntegracaoPedidosRoteirizacao::btnSelecionarTodosVeiculosClick() {
    AlteraSelecaoCarga(*ui_->cxGridVeiculos, 1, false, qryVeiculos);
}
void TF_IntegracaoPedidosRoteirizacao::btnDesmarcarTodosVeiculosClick() {
    AlteraSelecaoCarga(*ui_->cxGridVeiculos, 0, false, qryVeiculos);
}
// Inversion works row by row: with 3 of 10 visible vehicles ticked, the other 7 are ticked
// afterwards.
void TF_IntegracaoPedidosRoteirizacao::btnInverterSelecaoVeiculosClick() {
    AlteraSelecaoCarga(*ui_->cxGridVeiculos, 2, false, qryVeiculos);
}
