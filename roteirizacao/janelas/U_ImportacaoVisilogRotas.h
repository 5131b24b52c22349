#pragma once
// The form of the Visilog routes import: it runs the import
// (roteirizacao/ImportadorVisilog.h), shows its result and lists the stored
// refusals.
#include <functional>
#include <memory>

#include "base/janelas/C_Form5.h"
#include "roteirizacao/ImportadorVisilog.h"

class QToolButton;

namespace Ui {
class TF_ImportacaoVisilogRotas;
}

namespace ui {
class GradeDados;
}

class TF_ImportacaoVisilogRotas : public TF_Single_Form5, public ImportadorVisilog {
    Q_OBJECT
public:
    explicit TF_ImportacaoVisilogRotas(QWidget* dono = nullptr);
    ~TF_ImportacaoVisilogRotas() override;

    ui::GradeDados* cxGridPendentes;
    QToolButton* btnExportarExcel;

    // The routing window's chosen company, set by the caller.
    qint64 codigoEmpresa = 0;

    // Imports the route list. The new return's key; 0 when something was
    // refused (the grid lists the stored rows); -1 after an error.
    double processaRetorno(const QString& arquivoJSon);

    void btnExportarExcelClick();

private:
    std::unique_ptr<Ui::TF_ImportacaoVisilogRotas> ui_;
};

extern TF_ImportacaoVisilogRotas* F_ImportacaoVisilogRotas;

struct ContextoRetorno;
// "&Processar Retorno" on a Visilog company: the form created, the routes
// fetched by `buscaRotas` (the routing window's BuscaRotasVisilog); "[]" is
// the warning "Não foi Encontrada rotas Ativas nesse Período!", anything else
// is imported (its progress on the context's panel), the form shown modally
// when something was refused and the list of returns reopened. The form is released on every way out; a fault
// of the fetch goes on to the error dialog.
void importaRetornoVisilog(const ContextoRetorno& contexto, const std::function<QString()>& buscaRotas);
