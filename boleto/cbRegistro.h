#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// The bank registry: by a bank code it finds the class that knows that
// bank's rules. A class publishes its operations by name; an operation it
// does not publish is null here and its callers report it as unavailable.
namespace boleto {

class TcbTitulo;
class TcbCobranca;
}  // namespace boleto
namespace rtl {
class GravadorLinhas;
}  // namespace rtl
namespace boleto {

struct TcbClasseBanco {
    QString NomeClasse;  // "TcbBanco" + the three-digit code
    QString (*GetNomeBanco)() = nullptr;
    QString (*CalcularDigitoNossoNumero)(const TcbTitulo& ATitulo) = nullptr;
    QString (*GetCampoLivreCodigoBarra)(const TcbTitulo& ATitulo) = nullptr;
    void (*FormatarBoleto)(const TcbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                           QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) = nullptr;
    // Writes the records as it makes them, so a large remittance is never
    // held whole.
    bool (*GerarRemessa)(TcbCobranca& ACobranca, rtl::GravadorLinhas& Remessa) = nullptr;
    bool (*LerRetorno)(TcbCobranca& ACobranca, const QStringList& Retorno) = nullptr;
};

// The class registered for the code (1 and 001 find the same one); null
// when no bank class has that name. Only registered bank classes are found.
const TcbClasseBanco* localizaClasseBanco(const QString& Codigo);

// The code as the registry looks it up: three digits, zeros on the left.
QString codigoBusca(const QString& Codigo);

// Adds a bank class; the module's banks are registered when it loads.
// A name already registered is refused.
void registraClasseBanco(const TcbClasseBanco& AClasse);

// The registered classes, in the order they were registered.
std::vector<QString> classesBancoRegistradas();

// An operation of a bank reached through the registry, or the caller's
// messages: "%1" is the code quoted (the looked-up one unless given).
template <typename Operacao>
Operacao operacaoDoBanco(const QString& Codigo, Operacao TcbClasseBanco::*operacao, const char* semClasse,
                         const char* semOperacao, const QString& CodigoMensagem = {});

// Raises the general error with the message filled with the code.
[[noreturn]] void ErroRegistro(const char* mensagem, const QString& codigo);

template <typename Operacao>
Operacao operacaoDoBanco(const QString& Codigo, Operacao TcbClasseBanco::*operacao, const char* semClasse,
                         const char* semOperacao, const QString& CodigoMensagem) {
    const QString mensagem = CodigoMensagem.isEmpty() ? codigoBusca(Codigo) : CodigoMensagem;
    const TcbClasseBanco* classe = localizaClasseBanco(Codigo);
    if (!classe) ErroRegistro(semClasse, mensagem);
    Operacao op = classe->*operacao;
    if (!op) ErroRegistro(semOperacao, mensagem);
    return op;
}

}  // namespace boleto
