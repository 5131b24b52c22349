#include "tests/apoio/ServidorTeste.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QUrl>
#include <mutex>

#include "host/BancoHost.h"
#include "host/ContasBanco.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/rtl/Excecoes.h"

namespace apoio {

namespace {

// Who the server runs as: the test's own user, or, for root, an account
// that may own a cluster (initdb refuses root).
struct Conta {
    uid_t uid;
    gid_t gid;
    bool troca;
};

Conta contaDoServidor() {
    if (geteuid() != 0) return {geteuid(), getegid(), false};
    for (const char* nome : {"kavro-pg", "postgres", "nobody"})
        if (const passwd* p = getpwnam(nome)) return {p->pw_uid, p->pw_gid, true};
    throw rtl::Exception(QStringLiteral("Nenhuma conta sem privilégios para o servidor de testes (kavro-pg)"));
}

// The server's programs: Debian keeps them per major version.
QString binarios() {
    const QDir raiz(QStringLiteral("/usr/lib/postgresql"));
    QStringList versoes = raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versoes.begin(), versoes.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versoes) {
        const QString pasta = raiz.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo(pasta + QStringLiteral("/initdb")).isExecutable()) return pasta;
    }
    throw rtl::Exception(QStringLiteral("Servidor PostgreSQL não instalado (/usr/lib/postgresql/*/bin/initdb)"));
}

void roda(const QString& programa, const QStringList& argumentos, const Conta& conta, const QString& log = {}) {
    QProcess p;
    p.setProgram(binarios() + u'/' + programa);
    p.setArguments(argumentos);
    // Into a file, not a pipe: the server pg_ctl starts would hold a pipe open.
    QTemporaryFile saida;
    if (!saida.open()) throw rtl::Exception(QStringLiteral("Arquivo temporário não criado"));
    p.setStandardOutputFile(saida.fileName());
    p.setStandardErrorFile(saida.fileName(), QIODevice::Append);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setWorkingDirectory(QStringLiteral("/"));
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    ambiente.remove(QStringLiteral("PGDATA"));
    p.setProcessEnvironment(ambiente);
    p.setChildProcessModifier([conta] {
        // The server pg_ctl starts may outlive this process: it keeps none of
        // its descriptors (the lock a benchmark runs under, say).
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        if (conta.troca && (setgroups(0, nullptr) != 0 || setgid(conta.gid) != 0 || setuid(conta.uid) != 0)) _exit(126);
    });
    p.start();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString detalhe = QString::fromLocal8Bit(saida.readAll());
        QFile arquivo(log);
        if (!log.isEmpty() && arquivo.open(QIODevice::ReadOnly)) detalhe += QString::fromLocal8Bit(arquivo.readAll());
        throw rtl::Exception(QStringLiteral("%1 falhou: %2").arg(programa, detalhe.right(4000)));
    }
}

void escreve(const QString& caminho, const QByteArray& texto, const Conta& conta, bool acrescenta) {
    QFile f(caminho);
    if (!f.open(acrescenta ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto) < 0)
        throw rtl::Exception(QStringLiteral("Não foi possível escrever %1").arg(caminho));
    f.close();
    if (conta.troca && chown(QFile::encodeName(caminho).constData(), conta.uid, conta.gid) != 0)
        throw rtl::Exception(QStringLiteral("Não foi possível entregar %1 ao servidor").arg(caminho));
}

// The administrator's connection of this process, for creating and dropping
// databases. Set up before any function's static, it goes after them all.
std::shared_ptr<bd::Conexao> conexaoAdministrador;

// The server a test program started for itself, stopped when it exits, once
// the administrator's connection has closed: a connection closing on a
// stopped server cannot clear its session's rows.
struct ServidorProprio {
    QString pasta;
    ~ServidorProprio() {
        if (pasta.isEmpty()) return;
        if (conexaoAdministrador) conexaoAdministrador->fecha();
        ServidorTeste::Para(pasta);
    }
};

std::mutex& travaServidor() {
    static std::mutex m;
    return m;
}

QString codifica(const QString& t) { return QString::fromLatin1(QUrl::toPercentEncoding(t)); }

QString enderecoEm(const QString& pasta, const QString& base, const QString& usuario) {
    return QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(codifica(base), codifica(pasta), codifica(usuario));
}

}  // namespace

