#include "roteirizacao/janelas/U_ImportacaoPathFindRotas.h"

#include <QToolButton>

#include "base/janelas/U_ExportaGrade.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "roteirizacao/janelas/FormImportacao.h"
#include "ui_U_ImportacaoPathFindRotas.h"

TF_ImportacaoPathFindRotas* F_ImportacaoPathFindRotas = nullptr;

TF_ImportacaoPathFindRotas::TF_ImportacaoPathFindRotas(QWidget* dono)
    : TF_Single_Form5(dono), ui_(std::make_unique<Ui::TF_ImportacaoPathFindRotas>()) {
    ui_->setupUi(this);
    cxGridPendentes = ui_->cxGridPendentes;
    btnExportarExcel = ui_->btnExportarExcel;
    colocaNoConteudo(ui_->pnlConteudo);

    montaGradeInconsistencias(*this, *cxGridPendentes, *btnExportarExcel);
    ui::conecta(btnExportarExcel, &QToolButton::clicked, this, &TF_ImportacaoPathFindRotas::btnExportarExcelClick);
}

TF_ImportacaoPathFindRotas::~TF_ImportacaoPathFindRotas() = default;

void TF_ImportacaoPathFindRotas::btnExportarExcelClick() { ExportaGridExcel(*cxGridPendentes); }

double TF_ImportacaoPathFindRotas::processaRetorno(const QString& caminho, int codigo_empresa) {
    return mostraResultadoImportacao(importa(caminho, codigo_empresa, false));
}

double TF_ImportacaoPathFindRotas::processaRetorno14_6(const QString& caminho, int codigo_empresa) {
    return mostraResultadoImportacao(importa(caminho, codigo_empresa, true));
}
