#include "plataforma/rtl/GravacaoAtomica.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TextosSistema.h"

namespace rtl {

namespace {

// Qt's text, or the system's own where Qt has none to give ("Unknown error").
Exception falhaGravacao(const QString& caminho, QString motivo) {
    const int erro = errno;
    if ((motivo.isEmpty() || motivo == QLatin1String("Unknown error")) && erro != 0)
        motivo = QString::fromLocal8Bit(std::strerror(erro));
    return Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                         .arg(QDir::toNativeSeparators(caminho), motivoEmPortugues(motivo)));
}

// What a file created by the user gets when nobody says otherwise.
QFileDevice::Permissions permissoesPadrao() {
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    const mode_t modo = 0666 & ~mascara;
    QFileDevice::Permissions p;
    if (modo & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (modo & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (modo & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (modo & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (modo & S_IROTH) p |= QFileDevice::ReadOther;
    if (modo & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

// Gives the temporary file the name unless one exists: the kernel decides, so
// a file that appeared after any check of ours still wins.
enum class Renomeacao { Feita, NomeOcupado, Falhou };
Renomeacao renomeiaSemSubstituir(const QString& de, const QString& para) {
    const QByteArray origem = QFile::encodeName(de), destino = QFile::encodeName(para);
    if (::renameat2(AT_FDCWD, origem.constData(), AT_FDCWD, destino.constData(), RENAME_NOREPLACE) == 0)
        return Renomeacao::Feita;
    if (errno == EEXIST) return Renomeacao::NomeOcupado;
    if (errno != EINVAL && errno != ENOSYS) return Renomeacao::Falhou;
    // File systems without the flag: a hard link refuses an existing name too.
    if (::link(origem.constData(), destino.constData()) != 0)
        return errno == EEXIST ? Renomeacao::NomeOcupado : Renomeacao::Falhou;
    ::unlink(origem.constData());
    return Renomeacao::Feita;
}

// The temporary file beside the target, opened (0600 until it is complete).
std::unique_ptr<QTemporaryFile> temporarioAoLado(const QString& caminho) {
    const QFileInfo alvo(caminho);
    auto temporario = std::make_unique<QTemporaryFile>(alvo.absolutePath() + QStringLiteral("/.") + alvo.fileName() +
                                                       QStringLiteral("-XXXXXX.tmp"));
    if (!temporario->open()) throw falhaGravacao(caminho, temporario->errorString());
    return temporario;
}

// Everything written on the disk, with its permissions, and closed: ready to
// take the name. On the disk before it takes the name: else a crash soon
// after could leave the name on an empty or partial file.
QString concluiTemporario(QTemporaryFile& temporario, const QString& caminho, QFileDevice::Permissions permissoes) {
    if (!temporario.flush() || temporario.error() != QFileDevice::NoError)
        throw falhaGravacao(caminho, temporario.errorString());
    if (::fdatasync(temporario.handle()) != 0) throw falhaGravacao(caminho, QString());
    temporario.setPermissions(permissoes);
    const QString nome = temporario.fileName();
    temporario.close();
    return nome;
}

}  // namespace

bool gravaAtomico(const QString& caminho, const EscritorArquivo& escreve, Substituicao substituicao,
                  QFileDevice::Permissions permissoes) {
    if (substituicao == Substituicao::Substitui) {
        SubstituicaoAtomica arquivo(caminho, permissoes);
        escreve(arquivo.dispositivo());
        arquivo.confirma();
        return true;
    }

    const std::unique_ptr<QTemporaryFile> temporario = temporarioAoLado(caminho);
    escreve(*temporario);
    const QString nomeTemporario =
        concluiTemporario(*temporario, caminho, permissoes ? permissoes : permissoesPadrao());
    switch (renomeiaSemSubstituir(nomeTemporario, caminho)) {
        case Renomeacao::Feita: temporario->setAutoRemove(false); return true;
        case Renomeacao::NomeOcupado: return false;
        case Renomeacao::Falhou: break;
    }
    throw falhaGravacao(caminho, QString::fromLocal8Bit(std::strerror(errno)));
}

// The name is replaced as a name (rename), so a link there is replaced
// itself and what it points at, maybe outside the folder, is never written.
SubstituicaoAtomica::SubstituicaoAtomica(const QString& caminho, QFileDevice::Permissions permissoes)
    : caminho_(caminho), permissoes_(permissoes), arquivo_(temporarioAoLado(caminho)) {
    // A replaced file keeps its own permissions; a link's are not its target's.
    struct stat atual;
    if (!permissoes_ && ::lstat(QFile::encodeName(caminho_).constData(), &atual) == 0 && S_ISREG(atual.st_mode))
        permissoes_ = QFileInfo(caminho_).permissions();
    if (!permissoes_) permissoes_ = permissoesPadrao();
}

SubstituicaoAtomica::~SubstituicaoAtomica() = default;

QIODevice& SubstituicaoAtomica::dispositivo() { return *arquivo_; }

void SubstituicaoAtomica::confirma() {
    const QString nomeTemporario = concluiTemporario(*arquivo_, caminho_, permissoes_);
    if (::rename(QFile::encodeName(nomeTemporario).constData(), QFile::encodeName(caminho_).constData()) != 0)
        throw falhaGravacao(caminho_, QString::fromLocal8Bit(std::strerror(errno)));
    arquivo_->setAutoRemove(false);
}

void escreveNoArquivo(QIODevice& destino, const char* dados, qint64 tamanho, const QString& caminho) {
    if (tamanho > 0 && destino.write(dados, tamanho) != tamanho) throw falhaGravacao(caminho, destino.errorString());
}

bool gravaAtomico(const QString& caminho, const QByteArray& conteudo, Substituicao substituicao,
                  QFileDevice::Permissions permissoes) {
    return gravaAtomico(
        caminho, [&](QIODevice& destino) { escreveNoArquivo(destino, conteudo.constData(), conteudo.size(), caminho); },
        substituicao, permissoes);
}

}  // namespace rtl
