/*
 * Starts from the built-in defaults and replaces a limit only when the ini file holds a usable
 * value, so the caller gets a complete structure even without a file.
 */
#include "plataforma/rede/ConfiguracaoRede.h"

#include <QFileInfo>
#include <QSettings>

#include "plataforma/bd/Configuracao.h"

namespace rede {

ConfiguracaoRede ConfiguracaoRede::le() {
    ConfiguracaoRede c;
    const QString caminho = bd::Configuracao::caminhoArquivo();
    if (!QFileInfo::exists(caminho)) return c;
    QSettings ini(caminho, QSettings::IniFormat);
    c.autoridadeExtra = ini.value(QStringLiteral("rede/autoridade_extra")).toString().trimmed();
    bool ok = false;
    // Text that is no number, zero or a negative value leaves the default standing.
    const qint64 limite = ini.value(QStringLiteral("rede/limite_resposta")).toLongLong(&ok);
    if (ok && limite > 0) c.limiteResposta = limite;
    const int prazo = ini.value(QStringLiteral("rede/prazo_chamada_ms")).toInt(&ok);
    if (ok && prazo > 0) c.prazoChamadaMs = prazo;
    return c;
}

}  // namespace rede
