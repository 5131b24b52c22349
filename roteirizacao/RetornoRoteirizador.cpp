#include "roteirizacao/RetornoRoteirizador.h"

#include <QRegularExpression>

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/U_ImportacaoRotasBase.h"

namespace roteirizacao {

void desfazRetornoImportado(const rtl::Variant& id) {
    try {
        bd::TransacaoGuard transacao(bd::bancoDoModulo());
        bd::ConsultaModulo qryDesfazerRoteirizador(
            QStringLiteral("SELECT \"KAVRO_VEN.PKG_ROMANEIO.DESFAZER_ROTEIRIZADOS\"(:P_ID_RETORNO_ROTEIRIZADOR)"));
        qryDesfazerRoteirizador.ParamByName(QStringLiteral("P_ID_RETORNO_ROTEIRIZADOR")).SetValue(id);
        qryDesfazerRoteirizador.ExecSQL();
        transacao.Commit();
    } catch (const rtl::Exception&) {
        // The procedure's refusal is judged by whether the return is still there.
    }
}

QString nomeArquivoVisualizado(const QString& nomeArmazenado) {
    // Stored names may carry either kind of separator.
    QString nome =
        nomeArmazenado.mid(nomeArmazenado.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\]"))) + 1).trimmed();
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        nome = QStringLiteral("retorno.txt");
    return nome;
}

std::optional<QString> gravaArquivoVisualizado(qint64 idRetorno, const QString& nomeArmazenado) {
    const std::optional<QByteArray> conteudo = arquivoDoRetorno(static_cast<double>(idRetorno));
    if (!conteudo) return std::nullopt;
    // The routers write Windows-1252; the desktop's editors read UTF-8.
    return rtl::gravaArquivoPrivado(nomeArquivoVisualizado(nomeArmazenado), rtl::deWindows1252(*conteudo).toUtf8());
}

}  // namespace roteirizacao
