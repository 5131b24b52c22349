// A process with a core application only, as a console tool or a benchmark
// runs: it puts a dialog service in place and then the Qt one back. Prints
// each step that went wrong; exits 0 when none did.
#include <QCoreApplication>
#include <cstdio>

#include "plataforma/ui/Dialogos.h"
#include "tests/apoio/DialogosMudos.h"

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    apoio::DialogosMudos mudos;
    ui::Dialogos* const real = &ui::dialogos();
    int falhas = 0;
    const auto confere = [&falhas](bool certo, const char* passo) {
        if (!certo) {
            std::fprintf(stderr, "falhou: %s\n", passo);
            ++falhas;
        }
    };
    confere(ui::defineDialogos(&mudos) == nullptr, "nenhum serviço posto antes");
    confere(&ui::dialogos() == &mudos, "o serviço posto atende");
    confere(ui::defineDialogos(nullptr) == &mudos, "o serviço posto é o devolvido");
    confere(&ui::dialogos() == real, "sem serviço posto, o do Qt atende");
    return falhas == 0 ? 0 : 1;
}
