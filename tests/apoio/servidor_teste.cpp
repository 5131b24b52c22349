// kavro_servidor_teste inicia|para PASTA: the run's PostgreSQL server, which
// CTest starts before the tests that need it and stops after them.
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "tests/apoio/ServidorTeste.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3 || (std::strcmp(argv[1], "inicia") != 0 && std::strcmp(argv[1], "para") != 0)) {
        std::fprintf(stderr, "uso: %s inicia|para PASTA\n", argv[0]);
        return 2;
    }
    const QString pasta = QString::fromLocal8Bit(argv[2]);
    // A server left by a run that was stopped half-way goes first.
    if (QFileInfo::exists(pasta)) apoio::ServidorTeste::Para(pasta);
    if (std::strcmp(argv[1], "para") == 0) return 0;
    try {
        apoio::ServidorTeste::inicia(pasta);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        apoio::ServidorTeste::Para(pasta);
        return 1;
    }
    return 0;
}
