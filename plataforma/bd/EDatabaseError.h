#pragma once
#include <QString>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/Exporta.h"

namespace bd {

// A failure of the database engine. Message() is the engine's own text (for a
// failure raised by a host function, exactly the text it raised, such as
// "ORA-20001: ..."); the statement and any technical detail are kept apart so
// they never reach the user's message by accident.
class KAVRO_API EDatabaseError : public rtl::Exception {
public:
    explicit EDatabaseError(QString mensagem, int codigoEstendido = 0, QString detalhe = {});
    ~EDatabaseError() override;

    // The engine's result code, on a server the SQLite code of the same kind
    // of failure (a refused key, a lock, a lost connection).
    int codigoSqlite() const noexcept { return codigo_ & 0xff; }  // primary result code
    int codigoEstendido() const noexcept { return codigo_; }
    const QString& Detalhe() const noexcept { return detalhe_; }
    // A server's own five-character code (SQLSTATE); empty on SQLite.
    const QString& Estado() const noexcept { return estado_; }
    void defineEstado(QString estado) { estado_ = std::move(estado); }
    // The same error with another technical detail (the statement as written).
    EDatabaseError comDetalhe(QString detalhe) const;
    // The engine could not store or reach the data (read-only or full disk,
    // I/O, lock, memory, damaged file), as opposed to a statement it refused:
    // the work stops with this error rather than counting it a refusal.
    bool falhaDoArmazenamento() const noexcept;

    // What a statement that waited too long for another session's locks
    // says, on either engine.
    static QString registrosEmUso();

private:
    int codigo_;
    QString detalhe_;
    QString estado_;
};

}  // namespace bd
