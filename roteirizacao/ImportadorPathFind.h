#pragma once
// The import of PathFind's answer file into load records, in its classic and
// its monitored (14.6) layout: the answer read (RespostaPathFind.h), each
// order checked, the load records, the orders' assignment, the clients'
// coordinates and the tolls written. No window: the form
// TF_ImportacaoPathFindRotas shows its result.
#include <memory>

#include "roteirizacao/U_ImportacaoRotasBase.h"

class ImportadorPathFind : public ImportacaoRotasBase {
public:
    ImportadorPathFind();
    ~ImportadorPathFind() override;

    // Imports the answer at `caminho` for the company, all or nothing. In the
    // 14.6 layout orders that name different routes refuse the answer.
    ResultadoImportacao importa(const QString& caminho, qint64 codigoEmpresa, bool monitorada);

protected:
    // Trimmed, every "-" a blank.
    QString normalizaPlaca(const QString& placa) const override;

private:
    struct Estado;
    void leCabecalho(Estado& e, QStringView linha);
    void lePedido(Estado& e, QStringView linha);
    void gravaPolyline(double romaneio, QStringView linha);
    void atualizaCoordenadas(int localEntrega, double pedido, double cliente, QStringView latitude,
                             QStringView longitude);
    // The toll of a route as the trip's fleet expense, written with the
    // others by gravaPedagios. Its refusals are route-level inconsistencies,
    // so the import rolls back.
    void lancaDespesaPedagio(double romaneio, int veiculo, int empresa, double distancia, double entregas,
                             double pedagio, rtl::TDateTime data);
    void gravaPedagios(int empresa);

    QString placaRota_;  // the current route's, for its own inconsistencies
    // The statements and the fixed toll values of one import, beside the
    // base's own.
    struct InstrucoesPathFind;
    std::unique_ptr<InstrucoesPathFind> instrucoesPathFind_;
};
