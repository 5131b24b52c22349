#pragma once
// A log window that keeps nothing: the benchmarks time the runs, not the lines.
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"

namespace apoio_bench {

class SaidaLogMuda : public monitoramento::SaidaLog {
public:
    void exibirLog(const QString&, monitoramento::CorLog) override {}
    QString textoLog() const override { return {}; }
};

}  // namespace apoio_bench
