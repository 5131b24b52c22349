/*
 * Exercises gravaAtomico against real temporary folders, checking after the writes both the bytes
 * under the target name and, in most cases, the whole folder listing. The results fall in three
 * groups: true when the content is in place, false when NuncaSubstitui finds the name taken, and
 * an exception when the writer or the folder fails. The listing matters as much as the content,
 * since a half-written temporary file would show up only there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/GravacaoAtomica.h"
#include "tests/apoio/Arquivos.h"

using namespace rtl;

namespace {

using apoio::conteudo;

// Hidden entries are listed too, so a temporary file with a leading dot cannot escape the
// comparison. Sorting by name keeps the result independent of the order in which the file system
// returns entries.
QStringList entradas(const QTemporaryDir& pasta) {
    return QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

TEST(GravacaoAtomica, SubstituiOuPreservaConformeAPolitica) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("REMESSA.txt"));
    EXPECT_TRUE(gravaAtomico(caminho, QByteArray("primeira"), Substituicao::NuncaSubstitui));
    // The name is taken: nothing written, no temporary file left behind.
    EXPECT_FALSE(gravaAtomico(caminho, QByteArray("segunda"), Substituicao::NuncaSubstitui));
    EXPECT_EQ(conteudo(caminho), QByteArray("primeira"));
    EXPECT_EQ(entradas(pasta), QStringList{QStringLiteral("REMESSA.txt")});

    EXPECT_TRUE(gravaAtomico(caminho, QByteArray("terceira"), Substituicao::Substitui));
    EXPECT_EQ(conteudo(caminho), QByteArray("terceira"));
    EXPECT_EQ(entradas(pasta), QStringList{QStringLiteral("REMESSA.txt")});
}

TEST(GravacaoAtomica, EscritorQueFalhaNaoDeixaNada) {
    QTemporaryDir pasta;
    const QString anterior = pasta.filePath(QStringLiteral("anterior.pdf"));
    ASSERT_TRUE(gravaAtomico(anterior, QByteArray("inteiro"), Substituicao::Substitui));
    // Two policies by two names make four failing writes. The taken name under NuncaSubstitui must
    // also throw rather than return false, so the writer is expected to run before the name is
    // found taken.
    for (Substituicao politica : {Substituicao::Substitui, Substituicao::NuncaSubstitui}) {
        for (const QString& nome : {QStringLiteral("anterior.pdf"), QStringLiteral("novo.pdf")}) {
            EXPECT_THROW(gravaAtomico(
                             pasta.filePath(nome),
                             [](QIODevice& d) {
                                 d.write("metade");
                                 throw Exception(QStringLiteral("falhou no meio"));
                             },
                             politica),
                         Exception);
        }
    }
    EXPECT_EQ(conteudo(anterior), QByteArray("inteiro"));
    EXPECT_EQ(entradas(pasta), QStringList{QStringLiteral("anterior.pdf")});
}

TEST(GravacaoAtomica, PastaInexistenteFalhaComOMotivo) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("nao/existe/saida.txt"));
    for (Substituicao politica : {Substituicao::Substitui, Substituicao::NuncaSubstitui}) {
        try {
            gravaAtomico(caminho, QByteArray("x"), politica);
            ADD_FAILURE() << "gravou";
        } catch (const Exception& e) {
            // Only the fixed start of the message is compared, with the full path between quotes.
            // The reason after the colon comes from the failure itself and is left open.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"") + caminho +
                                               QStringLiteral("\": ")))
                << e.Message().toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(caminho));
}

// A name in the folder that is a link (planted, or left by someone) is
// replaced as a name: the file it points at, outside the folder, stays.
TEST(GravacaoAtomica, SubstituiOVinculoNuncaOQueEleAponta) {
    QTemporaryDir pasta, fora;
    const QString alvo = fora.filePath(QStringLiteral("arquivo"));
    ASSERT_TRUE(gravaAtomico(alvo, QByteArray("de outro"), Substituicao::Substitui));
    const QString caminho = pasta.filePath(QStringLiteral("REMESSA.txt"));
    // The link must exist before the write, because the case is about a name already taken by a
    // link. After replacement the name is a regular file holding "remessa", while the target keeps
    // "de outro".
    ASSERT_TRUE(QFile::link(alvo, caminho));

    ASSERT_TRUE(gravaAtomico(caminho, QByteArray("remessa"), Substituicao::Substitui));
    EXPECT_EQ(conteudo(alvo), QByteArray("de outro"));
    EXPECT_FALSE(QFileInfo(caminho).isSymLink());
    EXPECT_EQ(conteudo(caminho), QByteArray("remessa"));
    EXPECT_EQ(entradas(pasta), QStringList{QStringLiteral("REMESSA.txt")});

    // A link to a name that does not exist yet creates nothing over there.
    const QString solto = fora.filePath(QStringLiteral("novo"));
    // The previous write left a regular file under this name, so it is removed first: QFile::link
    // does not overwrite an existing name.
    ASSERT_TRUE(QFile::remove(caminho) && QFile::link(solto, caminho));
    ASSERT_TRUE(gravaAtomico(caminho, QByteArray("remessa"), Substituicao::Substitui));
    EXPECT_FALSE(QFileInfo::exists(solto));
    EXPECT_EQ(conteudo(caminho), QByteArray("remessa"));
}
