#pragma once
// A form's widget reached by its object name, as the form's .ui file names
// it, so tests need no public copies of the form's pointers.
#include <gtest/gtest.h>
#include <QObject>
#include <QString>

namespace apoio {

// Fails the test (and gives null) when the form has no widget of that name
// and kind.
template <class W>
W* filho(const QObject& dono, const char* nome) {
    W* w = dono.findChild<W*>(QString::fromLatin1(nome));
    if (!w) ADD_FAILURE() << "sem o componente " << nome;
    return w;
}

}  // namespace apoio
