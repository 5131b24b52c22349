// libFuzzer target: the PSP's answers to the PIX client, over the loopback
// PSP's TLS with the client's certificate. The first byte picks which answer
// the rest of the input is (the token end point's, or the charge end
// point's, the other one then a good one), its status, and the call (a new
// immediate charge or a query). Whatever the PSP says, the client raises
// nothing but rtl::Exception, and no text it makes (errors, the problem's
// description, an HTTP error's body) carries the client secret or the token.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include "boleto/ClientePix.h"
#include "host/pares/AutoridadeTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/ParLocal.h"
#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/Endereco.h"
#include "plataforma/rtl/Excecoes.h"

namespace {

using apoio::RespostaRoteiro;

const QString SEGREDO = QStringLiteral("s3gr3d0+PIX/341");
const QByteArray TOKEN = "tok-fuzz-9c1e";
const QByteArray TOKEN_BOM = R"({"access_token":"tok-fuzz-9c1e","token_type":"Bearer","expires_in":300})";
const QByteArray COBRANCA_BOA = R"({"txid":"0123456789ABCDEF0123456789ABCDEF","revisao":0,"status":"ATIVA",)"
                                R"("location":"pix.psp.local/qr/v2/cob/1","valor":{"original":"1.00"},"chave":"c"})";
const QString TXID = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
constexpr int STATUS[] = {200, 201, 400, 401, 403, 404, 409, 500};

[[noreturn]] void falha(const char* oque, const QString& texto, const QByteArray& entrada) {
    std::fprintf(stderr, "fuzz_pix: %s\n[%s]\n[%s]\n", oque, texto.left(2000).toUtf8().constData(),
                 entrada.left(2000).constData());
    std::abort();
}

apoio::ParLocal::Opcoes tls(const apoio::AutoridadeTeste& ca) {
    apoio::ParLocal::Opcoes o;
    o.autoridade = &ca;
    o.exigeCertificadoCliente = true;
    return o;
}

struct Ambiente {
    Ambiente() {
        configuracao.define(QStringLiteral("pix341/api_1"), psp.endereco() + QStringLiteral("/pix/v2"));
        configuracao.define(QStringLiteral("pix341/token_1"), psp.endereco() + QStringLiteral("/oauth/token"));
        psp.trata([this](const apoio::RequisicaoRecebida& r) -> std::optional<RespostaRoteiro> {
            std::lock_guard<std::mutex> l(trava);
            const bool doToken = r.caminho == "/oauth/token";
            if (doToken != fuzzToken)
                return RespostaRoteiro::texto(doToken ? 200 : 201, doToken ? TOKEN_BOM : COBRANCA_BOA);
            return RespostaRoteiro::texto(status, corpo);
        });
    }
    apoio::AutoridadeTeste ca;
    apoio::ConfiguracaoTeste configuracao{&ca};
    apoio::ParLocal psp{tls(ca)};
    std::mutex trava;
    bool fuzzToken = false;
    int status = 200;
    QByteArray corpo;
};

std::unique_ptr<Ambiente> ambiente;

// The token is ours only when the token end point gave the good answer.
void semSegredos(const QString& texto, const QByteArray& entrada) {
    QStringList segredos{SEGREDO, rede::codificaComponente(SEGREDO)};
    if (!(entrada[0] & 1)) segredos << QString::fromLatin1(TOKEN);
    for (const QString& segredo : segredos)
        if (texto.contains(segredo)) falha("a secret in a text", texto, entrada);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    ambiente = std::make_unique<Ambiente>();
    std::atexit([] { ambiente.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    if (tamanho < 1) return 0;
    const QByteArray entrada(reinterpret_cast<const char*>(dados), qsizetype(tamanho));
    const bool consulta = dados[0] & 0x10;
    {
        std::lock_guard<std::mutex> l(ambiente->trava);
        ambiente->fuzzToken = dados[0] & 1;
        ambiente->status = STATUS[(dados[0] >> 1) & 7];
        ambiente->corpo = entrada.mid(1);
    }

    boleto::PspItau psp;
    psp.ClientID = QStringLiteral("cliente-fuzz");
    psp.ClientSecret = SEGREDO;
    psp.ChavePIX = QStringLiteral("c");
    psp.ArqCertificado = ambiente->ca.cliente().arquivoCertificado;
    psp.ArqChavePrivada = ambiente->ca.cliente().arquivoChave;
    boleto::ClientePix pix;
    pix.definePsp(&psp);
    pix.Ambiente = 1;
    pix.TimeOut = 5000;
    pix.cobrancaSolicitada.chave = psp.ChavePIX;
    pix.cobrancaSolicitada.valorOriginal = 1;
    try {
        consulta ? pix.ConsultarCobrancaImediata(TXID, 0) : pix.CriarCobrancaImediata(TXID);
    } catch (const rede::ErroHttp& e) {
        semSegredos(e.Message(), entrada);
        semSegredos(e.texto(), entrada);
    } catch (const rtl::Exception& e) {
        semSegredos(e.Message(), entrada);
    } catch (const std::exception& e) {
        falha("an exception of another kind", QString::fromUtf8(e.what()), entrada);
    }
    semSegredos(pix.ultimoProblema(), entrada);
    return 0;
}
