// libFuzzer target: one router answer imported, as its form imports it, into
// the route-import tests' database (tests/apoio/ApoioImportacao.h). The
// import is all or nothing: a refused or failed one leaves every table as it
// was, an accepted one stores the answer byte for byte. The seeded rows are
// put back after an accepted import, so each input meets the same rows.
// KAVRO_FORMATO: 1 PathFind classic, 2 PathFind 14.6, 3 Roadnet.
#include <sqlite3.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/TDatabase.h"
#include "roteirizacao/ImportadorPathFind.h"
#include "roteirizacao/ImportadorRoadnet.h"
#include "tests/apoio/ApoioImportacao.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/RetratoBanco.h"

namespace {

// Longer texts in a message or a refused row mean a value echoed whole.
constexpr qsizetype TEXTO_MAXIMO = 600;

[[noreturn]] void falha(const char* oque, const QString& detalhe = {}) {
    std::fprintf(stderr, "fuzz_resposta: %s\n%s\n", oque, detalhe.toLocal8Bit().constData());
    std::abort();
}

sqlite3* nativo(const apoio::HostTeste& host) { return bd::comoSqlite(*host.Conexao()).nativo(); }

// Every schema of the connection: main and the attached ones.
QStringList esquemas() { return QStringList{QStringLiteral("main")} + bd::Conexao::esquemas(); }

// The change counters of the schema files (bytes 24-27 of each): a commit
// moves its file's, a rolled-back transaction leaves it as it was.
QByteArray contadoresDeMudanca(const QStringList& arquivos) {
    QByteArray r;
    for (const QString& arquivo : arquivos) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(24)) falha("a schema file could not be read", arquivo);
        r += f.read(4);
    }
    return r;
}

void copia(sqlite3* destino, const char* nomeDestino, sqlite3* origem, const char* nomeOrigem) {
    sqlite3_backup* b = sqlite3_backup_init(destino, nomeDestino, origem, nomeOrigem);
    if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE || sqlite3_backup_finish(b) != SQLITE_OK)
        falha("a schema could not be copied", QString::fromUtf8(sqlite3_errmsg(destino)));
}

// The seeded database, and a copy of each schema in memory that puts it
// back after an accepted import: building it again would take a second.
struct Banco : apoio::ModuloSobreHost {
    Banco() {
        apoio::semeiaImportacao(host);
        host::EstadoHost::instancia().limpaChamadas();
        // Nothing here needs to outlive a crash of the machine.
        for (const QString& esquema : esquemas())
            sqlite3_exec(nativo(host),
                         QStringLiteral("PRAGMA \"%1\".synchronous=OFF").arg(esquema).toUtf8().constData(), nullptr,
                         nullptr, nullptr);
        for (const QString& esquema : esquemas()) {
            sqlite3* memoria = nullptr;
            sqlite3_open(":memory:", &memoria);
            sqlite3_exec(memoria, "PRAGMA page_size=8192", nullptr, nullptr, nullptr);
            copia(memoria, "main", nativo(host), esquema.toUtf8().constData());
            copias.push_back(memoria);
        }
        const QDir dir(host.pasta());
        for (const QString& nome : dir.entryList({QStringLiteral("*.sqlite")}, QDir::Files))
            arquivos << dir.filePath(nome);
        semente = retrato();
        contadores = contadoresDeMudanca(arquivos);
    }
    ~Banco() {
        for (sqlite3* c : copias) sqlite3_close(c);
    }
    QString retrato() const { return apoio::retratoBanco(nativo(host)); }
    void restaura() {
        for (qsizetype i = 0; i < copias.size(); ++i)
            copia(nativo(host), esquemas()[i].toUtf8().constData(), copias[i], "main");
        if (retrato() != semente) falha("the seeded database did not come back");
        contadores = contadoresDeMudanca(arquivos);
    }
    // Nothing changed since the seed, and no transaction left open.
    void exigeIntacto(const QString& motivo) {
        if (!sqlite3_get_autocommit(nativo(host))) falha("an import left its transaction open", motivo);
        if (contadoresDeMudanca(arquivos) == contadores) return;
        if (retrato() != semente) falha("a refused import changed the database", motivo);
        contadores = contadoresDeMudanca(arquivos);  // committed, but the same rows
    }

    QList<sqlite3*> copias;
    QStringList arquivos;  // the schema files
    QString semente;
    QByteArray contadores;
};

QTemporaryDir* pasta = nullptr;
std::unique_ptr<Banco> banco;

ResultadoImportacao importa(const QString& caminho) {
#if KAVRO_FORMATO == 3
    ImportadorRoadnet importador;
    return importador.importa(caminho, 1);
#else
    ImportadorPathFind importador;
    importador.idTipoDespesaPedagio = rtl::Variant(30);
    importador.fretePadrao = QStringLiteral("2");
    return importador.importa(caminho, 1, KAVRO_FORMATO == 2);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    pasta = new QTemporaryDir;
    banco = std::make_unique<Banco>();
    // Registered after the session's own statics, so it runs before they go.
    std::atexit([] {
        banco.reset();
        delete pasta;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const QString caminho = pasta->filePath(QStringLiteral("resposta.txt"));
    {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            falha("the answer could not be written");
    }
    const ResultadoImportacao r = importa(caminho);
    host::EstadoHost::instancia().limpaChamadas();

    if (r.mensagem.texto.size() > TEXTO_MAXIMO) falha("message too long", r.mensagem.texto.left(2000));
    for (const InconsistenciaRota& i : r.recusados)
        if (i.descricao.size() > TEXTO_MAXIMO) falha("refused row too long", i.descricao.left(2000));

    if (r.desfecho != DesfechoImportacao::Importada) {
        if (r.mensagem.texto.isEmpty()) falha("refused without a message");
        banco->exigeIntacto(r.mensagem.texto);
        return 0;
    }
    if (!r.naoConcluidas.empty()) falha("a step after the commit failed", r.naoConcluidas.front().texto);
    const std::optional<QByteArray> guardado = arquivoDoRetorno(static_cast<double>(r.idRetorno));
    if (!guardado || *guardado != bytes) falha("the stored answer differs from the file");
    banco->restaura();
    return 0;
}
