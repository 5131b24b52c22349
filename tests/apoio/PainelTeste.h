#pragma once
// The operations panel of the monitoring core over the console fixture: a
// shown form of a company on one load record, what the peer received as
// "METHOD path", and a fresh start between the steps of one test.
#include <memory>
#include <string>
#include <vector>

#include "monitoramento/PainelOperacoes.h"
#include "tests/apoio/ConsoleMonitoramento.h"

namespace apoio {

class PainelTeste : public ConsoleTeste {
protected:
    monitoramento::PainelOperacoes& painel(int empresa, double romaneio) {
        auto& f = abre(empresa);
        f.vSequencialRomaneio = romaneio;
        painel_ = &f.painel();
        return *painel_;
    }
    // The paths without the first `corte` characters; the login left out when asked.
    std::vector<std::string> pedidos(int corte = 0, const QByteArray& semLogin = {}) {
        std::vector<std::string> r;
        for (const auto& p : par.recebidas())
            if (semLogin.isEmpty() || !p.caminho.endsWith(semLogin))
                r.push_back((p.metodo + ' ' + p.caminho.mid(corte)).toStdString());
        return r;
    }
    void recomeca(bool limpaLog = true) {
        par.limpa();
        saida.linhas.clear();
        if (limpaLog) host.executaComoDono(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG"));
    }

    monitoramento::PainelOperacoes* painel_ = nullptr;
};

}  // namespace apoio
