/*
 * Carries out a title's bank-dependent and PIX operations and keeps the list that owns titles.
 * Bank rules are looked up by code through operacaoDoBanco and then called on the title. Both PIX
 * methods copy the settings into local values first, then change the title, issue the charge and
 * store the answer in QRCodePix. Shared parts are read through const access so that reading does
 * not copy them.
 */
#include "boleto/cbTitulo.h"

#include "boleto/UQrCode.h"
#include "boleto/cbCodigoBarra.h"
#include "boleto/cbDigitos.h"
#include "boleto/cbRegistro.h"
#include "boleto/cbTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

namespace boleto {

void TcbBanco::setCodigo(const QString& Valor) {
    // Right-aligned with zero fill, so "1" becomes "001" and "1234" keeps its last three digits,
    // "234". Empty text becomes "000", which the next line turns into no code.
    const QString codigo = AjustaTexto(Valor, 3, false, u'0');
    codigo_ = codigo == "000" ? QString() : codigo;
}

QString TcbBanco::Digito() const { return codigo_.isEmpty() ? QString() : DigitoModulo11(codigo_, 9, false); }

QString TcbBanco::Nome() const {
    return operacaoDoBanco(codigo_, &TcbClasseBanco::GetNomeBanco, "O banco %1 não está disponível",
                           "O nome do banco %1 não está disponível")();
}

TcbTitulo::TcbTitulo(QObject* AOwner) : QObject(AOwner) {}

TcbTitulo::~TcbTitulo() = default;

// Only the TcbDadosTitulo part is assigned: a QObject cannot be copied, so this title keeps its
// own parent and connections.
void TcbTitulo::Assign(const TcbTitulo& ATitulo) { static_cast<TcbDadosTitulo&>(*this) = ATitulo; }

QString codigoBancoDoTitulo(const TcbTitulo& ATitulo) {
    // Titles of bank 229 go out under Bradesco's code.
    const QString codigo = codigoBusca(ATitulo.Cedente->ContaBancaria->Banco.Codigo());
    return codigo == "229" ? QStringLiteral("237") : codigo;
}

QString TcbTitulo::CalcularDigitoNossoNumero() const {
    // The account's own code and the mapped one are both passed; for bank 229 they are 229 and
    // 237.
    const auto calcula = operacaoDoBanco(
        Cedente->ContaBancaria->Banco.Codigo(), &TcbClasseBanco::CalcularDigitoNossoNumero,
        "Os boletos para o banco %1 não estão disponíveis",
        "O cálculo do dígito do nosso número para o banco %1 não está disponível", codigoBancoDoTitulo(*this));
    return calcula(*this);
}

QString TcbTitulo::ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const {
    // A plain floating-point sum, with no modulo taken: "1", "2" and "3" give "6".
    return rtl::FloatToStr(rtl::StrToFloat(Valor1) + rtl::StrToFloat(Valor2) + rtl::StrToFloat(Valor3));
}

namespace {
void guardaQrCode(TQrCodePIX& destino, const TDadosQrCode& dados) {
    destino.idLocation = dados.idLocation;
    destino.QrCode = dados.QrCode;
    destino.IdTX = dados.IdTX;
}

// True, with the title's result emptied, when its settings ask for no charge.
bool semCobrancaPedida(TcbTitulo& t) {
    if (std::as_const(t.EmissaoQrCode)->Gerar == 1) return false;
    // A new object replaces the shared one, so other titles holding the earlier result keep it.
    t.QRCodePix = rtl::Compartilhado<TQrCodePIX>();
    return true;
}
}  // namespace

const TQrCodePIX& TcbTitulo::GerarCobrancaImediataPix() {
    if (semCobrancaPedida(*this)) return *std::as_const(QRCodePix);
    const TEmissaoQrCode& emissao = *std::as_const(EmissaoQrCode);
    const TConfiguracaoPix configuracao = configuracaoPixDe(emissao);
    const TCobranca cobranca = cobrancaPixDe(emissao);
    // Cleared before issuing, so a charge that raises leaves no earlier QR code on the title. The
    // settings were already copied into the local values above.
    QRCodePix->QrCode.clear();
    EmissaoQrCode->TXID.clear();
    guardaQrCode(*QRCodePix, EmitirQrCodeCob(configuracao, cobranca));
    return *std::as_const(QRCodePix);
}

const TQrCodePIX& TcbTitulo::GerarCobrancaPix() {
    if (semCobrancaPedida(*this)) return *std::as_const(QRCodePix);
    const TEmissaoQrCode& emissao = *std::as_const(EmissaoQrCode);
    const TConfiguracaoPix configuracao = configuracaoPixDe(emissao);
    TCobranca cobranca = cobrancaPixDe(emissao);
    // Overrides for the due-date charge, made in the local copy only; EmissaoQrCode keeps its
    // values.
    cobranca.TempoExpiracao = 0;
    cobranca.AlterarValor = false;
    cobranca.QR_IDLOCATION.clear();
    // The earlier charge must be gone before a new one is made, or the title
    // would have two payable charges.
    if (!cobranca.QR_TXID.isEmpty() && bancoComPsp(configuracao)) {
        QString motivo;
        bool retirada = false;
        try {
            retirada = CancelarCobV(configuracao, cobranca);
        } catch (const rtl::Exception& e) {
            motivo = QLatin1Char(' ') + e.Message();
        }
        // A false answer and a caught exception both stop here; only the exception adds its
        // message to the text.
        if (!retirada)
            throw rtl::Exception(QStringLiteral("Não foi possível retirar a cobrança PIX anterior (txid %1); nenhuma "
                                                "cobrança nova foi criada.%2")
                                     .arg(cobranca.QR_TXID, motivo));
    }
    // Reached only when no withdrawal was needed or it succeeded. After a refusal the TXID stays,
    // so a later call can try the withdrawal again.
    EmissaoQrCode->TXID.clear();
    guardaQrCode(*QRCodePix, EmitirQrCodeCobV(configuracao, cobranca));
    return *std::as_const(QRCodePix);
}

// ---- TcbTituloList

TcbTituloList::~TcbTituloList() = default;

// The limit is inclusive: Insert passes Count() to allow appending, the others Count() - 1, which
// rejects every index of an empty list.
void TcbTituloList::verificaIndice(int Index, int limite) const {
    if (Index < 0 || Index > limite)
        throw rtl::Exception(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}

int TcbTituloList::Add(const TcbTitulo& ATitulo) {
    auto copia = std::make_unique<TcbTitulo>();
    copia->Assign(ATitulo);
    itens_.push_back(std::move(copia));
    return Count() - 1;
}

void TcbTituloList::Insert(int Index, TcbTitulo* ATitulo) {
    verificaIndice(Index, Count());
    // Two slots owning one title would free it twice. The checks run before ownership is taken, so
    // a refused title stays with the caller.
    if (ATitulo && IndexOf(ATitulo) >= 0) throw rtl::Exception(QStringLiteral("O título já está na lista"));
    // Detached from its QObject parent, which would otherwise delete it as well.
    if (ATitulo) ATitulo->setParent(nullptr);
    itens_.insert(itens_.begin() + Index, std::unique_ptr<TcbTitulo>(ATitulo));
}

void TcbTituloList::SetItem(int Index, TcbTitulo* ATitulo) {
    verificaIndice(Index, Count() - 1);
    // Storing the title already in this slot does nothing; without this line the duplicate check
    // would refuse it.
    if (itens_[Index].get() == ATitulo) return;
    if (ATitulo && IndexOf(ATitulo) >= 0) throw rtl::Exception(QStringLiteral("O título já está na lista"));
    if (ATitulo) ATitulo->setParent(nullptr);
    itens_[Index].reset(ATitulo);
}

TcbTitulo* TcbTituloList::GetItem(int Index) const {
    verificaIndice(Index, Count() - 1);
    return itens_[Index].get();
}

// Compares addresses, not contents: the original passed to Add is not found through its copy. Null
// finds the first empty slot.
int TcbTituloList::IndexOf(const TcbTitulo* ATitulo) const {
    for (int i = 0; i < Count(); ++i)
        if (itens_[i].get() == ATitulo) return i;
    return -1;
}

int TcbTituloList::Remove(TcbTitulo* ATitulo) {
    const int i = IndexOf(ATitulo);
    if (i >= 0) Delete(i);
    return i;
}

// Frees the title and moves later ones down one index, so a loop that deletes should run
// backwards.
void TcbTituloList::Delete(int Index) {
    verificaIndice(Index, Count() - 1);
    itens_.erase(itens_.begin() + Index);
}

void TcbTituloList::Clear() { itens_.clear(); }

int TcbTituloList::FindInstanceOf(const QMetaObject& AClass, bool AExact, int AStartAt) const {
    // A negative start counts as 0; one past the end gives -1.
    for (int i = std::max(0, AStartAt); i < Count(); ++i) {
        const TcbTitulo* t = itens_[i].get();
        if (!t) continue;
        const QMetaObject* mo = t->metaObject();
        if (AExact ? mo == &AClass : mo->inherits(&AClass)) return i;
    }
    return -1;
}

// ---- TcbCobranca

TcbCobranca::TcbCobranca(QObject* AOwner) : QObject(AOwner) {}

TcbCobranca::~TcbCobranca() = default;

}  // namespace boleto
