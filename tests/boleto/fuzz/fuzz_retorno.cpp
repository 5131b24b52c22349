// libFuzzer target: one return reader over arbitrary bytes. The first line
// is cut or padded to the reader's record width, so every input gets past the
// width check and into the header and detail fields.
#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "boleto/cbRegistro.h"
#include "boleto/cbTitulo.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    QStringList linhas = rtl::divideLinhas(rtl::deWindows1252(bytes));
    if (linhas.isEmpty()) linhas << QString();
    linhas[0] = linhas[0].leftJustified(KAVRO_LARGURA_REGISTRO, u' ', true);
    boleto::TcbCobranca cobranca;
    try {
        boleto::localizaClasseBanco(QStringLiteral(KAVRO_BANCO))->LerRetorno(cobranca, linhas);
    } catch (const rtl::Exception&) {
        // refusals and conversion errors are the reader's answers
    }
    return 0;
}
