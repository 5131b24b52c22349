#pragma once
// A class split between a core and a window library.
namespace nucleo {
class Classe {
public:
    int doNucleo();
    int janela();
};
}  // namespace nucleo
