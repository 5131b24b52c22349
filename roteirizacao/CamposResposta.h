#pragma once
// The number fields of the routers' answers. Keys and counts become integer
// columns: a field read as an integer must hold digits (an optional minus)
// within the column's range, never a fraction, an exponent or a huge value
// (a double cast to a key is undefined beyond 64 bits).
#include <QString>
#include <QStringView>
#include <type_traits>

#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

namespace roteirizacao {

using rtl::valorCitado;

// A field of an answer that does not convert. Message() is the conversion's
// own text; campo() names the field, so the import can name it with its line.
class ECampoResposta : public rtl::EConvertError {
public:
    ECampoResposta(QString campo, const QString& mensagem);
    ~ECampoResposta() override;
    const QString& campo() const { return campo_; }

private:
    QString campo_;
};

// The largest absolute value of an integer column NUMBER(n).
constexpr qint64 maximoDigitos(int digitos) {
    qint64 m = 1;
    for (int i = 0; i < digitos; ++i) m *= 10;
    return m - 1;
}

// How a text that is no number at all is refused: as the field was read
// before (a number field, or an integer one), so the known messages stay.
enum class NaoNumero { Numerico, Inteiro };

// The trimmed text as an integer of at most `maximo` in absolute value.
// Refused with ECampoResposta: a decimal number ("1001.7", "1e300") as "não é
// um valor inteiro válido", anything else that is not a number as "não é um
// valor numérico válido" (or "inteiro"), digits beyond the range as "fora do
// intervalo".
qint64 inteiroDaResposta(QStringView texto, const QString& campo, qint64 maximo,
                         NaoNumero naoNumero = NaoNumero::Numerico);

namespace detalhe {
[[noreturn]] void recusaNegativo(int linha, const QString& quem, const QString& oQue, double valor);
bool coordenadaValida(QStringView texto, double limite);
[[noreturn]] void recusaCoordenada(int linha, const QString& quem, const QString& oQue, QStringView texto,
                                   double limite);
template <class Quem>
QString citacao(const Quem& quem) {
    if constexpr (std::is_invocable_v<const Quem&>)
        return quem();
    else
        return quem;
}
}  // namespace detalhe

// Values the router cannot mean refuse the import with rtl::Exception
// naming the line and `quem` (the route or the order: rotaCitada,
// pedidoCitado; or a function that gives it, called only for the refusal,
// since most lines pass): a negative distance, toll, count or loading order...
template <class Quem>
void exigeNaoNegativo(int linha, const Quem& quem, const QString& oQue, double valor) {
    if (!(valor >= 0)) detalhe::recusaNegativo(linha, detalhe::citacao(quem), oQue, valor);
}
// ... and a coordinate that is not a number within ±limite (90 latitude, 180
// longitude). An empty coordinate passes: it keeps the stored one.
template <class Quem>
void exigeCoordenada(int linha, const Quem& quem, const QString& oQue, QStringView texto, double limite) {
    if (!detalhe::coordenadaValida(texto, limite))
        detalhe::recusaCoordenada(linha, detalhe::citacao(quem), oQue, texto, limite);
}
QString rotaCitada(QStringView placa);
QString pedidoCitado(qint64 pedido);

// A line of an answer that carries nothing: skipped by the imports.
inline bool linhaEmBranco(QStringView linha) { return linha.trimmed().isEmpty(); }
// The text an import shows for a field that stopped it at line `linha`.
QString erroNaLinha(int linha, const ECampoResposta& erro);

// A decimal number field (distance, toll), read with the module's separator;
// a text that does not convert raises ECampoResposta with the conversion's
// message.
double realDaResposta(QStringView texto, const QString& campo);

}  // namespace roteirizacao
