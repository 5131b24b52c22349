// The embedded engine's sequences live in their schema's file: a commit that
// draws a schema's keys writes that file and no other, and a database of an
// older version, which kept every sequence in the main file, carries on from
// the values it had.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "host/BancoHost.h"
#include "tests/apoio/HostTeste.h"

namespace {

QByteArray resumo(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(Sequencias, ChavesDeUmEsquemaSoEscrevemOArquivoDoEsquema) {
    apoio::HostTeste host;
    const QDir pasta(host.pasta());
    const QByteArray principal = resumo(pasta.filePath(QStringLiteral("principal.sqlite")));
    const QByteArray vendas = resumo(pasta.filePath(QStringLiteral("KAVRO_VEN.sqlite")));
    ASSERT_FALSE(principal.isEmpty());

    host.executa(QStringLiteral("BEGIN IMMEDIATE"));
    const qint64 chave = host.Valor(QStringLiteral("SELECT NEXTVAL('KAVRO_VEN.SQ_ROMANEIO') FROM DUAL")).toInt64();
    host.executa(QStringLiteral("COMMIT"));

    EXPECT_EQ(chave, 1);
    EXPECT_EQ(host.ultimoDaSequencia(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO")), 1);
    EXPECT_EQ(resumo(pasta.filePath(QStringLiteral("principal.sqlite"))), principal);
    EXPECT_NE(resumo(pasta.filePath(QStringLiteral("KAVRO_VEN.sqlite"))), vendas);
}

// Older databases: no table of the schema's own at all, or the schema's row
// already made again (at 0, or ahead) beside the old one in main.
TEST(Sequencias, BancoAntigoSegueDeOndeSuasSequenciasEstavam) {
    apoio::HostTeste host;
    host.executa(
        QStringLiteral("INSERT INTO main.SEQUENCIA (NOME, ULTIMO, INCREMENTO) SELECT NOME, ULTIMO, INCREMENTO "
                       "FROM KAVRO_FRO.SEQUENCIA"));
    host.executa(
        QStringLiteral("UPDATE main.SEQUENCIA SET ULTIMO = 70 WHERE NOME = 'KAVRO_FRO.SQ_LANCAMENTO_DESPESA'"));
    host.executa(QStringLiteral("DROP TABLE KAVRO_FRO.SEQUENCIA"));
    host.executa(
        QStringLiteral("INSERT INTO main.SEQUENCIA (NOME, ULTIMO, INCREMENTO) VALUES ('KAVRO_VEN.SQ_ROMANEIO', 41, 1), "
                       "('KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR', 5, 2)"));
    host.executa(
        QStringLiteral("UPDATE KAVRO_VEN.SEQUENCIA SET ULTIMO = 9 WHERE NOME = 'KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR'"));

    host::criaBanco(host.pasta());

    const auto proximo = [&](const char* nome) {
        return host.Valor(QStringLiteral("SELECT NEXTVAL('%1') FROM DUAL").arg(QLatin1String(nome))).toInt64();
    };
    EXPECT_EQ(proximo("KAVRO_FRO.SQ_LANCAMENTO_DESPESA"), 71);
    EXPECT_EQ(proximo("KAVRO_FRO.SQ_ITEM_LANCAMENTO_DESPESA"), 1);
    EXPECT_EQ(proximo("KAVRO_VEN.SQ_ROMANEIO"), 42);
    EXPECT_EQ(proximo("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR"), 11);  // the higher value, the old increment
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM main.SEQUENCIA")).toInt64(), 0);
}

}  // namespace
