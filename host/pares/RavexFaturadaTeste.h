#pragma once
// Ravex's billed trips, the part of the Ravex stand-in (RavexTeste) that
// answers the paths under "viagemfaturada" below its prefix, once the
// stand-in has checked the bearer token. It keeps the trips by identifier,
// their deliveries by reference point, the invoices of each delivery and
// their items, and answers in Ravex's envelope ({"success": ..., "data":
// id}); a cancellation forgets the trip.
#include <QByteArray>
#include <QString>
#include <map>
#include <mutex>
#include <set>

#include "ParLocal.h"

namespace apoio {

class RavexFaturadaTeste {
public:
    explicit RavexFaturadaTeste(QByteArray prefixo);

    RespostaRoteiro atende(const RequisicaoRecebida& r);

    int viagem(const QByteArray& identificador) const;  // 0 when unknown
    int quantos(const QByteArray& tipo) const;          // "viagem", "entrega", "notafiscal", "item" created
    // The next `vezes` requests of method and path (as sent) get this answer.
    void falha(const QByteArray& metodo, const QByteArray& caminho, int vezes, const RespostaRoteiro& resposta);

private:
    RespostaRoteiro responde(const RequisicaoRecebida& r);

    QByteArray prefixo_;
    mutable std::mutex trava_;
    int proximo_ = 9000;
    std::map<QByteArray, int> viagens_;                   // identifier -> id
    std::map<std::pair<int, QByteArray>, int> entregas_;  // (trip, reference point) -> id
    std::map<QByteArray, std::set<int>> registros_;       // kind -> ids
    std::map<QByteArray, std::pair<int, RespostaRoteiro>> falhas_;
};

}  // namespace apoio
