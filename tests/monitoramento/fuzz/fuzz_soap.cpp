// libFuzzer target: the SOAP answers of the risk-management service, read
// with the contract's tables. The first byte picks the operation (and a
// status of 200 or 500), the rest is the envelope. The reader gives the
// operation's answer object or raises ErroSoap, nothing else; an answer it
// read, written out and read again, writes the same envelope.
#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "monitoramento/apisul/ApisulLogProd.h"
#include "plataforma/rede/Soap.h"

namespace {

using rede::soap::ErroSoap;

[[noreturn]] void falha(const char* oque, const QString& operacao, const QByteArray& xml) {
    std::fprintf(stderr, "fuzz_soap: %s (%s)\n[%s]\n", oque, operacao.toUtf8().constData(), xml.left(2000).constData());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    smp::registraContratoSMP();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    if (tamanho < 1) return 0;
    const auto& operacoes = smp::operacoesSMP();
    const smp::OperacaoSMP& op = operacoes[dados[0] % operacoes.size()];
    const int status = (dados[0] / operacoes.size()) % 2 ? 500 : 200;
    const QByteArray xml(reinterpret_cast<const char*>(dados) + 1, qsizetype(tamanho - 1));
    const rede::soap::Contrato& contrato = smp::contratoSMP();

    std::unique_ptr<rede::soap::ObjetoSoap> lido;
    try {
        lido = rede::soap::leEnvelope(contrato, *op.resposta, xml, status);
    } catch (const ErroSoap&) {
        return 0;
    } catch (const std::exception& e) {
        falha(e.what(), op.nome, xml);
    }
    if (!lido || &lido->descritor() != op.resposta) falha("no answer object, or another contract's", op.nome, xml);

    QByteArray escrito;
    try {
        escrito = rede::soap::escreveEnvelope(contrato, *lido);
    } catch (const std::exception&) {
        return 0;  // a value the writer refuses (a character XML does not allow)
    }
    try {
        const auto relido = rede::soap::leEnvelope(contrato, *op.resposta, escrito);
        if (rede::soap::escreveEnvelope(contrato, *relido) != escrito)
            falha("an answer changed on its way back", op.nome, xml);
    } catch (const std::exception& e) {
        falha(e.what(), op.nome, escrito);
    }
    return 0;
}
