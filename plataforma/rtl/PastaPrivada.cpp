/*
 * Writes files into a per-user folder that is opened, checked and then used through its
 * descriptor. A write goes to a temporary file in that folder, which takes the requested name by a
 * rename within the same folder once the content has been flushed without error. Errors are raised
 * as Exception, and local guards close the folder and remove an unfinished temporary file when one
 * passes through.
 */
#include "plataforma/rtl/PastaPrivada.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TextosSistema.h"

namespace rtl {

namespace {

// Reads errno at the moment of the call, so it belongs right after the system call that failed.
QString motivo() { return motivoEmPortugues(QString::fromLocal8Bit(std::strerror(errno))); }

struct Descritor {
    int fd = -1;
    ~Descritor() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens (creating it first when missing) the private folder and checks it
// through the open descriptor, so it cannot be swapped between check and use.
int abrePastaPrivada(QString& caminho) {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The temporary folder serves when the variable is unset or names a folder that does not
    // exist.
    if (base.isEmpty() || !QDir(base).exists()) base = QDir::tempPath();
    // The user id in the name gives users who share a temporary folder separate entries.
    caminho = base + QStringLiteral("/kavro-") + QString::number(::getuid());
    const QByteArray nativo = QFile::encodeName(caminho);
    // A folder that already exists is accepted here and judged by the checks on the descriptor
    // below.
    if (::mkdir(nativo.constData(), 0700) != 0 && errno != EEXIST)
        throw Exception(QStringLiteral("Não foi possível criar a pasta \"%1\": %2").arg(caminho, motivo()));
    // O_NOFOLLOW refuses a link in the last part of the path and O_DIRECTORY anything that is not
    // a folder; O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(nativo.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw Exception(QStringLiteral("A pasta \"%1\" não pode ser usada: %2").arg(caminho, motivo()));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        throw Exception(QStringLiteral("A pasta \"%1\" não pertence ao usuário e não será usada.").arg(caminho));
    }
    // Any group or other permission bit triggers the narrowing: 0755 & 077 gives 055, so the mode
    // becomes 0700.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        throw Exception(QStringLiteral("Não foi possível proteger a pasta \"%1\": %2").arg(caminho, motivo()));
    }
    return fd;
}

// A fresh 0600 file of the folder under a name nobody else uses.
int criaTemporario(int pasta, const QString& nome, QByteArray& nomeTemporario) {
    // O_EXCL makes a taken name fail with EEXIST, and only that leads to another random name;
    // other errors return -1 at once with errno set for the caller.
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        nomeTemporario = QFile::encodeName(
            QStringLiteral(".%1-%2.tmp").arg(nome, QString::number(QRandomGenerator::global()->generate64(), 36)));
        const int fd =
            ::openat(pasta, nomeTemporario.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

QString pastaPrivada() {
    QString caminho;
    // Held just for the checks and closed on return; the caller gets only the path.
    Descritor pasta{abrePastaPrivada(caminho)};
    return caminho;
}

QString gravaArquivoPrivado(const QString& nome, const EscritorArquivo& escreve) {
    // The name must be a single entry of the folder, since a slash or ".." would lead out of it.
    if (nome.isEmpty() || nome.contains(u'/') || nome == u"." || nome == u"..")
        throw Exception(QStringLiteral("Nome de arquivo inválido: \"%1\"").arg(nome));
    QString caminhoPasta;
    Descritor pasta{abrePastaPrivada(caminhoPasta)};
    const QString caminho = caminhoPasta + u'/' + nome;
    const QByteArray nativo = QFile::encodeName(nome);

    struct stat st;
    // A failed lookup, as for a file not yet there, lets the write go on. Links are examined
    // themselves, so one under this name is refused as not being a regular file.
    if (::fstatat(pasta.fd, nativo.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()))
        throw Exception(
            QStringLiteral("O arquivo \"%1\" não é um arquivo comum do usuário e não será substituído.").arg(caminho));

    QByteArray temporario;
    const int fd = criaTemporario(pasta.fd, nome, temporario);
    if (fd < 0) throw Exception(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(caminho, motivo()));
    // Declared after the folder's guard and so destroyed before it, while the descriptor unlinkat
    // needs is still open.
    struct Remove {
        int pasta;
        const QByteArray& nome;
        bool ativo = true;
        ~Remove() {
            if (ativo) ::unlinkat(pasta, nome.constData(), 0);
        }
    } remove{pasta.fd, temporario};
    {
        QFile arquivo;
        // On success the QFile owns the descriptor and closes it; on failure it is still ours to
        // close.
        if (!arquivo.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw Exception(
                QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(caminho, motivoDoArquivo(arquivo)));
        }
        escreve(arquivo);
        // The flush brings out errors of data still buffered, and error() also catches a write
        // that failed inside the callback. Either one stops here, before the rename, so the
        // earlier file stays.
        if (!arquivo.flush() || arquivo.error() != QFileDevice::NoError)
            throw Exception(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, motivoDoArquivo(arquivo)));
        arquivo.close();
    }
    // The rename replaces whatever entry holds the name, a link included,
    // without following it.
    if (::renameat(pasta.fd, temporario.constData(), pasta.fd, nativo.constData()) != 0)
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, motivo()));
    // The temporary name is gone after the rename, so there is nothing left to remove.
    remove.ativo = false;
    return caminho;
}

QString gravaArquivoPrivado(const QString& nome, const QByteArray& conteudo) {
    // A short write leaves the file's error set, which the caller checks.
    return gravaArquivoPrivado(nome, [&](QIODevice& destino) { destino.write(conteudo); });
}

}  // namespace rtl
