// libFuzzer target: the JSON of the REST answers. The first line of the
// input is a field name, the rest the answer. The reader either refuses the
// text with rtl::Exception, in a short message, or reads a value that,
// written back, reads the same; the field search never raises and never
// gives more than the text holds.
#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "plataforma/rede/Json.h"
#include "plataforma/rtl/Excecoes.h"

namespace {

[[noreturn]] void falha(const char* oque, const QByteArray& texto) {
    std::fprintf(stderr, "fuzz_json: %s\n[%s]\n", oque, texto.left(2000).constData());
    std::abort();
}

// The writer has no text for an infinity (a number too big to hold reads as
// one): such a value does not come back.
bool finito(const rede::Json& valor) {
    if (valor.is_number_float()) return std::isfinite(valor.get<double>());
    if (valor.is_structured())
        for (const auto& elemento : valor)
            if (!finito(elemento)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray entrada(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const qsizetype quebra = entrada.indexOf('\n');
    const QString nome = quebra < 0 ? QStringLiteral("id") : QString::fromUtf8(entrada.left(quebra));
    const QByteArray texto = quebra < 0 ? entrada : entrada.mid(quebra + 1);

    try {
        const rede::Json lido = rede::leJson(texto);
        const QByteArray escrito = rede::textoJson(lido);
        if (finito(lido)) {
            try {
                if (rede::leJson(escrito) != lido) falha("a value changed on its way back", texto);
            } catch (const rtl::Exception&) {
                falha("the reader refuses what the writer wrote", escrito);
            }
        }
    } catch (const rtl::Exception& e) {
        // A refusal quotes the bad token cut, whatever the answer's size.
        if (e.Message().size() > 400) falha("a refusal that quotes the answer uncut", texto);
    }

    for (const bool arrayIlegivelFalha : {false, true}) {
        // A field's text is the text's own, unquoted or unescaped: never longer.
        const QString campo = rede::campoJson(texto, nome, arrayIlegivelFalha);
        if (campo.size() > texto.size()) falha("a field longer than the text", texto);
    }
    return 0;
}
