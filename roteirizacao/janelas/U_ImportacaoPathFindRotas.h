#pragma once
// The form of PathFind's answer import: it runs the import
// (roteirizacao/ImportadorPathFind.h), shows its result and lists the orders
// it refused.
#include <memory>

#include "base/janelas/C_Form5.h"
#include "roteirizacao/ImportadorPathFind.h"

class QToolButton;

namespace Ui {
class TF_ImportacaoPathFindRotas;
}

namespace ui {
class GradeDados;
}

class TF_ImportacaoPathFindRotas : public TF_Single_Form5, public ImportadorPathFind {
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

private:
    std::unique_ptr<Ui::TF_ImportacaoPathFindRotas> ui_;
};

extern TF_ImportacaoPathFindRotas* F_ImportacaoPathFindRotas;
