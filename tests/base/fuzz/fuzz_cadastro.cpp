// libFuzzer target: the registry query's answer, as the company's NF-e
// manager (a loopback stand-in) gives it, read by the query of the export
// run's check (tests/apoio/BancoCadastro.h: company 1 asks for its client).
// The query never raises for what the answer says; its result is one of the
// four it knows, and "enabled" only when the registration read is enabled.
#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "base/ConsultaCadastro.h"
#include "host/pares/CadastroSefazTeste.h"
#include "tests/apoio/BancoCadastro.h"

namespace {

[[noreturn]] void falha(const char* oque, const QByteArray& resposta) {
    std::fprintf(stderr, "fuzz_cadastro: %s\n[%s]\n", oque, resposta.left(2000).constData());
    std::abort();
}

struct Ambiente : apoio::BancoCadastro {
    Ambiente() { parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QStringLiteral("M")); }
    apoio::GerenteNFeTeste gerente;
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
    const QByteArray resposta(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    ambiente->host.executa(QStringLiteral("DELETE FROM KAVRO.CACHE_CADASTRO"));
    ambiente->gerente.limpa();
    ambiente->gerente.responde({apoio::RespostaRoteiro::texto(200, resposta, "text/xml")});
    ConsultaCadastro consulta;
    int resultado = 0;
    try {
        resultado = consulta.ConsultaCNPJ(1, apoio::CNPJ_CLIENTE, QStringLiteral("SP"));
    } catch (const std::exception& e) {
        falha(e.what(), resposta);
    }
    if (resultado != 0 && resultado != 1 && resultado != 9 && resultado != -1) falha("an unknown result", resposta);
    if (resultado == 0 && consulta.XMLCadastro.SituacaoCadastro != QLatin1String("1"))
        falha("enabled without an enabled registration", resposta);
    return 0;
}
