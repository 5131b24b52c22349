// The REST layout's hand-offs: the routing window lets one trip-monitoring
// form run one operation while the user watches its log, then shows that
// form modally as the run's log and releases it.
#include <QWidget>

#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"
#include "monitoramento/ravex/IntegracaoRavex.h"
#include "plataforma/bd/TField.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"

namespace {

// The form of one hand-off, in F_IntegracaoMonitoramentoViagens meanwhile;
// released however the hand-off ends.
class MonitoramentoDaExecucao {
public:
    explicit MonitoramentoDaExecucao(TF_IntegracaoPedidosRoteirizacao& dono) {
        F_IntegracaoMonitoramentoViagens = new TF_IntegracaoMonitoramentoViagens(&dono);
        form().nucleo().vCodigoEmpresa = dono.CodigoEmpresa();
    }
    ~MonitoramentoDaExecucao() {
        delete F_IntegracaoMonitoramentoViagens;
        F_IntegracaoMonitoramentoViagens = nullptr;
    }
    MonitoramentoDaExecucao(const MonitoramentoDaExecucao&) = delete;
    MonitoramentoDaExecucao& operator=(const MonitoramentoDaExecucao&) = delete;

    TF_IntegracaoMonitoramentoViagens& form() { return *F_IntegracaoMonitoramentoViagens; }

    // The load-record and operations panels are not offered; showing reads
    // the company's settings.
    void mostra() {
        for (const char* painel : {"pnlRomaneio", "pnlOperacoes"})
            form().findChild<QWidget*>(QLatin1String(painel))->hide();
        form().show();
    }
    // The run's log, until the user closes it.
    void mostraLog() {
        form().hide();
        form().ShowModal();
    }
};

}  // namespace

void TF_IntegracaoPedidosRoteirizacao::EnviaPedidosMonitoramento() {
    {
        MonitoramentoDaExecucao m(*this);
        // After the selection walk the pending list stands on its last row.
        if (Q_Pedidos.Active() && !Q_Pedidos.IsEmpty())
            m.form().nucleo().vSequencialPedido = Q_Pedidos.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsFloat();
        m.mostra();
        m.form().btnEnviaPedidosClick();
        m.mostraLog();
    }
    atualizaListas();
}

void TF_IntegracaoPedidosRoteirizacao::processaRetornoMonitoramento() {
    {
        MonitoramentoDaExecucao m(*this);
        m.mostra();
        m.form().btnProcessaRetornoClick();
        m.mostraLog();
    }
    atualizaListas();
}

void TF_IntegracaoPedidosRoteirizacao::enviaVeiculosMonitoramento() {
    const QString codigo = QStringLiteral("CODIGO");
    const bool comLinha = qryVeiculos.Active() && !qryVeiculos.IsEmpty();
    const rtl::Variant atual = comLinha ? qryVeiculos.FieldByName(codigo).AsVariant() : rtl::Variant::Null();
    {
        MonitoramentoDaExecucao m(*this);
        m.mostra();
        if (qryVeiculos.Active())
            for (qryVeiculos.First(); !qryVeiculos.Eof(); qryVeiculos.Next()) {
                if (qryVeiculos.FieldByName(QStringLiteral("SELECIONADO")).AsInteger() != 1) continue;
                m.form().nucleo().ravex().codigoVeiculo = qryVeiculos.FieldByName(codigo).AsLargeInt();
                m.form().btnEnviaCargaClick();
            }
        m.mostraLog();
    }
    // Reopened: the ticks go, the row that was current comes back.
    qryVeiculos.Close();
    qryVeiculos.Open();
    if (comLinha) qryVeiculos.Locate(codigo, atual);
}
