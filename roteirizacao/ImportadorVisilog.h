#pragma once
// The import of the Visilog routes service's answer into load records. The
// answer is a JSON array of routes:
//   {"ROT_PLACA": plate, "ROT_CODROTA": route code,
//    "ROT_LISTPED": [{"PED_DOC": order, "PED_ROTA_SEQ": delivery sequence,
//                     "PED_ROTA": the service's route code}, ...]}
// Unlike the file imports it keeps what it can: refused orders and routes are
// stored as inconsistency rows, everything accepted is committed. No window:
// the form TF_ImportacaoVisilogRotas shows its result.
#include <QString>

#include "roteirizacao/U_ImportacaoRotasBase.h"

namespace roteirizacao {

struct PedidoVisilog {
    qint64 pedido = 0;
    qint64 sequencia = 0;
    QString rota;  // PED_ROTA, kept as CODIGO_ROTA_VISILOG
};

struct RotaVisilog {
    QString placa;
    QString codigo;
    std::vector<PedidoVisilog> pedidos;
};

// The routes of the answer text. Not JSON: rtl::Exception with the parser's
// reason; a top level that is not an array, a route or order of another
// shape, or a sequence whose loading order would not fit the column's six
// digits, is refused naming what is wrong.
std::vector<RotaVisilog> leRotasVisilog(const QString& texto);

}  // namespace roteirizacao

class ImportadorVisilog : public ImportacaoRotasBase {
public:
    ImportadorVisilog();

    // Imports the routes for the company. Importada with the return's key
    // when nothing was refused (a plate not registered is no refusal);
    // PedidosRecusados, with the stored rows of the refusals listed, when
    // something was; Falhou, with nothing stored, after an error.
    ResultadoImportacao importa(const QString& arquivoJSon, qint64 codigoEmpresa);

private:
    // The carrier of the vehicle's owner; 0 when none.
    qint64 transportadoraDoVeiculo(qint64 veiculo);
    // qryInconsistencias over the rows stored under key 1, by order.
    void listaInconsistenciasGravadas();
};
