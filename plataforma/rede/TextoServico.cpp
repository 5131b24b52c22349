#include "plataforma/rede/TextoServico.h"

#include <QRegularExpression>

#include "plataforma/rtl/Conversoes.h"

namespace rede {

const QString MASCARA = QStringLiteral("********");

QString mascaraSegredos(const QString& texto) {
    static const QString nomes = QStringLiteral("uuid|password|senha|access_token|token|refresh_token|id_token");
    // A JSON member: a string value (escapes included) or a bare scalar.
    static const QRegularExpression json(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[-+0-9.eE]+|true|false)").arg(nomes),
        QRegularExpression::CaseInsensitiveOption);
    // A form field or a query value.
    static const QRegularExpression formulario(QStringLiteral("((?:^|[&?])(?:%1)=)[^&\\s]*").arg(nomes),
                                               QRegularExpression::CaseInsensitiveOption);
    QString resultado = texto;
    resultado.replace(json, QStringLiteral("\\1\"") + MASCARA + QStringLiteral("\""));
    resultado.replace(formulario, QStringLiteral("\\1") + MASCARA);
    return resultado;
}

QString textoDoServico(const QString& texto) {
    // A credential's value cut at the end of the part read is a part of a
    // value that runs past the 60 characters quoted.
    constexpr qsizetype LIMITE_MASCARA = 4096;
    return rtl::valorCitado(mascaraSegredos(texto.left(LIMITE_MASCARA)));
}

}  // namespace rede
