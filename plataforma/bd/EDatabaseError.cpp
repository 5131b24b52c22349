/*
 * Builds the database error, copies it with another detail and sorts its code into storage
 * failures or the rest.
 */
#include "plataforma/bd/EDatabaseError.h"

#include <sqlite3.h>

namespace bd {

EDatabaseError::EDatabaseError(QString mensagem, int codigoEstendido, QString detalhe)
    : rtl::Exception(std::move(mensagem)), codigo_(codigoEstendido), detalhe_(std::move(detalhe)) {}

EDatabaseError::~EDatabaseError() = default;

// The constructor takes no estado, so it is carried over separately; without that the copy would
// lose the server's code.
EDatabaseError EDatabaseError::comDetalhe(QString detalhe) const {
    EDatabaseError e(Message(), codigo_, std::move(detalhe));
    e.estado_ = estado_;
    return e;
}

QString EDatabaseError::registrosEmUso() {
    return QStringLiteral("Os registros estão em uso por outra sessão e a espera passou do limite. Tente novamente.");
}

bool EDatabaseError::falhaDoArmazenamento() const noexcept {
    // Compares the primary code, so an extended one such as 517 (SQLITE_BUSY_SNAPSHOT) counts as
    // 5, SQLITE_BUSY.
    switch (codigoSqlite()) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_NOTADB: return true;
        default: return false;
    }
}

}  // namespace bd
