#pragma once
// The import of PathFind's answer file into load records, in its classic and
// its monitored (14.6) layout, and the form that lists the orders it refused.
//
// The answer: one record a line, Windows-1252. A header record ("HEADER" in
// positions 1-7) opens a route: plate, deliveries, distance, toll. A record
// with "POLY" in its first 16 positions carries the route's polyline from
// position 17 on. Any other line is an order of the route.
#include <memory>

#include "base/janelas/C_Form5.h"
#include "roteirizacao/U_ImportacaoRotasBase.h"

class QToolButton;

namespace Ui {
class TF_ImportacaoPathFindRotas;
}

namespace ui {
class GradeDados;
}

class TF_ImportacaoPathFindRotas : public TF_Single_Form5, public ImportacaoRotasBase {
    Q_OBJECT
public:
    explicit TF_ImportacaoPathFindRotas(QWidget* dono = nullptr);
    ~TF_ImportacaoPathFindRotas() override;

    ui::GradeDados* cxGridPendentes;
    QToolButton* btnExportarExcel;

    // Import the answer at `caminho` for the company, all or nothing. The new
    // return's key; 0 when orders were refused (the grid lists them); -1
    // after an error, and in the 14.6 layout when the orders name different
    // routes.
    double processaRetorno(const QString& caminho, int codigo_empresa);
    double processaRetorno14_6(const QString& caminho, int codigo_empresa);

    void btnExportarExcelClick();

protected:
    QString normalizaPlaca(const QString& placa) const override;

private:
    struct Estado;
    double importa(const QString& caminho, int empresa, bool monitorada);
    void leCabecalho(Estado& e, const QString& linha);
    void lePedido(Estado& e, const QString& linha);
    void gravaPolyline(double romaneio, const QString& linha);
    void atualizaCoordenadas(int localEntrega, double pedido, double cliente, QStringView latitude,
                             QStringView longitude);
    // The toll of a route as the trip's fleet expense, written with the
    // others by gravaPedagios. Its refusals are route-level inconsistencies,
    // so the import rolls back.
    void lancaDespesaPedagio(double romaneio, int veiculo, int empresa, double distancia, double entregas,
                             double pedagio, rtl::TDateTime data);
    void gravaPedagios(int empresa);

    QString placaRota_;  // the current route's, for its own inconsistencies
    // The statements and the fixed toll values of one import.
    struct Instrucoes;
    std::unique_ptr<Instrucoes> instrucoes_;
    std::unique_ptr<Ui::TF_ImportacaoPathFindRotas> ui_;
};

extern TF_ImportacaoPathFindRotas* F_ImportacaoPathFindRotas;
