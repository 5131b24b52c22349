#pragma once
// "Consulta Cliente Sefaz": before the export run, checks with the registry
// the clients of the routing window's ticked pending orders whose category
// asks for it, records each answer (roteirizacao/ConsultaClienteSefaz),
// unticks the orders of clients not enabled and lists the results in colour.
//
// The routing window creates it, owned by itself, for one "&Gerar" and
// releases it before the export starts; while it exists it owns the hidden
// registry form F_SEFAZ.
#include <exception>
#include <memory>

#include "base/janelas/C_Form5.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/TQuery.h"

class QCloseEvent;
class QColor;
class QLabel;
class QProgressBar;
class TF_ExpedicaoLogin;
class TF_IntegracaoPedidosRoteirizacao;
class TF_SEFAZ;

namespace Ui {
class TF_ConsultaClienteSefazMultiSelecao;
}

namespace ui {
class GradeDados;
class ModeloGrade;
}  // namespace ui

class TF_ConsultaClienteSefazMultiSelecao : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConsultaClienteSefazMultiSelecao(QWidget* dono = nullptr);
    ~TF_ConsultaClienteSefazMultiSelecao() override;

    // Shows the window, which runs the check, when a ticked order asks for one.
    void gerenciaConsultaClienteSefaz();
    void consultarDadosSefaz();
    // The permission and the password to release orders without the check.
    bool validarPedidosSemConsulta();

    // The results: PEDIDO, CLIENTE, SITUACAO, BLOQUEADO, COR.
    bd::TQuery memPedidos;
    bool bloqueado = false;

    QLabel* lblConsultandoPedido;
    QProgressBar* barraProgressoConsulta;
    ui::GradeDados* cxGridConsulta;

protected:
    void FormCreate();
    void FormShow() override;
    void FormClose();
    void FormDestroy();
    void closeEvent(QCloseEvent* evento) override;
    QColor cxGridConsultaViewCustomDrawCell(const ui::ModeloGrade& modelo, int linha) const;

private:
    bool ExistePedidoConsulta();
    void LimpaConsulta();
    void AdicionaResultado(const QString& Cliente, const QString& Situacao, const QString& Cor,
                           const QString& Bloqueado, qint64 Pedido);
    // The order list walked: the owner's, else the open routing window's.
    TF_IntegracaoPedidosRoteirizacao& janelaRoteirizacao() const;

    std::unique_ptr<Ui::TF_ConsultaClienteSefazMultiSelecao> ui_;
    std::unique_ptr<TF_SEFAZ> sefaz_;
    bd::LinhasMemoria resultados_{5};
    std::exception_ptr falha_;
};

extern TF_ConsultaClienteSefazMultiSelecao* F_ConsultaClienteSefazMultiSelecao;
