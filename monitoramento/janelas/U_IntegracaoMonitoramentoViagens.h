#pragma once
// The trip-monitoring window: a plain form over the monitoring core. The
// routing window uses one instance for one operation and then shows it
// modally as the log of what the run did.
#include <QDialog>
#include <memory>

#include "monitoramento/PainelOperacoes.h"
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"

namespace Ui {
class TF_IntegracaoMonitoramentoViagens;
}
class QShowEvent;

class TF_IntegracaoMonitoramentoViagens : public QDialog, public monitoramento::SaidaLog {
    Q_OBJECT
public:
    explicit TF_IntegracaoMonitoramentoViagens(QWidget* dono = nullptr);
    ~TF_IntegracaoMonitoramentoViagens() override;

    // The fields, queries and console client of the form.
    monitoramento::IntegracaoMonitoramentoViagens& nucleo() { return *nucleo_; }

    void FormShow();
    void CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio);
    void exibirLog(const QString& texto, monitoramento::CorLog cor) override;
    QString textoLog() const override;
    void memoRetornoPropertiesChange();
    // The hidden ApisulLog buttons: the core's handlers, then the copy of
    // the last request into mmRequest.
    void btnApisulEnviaClick();
    void btnApisulBuscaClick();
    void btnApisulCancelaClick();
    int ShowModal() { return exec(); }

    // The colour of each log colour on this screen.
    static QColor corDe(monitoramento::CorLog cor);

    // The Ravex runs the routing window hands over.
    void btnEnviaPedidosClick();
    void btnEnviaCargaClick();
    void btnProcessaRetornoClick();
    void btnCancelaRotaClick();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void mostraRomaneio();

    std::unique_ptr<Ui::TF_IntegracaoMonitoramentoViagens> ui_;
    std::unique_ptr<monitoramento::IntegracaoMonitoramentoViagens> nucleo_;

    // The operations panel ("Envia", "Resolve", "Cancela").
public:
    void btn_EnviaClick();
    void btnCorrigeClick();
    void btnCancelaClick();
    monitoramento::PainelOperacoes& painel() { return nucleo_->painel(); }

private:
    void conectaPainel();
};

extern TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens;
