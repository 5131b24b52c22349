// libFuzzer target: the Ravex routes service's answers, processed by the
// monitoring console of company 1 against the Ravex stand-in
// (tests/monitoramento/ConsoleRavex.h). The input is the answer of the
// route list, then (after a NUL byte) the answer of every route's items. A
// run raises nothing but rtl::Exception, leaves no transaction open, and
// writes log lines of a bounded length.
#include <sqlite3.h>
#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "monitoramento/ravex/IntegracaoRavex.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/monitoramento/ConsoleRavex.h"

namespace {

using apoio::RespostaRoteiro;

// Longer lines mean an answer echoed whole.
constexpr qsizetype LINHA_MAXIMA = 2500;

[[noreturn]] void falha(const char* oque, const QString& detalhe, const QByteArray& entrada) {
    std::fprintf(stderr, "fuzz_rotas_ravex: %s\n%s\n[%s]\n", oque, detalhe.left(2000).toUtf8().constData(),
                 entrada.left(2000).constData());
    std::abort();
}

// Vehicles 501 ("ABC-1D23") and 502 ("XYZ 9K88"); orders 15 to 20 of
// company 1, 90 of company 2, as the route tests have them.
struct Ambiente : apoio::ConsoleRavex {
    Ambiente() {
        host.executa(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET FRETE_PADRAO = 7 WHERE CODIGO_EMPRESA = 1"));
        apoio::frotaRavex(host);
        apoio::veiculoRavex(host, 501, QStringLiteral("ABC-1D23"), 1500);
        apoio::veiculoRavex(host, 502, QStringLiteral("XYZ 9K88"), 1500);
        apoio::cadastroBaseRavex(host);
        apoio::clienteRavex(host, 1);
        for (int p = 15; p <= 20; ++p) apoio::pedidoRavex(host, 1, p, 1);
        apoio::pedidoRavex(host, 2, 90, 1);
    }
    void TestBody() override {}

    // What a run stored goes, so that every input meets the same orders.
    void limpa() {
        for (const char* sql : {"UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = NULL, ORDEM_CARREGAMENTO = NULL",
                                "DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO", "DELETE FROM KAVRO_VEN.ROMANEIO",
                                "DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR", "DELETE FROM KAVRO_MAT.INTEGRACAO_LOG",
                                "UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '01/12/2026 08:00:00' "
                                "WHERE ID_INTEGRACAO_RECURSO = 2"})
            host.executa(QString::fromLatin1(sql));
        saida.linhas.clear();
        ravex.limpa();
    }

    void processa(const QByteArray& entrada) {
        const qsizetype fim = entrada.indexOf('\0');
        ravex.responde(QStringLiteral("obterRotas"), RespostaRoteiro::texto(200, entrada.left(fim)));
        ravex.responde(
            QStringLiteral("obterItensRota"),
            RespostaRoteiro::texto(200, fim < 0 ? QByteArray("{\"success\":true,\"data\":[]}") : entrada.mid(fim + 1)));
        abre(1);
        try {
            form->btnProcessaRetornoClick();
        } catch (const rtl::Exception&) {
        } catch (const std::exception& e) {
            falha("an exception of another kind", QString::fromUtf8(e.what()), entrada);
        }
        if (!sqlite3_get_autocommit(bd::comoSqlite(*host.Conexao()).nativo()))
            falha("a transaction left open", {}, entrada);
        for (const apoio::LinhaLog& l : saida.linhas)
            if (l.texto.size() > LINHA_MAXIMA) falha("a log line too long", l.texto, entrada);
    }
};

std::unique_ptr<Ambiente> ambiente;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    ambiente = std::make_unique<Ambiente>();
    // Registered after the session's own statics, so it runs before they go.
    std::atexit([] { ambiente.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    ambiente->limpa();
    ambiente->processa(QByteArray(reinterpret_cast<const char*>(dados), qsizetype(tamanho)));
    return 0;
}
