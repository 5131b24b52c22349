// Built, never run: the slip's preview, printing and PDF file are the core's
// (see CMakeLists.txt).
#include "boleto/cbTitulo.h"

int main() {
    void (boleto::TcbTitulo::*visualiza)() = &boleto::TcbTitulo::Visualizar;
    void (boleto::TcbTitulo::*imprime)() = &boleto::TcbTitulo::Imprimir;
    auto pdf = &boleto::TcbTitulo::GerarPDF;
    return visualiza && imprime && pdf ? 0 : 1;
}
