/*
 * Checks the text file writer and reader, and the files kept in a folder private to the user. The
 * tests write through the library into scratch folders and compare raw bytes, so a writer and a
 * reader that shared the same mistake would still be caught. Failure tests look at two things: the
 * message of the exception, and what is left in the folder, hidden files included. Some tests
 * change process-wide state (an environment variable, the file size limit, a signal handler),
 * which must be put back before the next test runs.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TextosSistema.h"
#include "tests/apoio/Arquivos.h"

using namespace rtl;

namespace {

using apoio::conteudo;

// Writes the bytes as given, without the library, so a test controls every line break. ASSERT_TRUE
// leaves only this helper when the open fails; the calling test goes on.
void grava(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Uses lstat, so a link reports its own mode and not its target's. The mask keeps the nine
// permission bits and drops the file type, which lets the result be compared with 0700 or 0600.
mode_t modo(const QString& caminho) {
    struct stat st {};
    lstat(QFile::encodeName(caminho).constData(), &st);
    return st.st_mode & 0777;
}

// Points the private folder at a scratch runtime folder for one test.
struct PastaDeExecucao {
    QTemporaryDir raiz;
    // Read while the members are initialised, before the constructor body overwrites the variable.
    QByteArray anterior = qgetenv("XDG_RUNTIME_DIR");
    PastaDeExecucao() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(raiz.path())); }
    ~PastaDeExecucao() { qputenv("XDG_RUNTIME_DIR", anterior); }
    // Builds the expected path apart from the library: for user id 1000 it is the scratch folder
    // plus "/kavro-1000".
    QString privada() const { return raiz.path() + QStringLiteral("/kavro-") + QString::number(getuid()); }
};

}  // namespace

TEST(ArquivoTexto, GravaEmWindows1252ComCrLf) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("REMESSA.txt"));
    ArquivoTextoSaida arquivo(caminho);
    arquivo.adiciona(QStringLiteral("AÇÃO ç €"));
    arquivo.adiciona(QString());
    // Characters outside Windows-1252 become one "?" each. The emoji takes two UTF-16 units in a
    // QString and must still give a single "?", not two.
    arquivo.adiciona(QStringLiteral("日本 😀 ok"));
    arquivo.grava();
    EXPECT_EQ(conteudo(caminho), QByteArray("A\xC7\xC3O \xE7 \x80\r\n\r\n?? ? ok\r\n"));
    // What was replaced on writing stays replaced on reading: the question marks come back, not
    // the original characters.
    EXPECT_EQ(leArquivoTexto(caminho), (QStringList{QStringLiteral("AÇÃO ç €"), QString(), QStringLiteral("?? ? ok")}));

    // Every byte reads back as the character it was written from.
    QByteArray todos;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') todos += static_cast<char>(b);
    // Windows-1252 leaves a few byte values, such as 0x81, without a character. They have to
    // survive the round trip too.
    EXPECT_EQ(paraWindows1252(deWindows1252(todos)), todos);
}

TEST(ArquivoTexto, GravadorDeLinhasEmPedacos) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("REMESSA.txt"));
    gravaArquivoTexto(caminho, {QStringLiteral("anterior")});
    // More than one piece of the file, and a line longer than a piece.
    QStringList linhas;
    // Each line is 400 characters, one byte each once encoded, plus CRLF: 1500 x 402 = 603000
    // bytes. The long line inserted next adds 307200 + 2.
    for (int i = 0; i < 1500; ++i) linhas << QStringLiteral("Ação %1 ").arg(i).leftJustified(400, u'€');
    linhas.insert(700, QString(300 * 1024, u'ç'));
    QByteArray esperado;
    for (const QString& l : linhas) esperado += paraWindows1252(l) + "\r\n";
    {
        // Destroyed at the end of the block without a call to confirma, as happens when an export
        // is interrupted by an exception.
        GravadorLinhas abandonado(caminho);
        for (const QString& l : linhas) abandonado << l;
    }
    EXPECT_EQ(conteudo(caminho), QByteArray("anterior\r\n"));  // never confirmed: the earlier file stays
    // Counting hidden files as well shows that the abandoned writer left no temporary behind.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    GravadorLinhas gravador(caminho);
    for (const QString& l : linhas) gravador << l;
    // The writer counts lines, not bytes: 1500 plus the long one.
    EXPECT_EQ(gravador.size(), linhas.size());
    gravador.confirma();
    EXPECT_EQ(conteudo(caminho), esperado);
}

TEST(ArquivoTexto, FalhaNaGravacaoNaoDeixaNadaEInformaOMotivo) {
    // Returns the error message, or a marker text when the write succeeds, so that one comparison
    // covers both outcomes.
    auto falha = [](const QString& caminho) {
        try {
            gravaArquivoTexto(caminho, {QStringLiteral("nova")});
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("(gravou)");
    };
    // The target's name is taken by a folder: the final rename cannot happen.
    QTemporaryDir pasta;
    const QString ocupado = pasta.filePath(QStringLiteral("saida.txt"));
    ASSERT_TRUE(QDir().mkpath(ocupado + QStringLiteral("/dentro")));
    const QString mensagem = falha(ocupado);
    EXPECT_TRUE(
        mensagem.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"") + ocupado + QStringLiteral("\": ")))
        << mensagem.toStdString();
    // The prefix check above would also pass with nothing after the colon. This one demands that a
    // reason follows it.
    EXPECT_GT(mensagem.size(), QStringLiteral("Não foi possível gravar o arquivo \"\": ").size() + ocupado.size());
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("saida.txt")});

    // A folder the user may not write to keeps the previous file as it was.
    if (geteuid() != 0) {
        // Root is not held back by permission bits, so this part runs only for other users.
        const QString caminho = pasta.filePath(QStringLiteral("anterior.txt"));
        gravaArquivoTexto(caminho, {QStringLiteral("versão anterior")});
        // Mode 0500 still lets the folder be listed and entered, but no file can be created or
        // renamed in it.
        ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0500), 0);
        EXPECT_NE(falha(caminho), QStringLiteral("(gravou)"));
        // Write permission has to return before the test ends, or QTemporaryDir could not remove
        // the folder.
        chmod(QFile::encodeName(pasta.path()).constData(), 0700);
        EXPECT_EQ(conteudo(caminho), QByteArray("vers\xE3o anterior\r\n"));
        // The folder saida.txt is not counted, because the filter takes files only.
        EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST(ArquivoTexto, FalhaNaGravacaoEmPastaInexistente) {
    QTemporaryDir pasta;
    // Neither "nao" nor "existe" is created here: the writer must fail rather than create the
    // missing folders.
    const QString caminho = pasta.filePath(QStringLiteral("nao/existe/saida.txt"));
    // The system's reason in Portuguese, as the rest of the message.
    const QString motivo = QStringLiteral("\": Arquivo ou pasta inexistente");
    try {
        gravaArquivoTexto(caminho, {QStringLiteral("x")});
        ADD_FAILURE() << "gravou";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  (QStringLiteral("Não foi possível gravar o arquivo \"") + caminho + motivo).toStdString());
    }
    EXPECT_FALSE(QFile::exists(caminho));
    try {
        leArquivoTexto(caminho);
        ADD_FAILURE() << "leu";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().toStdString(),
                  (QStringLiteral("Não foi possível ler o arquivo \"") + caminho + motivo).toStdString());
    }
}

TEST(TextosSistema, MotivosComunsEmPortugues) {
    const struct {
        int codigo;
        const char* texto;
    } casos[] = {{ENOENT, "Arquivo ou pasta inexistente"},
                 {EACCES, "Permissão negada"},
                 {ENOSPC, "Não há espaço livre no disco"}};
    // The text of strerror can vary with the process locale, so the lookup starts from what the
    // system really returns and must end in the same Portuguese text.
    for (const auto& c : casos)
        EXPECT_EQ(motivoEmPortugues(QString::fromLocal8Bit(std::strerror(c.codigo))), QString::fromUtf8(c.texto));
    // A reason with no translation passes through unchanged, so the user still sees something.
    EXPECT_EQ(motivoEmPortugues(QStringLiteral("Outro motivo")), QStringLiteral("Outro motivo"));
}

TEST(ArquivoTexto, LinhasComQualquerQuebra) {
    struct Caso {
        QByteArray bytes;
        QStringList linhas;
    };
    // CRLF counts as one break, but LF followed by CR counts as two, so "a\n\rb" has an empty line
    // in the middle. In "a\r\r\nb" the first CR stands alone and the next pairs with the LF, which
    // again gives one empty line. A break at the end closes the last line and opens no new one:
    // "\r\n" is one empty line, and an empty file has none.
    const Caso casos[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb\n\nc\r\rd", {"a", "", "b", "", "c", "", "d"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {"sem fim", {"sem fim"}},
    };
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("retorno.txt"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bytes.toStdString());
        grava(caminho, c.bytes);
        EXPECT_EQ(leArquivoTexto(caminho), c.linhas);
    }
}

TEST(ArquivoPrivado, PastaEArquivoSoDoUsuario) {
    // Must exist before the first call to pastaPrivada, which would otherwise work in the user's
    // real runtime folder.
    PastaDeExecucao execucao;
    const QString pasta = pastaPrivada();
    EXPECT_EQ(pasta, execucao.privada());
    EXPECT_EQ(modo(pasta), 0700u);

    const QString arquivo = gravaArquivoPrivado(QStringLiteral("resposta.txt"), "primeira");
    EXPECT_EQ(arquivo, pasta + QStringLiteral("/resposta.txt"));
    EXPECT_EQ(modo(arquivo), 0600u);
    // Viewing the same answer again replaces the file.
    gravaArquivoPrivado(QStringLiteral("resposta.txt"), "segunda");
    EXPECT_EQ(conteudo(arquivo), QByteArray("segunda"));

    // A name that climbs out of the folder and an empty name are both refused with an exception.
    EXPECT_THROW(gravaArquivoPrivado(QStringLiteral("../fora.txt"), "x"), Exception);
    EXPECT_THROW(gravaArquivoPrivado(QString(), "x"), Exception);
}

// A full disk while the answer is written again: the earlier file stays
// whole and no temporary is left. The limit on file sizes makes the write
// fail as a full disk does.
TEST(ArquivoPrivado, FalhaNaGravacaoPreservaOAnterior) {
    PastaDeExecucao execucao;
    const QString arquivo = gravaArquivoPrivado(QStringLiteral("resposta.txt"), "primeira");
    struct rlimit antes;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, the write past the limit fails with
    // an error that the library can report.
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limite = antes;
    // Only the soft limit drops, so the process may raise it again without privileges. Four bytes
    // is less than either text, which is why "primeira" is written before this point.
    limite.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    QString mensagem;
    try {
        gravaArquivoPrivado(QStringLiteral("resposta.txt"), "segunda, maior que o limite");
    } catch (const Exception& e) {
        mensagem = e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &antes);
    // Limit and signal are back before the first check, since a failed check may itself write to a
    // file.
    std::signal(SIGXFSZ, sinal);
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Não foi possível gravar o arquivo \"") + arquivo + "\": "))
        << mensagem.toStdString();
    // The fixed words around the path take 38 characters, so more than 40 means a reason of at
    // least three.
    EXPECT_GT(mensagem.size(), arquivo.size() + 40);  // the system's reason follows
    EXPECT_EQ(conteudo(arquivo), QByteArray("primeira"));
    EXPECT_EQ(QDir(pastaPrivada()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("resposta.txt")});
}

TEST(ArquivoPrivado, RecusaLinkPlantado) {
    PastaDeExecucao execucao;
    QTemporaryDir alvo;
    const QString vitima = alvo.filePath(QStringLiteral("vitima.txt"));
    grava(vitima, "intacto");

    // A link planted under the file's name is refused and its target untouched.
    const QString pasta = pastaPrivada();
    ASSERT_TRUE(QFile::link(vitima, pasta + QStringLiteral("/boleto.pdf")));
    EXPECT_THROW(gravaArquivoPrivado(QStringLiteral("boleto.pdf"), "ataque"), Exception);
    EXPECT_EQ(conteudo(vitima), QByteArray("intacto"));

    // A link in place of the folder itself is refused as well.
    ASSERT_TRUE(QDir(pasta).removeRecursively());
    ASSERT_TRUE(QFile::link(alvo.path(), pasta));
    EXPECT_THROW(pastaPrivada(), Exception);
    // Through the linked folder this name would reach the victim file itself, so following the
    // link would overwrite it.
    EXPECT_THROW(gravaArquivoPrivado(QStringLiteral("vitima.txt"), "ataque"), Exception);
    EXPECT_EQ(conteudo(vitima), QByteArray("intacto"));
}
