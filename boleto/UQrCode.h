#pragma once
// PIX charges of a slip title: the receiver's settings and the charge the
// caller asked for, issued at the PSP of bank 341 through our PIX client;
// the result is the payload, location and txid the slip prints.
#include <QString>

#include "boleto/ClientePix.h"
#include "plataforma/rtl/TDateTime.h"

namespace boleto {

class TEmissaoQrCode;

struct TConfiguracaoPix {
    QString ChavePIX, RecebedorNome, RecebedorCEP, RecebedorCidade, RecebedorUF;
    int Ambiente = 0;
    int TimeOut = 0;
    double CodigoBanco = 0;
    QString ClientID, ClientSecret, ArqChavePrivada, ArqCertificado;
};

struct TCobranca {
    QString CompradorDocumento, CompradorNome;
    rtl::TDateTime Vencimento;
    int DiasPagarAposVenc = 0;
    double ValorOriginal = 0;
    int MultaModaliade = 0;
    double MultaValorPerc = 0;
    int JurosModaliade = 0;
    double JurosValorPerc = 0;
    int DescontoModaliade = 0;
    double DescontoValorPerc = 0;
    int TempoExpiracao = 0;
    bool AlterarValor = false;
    QString QR_TXID, QR_IDLOCATION;
};

struct TDadosQrCode {
    QString idLocation, QrCode, IdTX;
};

// The settings and the charge a title's EmissaoQrCode holds, its TXID and
// idLocation as the earlier charge.
TConfiguracaoPix configuracaoPixDe(const TEmissaoQrCode& AEmissao);
TCobranca cobrancaPixDe(const TEmissaoQrCode& AEmissao);

// Whether the bank has a PSP here: only 341.
bool bancoComPsp(const TConfiguracaoPix& AConfiguracao);

// Sets the receiver, environment and time-out; for bank 341 also the PSP
// with its key and credentials (true). Other banks: no PSP, false.
bool ConfigurarPixItau(const TConfiguracaoPix& AConfiguracao, ClientePix& APix, PspItau& APsp);

// An immediate charge: the earlier one (QR_TXID) while it is "ATIVA" with
// the same amount and key, else a new one. Empty fields for a bank without
// PSP or a refused creation.
TDadosQrCode EmitirQrCodeCob(const TConfiguracaoPix& AConfiguracao, const TCobranca& ACobranca);
// A new due-date charge; empty fields for a bank without PSP or a refusal.
TDadosQrCode EmitirQrCodeCobV(const TConfiguracaoPix& AConfiguracao, const TCobranca& ACobranca);
// Withdraws the due-date charge QR_TXID: true when done, when there is none
// (empty, or a txid the API could not hold) or the PSP does not know it.
bool CancelarCobV(const TConfiguracaoPix& AConfiguracao, const TCobranca& ACobranca);
// The stored location and txid with a payload built from them; empty when
// either is missing, an empty payload when it cannot be built.
TDadosQrCode QrCodeDeCobrancaExistente(const TConfiguracaoPix& AConfiguracao, const TCobranca& ACobranca,
                                       ClientePix& APix);

// A new txid: a new GUID's 32 hexadecimal digits, upper case.
QString novoTxIdPix();

}  // namespace boleto
