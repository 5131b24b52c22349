#pragma once
// The host's accounting-inconsistency package. A posting that fails leaves
// its inconsistencies in the package's session state; grava_inconsistencia
// writes them into the session's KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO and
// zera_inconsistencia forgets them. In the stand-in the failing posting is
// played by whoever queues the rows (a test, the demonstration).
#include <QString>
#include <vector>

#include "plataforma/rtl/TDateTime.h"

struct sqlite3;

namespace host {

struct InconsistenciaContabil {
    qint64 codigoEmpresa = 0;
    rtl::TDateTime data;
    qint64 chave = 0;
    QString especie;
    QString documento;
    QString descricaoErro;
};

// What the next grava_inconsistencia records.
void enfileiraInconsistenciaContabil(const InconsistenciaContabil& inconsistencia);
std::vector<InconsistenciaContabil> inconsistenciasPendentes();

// The package's two procedures over a connection; false with `erro` set
// when the database refused a row.
bool gravaInconsistenciasPendentes(sqlite3* db, QString& erro);
void zeraInconsistenciasPendentes();

}  // namespace host
