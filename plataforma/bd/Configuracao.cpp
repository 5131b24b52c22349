#include "plataforma/bd/Configuracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "plataforma/rtl/Excecoes.h"

namespace bd {

QString Configuracao::caminhoArquivo() {
    const QString explicito = qEnvironmentVariable("KAVRO_CONFIG");
    if (!explicito.isEmpty()) return explicito;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("kavro/kavro.ini"));
}

Configuracao Configuracao::le() {
    Configuracao c;
    const QString caminho = caminhoArquivo();
    if (!QFileInfo::exists(caminho)) return c;
    QSettings ini(caminho, QSettings::IniFormat);
    c.pastaBanco = ini.value(QStringLiteral("banco/pasta")).toString();
    c.senhaPapel = ini.value(QStringLiteral("banco/senha_papel")).toString();
    return c;
}

void Configuracao::grava() const {
    const QString caminho = caminhoArquivo();
    const QString pasta = QFileInfo(caminho).absolutePath();
    if (!QFileInfo::exists(pasta) && QDir().mkpath(pasta))
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // Create it private before any secret goes in.
        QFile f(caminho);
        if (!f.open(QIODevice::Append) ||
            !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw rtl::Exception(QStringLiteral("Não foi possível gravar a configuração em %1: %2")
                                     .arg(caminho, f.errorString()));
    }
    QSettings ini(caminho, QSettings::IniFormat);
    ini.setValue(QStringLiteral("banco/pasta"), pastaBanco);
    ini.setValue(QStringLiteral("banco/senha_papel"), senhaPapel);
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw rtl::Exception(QStringLiteral("Não foi possível gravar a configuração em %1").arg(caminho));
}

}  // namespace bd
