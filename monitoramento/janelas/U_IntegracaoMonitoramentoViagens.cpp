/*
 * Wraps the monitoring core in a Qt dialog: clicks go straight to the core's handlers, and the
 * core is handed the dialog itself, which implements SaidaLog by writing coloured entries into
 * memoRetorno. Showing the window has the core open its settings first and only then copies the
 * load record into the labels. CarregaDadosRomaneio repeats that copy for a given load. The
 * widgets and the core live as long as the dialog, and both must exist before a handler runs.
 */
#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"

#include <QApplication>
#include <QPalette>
#include <QScopeGuard>
#include <QShowEvent>

#include "plataforma/bd/TField.h"
#include "plataforma/ui/Guarda.h"
#include "ui_U_IntegracaoMonitoramentoViagens.h"

using monitoramento::CorLog;

// Not assigned by the constructor; the destructor resets it when it points at the dying window.
TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens = nullptr;

namespace {
// Buttons of the operations panel hidden at design; their runs show them.
const char* const BOTOES_OCULTOS[] = {"btnEnviaCarga",  "btnProcessaRetorno", "btnCancelaRota", "btnEnviaPedidos",
                                      "btnApisulEnvia", "btnApisulCancela",   "btnApisulBusca"};
}  // namespace

// The core receives this dialog before setupUi has created memoRetorno, so its constructor must
// not log. Members are destroyed in reverse order, which lets the core go while the ui_ object
// still exists.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(QWidget* dono)
    : QDialog(dono, Qt::Window),
      ui_(std::make_unique<Ui::TF_IntegracaoMonitoramentoViagens>()),
      nucleo_(std::make_unique<monitoramento::IntegracaoMonitoramentoViagens>(*this)) {
    ui_->setupUi(this);
    setAutoFillBackground(true);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    ui_->mmRequest->hide();
    // Each string must equal the objectName of a widget in the form, because the findChild result
    // is used directly. Renaming a button there means changing the list too.
    for (const char* nome : BOTOES_OCULTOS) findChild<QWidget*>(QLatin1String(nome))->hide();
    ui::conecta(ui_->memoRetorno, &QTextEdit::textChanged, this,
                &TF_IntegracaoMonitoramentoViagens::memoRetornoPropertiesChange);
    ui::conecta(ui_->btnApisulEnvia, &QPushButton::clicked, this,
                &TF_IntegracaoMonitoramentoViagens::btnApisulEnviaClick);
    ui::conecta(ui_->btnApisulBusca, &QPushButton::clicked, this,
                &TF_IntegracaoMonitoramentoViagens::btnApisulBuscaClick);
    ui::conecta(ui_->btnApisulCancela, &QPushButton::clicked, this,
                &TF_IntegracaoMonitoramentoViagens::btnApisulCancelaClick);
    ui::conecta(ui_->btnEnviaPedidos, &QPushButton::clicked, this,
                &TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick);
    ui::conecta(ui_->btnEnviaCarga, &QPushButton::clicked, this,
                &TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick);
    ui::conecta(ui_->btnProcessaRetorno, &QPushButton::clicked, this,
                &TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick);
    ui::conecta(ui_->btnCancelaRota, &QPushButton::clicked, this,
                &TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick);
    // Has to stay after setupUi, since it connects buttons that setupUi creates.
    conectaPainel();
}

TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() {
    // Another instance may own the global, so it is cleared only if it is this one.
    if (F_IntegracaoMonitoramentoViagens == this) F_IntegracaoMonitoramentoViagens = nullptr;
}

void TF_IntegracaoMonitoramentoViagens::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Spontaneous events come from the window system, such as a restore after minimising, and must
    // not reload the data. A hide followed by a show from code does run FormShow again.
    if (evento->spontaneous()) return;
    ui::executaHandler([this] { FormShow(); });
}

void TF_IntegracaoMonitoramentoViagens::FormShow() {
    // The core reads the settings row and reopens the load record's rows.
    const QString legenda = nucleo_->abreParametros();
    // An empty caption keeps the current window title.
    if (!legenda.isEmpty()) setWindowTitle(legenda);
    mostraRomaneio();
}

void TF_IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio) {
    nucleo_->CarregaDadosRomaneio(CodigoEmpresa, SequencialRomaneio);
    mostraRomaneio();
}

void TF_IntegracaoMonitoramentoViagens::mostraRomaneio() {
    // The panel shows the first row of Q_Romaneio.
    const bd::TQuery& q = nucleo_->Q_Romaneio;
    // A closed or empty query yields empty strings, so the labels are cleared instead of keeping
    // the previous load's values.
    auto valor = [&q](const QString& campo) {
        return q.Active() && !q.IsEmpty() ? q.FieldByName(campo).AsString() : QString();
    };
    ui_->dbRomaneio->setText(valor(QStringLiteral("sequencial_romaneio")));
    // The core supplies this column name; the other three are fixed here.
    ui_->dbCodTransportador->setText(valor(nucleo_->campoCodTransportador()));
    ui_->dbTransportador->setText(valor(QStringLiteral("nome")));
    ui_->dbPlaca->setText(valor(QStringLiteral("placa_veiculo")));
}

// The first four cases are fixed RGB values. destaque leaves the switch and takes the application
// palette's active highlight, so it follows the theme.
QColor TF_IntegracaoMonitoramentoViagens::corDe(CorLog cor) {
    switch (cor) {
        case CorLog::preto: return QColor(0, 0, 0);
        case CorLog::vermelho: return QColor(255, 0, 0);
        case CorLog::verde: return QColor(0, 128, 0);
        case CorLog::azul: return QColor(0, 0, 255);
        case CorLog::destaque: break;
    }
    return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

// The text "OK" is handed on as "OK\r\n", and the last argument is false only for preto.
void TF_IntegracaoMonitoramentoViagens::exibirLog(const QString& texto, CorLog cor) {
    // Every entry ends with a line break: an empty line follows it.
    ui_->memoRetorno->adicionaLinha(texto + QStringLiteral("\r\n"), corDe(cor), cor != CorLog::preto);
}

QString TF_IntegracaoMonitoramentoViagens::textoLog() const { return ui_->memoRetorno->toPlainText(); }

void TF_IntegracaoMonitoramentoViagens::memoRetornoPropertiesChange() {}

// The guard captures this, not the text, so it copies the request as it stands when the function
// is left, after the core's call.
void TF_IntegracaoMonitoramentoViagens::btnApisulEnviaClick() {
    // Also when the insertion ends in a silent abort.
    const auto copia = qScopeGuard([this] { ui_->mmRequest->setPlainText(nucleo_->ultimaRequisicao); });
    nucleo_->btnApisulEnviaClick();
}

void TF_IntegracaoMonitoramentoViagens::btnApisulBuscaClick() { nucleo_->btnApisulBuscaClick(); }

void TF_IntegracaoMonitoramentoViagens::btnApisulCancelaClick() { nucleo_->btnApisulCancelaClick(); }

void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick() { nucleo_->btnEnviaPedidosClick(); }

void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick() { nucleo_->btnEnviaCargaClick(); }

void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick() { nucleo_->btnProcessaRetornoClick(); }

void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick() { nucleo_->btnCancelaRotaClick(); }
