#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace apoio {

// A print job as the print server received it.
struct TrabalhoImpresso {
    QString impressora;
    QString nome;          // job-name
    int copias = 1;        // copies (1 when the client sends none)
    QString formato;       // document-format
    QByteArray documento;  // the document's bytes
};

// The system's print service stood in by a loopback IPP server with the
// printers a test names (none: a machine without printers). While it lives,
// the process's print client (libcups under Qt's print support) asks it in
// place of the system's service, and every job sent to it is recorded. The
// client takes its server once per process: create it before the process's
// first printer look-up (CTest runs each test in a process of its own).
class ImpressorasFalsas {
public:
    explicit ImpressorasFalsas(QStringList impressoras = {}, QString padrao = {});
    ~ImpressorasFalsas();
    ImpressorasFalsas(const ImpressorasFalsas&) = delete;
    ImpressorasFalsas& operator=(const ImpressorasFalsas&) = delete;

    std::vector<TrabalhoImpresso> trabalhos() const;

private:
    struct Servidor;
    std::unique_ptr<Servidor> servidor_;
};

}  // namespace apoio
