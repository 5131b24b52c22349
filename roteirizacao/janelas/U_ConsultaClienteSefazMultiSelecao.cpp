#include "roteirizacao/janelas/U_ConsultaClienteSefazMultiSelecao.h"

#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>
#include <utility>

#include "base/janelas/U_ExpedicaoLogin.h"
#include "base/janelas/U_SEFAZ.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/ModeloGrade.h"
#include "roteirizacao/ConsultaClienteSefaz.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "ui_U_ConsultaClienteSefazMultiSelecao.h"

TF_ConsultaClienteSefazMultiSelecao* F_ConsultaClienteSefazMultiSelecao = nullptr;

namespace {

const QStringList CAMPOS_RESULTADO{QStringLiteral("PEDIDO"), QStringLiteral("CLIENTE"), QStringLiteral("SITUACAO"),
                                   QStringLiteral("BLOQUEADO"), QStringLiteral("COR")};
constexpr int CAMPO_COR = 4;

QString campoTexto(const bd::TQuery& q, const char* nome) {
    return q.FieldByName(QString::fromLatin1(nome)).AsString();
}

// A step of the walk shows before the next one starts.
void mostraPasso() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

TF_ConsultaClienteSefazMultiSelecao::TF_ConsultaClienteSefazMultiSelecao(QWidget* dono)
    : TF_Single_Form5(dono), ui_(std::make_unique<Ui::TF_ConsultaClienteSefazMultiSelecao>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    colocaNoConteudo(ui_->pnlPrincipal);
    resize(637, 351);
    lblConsultandoPedido = ui_->lblConsultandoPedido;
    barraProgressoConsulta = ui_->barraProgressoConsulta;
    cxGridConsulta = ui_->cxGridConsulta;
    FormCreate();
}

TF_ConsultaClienteSefazMultiSelecao::~TF_ConsultaClienteSefazMultiSelecao() {
    FormDestroy();
    if (F_ConsultaClienteSefazMultiSelecao == this) F_ConsultaClienteSefazMultiSelecao = nullptr;
}

void TF_ConsultaClienteSefazMultiSelecao::FormCreate() {
    // The base form's FormCreate ran in its constructor.
    memPedidos.abreLinhas(resultados_, CAMPOS_RESULTADO);
    cxGridConsulta->defineConsulta(
        memPedidos,
        {
            {.campo = QStringLiteral("PEDIDO"), .titulo = QStringLiteral("Pedido"), .largura = 70},
            {.campo = QStringLiteral("CLIENTE"), .titulo = QStringLiteral("Cliente"), .largura = 260},
            {.campo = QStringLiteral("SITUACAO"), .titulo = QStringLiteral("Situação Sefaz"), .largura = 160},
            {.campo = QStringLiteral("BLOQUEADO"), .titulo = QStringLiteral("Bloqueado"), .largura = 70},
        });
    cxGridConsulta->mostraRodape(false);
    cxGridConsulta->permiteFiltrar(false);
    cxGridConsulta->tabela()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridConsulta->modelo().defineCorTexto(
        [this](const ui::ModeloGrade& m, int linha) { return cxGridConsultaViewCustomDrawCell(m, linha); });
    cxGridConsulta->atualiza();
    sefaz_ = std::make_unique<TF_SEFAZ>(this);
    F_SEFAZ = sefaz_.get();
}

void TF_ConsultaClienteSefazMultiSelecao::FormDestroy() {
    if (F_SEFAZ == sefaz_.get()) F_SEFAZ = nullptr;
    sefaz_.reset();
}

void TF_ConsultaClienteSefazMultiSelecao::closeEvent(QCloseEvent* evento) {
    TF_Single_Form5::closeEvent(evento);
    FormClose();
}

void TF_ConsultaClienteSefazMultiSelecao::FormClose() {
    if (F_ConsultaClienteSefazMultiSelecao == this) F_ConsultaClienteSefazMultiSelecao = nullptr;
}

void TF_ConsultaClienteSefazMultiSelecao::FormShow() {
    TF_Single_Form5::FormShow();
    LimpaConsulta();
    // The walk starts once the window runs its own loop, so closing it at
    // any point ends a modal showing. A failure of the walk closes the
    // window and goes on to the export's handler.
    falha_ = nullptr;
    QTimer::singleShot(0, this, [this] {
        try {
            consultarDadosSefaz();
        } catch (...) {
            falha_ = std::current_exception();
            reject();
        }
    });
}

TF_IntegracaoPedidosRoteirizacao& TF_ConsultaClienteSefazMultiSelecao::janelaRoteirizacao() const {
    auto* janela = qobject_cast<TF_IntegracaoPedidosRoteirizacao*>(parentWidget());
    if (!janela) janela = F_IntegracaoPedidosRoteirizacao;
    if (!janela) throw rtl::Exception(QStringLiteral("A janela de roteirização não está aberta."));
    return *janela;
}

void TF_ConsultaClienteSefazMultiSelecao::gerenciaConsultaClienteSefaz() {
    if (!ExistePedidoConsulta()) return;
    exec();
    if (falha_) std::rethrow_exception(std::exchange(falha_, nullptr));
}

bool TF_ConsultaClienteSefazMultiSelecao::ExistePedidoConsulta() {
    bd::TQuery& pedidos = janelaRoteirizacao().Q_Pedidos;
    if (!pedidos.Active()) return false;
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next())
        if (pedidos.FieldByName(QStringLiteral("CONSULTA_SEFAZ")).AsInteger() > 0 &&
            pedidos.FieldByName(QStringLiteral("SELECIONADO")).AsInteger() == 1)
            return true;
    return false;
}

