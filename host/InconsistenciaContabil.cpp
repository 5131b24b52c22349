/*
 * Keeps a process-wide queue of accounting inconsistencies and inserts it into a database table on
 * request. Rows wait in memory, go through one prepared INSERT on the caller's connection, and are
 * forgotten only by a separate clearing call, so writing twice without clearing inserts the same
 * rows twice. One mutex guards the queue.
 */
#include "host/InconsistenciaContabil.h"

#include <sqlite3.h>
#include <mutex>

namespace host {

namespace {

std::mutex mutexPendentes;
// Hands out the list itself without locking, so callers must already hold mutexPendentes.
std::vector<InconsistenciaContabil>& pendentes() {
    static std::vector<InconsistenciaContabil> lista;
    return lista;
}

// Empty text is stored as NULL. SQLITE_TRANSIENT makes SQLite copy the bytes, since the UTF-8
// buffer dies on return.
void ligaTexto(sqlite3_stmt* st, int i, const QString& texto) {
    if (texto.isEmpty()) {
        sqlite3_bind_null(st, i);
        return;
    }
    const QByteArray u = texto.toUtf8();
    sqlite3_bind_text(st, i, u.constData(), u.size(), SQLITE_TRANSIENT);
}

}  // namespace

void enfileiraInconsistenciaContabil(const InconsistenciaContabil& inconsistencia) {
    std::lock_guard l(mutexPendentes);
    pendentes().push_back(inconsistencia);
}

std::vector<InconsistenciaContabil> inconsistenciasPendentes() {
    std::lock_guard l(mutexPendentes);
    return pendentes();
}

bool gravaInconsistenciasPendentes(sqlite3* db, QString& erro) {
    std::lock_guard l(mutexPendentes);
    sqlite3_stmt* st = nullptr;
    const char* sql =
        "INSERT INTO KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO "
        "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        erro = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    bool ok = true;
    for (const InconsistenciaContabil& i : pendentes()) {
        sqlite3_bind_int64(st, 1, i.codigoEmpresa);
        ligaTexto(st, 2,
                  i.data.vazio() ? QString() : i.data.paraQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        sqlite3_bind_int64(st, 3, i.chave);
        ligaTexto(st, 4, i.especie);
        ligaTexto(st, 5, i.documento);
        ligaTexto(st, 6, i.descricaoErro);
        // The first refused row ends the loop; rows inserted before it are not undone here.
        if (sqlite3_step(st) != SQLITE_DONE) {
            erro = QString::fromUtf8(sqlite3_errmsg(db));
            ok = false;
            break;
        }
        // A stepped statement must be reset before it accepts new bindings.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    sqlite3_finalize(st);
    return ok;
}

void zeraInconsistenciasPendentes() {
    std::lock_guard l(mutexPendentes);
    pendentes().clear();
}

}  // namespace host
