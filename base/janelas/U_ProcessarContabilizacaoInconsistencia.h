#pragma once
// The list of accounting inconsistencies that a failed posting recorded for
// the session, shown by the error dialog, with its printed report.
#include <memory>

#include "base/janelas/C_Form5.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/relatorio/Desenho.h"

class QToolButton;

namespace Ui {
class TF_ProcessarContabilizacaoInconsistencia;
}

namespace relatorio {
class FonteDadosLista;
class Relatorio;
}  // namespace relatorio

namespace ui {
class GradeDados;
}

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* dono = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    bd::TQuery Q_Inconsistencia;
    std::unique_ptr<relatorio::Relatorio> Relatorio;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    // The report's pages over the rows the query holds now.
    relatorio::Documento preparaRelatorio();

    void B_ImprimeClick();

protected:
    void FormCreate();
    bool RelatorioBeforePrint();

private:
    // The stored form's controls; tests reach them by object name.
    QToolButton* B_Imprime;
    ui::GradeDados* cxGridInconsistencia;

    void montaRelatorio();
    std::unique_ptr<Ui::TF_ProcessarContabilizacaoInconsistencia> ui_;
    std::unique_ptr<relatorio::FonteDadosLista> linhasRelatorio_;
};
