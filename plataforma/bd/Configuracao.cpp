/*
 * Finds, reads and writes the INI file that says which database to use and how to log in. Reading
 * and writing both start from caminhoArquivo, so they agree on the file, and both guard the
 * passwords in it through the file's permissions. The address built from the fields leaves the
 * passwords out.
 */
#include "plataforma/bd/Configuracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include "plataforma/rtl/Excecoes.h"

namespace bd {

// The environment variable wins when it is set and not empty, and its value is used as it stands.
QString Configuracao::caminhoArquivo() {
    const QString explicito = qEnvironmentVariable("KAVRO_CONFIG");
    if (!explicito.isEmpty()) return explicito;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("kavro/kavro.ini"));
}

bool Configuracao::servidorPostgres() const {
    // Any other value, including an empty or misspelt one, selects the embedded engine, and
    // endereco then returns the folder.
    return motor.trimmed().compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

QString Configuracao::endereco() const {
    if (!servidorPostgres()) return pastaBanco;
    const auto codifica = [](const QString& t) { return QString::fromLatin1(QUrl::toPercentEncoding(t)); };
    QString uri = QStringLiteral("postgresql://");
    if (!usuario.isEmpty()) uri += codifica(usuario) + u'@';
    // A socket folder is a path, which the address carries as a parameter.
    const bool soquete = servidor.startsWith(u'/');
    if (!soquete) uri += servidor;
    if (porta > 0 && !soquete) uri += u':' + QString::number(porta);
    uri += u'/' + codifica(base);
    QStringList parametros;
    if (soquete) parametros << QStringLiteral("host=") + codifica(servidor);
    if (soquete && porta > 0) parametros << QStringLiteral("port=%1").arg(porta);
    if (!parametros.isEmpty()) uri += u'?' + parametros.join(u'&');
    return uri;
}

Configuracao Configuracao::le() {
    Configuracao c;
    const QString caminho = caminhoArquivo();
    if (!QFileInfo::exists(caminho)) return c;
    QSettings ini(caminho, QSettings::IniFormat);
    c.motor = ini.value(QStringLiteral("banco/motor")).toString();
    c.pastaBanco = ini.value(QStringLiteral("banco/pasta")).toString();
    c.servidor = ini.value(QStringLiteral("banco/servidor")).toString();
    // A missing key or a text that is not a number gives 0, which leaves the port out of the
    // address.
    c.porta = ini.value(QStringLiteral("banco/porta")).toInt();
    c.base = ini.value(QStringLiteral("banco/base")).toString();
    c.usuario = ini.value(QStringLiteral("banco/usuario")).toString();
    c.senhaBanco = ini.value(QStringLiteral("banco/senha")).toString();
    c.senhaPapel = ini.value(QStringLiteral("banco/senha_papel")).toString();
    // A password others may read is no secret: refused, as a loose password
    // file is, rather than used (a file written by hand keeps the umask's 0644).
    constexpr QFileDevice::Permissions ALHEIOS = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Mode 0640 with a password is refused and 0600 accepted; a file without passwords may have
    // any mode.
    if ((!c.senhaBanco.isEmpty() || !c.senhaPapel.isEmpty()) && (QFile::permissions(caminho) & ALHEIOS))
        throw rtl::Exception(QStringLiteral("O arquivo de configuração %1 guarda senhas e pode ser lido por outros "
                                            "usuários desta máquina: deixe-o só para o seu dono com chmod 600 %1.")
                                 .arg(caminho));
    return c;
}

void Configuracao::grava() const {
    const QString caminho = caminhoArquivo();
    const QString pasta = QFileInfo(caminho).absolutePath();
    // Only a folder created here is made private; one that already exists keeps its permissions.
    if (!QFileInfo::exists(pasta) && QDir().mkpath(pasta))
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        // Create it private before any secret goes in.
        QFile f(caminho);
        // Append creates a missing file without emptying an existing one, whose other keys must
        // survive. The block closes the file before QSettings opens it.
        if (!f.open(QIODevice::Append) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw rtl::Exception(
                QStringLiteral("Não foi possível gravar a configuração em %1: %2").arg(caminho, f.errorString()));
    }
    QSettings ini(caminho, QSettings::IniFormat);
    ini.setValue(QStringLiteral("banco/pasta"), pastaBanco);
    ini.setValue(QStringLiteral("banco/senha_papel"), senhaPapel);
    // The server's keys only when set: a file of the embedded engine stays as it was.
    const auto grava = [&ini](const char* chave, const QString& valor) {
        // An empty field is skipped, so clearing it does not remove a value already stored; the
        // two keys above are written even when empty.
        if (!valor.isEmpty()) ini.setValue(QString::fromLatin1(chave), valor);
    };
    grava("banco/motor", motor);
    grava("banco/servidor", servidor);
    if (porta > 0) ini.setValue(QStringLiteral("banco/porta"), porta);
    grava("banco/base", base);
    grava("banco/usuario", usuario);
    grava("banco/senha", senhaBanco);
    // Writes now, so that status() can report a failure; left to the destructor, the error would
    // go unseen.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw rtl::Exception(QStringLiteral("Não foi possível gravar a configuração em %1").arg(caminho));
}

}  // namespace bd
