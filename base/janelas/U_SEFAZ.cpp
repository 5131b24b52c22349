#include "base/janelas/U_SEFAZ.h"

#include <QApplication>
#include <QKeyEvent>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/Guarda.h"
#include "ui_U_SEFAZ.h"

TF_SEFAZ* F_SEFAZ = nullptr;

namespace {
// A radio button reads "&" as its mnemonic: the registry's text shows as it came.
QString textoLiteral(const QString& texto) { return QString(texto).replace(QLatin1Char('&'), QStringLiteral("&&")); }
}  // namespace

TF_SEFAZ::TF_SEFAZ(QWidget* dono)
    : QDialog(dono), consulta_(this), XMLCadastro(consulta_.XMLCadastro), ui_(std::make_unique<Ui::TF_SEFAZ>()) {
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui::conecta(ui_->cxButton1, &QPushButton::clicked, this, &TF_SEFAZ::cxButton1Click);
    ui::conecta(ui_->b_confirmar, &QPushButton::clicked, this, &TF_SEFAZ::b_confirmarClick);
    ui_->cmbUF->installEventFilter(this);
    FormCreate();
}

TF_SEFAZ::~TF_SEFAZ() { FormDestroy(); }

void TF_SEFAZ::FormCreate() {
    v_Height = height();
    _F_CEP = std::make_unique<TF_CEP>(this);
    // Nothing to choose until the postal-code lookup has found the address.
    ui_->R_endereco2->setEnabled(false);
}

void TF_SEFAZ::FormDestroy() { _F_CEP.reset(); }

void TF_SEFAZ::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!evento->spontaneous()) ui::executaHandler([this] { FormShow(); });
}

void TF_SEFAZ::FormShow() {
    ui_->LTipoDocumento->setText(NomeDocumento());
    ui_->edDocumento->setText(_Documento);
    // Centred on the screen, or on its owner.
    if (QWidget* dono = parentWidget()) move(dono->window()->frameGeometry().center() - rect().center());
    ui_->Panel1->hide();
    resize(width(), v_Height - ui_->Panel1->height());
}

bool TF_SEFAZ::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ui_->cmbUF && evento->type() == QEvent::KeyPress)
        return cmbUFKeyPress(static_cast<QKeyEvent*>(evento));
    return QDialog::eventFilter(objeto, evento);
}

bool TF_SEFAZ::cmbUFKeyPress(QKeyEvent* tecla) {
    // Every typed character is swallowed: the state is chosen from the list.
    return !tecla->text().isEmpty();
}

void TF_SEFAZ::progresso(const QString& texto) {
    ui_->LProgresso->setText(texto);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_SEFAZ::mostraCadastro(const QString& nome, const QString& endereco, const QString& cep) {
    ui_->L_nome->setText(nome);
    ui_->R_endereco1->setText(textoLiteral(endereco));
    ui_->L_cep->setText(cep);
}

void TF_SEFAZ::Inicializa(double CodigoEmpresa) {
    Q_UNUSED(CodigoEmpresa);
    consulta_.Inicializa();
    _Resultado = -1;
}

QString TF_SEFAZ::NomeDocumento() const {
    switch (_TipoDocumento) {
        case tdIE: return QStringLiteral("IE");
        case tdCPF: return QStringLiteral("CPF");
        default: return QStringLiteral("CNPJ");
    }
}

bool TF_SEFAZ::FindString(const QString& sSubString, const QString& sString) {
    return ::FindString(sSubString, sString);
}

QString TF_SEFAZ::GetValueTag(const QString& sTag, const QString& sXML) { return ::GetValueTag(sTag, sXML); }

TXMLCadastro TF_SEFAZ::ConsultaCadastroSefaz(const QString& CNPJ, const QString& UF) {
    return consulta_.ConsultaCadastroSefaz(CNPJ, UF);
}

int TF_SEFAZ::ConsultaCNPJ(double CodigoEmpresa, const QString& CNPJ, const QString& UF) {
    _Resultado = -1;
    _TipoDocumento = tdCNPJ;
    _Documento = CNPJ;
    return consulta_.ConsultaCNPJ(CodigoEmpresa, CNPJ, UF);
}

int TF_SEFAZ::ConsultaNovoCNPJ(double CodigoEmpresa, const QString& CNPJ) {
    _CodigoEmpresa = CodigoEmpresa;
    _TipoDocumento = tdCNPJ;
    _Documento = CNPJ;
    exec();
    return _Resultado;
}

void TF_SEFAZ::cxButton1Click() {
    _Resultado = ConsultaCNPJ(_CodigoEmpresa, _Documento, ui_->cmbUF->currentText());
    if (_Resultado == 0 || _Resultado == 1) {
        progresso(QStringLiteral("Validando CEP..."));
        // A new query starts from the registry's address; the postal-code
        // one is offered only once found.
        ui_->R_endereco1->setChecked(true);
        ui_->R_endereco2->setEnabled(false);
        ui_->R_endereco2->setText(QString());
        if (!XMLCadastro.CEP.isEmpty()) {
            switch (_F_CEP->Consulta(XMLCadastro.CEP)) {
                case -1:
                    progresso(QStringLiteral("CEP não encontrado!"));
                    ui_->R_endereco2->setText(QStringLiteral("CEP não encontrado!"));
                    _Resultado = 3;
                    break;
                case 0: {
                    progresso(QStringLiteral("Escolha o endereço e clique em \"Confirmar\"."));
                    const TDadosCEP& d = _F_CEP->Dados;
                    ui_->R_endereco2->setText(textoLiteral(d.Endereco + QLatin1Char(' ') + d.Bairro + QLatin1Char(' ') +
                                                           d.Municipio + QLatin1Char('-') + d.UF));
                    ui_->R_endereco2->setEnabled(true);
                    _Resultado = 0;
                    break;
                }
                case 9:
                    progresso(
                        QStringLiteral("Problema de comunicação com WebService CEP. Verifique sua conexão com a "
                                       "Internet e tente consultar novamente."));
                    _Resultado = 9;
                    break;
            }
        }
    }
    if (_Resultado == 0 || _Resultado == 1 || _Resultado == 3) {
        resize(width(), v_Height);
        ui_->Panel1->show();
        ui_->b_confirmar->setEnabled(true);
        return;
    }
    if (ui::dialogos().simNao(ui::Icone::Pergunta, QStringLiteral("Deseja efetuar nova consulta?"))) {
        ui_->cmbUF->setFocus();
        rtl::Abort();
    }
    reject();
}

void TF_SEFAZ::b_confirmarClick() {
    if (ui_->R_endereco2->isChecked()) {
        const TDadosCEP& d = _F_CEP->Dados;
        XMLCadastro.Endereco = d.Endereco;
        XMLCadastro.Numero.clear();
        XMLCadastro.Bairro = d.Bairro;
        XMLCadastro.Cidade = d.Municipio;
        XMLCadastro.UF = d.UF;
    }
    accept();
}
