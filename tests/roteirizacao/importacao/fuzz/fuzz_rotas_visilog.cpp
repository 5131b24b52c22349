// libFuzzer target: the Visilog routes service's answer, unwrapped and read
// into routes as the import reads it. The reader either gives routes whose
// every loading order fits its six digits, or refuses with a short
// rtl::Exception; nothing else.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/ImportadorVisilog.h"
#include "roteirizacao/U_RoterizacaoVisilogWS.h"

namespace {

// Longer texts in a message mean a value echoed whole.
constexpr qsizetype TEXTO_MAXIMO = 600;

[[noreturn]] void falha(const char* oque, const QString& detalhe) {
    std::fprintf(stderr, "fuzz_rotas_visilog: %s\n%s\n", oque, detalhe.left(2000).toUtf8().constData());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QString resposta = QString::fromUtf8(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    std::vector<roteirizacao::RotaVisilog> rotas;
    try {
        rotas = roteirizacao::leRotasVisilog(visilog::rotasDaResposta(resposta));
    } catch (const rtl::Exception& e) {
        if (e.Message().isEmpty() || e.Message().size() > TEXTO_MAXIMO) falha("message empty or too long", e.Message());
        return 0;
    } catch (const std::exception& e) {
        falha(e.what(), resposta);
    }
    for (const roteirizacao::RotaVisilog& r : rotas) {
        const qint64 quantos = qint64(r.pedidos.size());
        for (const roteirizacao::PedidoVisilog& p : r.pedidos) {
            const qint64 limite = 999999;
            if (p.sequencia < quantos + 1 - limite || p.sequencia > quantos + 1 + limite)
                falha("a loading order past six digits", resposta);
        }
    }
    return 0;
}