void TF_ConsultaClienteSefazMultiSelecao::LimpaConsulta() {
    resultados_.limpa();
    memPedidos.abreLinhas(resultados_, CAMPOS_RESULTADO);
    cxGridConsulta->atualiza();
    barraProgressoConsulta->setValue(0);
    lblConsultandoPedido->clear();
}

void TF_ConsultaClienteSefazMultiSelecao::AdicionaResultado(const QString& Cliente, const QString& Situacao,
                                                            const QString& Cor, const QString& Bloqueado,
                                                            qint64 Pedido) {
    // Cut to the table's field sizes.
    resultados_.linha().real(double(Pedido)).texto(Cliente.left(200)).texto(Situacao.left(100));
    resultados_.texto(Bloqueado.left(3)).texto(Cor.left(15));
    memPedidos.abreLinhas(resultados_, CAMPOS_RESULTADO);
    memPedidos.Last();
    cxGridConsulta->atualiza();
}

void TF_ConsultaClienteSefazMultiSelecao::consultarDadosSefaz() {
    TF_IntegracaoPedidosRoteirizacao& janela = janelaRoteirizacao();
    bd::TQuery& Q_Pedidos = janela.Q_Pedidos;
    // The pending list repaints again however the walk ends.
    QWidget* pendentes = janela.findChild<QWidget*>(QStringLiteral("cxGridPendentes"));
    struct Retoma {
        QWidget* grade;
        bool antes;
        ~Retoma() {
            if (grade) grade->setUpdatesEnabled(antes);
        }
    } retoma{pendentes, pendentes && pendentes->updatesEnabled()};
    if (pendentes) pendentes->setUpdatesEnabled(false);

    if (!Q_Pedidos.Active() || Q_Pedidos.IsEmpty()) return;
    barraProgressoConsulta->setMaximum(Q_Pedidos.RecordCount());
    const bool mostrada = isVisible();
    for (Q_Pedidos.First(); !Q_Pedidos.Eof(); Q_Pedidos.Next()) {
        if (mostrada && !isVisible()) return;  // closed: the orders left stay as they are
        bloqueado = false;
        barraProgressoConsulta->setValue(barraProgressoConsulta->value() + 1);
        if (Q_Pedidos.FieldByName(QStringLiteral("CONSULTA_SEFAZ")).AsInteger() <= 0 ||
            Q_Pedidos.FieldByName(QStringLiteral("SELECIONADO")).AsInteger() != 1)
            continue;
        const qint64 pedido = Q_Pedidos.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt();
        const qint64 codigoCliente = Q_Pedidos.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsLargeInt();
        lblConsultandoPedido->setText(QStringLiteral("Consultando o Pedido... ") + QString::number(pedido));
        mostraPasso();
        const QString cliente =
            roteirizacao::textoClienteConsulta(codigoCliente, campoTexto(Q_Pedidos, "REPRESENTANTE"));
        try {
            if (campoTexto(Q_Pedidos, "TIPO_PESSOA") != QLatin1String("J")) {
                const auto& pessoa = roteirizacao::desfechoPessoaFisica();
                roteirizacao::AtualizaSituacaoSintegra(pedido, pessoa.situacaoSintegra);
                AdicionaResultado(cliente, pessoa.situacao, pessoa.cor, QStringLiteral("NÃO"), pedido);
                continue;
            }
            const QString cgc = campoTexto(Q_Pedidos, "CGC");
            const int resultado = F_SEFAZ->ConsultaCNPJ(
                Q_Pedidos.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat(), cgc, campoTexto(Q_Pedidos, "UF"));
            const roteirizacao::DesfechoConsultaSefaz& desfecho = roteirizacao::desfechoDaConsulta(resultado);
            if (desfecho.bloqueia) {
                // Unticked at once: an order of a client known not to be
                // enabled is not exported, whatever the records below do.
                bloqueado = true;
                Q_Pedidos.Edit();
                Q_Pedidos.FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(0);
                Q_Pedidos.Post();
            }
            roteirizacao::GravaOcorrenciaCliente(codigoCliente, desfecho.historico, cgc, F_SEFAZ->XMLCadastro.XML);
            if (desfecho.bloqueia) roteirizacao::GravaBloqueioCliente(codigoCliente);
            roteirizacao::AtualizaSituacaoSintegra(pedido, desfecho.situacaoSintegra);
            AdicionaResultado(cliente, desfecho.situacao, desfecho.cor,
                              desfecho.bloqueia ? QStringLiteral("SIM") : QStringLiteral("NÃO"), pedido);
        } catch (...) {
            AdicionaResultado(cliente, QStringLiteral("***ERRO NA CONSULTA A SEFAZ***"), QStringLiteral("Red"),
                              QStringLiteral("NÃO"), pedido);
        }
    }
}

QColor TF_ConsultaClienteSefazMultiSelecao::cxGridConsultaViewCustomDrawCell(const ui::ModeloGrade&, int linha) const {
    // A selected row keeps the grid's own look: the colour is the text's only.
    const QString cor = memPedidos.valorEm(linha, CAMPO_COR).toString();
    if (cor == QLatin1String("Green")) return QColor(Qt::darkGreen);
    if (cor == QLatin1String("Red")) return QColor(Qt::red);
    return QColor(Qt::black);
}

bool TF_ConsultaClienteSefazMultiSelecao::validarPedidosSemConsulta() {
    if (!roteirizacao::liberaPedidoSemSintegra()) {
        ui::dialogos().aviso(QStringLiteral("Usuário sem permissão para Liberar Romaneio"));
        rtl::Abort();
    }
    auto login = std::make_unique<TF_ExpedicaoLogin>(this);
    F_ExpedicaoLogin = login.get();
    bool conectou = false;
    try {
        login->exec();
        conectou = login->Conectou;
    } catch (...) {
        login.reset();
        rtl::Abort();
    }
    login.reset();  // clears F_ExpedicaoLogin
    return conectou;
}
