#pragma once
// The process's resident memory as the kernel counts it: what a case costs
// in memory is the peak it reached above where it started.
#include <malloc.h>

#include <QByteArray>
#include <QFile>

namespace apoio {

namespace detalhe {
// A "Vm...:" line of /proc/self/status, in bytes.
inline double linhaStatus(const char* nome) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith(nome)) return linha.mid(qstrlen(nome)).trimmed().split(' ').first().toDouble() * 1024;
    return -1;
}
}  // namespace detalhe

inline double residente() { return detalhe::linhaStatus("VmRSS:"); }
inline double pico() { return detalhe::linhaStatus("VmHWM:"); }

// Frees what the allocator holds and starts the peak again from now; false
// when the kernel does not allow it.
inline bool reiniciaPico() {
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace apoio
