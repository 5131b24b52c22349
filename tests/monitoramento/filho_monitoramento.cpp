// The child of the tests that kill a run between a service's answer and the
// write it leads to: logs in as the host does on the test's database folder
// and presses "Envia" on the operations panel for a company's load record,
// against the stand-ins the parent runs. It dies by SIGKILL as the Nth
// statement whose text, with its values bound, holds the given fragment
// starts: the answer has come, nothing of it is written yet.
//
//   filho_monitoramento <database folder> <company> <load record> <fragment> <N> [<clock>]
//
// The clock (ISO 8601, local) is the test's: the child's server and local
// clock stand still there.
// Its log lines go to stderr. Exit code 3 when the statement never came.
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>
#include <QCoreApplication>
#include <cstdio>
#include <optional>

#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "monitoramento/PainelOperacoes.h"
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/TDatabase.h"
#include "tests/apoio/HostTeste.h"
#include "tests/apoio/RelogioTeste.h"

namespace {

struct Alvo {
    QByteArray trecho;
    int restantes;
};

int aoComecar(unsigned, void* dados, void* stmt, void*) {
    auto& alvo = *static_cast<Alvo*>(dados);
    char* texto = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    const bool acha = texto && QByteArray(texto).contains(alvo.trecho);
    sqlite3_free(texto);
    if (acha && --alvo.restantes == 0) ::kill(::getpid(), SIGKILL);
    return 0;
}

class LinhasNoErro : public monitoramento::SaidaLog {
public:
    void exibirLog(const QString& texto, monitoramento::CorLog) override {
        std::fprintf(stderr, "filho: %s\n", qPrintable(texto.left(300)));
    }
    QString textoLog() const override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6 && a.size() != 7) return 2;
    Alvo alvo{a[4].toUtf8(), a[5].toInt()};
    std::optional<apoio::RelogioTeste> relogio;
    if (a.size() == 7) relogio.emplace(QDateTime::fromString(a[6], Qt::ISODate));

    host::EstadoHost::instancia().defineSenhaPapel(apoio::HostTeste::SENHA_PAPEL);
    bd::TDatabase db;
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    db.adotaHandle(host::abreSessaoHost(a[1], a[2].toInt(), apoio::HostTeste::SENHA_PAPEL).handle);
    sqlite3_trace_v2(bd::comoSqlite(*db.conexaoAtual()).nativo(), SQLITE_TRACE_STMT, aoComecar, &alvo);

    LinhasNoErro saida;
    monitoramento::IntegracaoMonitoramentoViagens form(saida);
    form.vCodigoEmpresa = a[2].toInt();
    form.vSequencialRomaneio = a[3].toDouble();
    form.abreParametros();
    form.painel().executaBotao(monitoramento::BotaoPainel::Envia);
    // As the kill would: nothing closed, nothing cleaned up.
    std::fflush(stderr);
    _exit(3);
}