void ServidorTeste::inicia(const QString& pasta) {
    const Conta conta = contaDoServidor();
    const QByteArray caminho = QFile::encodeName(pasta);
    if (::mkdir(caminho.constData(), 0700) != 0 && errno != EEXIST)
        throw rtl::Exception(QStringLiteral("Não foi possível criar %1").arg(pasta));
    if (conta.troca && chown(caminho.constData(), conta.uid, conta.gid) != 0)
        throw rtl::Exception(QStringLiteral("Não foi possível entregar %1 ao servidor").arg(pasta));
    const QString dados = pasta + QStringLiteral("/dados");
    const QString log = pasta + QStringLiteral("/servidor.log");
    // Byte order and no translations, as the embedded engine compares and upper-cases.
    roda(QStringLiteral("initdb"),
         {QStringLiteral("-D"), dados, QStringLiteral("-U"), QString::fromLatin1(ADMINISTRADOR),
          QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
          QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
         conta);
    // The administrator, the owner and the clerks without a password (only
    // this folder's owner reaches the socket); every other role with its own.
    escreve(dados + QStringLiteral("/pg_hba.conf"),
            QByteArray("local all ") + ADMINISTRADOR + " trust\nlocal all " + DONO + " trust\nlocal all " + USUARIO +
                " trust\nlocal all " + OUTRO_USUARIO + " trust\nlocal all all scram-sha-256\n",
            conta, false);
    // A throwaway cluster: nothing to keep across a crash of the machine.
    escreve(dados + QStringLiteral("/postgresql.conf"),
            QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = '%1'\nunix_socket_permissions = 0700\n"
                           "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\nmax_connections = 200\n"
                           "shared_buffers = 64MB\nautovacuum = off\nlog_min_messages = warning\n"
                           "password_encryption = scram-sha-256\n")
                .arg(pasta)
                .toUtf8(),
            conta, true);
    roda(QStringLiteral("pg_ctl"),
         {QStringLiteral("-D"), dados, QStringLiteral("-l"), log, QStringLiteral("-w"), QStringLiteral("-t"),
          QStringLiteral("60"), QStringLiteral("start")},
         conta, log);
    const auto admin =
        bd::Conexao::abre(enderecoEm(pasta, QStringLiteral("postgres"), QString::fromLatin1(ADMINISTRADOR)));
    // What the DBA does once (the README's steps): the owner, the clerks'
    // group and two clerks.
    admin->executaScript(QStringLiteral("CREATE ROLE \"%1\" LOGIN NOSUPERUSER NOCREATEROLE NOCREATEDB; "
                                        "CREATE ROLE %2 NOLOGIN; CREATE ROLE \"%3\" LOGIN IN ROLE %2; "
                                        "CREATE ROLE \"%4\" LOGIN IN ROLE %2")
                             .arg(QLatin1String(DONO), QLatin1String(host::PAPEL_USUARIOS), QLatin1String(USUARIO),
                                  QLatin1String(OUTRO_USUARIO)));
}

void ServidorTeste::Para(const QString& pasta) noexcept {
    try {
        const QString dados = pasta + QStringLiteral("/dados");
        // Stopped by the account that owns it, whichever that was.
        struct stat dono {};
        if (::stat(QFile::encodeName(dados).constData(), &dono) == 0 &&
            QFileInfo::exists(dados + QStringLiteral("/postmaster.pid")))
            roda(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), dados, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                  QStringLiteral("stop")},
                 Conta{dono.st_uid, dono.st_gid, geteuid() == 0 && dono.st_uid != 0});
    } catch (const std::exception& e) {
        qWarning("Servidor de testes não parou: %s", e.what());
    }
    QDir(pasta).removeRecursively();
}

QString ServidorTeste::pasta() {
    const QString daRodada = QStringLiteral(KAVRO_PASTA_SERVIDOR_TESTE);
    if (QFileInfo::exists(daRodada + QStringLiteral("/.s.PGSQL.5432"))) return daRodada;
    std::lock_guard trava(travaServidor());
    static ServidorProprio proprio;
    if (proprio.pasta.isEmpty()) {
        QByteArray modelo("/tmp/kavro-pg-XXXXXX");
        if (!mkdtemp(modelo.data())) throw rtl::Exception(QStringLiteral("Pasta temporária do servidor não criada"));
        try {
            inicia(QString::fromLocal8Bit(modelo));
        } catch (...) {
            Para(QString::fromLocal8Bit(modelo));
            throw;
        }
        proprio.pasta = QString::fromLocal8Bit(modelo);
    }
    return proprio.pasta;
}

QString ServidorTeste::Endereco(const QString& base, const QString& usuario) {
    return enderecoEm(pasta(), base, usuario);
}

