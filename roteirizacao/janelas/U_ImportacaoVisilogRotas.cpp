#include "roteirizacao/janelas/U_ImportacaoVisilogRotas.h"

#include <QToolButton>

#include "base/janelas/U_ExportaGrade.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "roteirizacao/janelas/FormImportacao.h"
#include "roteirizacao/janelas/U_RetornoRoteirizacao.h"
#include "ui_U_ImportacaoVisilogRotas.h"

TF_ImportacaoVisilogRotas* F_ImportacaoVisilogRotas = nullptr;

TF_ImportacaoVisilogRotas::TF_ImportacaoVisilogRotas(QWidget* dono)
    : TF_Single_Form5(dono), ui_(std::make_unique<Ui::TF_ImportacaoVisilogRotas>()) {
    ui_->setupUi(this);
    cxGridPendentes = ui_->cxGridPendentes;
    btnExportarExcel = ui_->btnExportarExcel;
    colocaNoConteudo(ui_->pnlConteudo);

    montaGradeInconsistencias(*this, *cxGridPendentes, *btnExportarExcel);
    ui::conecta(btnExportarExcel, &QToolButton::clicked, this, &TF_ImportacaoVisilogRotas::btnExportarExcelClick);
}

TF_ImportacaoVisilogRotas::~TF_ImportacaoVisilogRotas() = default;

void TF_ImportacaoVisilogRotas::btnExportarExcelClick() { ExportaGridExcel(*cxGridPendentes); }

double TF_ImportacaoVisilogRotas::processaRetorno(const QString& arquivoJSon) {
    return mostraResultadoImportacao(importa(arquivoJSon, codigoEmpresa));
}

void importaRetornoVisilog(const ContextoRetorno& c, const std::function<QString()>& buscaRotas) {
    struct Libera {
        ~Libera() { F_ImportacaoVisilogRotas = nullptr; }
    } libera;
    auto form = std::make_unique<TF_ImportacaoVisilogRotas>(c.dono);
    F_ImportacaoVisilogRotas = form.get();
    form->codigoEmpresa = c.codigoEmpresa;
    form->fretePadrao = c.fretePadraoInformado;
    form->progresso = c.progresso;
    const QString rotas = buscaRotas();
    if (rotas == QLatin1String("[]")) {
        ui::dialogos().aviso(QStringLiteral("Não foi Encontrada rotas Ativas nesse Período!"));
        return;
    }
    if (form->processaRetorno(rotas) == 0) form->exec();
    if (c.reabreRetornos) c.reabreRetornos();
}
