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

    int CodigoSqlite() const noexcept { return codigo_ & 0xff; }  // primary result code
    int CodigoEstendido() const noexcept { return codigo_; }
    const QString& Detalhe() const noexcept { return detalhe_; }
    // The engine could not store or reach the data (read-only or full disk,
    // I/O, lock, memory, damaged file), as opposed to a statement it refused:
    // the work stops with this error rather than counting it a refusal.
    bool FalhaDoArmazenamento() const noexcept;

private:
    int codigo_;
    QString detalhe_;
};

}  // namespace bd
