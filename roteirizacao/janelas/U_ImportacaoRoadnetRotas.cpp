#include "roteirizacao/janelas/U_ImportacaoRoadnetRotas.h"

#include <QToolButton>

#include "base/janelas/U_ExportaGrade.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "roteirizacao/janelas/FormImportacao.h"
#include "roteirizacao/janelas/U_RetornoRoteirizacao.h"
#include "ui_U_ImportacaoRoadnetRotas.h"

TF_ImportacaoRoadnetRotas* F_ImportacaoRoadnetRotas = nullptr;

TF_ImportacaoRoadnetRotas::TF_ImportacaoRoadnetRotas(QWidget* dono)
    : TF_Single_Form5(dono), ui_(std::make_unique<Ui::TF_ImportacaoRoadnetRotas>()) {
    ui_->setupUi(this);
    cxGridPendentes = ui_->cxGridPendentes;
    btnExportarExcel = ui_->btnExportarExcel;
    colocaNoConteudo(ui_->pnlConteudo);

    montaGradeInconsistencias(*this, *cxGridPendentes, *btnExportarExcel);
    ui::conecta(btnExportarExcel, &QToolButton::clicked, this, &TF_ImportacaoRoadnetRotas::btnExportarExcelClick);
}

TF_ImportacaoRoadnetRotas::~TF_ImportacaoRoadnetRotas() = default;

void TF_ImportacaoRoadnetRotas::btnExportarExcelClick() { ExportaGridExcel(*cxGridPendentes); }

double TF_ImportacaoRoadnetRotas::processaRetorno(const QString& caminho, int codigo_empresa) {
    return mostraResultadoImportacao(importa(caminho, codigo_empresa));
}

void importaRetornoRoadnet(const ContextoRetorno& c, const QString& arquivo) {
    // Released on every way out, the unit's reference with it.
    struct Libera {
        ~Libera() { F_ImportacaoRoadnetRotas = nullptr; }
    } libera;
    auto form = std::make_unique<TF_ImportacaoRoadnetRotas>(c.dono);
    F_ImportacaoRoadnetRotas = form.get();
    form->idTipoDespesaPedagio = c.idTipoDespesaPedagio;  // received, not used: Roadnet has no toll
    form->fretePadrao = c.fretePadrao;
    form->progresso = c.progresso;
    if (form->processaRetorno(arquivo, static_cast<int>(c.codigoEmpresa)) == 0) form->exec();
    if (c.reabreRetornos) c.reabreRetornos();
}
