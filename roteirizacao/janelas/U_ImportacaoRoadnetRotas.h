#pragma once
// The form of Roadnet's answer import: it runs the import
// (roteirizacao/ImportadorRoadnet.h), shows its result and lists the orders
// it refused.
#include <memory>

#include "base/janelas/C_Form5.h"
#include "roteirizacao/ImportadorRoadnet.h"

class QToolButton;

namespace Ui {
class TF_ImportacaoRoadnetRotas;
}

namespace ui {
class GradeDados;
}

class TF_ImportacaoRoadnetRotas : public TF_Single_Form5, public ImportadorRoadnet {
    Q_OBJECT
public:
    explicit TF_ImportacaoRoadnetRotas(QWidget* dono = nullptr);
    ~TF_ImportacaoRoadnetRotas() override;

    ui::GradeDados* cxGridPendentes;
    QToolButton* btnExportarExcel;

    // Import the answer at `caminho` for the company, all or nothing. The new
    // return's key; 0 when orders were refused (the grid lists them); -1
    // after an error.
    double processaRetorno(const QString& caminho, int codigo_empresa);

    void btnExportarExcelClick();

private:
    std::unique_ptr<Ui::TF_ImportacaoRoadnetRotas> ui_;
};

extern TF_ImportacaoRoadnetRotas* F_ImportacaoRoadnetRotas;

struct ContextoRetorno;
// "&Processar Retorno" on a Roadnet company, the file picked: the form
// created with the context's toll expense type and default freight, the
// import run (its progress on the context's panel), the form shown modally
// when orders were refused, then released and the list of returns reopened.
void importaRetornoRoadnet(const ContextoRetorno& contexto, const QString& arquivo);
