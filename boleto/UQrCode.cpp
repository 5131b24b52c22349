/*
 * Issues, reuses and withdraws the PIX charges of a slip title. An operation that needs the PSP
 * creates its own client and credentials, loads the settings into them and stops early when the
 * bank has no PSP. Issuing then fills the client's request and ends in one shared step that makes
 * a txid, sends the charge and collects payload, location and txid; an immediate charge first
 * tries to reuse the earlier one. Refusals come back as empty fields or false, while communication
 * and authentication failures pass through to the caller as exceptions.
 */
#include "boleto/UQrCode.h"

#include <QUuid>
#include <cmath>

#include "boleto/cbTitulo.h"
#include "plataforma/rtl/Excecoes.h"

namespace boleto {

TConfiguracaoPix configuracaoPixDe(const TEmissaoQrCode& e) {
    TConfiguracaoPix c;
    c.ChavePIX = e.ChavePIX;
    c.RecebedorNome = e.RecebedorNome;
    c.RecebedorCEP = e.RecebedorCEP;
    c.RecebedorCidade = e.RecebedorCidade;
    c.RecebedorUF = e.RecebedorUF;
    c.Ambiente = e.Ambiente;
    c.TimeOut = e.TimeOut;
    c.CodigoBanco = e.CodigoBanco;
    c.ClientID = e.ClientID;
    c.ClientSecret = e.ClientSecret;
    c.ArqChavePrivada = e.ArqChavePrivada;
    c.ArqCertificado = e.ArqCertificado;
    return c;
}

TCobranca cobrancaPixDe(const TEmissaoQrCode& e) {
    TCobranca c;
    c.CompradorDocumento = e.CompradorDocumento;
    c.CompradorNome = e.CompradorNome;
    c.Vencimento = e.Vencimento;
    c.DiasPagarAposVenc = e.DiasPagarAposVenc;
    c.ValorOriginal = e.ValorOriginal;
    c.MultaModaliade = e.MultaModaliade;
    c.MultaValorPerc = e.MultaValorPerc;
    c.JurosModaliade = e.JurosModaliade;
    c.JurosValorPerc = e.JurosValorPerc;
    c.DescontoModaliade = e.DescontoModaliade;
    c.DescontoValorPerc = e.DescontoValorPerc;
    c.TempoExpiracao = e.TempoExpiracao;
    c.AlterarValor = e.AlterarValor;
    // EmitirQrCodeCob looks this txid up for reuse and CancelarCobV withdraws it; EmitirQrCodeCobV
    // does not read it.
    c.QR_TXID = e.TXID;
    c.QR_IDLOCATION = e.idLocation;
    return c;
}

namespace {

// Without a name the debtor is left untouched, which after limpa() means no debtor at all. Once
// there is a name, a document with at least one digit is required.
void preencheDevedor(const TCobranca& cobranca, DevedorPix& devedor) {
    const QString nome = cobranca.CompradorNome.trimmed();
    if (nome.isEmpty()) return;
    devedor.nome = nome;
    QString digitos;
    for (const QChar c : cobranca.CompradorDocumento)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digitos += c;
    if (digitos.isEmpty())
        throw rtl::Exception(
            QStringLiteral("Caso o Nome do Devedor seja Informado, é necessário informar CPF ou CNPJ"));
    // Punctuation is gone by now, so "111.222.333-44" counts as 11 digits and goes out as a CPF;
    // 12 digits or more go out as a CNPJ. The length alone decides.
    if (digitos.size() <= 11)
        devedor.cpf = digitos;
    else
        devedor.cnpj = digitos;
}

// A new charge under a new txid: its payload, location and txid; empty
// fields when the PSP refused it.
TDadosQrCode criaCobranca(ClientePix& pix, bool (ClientePix::*criar)(const QString&)) {
    const QString txid = novoTxIdPix();
    // Without one the request would name the collection itself.
    if (txid.isEmpty())
        throw rtl::Exception(QStringLiteral("Não foi possível gerar o identificador (txid) da cobrança PIX."));
    // The request in cobrancaSolicitada must be complete before this call. The member pointer
    // selects the cob or the cobv creation; false means the PSP refused, and other failures raise.
    if (!(pix.*criar)(txid)) return {};
    TDadosQrCode d;
    d.idLocation = pix.cobrancaGerada().location;
    d.QrCode = pix.cobrancaGerada().pixCopiaECola.trimmed();
    // The PSP's own payload is preferred. Only when it is blank is one built from the location,
    // and an rtl::Exception from that goes to the caller.
    if (d.QrCode.isEmpty()) d.QrCode = pix.GerarQRCodeDinamico(d.idLocation, txid, 0);
    d.IdTX = txid;
    return d;
}

bool mesmoValor(const QString& valorPsp, double valor) {
    bool ok = false;
    const double lido = valorPsp.trimmed().toDouble(&ok);  // C locale: the API's point
    return ok && std::llround(lido * 100) == std::llround(valor * 100);
}

}  // namespace

bool bancoComPsp(const TConfiguracaoPix& c) { return std::lround(c.CodigoBanco) == 341; }

bool ConfigurarPixItau(const TConfiguracaoPix& c, ClientePix& pix, PspItau& psp) {
    pix.RecebedorNome = c.RecebedorNome;
    pix.RecebedorCEP = c.RecebedorCEP;
    pix.RecebedorCidade = c.RecebedorCidade;
    pix.RecebedorUF = c.RecebedorUF;
    bool comPsp = false;
    if (bancoComPsp(c)) {
        psp.ChavePIX = c.ChavePIX;
        psp.ClientID = c.ClientID;
        psp.ClientSecret = c.ClientSecret;
        psp.ArqChavePrivada = c.ArqChavePrivada;
        psp.ArqCertificado = c.ArqCertificado;
        // The client keeps just this address, so psp must outlive every request made through pix.
        pix.definePsp(&psp);
        comPsp = true;
    }
    pix.Ambiente = c.Ambiente;
    pix.TimeOut = c.TimeOut;
    return comPsp;
}

// Works from the stored location and does not ask whether the charge is still active;
// EmitirQrCodeCob checks that first. The receiver fields of pix must already be set, because the
// payload shows them.
TDadosQrCode QrCodeDeCobrancaExistente(const TConfiguracaoPix&, const TCobranca& cobranca, ClientePix& pix) {
    TDadosQrCode d;
    if (cobranca.QR_TXID.isEmpty() || cobranca.QR_IDLOCATION.isEmpty()) return d;
    d.idLocation = cobranca.QR_IDLOCATION;
    d.IdTX = cobranca.QR_TXID;
    try {
        d.QrCode = pix.GerarQRCodeDinamico(cobranca.QR_IDLOCATION, cobranca.QR_TXID, 0);
    } catch (const rtl::Exception&) {
        d.QrCode.clear();  // the caller then makes a new charge
    }
    return d;
}

TDadosQrCode EmitirQrCodeCob(const TConfiguracaoPix& c, const TCobranca& cobranca) {
    ClientePix pix;
    PspItau psp;
    if (!ConfigurarPixItau(c, pix, psp)) return {};

    CobrancaSolicitadaPix& s = pix.cobrancaSolicitada;
    s.limpa();
    s.chave = psp.ChavePIX;
    s.expiracao = cobranca.TempoExpiracao;
    s.solicitacaoPagador.clear();
    preencheDevedor(cobranca, s.devedor);
    s.valorOriginal = cobranca.ValorOriginal;
    s.modalidadeAlteracao = cobranca.AlterarValor;

    // The earlier charge serves while it can still be paid for this very
    // amount to this very key.
    if (!cobranca.QR_TXID.isEmpty() && pix.ConsultarCobrancaImediata(cobranca.QR_TXID, 0)) {
        const CobrancaGeradaPix& g = pix.cobrancaGerada();
        if (g.status == textoStatusCobrancaPix(stcAtiva) && mesmoValor(g.valorOriginal, cobranca.ValorOriginal) &&
            g.chave.trimmed() == psp.ChavePIX.trimmed()) {
            // A charge that passes the checks but has no stored location yields an empty payload,
            // and control falls through to a new charge.
            const TDadosQrCode existente = QrCodeDeCobrancaExistente(c, cobranca, pix);
            if (!existente.QrCode.isEmpty()) return existente;
        }
    }

    return criaCobranca(pix, &ClientePix::CriarCobrancaImediata);
}

TDadosQrCode EmitirQrCodeCobV(const TConfiguracaoPix& c, const TCobranca& cobranca) {
    ClientePix pix;
    PspItau psp;
    if (!ConfigurarPixItau(c, pix, psp)) return {};

    CobrancaSolicitadaPix& s = pix.cobrancaSolicitada;
    s.limpa();
    s.chave = psp.ChavePIX;
    // A zero date stands for no due date and leaves dataDeVencimento null.
    if (cobranca.Vencimento.dias() != 0) s.dataDeVencimento = cobranca.Vencimento.paraQDate();
    s.validadeAposVencimento = cobranca.DiasPagarAposVenc;
    preencheDevedor(cobranca, s.devedor);
    s.valorOriginal = cobranca.ValorOriginal;
    s.multaModalidade = cobranca.MultaModaliade;
    s.multaValorPerc = cobranca.MultaValorPerc;
    s.jurosModalidade = cobranca.JurosModaliade;
    s.jurosValorPerc = cobranca.JurosValorPerc;
    s.descontoModalidade = cobranca.DescontoModaliade;
    // Modes 1 and 2 send the discount as one dated entry that ends on the due date: with mode 1
    // and 5, the list holds {due date, 5} and descontoValorPerc stays 0. Other modes use the
    // single value and leave the list empty. The due date must therefore be set before this point.
    if (cobranca.DescontoModaliade == 1 || cobranca.DescontoModaliade == 2)
        s.descontoDataFixa.append({s.dataDeVencimento, cobranca.DescontoValorPerc});
    else
        s.descontoValorPerc = cobranca.DescontoValorPerc;

    return criaCobranca(pix, &ClientePix::CriarCobranca);
}

bool CancelarCobV(const TConfiguracaoPix& c, const TCobranca& cobranca) {
    // A txid the API could not hold names no charge there: nothing to withdraw.
    if (cobranca.QR_TXID.isEmpty() || !ClientePix::txIdValido(cobranca.QR_TXID)) return true;
    // The txid test comes before the bank test, so a title without a usable txid gives true even
    // for a bank without PSP.
    ClientePix pix;
    PspItau psp;
    if (!ConfigurarPixItau(c, pix, psp)) return false;
    // RevisarCobranca sends this member, so it has to be set before the call.
    pix.statusRevisado = stcRemovidaPeloUsuarioRecebedor;
    if (pix.RevisarCobranca(cobranca.QR_TXID)) return true;
    return pix.ultimoStatus() == 404;  // a charge the PSP does not know is as good as withdrawn
}

QString novoTxIdPix() {
    const QUuid guid = QUuid::createUuid();
    if (guid.isNull()) return {};
    // The 16 bytes of the GUID become 32 characters without braces or hyphens, inside the 26 to 35
    // letters and digits that txIdValido accepts.
    return QString::fromLatin1(guid.toRfc4122().toHex()).toUpper();
}

}  // namespace boleto
