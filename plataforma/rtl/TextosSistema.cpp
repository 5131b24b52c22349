/*
 * Puts system and Qt messages into Portuguese in two independent ways. Reasons of failed file
 * operations are looked up in a fixed table by their text; Qt's own messages are covered by a
 * translator installed on the running application. The mark that the translator is in place is
 * kept on the application object itself.
 */
#include "TextosSistema.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QLibraryInfo>
#include <QTranslator>
#include <cerrno>
#include <cstring>

namespace rtl {

// The whole text must match, apart from case; a reason with a file name around it comes back
// unchanged.
QString motivoEmPortugues(const QString& motivo) {
    // Qt writes some reasons itself, in English; the others are the system's
    // text of the code, in whatever language the system has it.
    static const struct {
        int codigo;
        const char* ingles;
        const char* texto;
    } motivos[] = {
        {ENOENT, "No such file or directory", "Arquivo ou pasta inexistente"},
        {ENOTDIR, "Not a directory", "Um componente do caminho não é uma pasta"},
        {EACCES, "Permission denied", "Permissão negada"},
        {EPERM, "Operation not permitted", "Operação não permitida"},
        {ENOSPC, "No space left on device", "Não há espaço livre no disco"},
        {EDQUOT, "Disk quota exceeded", "Cota de disco excedida"},
        {EROFS, "Read-only file system", "O disco é somente leitura"},
    };
    // Each entry is tried both as the English text and as strerror gives it now, so a change of
    // locale between calls is followed.
    for (const auto& m : motivos)
        if (motivo.compare(QLatin1String(m.ingles), Qt::CaseInsensitive) == 0 ||
            motivo.compare(QString::fromLocal8Bit(std::strerror(m.codigo)), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(m.texto);
    return motivo;
}

QString motivoDoArquivo(const QFileDevice& arquivo) { return motivoEmPortugues(arquivo.errorString()); }

bool carregaTraducoesQt() {
    QCoreApplication* app = QCoreApplication::instance();
    // Nothing is remembered here, so a later call, once the application exists, can still succeed.
    if (!app) return false;
    // Host and module share this library: whichever comes first installs them.
    static const char* const PROPRIEDADE = "kavro.traducoesQt";
    if (app->property(PROPRIEDADE).toBool()) return true;
    // The application is the parent and frees the translator with itself; a translator that failed
    // to load is deleted at once instead.
    auto* traducao = new QTranslator(app);
    if (!traducao->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    QCoreApplication::installTranslator(traducao);
    // Set only after success, so a failed load can be tried again.
    app->setProperty(PROPRIEDADE, true);
    return true;
}

}  // namespace rtl
