#pragma once
// The import of Roadnet's answer file into load records, and the form that
// lists the orders it refused.
//
// The answer: one order a line, Windows-1252, no header; fields separated by
// ";" and trimmed: plate; distance in km (decimal comma or point); the
// order's sequence in the route; a date yyyy-mm-dd (checked, not stored);
// the order number; the route number. Fields after the sixth are ignored. A
// line whose route number differs from the previous line's starts a new load
// record; the first line always does.
#include <memory>

#include "base/janelas/C_Form5.h"
#include "roteirizacao/U_ImportacaoRotasBase.h"

class QToolButton;

namespace Ui {
class TF_ImportacaoRoadnetRotas;
}

namespace ui {
class GradeDados;
}

class TF_ImportacaoRoadnetRotas : public TF_Single_Form5, public ImportacaoRotasBase {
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

protected:
    // Trimmed, without any "-" or blank.
    QString normalizaPlaca(const QString& placa) const override;

private:
    struct Linha;
    struct Estado;
    static Linha leLinha(const QString& texto);
    void iniciaRota(Estado& e, const Linha& l);
    void lePedido(Estado& e, const Linha& l);

    std::unique_ptr<Ui::TF_ImportacaoRoadnetRotas> ui_;
};

extern TF_ImportacaoRoadnetRotas* F_ImportacaoRoadnetRotas;

struct ContextoRetorno;
// "&Processar Retorno" on a Roadnet company, the file picked: the form
// created with the context's toll expense type and default freight, the
// import run, the form shown modally when orders were refused, then released
// and the list of returns reopened.
void ImportaRetornoRoadnet(const ContextoRetorno& contexto, const QString& arquivo);
