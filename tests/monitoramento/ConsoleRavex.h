#pragma once
// The monitoring core of company 1 on Ravex (API 10) against the Ravex
// stand-in: the console rows of every resource, and what the Ravex tests
// read of a run's log.
#include <string>
#include <utility>
#include <vector>

#include "tests/apoio/CadastroRavex.h"
#include "tests/apoio/ConsoleMonitoramento.h"
#include "tests/apoio/ImpressaoQt.h"

namespace apoio {

class ConsoleRavex : public ConsoleTeste {
protected:
    explicit ConsoleRavex(bd::Motor motor = bd::Motor::SQLite) : ConsoleTeste(motor) {
        cadastraConsoleRavex(host, 10, 100);
    }

    std::vector<std::pair<std::string, monitoramento::CorLog>> linhas() const {
        std::vector<std::pair<std::string, monitoramento::CorLog>> r;
        for (const auto& l : saida.linhas) r.emplace_back(s(l.texto), l.cor);
        return r;
    }
    QStringList vermelhas() const { return saida.textos(monitoramento::CorLog::vermelho); }

    RavexTeste ravex{par, USUARIO_RAVEX, QString::fromUtf8(SENHA_RAVEX)};
};

}  // namespace apoio
