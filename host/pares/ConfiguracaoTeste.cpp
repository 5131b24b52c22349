/*
 * Points KAVRO_CONFIG at an INI file in a temporary folder, filled through `define` and `remove`,
 * and restores the variable on destruction.
 */
#include "ConfiguracaoTeste.h"

#include <QSettings>

#include "AutoridadeTeste.h"

namespace apoio {

ConfiguracaoTeste::ConfiguracaoTeste(const AutoridadeTeste* autoridade)
    : arquivo_(pasta_.filePath(QStringLiteral("kavro.ini"))),
      anterior_(qgetenv("KAVRO_CONFIG")),
      tinhaAnterior_(qEnvironmentVariableIsSet("KAVRO_CONFIG")) {
    qputenv("KAVRO_CONFIG", arquivo_.toLocal8Bit());
    if (autoridade) define(QStringLiteral("rede/autoridade_extra"), autoridade->arquivoCa());
}

ConfiguracaoTeste::~ConfiguracaoTeste() {
    // Tells a variable set to empty from one not set, which `qgetenv` alone cannot.
    if (tinhaAnterior_)
        qputenv("KAVRO_CONFIG", anterior_);
    else
        qunsetenv("KAVRO_CONFIG");
}

void ConfiguracaoTeste::define(const QString& chave, const QVariant& valor) {
    // Its destructor writes the file, so the value is on disk on return.
    QSettings ini(arquivo_, QSettings::IniFormat);
    ini.setValue(chave, valor);
}

void ConfiguracaoTeste::remove(const QString& chave) {
    QSettings ini(arquivo_, QSettings::IniFormat);
    ini.remove(chave);
}

}  // namespace apoio
