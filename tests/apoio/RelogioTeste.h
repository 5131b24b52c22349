#pragma once
// The local clock of a test, behind rtl::TDateTime::Now (and the server's
// SYSDATE, which adds the host's offset to it; a PostgreSQL server's stops
// at the same instant).
#include <QDateTime>
#include <utility>

#include "host/FuncoesHost.h"
#include "plataforma/rtl/TDateTime.h"

namespace apoio {

// A fake local clock: the time a test sets, moved by hand.
class RelogioTeste {
public:
    explicit RelogioTeste(QDateTime inicio) {
        atual() = std::move(inicio);
        anterior_ = rtl::TDateTime::trocaRelogio(&RelogioTeste::agora);
        host::EstadoHost::instancia().defineRelogioFixo(atual());
    }
    ~RelogioTeste() {
        rtl::TDateTime::trocaRelogio(anterior_);
        host::EstadoHost::instancia().defineRelogioFixo({});
    }
    RelogioTeste(const RelogioTeste&) = delete;
    RelogioTeste& operator=(const RelogioTeste&) = delete;
    void avanca(int minutos) { define(atual().addSecs(qint64(minutos) * 60)); }
    void define(const QDateTime& instante) {
        atual() = instante;
        host::EstadoHost::instancia().defineRelogioFixo(instante);
    }
    static QDateTime agora() { return atual(); }

private:
    static QDateTime& atual() {
        static QDateTime instante;
        return instante;
    }
    rtl::TDateTime::Relogio anterior_;
};

}  // namespace apoio
