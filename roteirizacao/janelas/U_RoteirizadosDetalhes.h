#pragma once
// "Pedidos Detalhes": one imported router answer's load records and, under
// each, its orders in loading order. Where the company works with
// cross-docking the user switches it per load record, or for all of them,
// which rewrites the record's loading order at once (the work is in
// roteirizacao/CrossDocking).
//
// The routing window creates it once into F_RoteirizadosDetalhes, binds
// dsrRetorno to its routed list and shows it modally; the answer shown is
// that list's current row. The settings row read is the routing window's.
#include <memory>

#include "base/janelas/C_Form5.h"
#include "plataforma/bd/TDataSource.h"
#include "plataforma/bd/TQuery.h"

class QFrame;
class QLabel;
class QToolButton;

namespace Ui {
class TF_RoteirizadosDetalhes;
}

namespace ui {
class GradeMestreDetalhe;
}

namespace roteirizacao {
enum class MarcacaoEmMassa;
}

class TF_RoteirizadosDetalhes : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_RoteirizadosDetalhes(QWidget* dono = nullptr);
    ~TF_RoteirizadosDetalhes() override;

    bd::TDataSource dsrRetorno;
    bd::TQuery qryRomaneios;
    bd::TQuery qryPedidos;

    void cxGridPedidosDBTableViewCross_DockingPropertiesEditValueChanged(int linha, int coluna, int anterior);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

protected:
    void FormShow() override;
    void showEvent(QShowEvent* evento) override;
    void qryRomaneiosBeforeOpen();
    void qryPedidosBeforeOpen();

private:
    void LigaCrossDocking(qint64 romaneio);
    void DesligaCrossDocking(qint64 romaneio);
    void marcaEmMassa(roteirizacao::MarcacaoEmMassa acao);
    void montaGrade();
    // ID_RETORNO_ROTEIRIZADOR of the bound list's current row; Null without one.
    rtl::Variant idRetorno() const;

    std::unique_ptr<Ui::TF_RoteirizadosDetalhes> ui_;
    ui::GradeMestreDetalhe* cxGridPedidos;
    QFrame* pnlBotoesSelecao;
    QLabel* lblRetorno;
};

extern TF_RoteirizadosDetalhes* F_RoteirizadosDetalhes;
