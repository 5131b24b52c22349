#pragma once
// The import of Roadnet's answer file into load records: the answer read,
// each order checked, the load records and the orders' assignment and
// sequence written. No window: the form TF_ImportacaoRoadnetRotas shows its
// result.
//
// The answer: one order a line, Windows-1252, no header; fields separated by
// ";" and trimmed: plate; distance in km (decimal comma or point); the
// order's sequence in the route; a date yyyy-mm-dd (checked, not stored);
// the order number; the route number. Fields after the sixth are ignored. A
// line whose route number differs from the previous line's starts a new load
// record; the first line always does.
#include <QByteArray>
#include <QStringList>

#include "roteirizacao/U_ImportacaoRotasBase.h"

namespace roteirizacao {

// The lines of the answer that carry an order: decoded, split at any line
// end, blank lines left out.
QStringList linhasRespostaRoadnet(const QByteArray& conteudo);

struct LinhaRoadnet {
    QString placa;
    double distancia = 0;
    int ordem = 0;
    qint64 pedido = 0;
    qint64 rota = 0;
};
// The six fields of a line; a number field that does not convert, or an
// integer one not within its column, raises ECampoResposta (CamposResposta.h),
// a date that is none the conversion's error. Numbers are read with a point
// whatever the module's separator: the caller sets it (the import does).
LinhaRoadnet leLinhaRoadnet(const QString& texto);

}  // namespace roteirizacao

class ImportadorRoadnet : public ImportacaoRotasBase {
public:
    // Imports the answer at `caminho` for the company, all or nothing.
    ResultadoImportacao importa(const QString& caminho, qint64 codigoEmpresa);

protected:
    // Trimmed, without any "-" or blank.
    QString normalizaPlaca(const QString& placa) const override;

private:
    struct Estado;
    // A new load record for the route the line opens.
    void abreRota(Estado& e, const roteirizacao::LinhaRoadnet& l);
    void lePedido(Estado& e, const roteirizacao::LinhaRoadnet& l);
};