namespace {

bd::Conexao& administrador() {
    std::shared_ptr<bd::Conexao>& c = conexaoAdministrador;
    if (!c || !c->aberta()) c = bd::Conexao::abre(ServidorTeste::Endereco(QStringLiteral("postgres")));
    return *c;
}

// What the tests' own statements use of the embedded engine's SQL, which the
// module's do not: GROUP_CONCAT, NULLs left out, "," by default.
const char* AJUDAS_DOS_TESTES = R"SQL(
CREATE OR REPLACE FUNCTION kavro_teste_concatena(estado TEXT, valor ANYELEMENT, separador TEXT) RETURNS TEXT
  LANGUAGE SQL IMMUTABLE AS $$ SELECT CASE WHEN valor IS NULL THEN estado WHEN estado IS NULL THEN valor::text
                                      ELSE estado || separador || valor::text END $$;
CREATE OR REPLACE FUNCTION kavro_teste_concatena(estado TEXT, valor ANYELEMENT) RETURNS TEXT
  LANGUAGE SQL IMMUTABLE AS $$ SELECT kavro_teste_concatena(estado, valor, ',') $$;
CREATE AGGREGATE group_concat(ANYELEMENT, TEXT) (SFUNC = kavro_teste_concatena, STYPE = TEXT);
CREATE AGGREGATE group_concat(ANYELEMENT) (SFUNC = kavro_teste_concatena, STYPE = TEXT);
)SQL";

// The model a kind of database is copied from, built once per server by the
// first test that needs it (the others wait for it).
QString modelo(BancoServidorTeste::Conteudo conteudo) {
    const QString nome = conteudo == BancoServidorTeste::Conteudo::Vazio ? QStringLiteral("kavro_modelo_vazio")
                                                                         : QStringLiteral("kavro_modelo_host");
    bd::Conexao& admin = administrador();
    bd::executa(admin, QStringLiteral("SELECT pg_advisory_lock(74659)"));
    try {
        if (bd::Valor(admin, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?1"), {rtl::Variant(nome)})
                .isNullOrEmpty()) {
            const QString provisorio = nome + QStringLiteral("_em_obras");
            admin.executaScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(provisorio));
            admin.executaScript(
                QStringLiteral("CREATE DATABASE %1 OWNER \"%2\"").arg(provisorio, QLatin1String(ServidorTeste::DONO)));
            const QString endereco = ServidorTeste::Endereco(provisorio, QString::fromLatin1(ServidorTeste::DONO));
            if (conteudo == BancoServidorTeste::Conteudo::Vazio) {
                const auto c = bd::Conexao::abre(endereco);
                c->instalaObjetosDoMotor();
                c->executaScript(
                    QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1")
                        .arg(bd::Conexao::esquemas().join(QStringLiteral("; CREATE SCHEMA IF NOT EXISTS "))));
            } else {
                host::criaBanco(endereco);
            }
            bd::Conexao::abre(endereco)->executaScript(QString::fromLatin1(AJUDAS_DOS_TESTES));
            admin.executaScript(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(provisorio, nome));
        }
    } catch (...) {
        bd::executa(admin, QStringLiteral("SELECT pg_advisory_unlock(74659)"));
        throw;
    }
    bd::executa(admin, QStringLiteral("SELECT pg_advisory_unlock(74659)"));
    return nome;
}

}  // namespace

void ServidorTeste::removePapel(const QString& nome) noexcept {
    try {
        administrador().executaScript(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(QString(nome).remove(u'"')));
    } catch (const std::exception& e) {
        qWarning("Papel de teste %s não removido: %s", qPrintable(nome), e.what());
    }
}

BancoServidorTeste::BancoServidorTeste(Conteudo conteudo) {
    static int contador = 0;
    nome_ = QStringLiteral("t_%1_%2_%3")
                .arg(QCoreApplication::applicationPid())
                .arg(++contador)
                .arg(QRandomGenerator::system()->bounded(1000000));
    const QString origem = modelo(conteudo);
    // A copy keeps the model's objects and their rights, not the database's
    // own: those the install step set go on again.
    administrador().executaScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 OWNER \"%3\"")
                                      .arg(nome_, origem, QLatin1String(ServidorTeste::DONO)));
    administrador().executaScript(
        QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM PUBLIC; GRANT CONNECT ON DATABASE %1 TO %2")
            .arg(nome_, QLatin1String(host::PAPEL_USUARIOS)));
}

BancoServidorTeste::~BancoServidorTeste() {
    try {
        administrador().executaScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome_));
    } catch (const std::exception& e) {
        qWarning("Banco de teste %s não removido: %s", qPrintable(nome_), e.what());
    }
}

QString BancoServidorTeste::Endereco(const QString& usuario) const { return ServidorTeste::Endereco(nome_, usuario); }
QString BancoServidorTeste::enderecoAdministrador() const {
    return ServidorTeste::Endereco(nome_, QString::fromLatin1(ServidorTeste::ADMINISTRADOR));
}

}  // namespace apoio
