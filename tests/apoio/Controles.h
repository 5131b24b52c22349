#pragma once
// A window's control reached by its object name, as the stored form names
// it, instead of through the form's members. A missing control ends the test
// with its name.
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace apoio {

template <class T>
T* controle(const QObject& janela, const char* nome) {
    T* achado = janela.findChild<T*>(QString::fromLatin1(nome));
    if (!achado)
        throw std::runtime_error(std::string("a janela ") + janela.metaObject()->className() + " não tem o controle " +
                                 nome);
    return achado;
}

}  // namespace apoio
